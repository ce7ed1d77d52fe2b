/*
 * Turns the encoder's module matrix into rectangles ready for drawing, scanning row by row and
 * merging neighbouring dark modules.
 */
#include "features/admin/utils/qr_code_matrix.h"

#include "async/exception.h"
#include "core/widgets/qr_code.h"

#include <QList>
#include <memory>

QrCodeMatrix QrCodeMatrix::encode(const QString &text)
{
    const std::optional<QrMatrix> code = QrMatrix::encode(text.toUtf8(), QrMatrix::Level::high);
    if (!code)
        throw pagora::Exception(QStringLiteral("Could not encode the QR code"));
    QrCodeMatrix m;
    m.m_size = code->size;
    m.m_dark = code->dark;
    return m;
}

QList<QRectF> QrCodeMatrix::darkRects(const QRectF &area) const
{
    QList<QRectF> rects;
    // A default-constructed matrix has no modules; returning here also avoids dividing by zero.
    if (m_size == 0)
        return rects;
    const double module = area.width() / m_size;
    for (int y = 0; y < m_size; ++y) {
        int x = 0;
        while (x < m_size) {
            if (!isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            // With 21 modules over a width of 210, dark modules 0 to 6 become one rectangle 70
            // wide.
            while (x < m_size && isDark(x, y))
                ++x;
            rects.append(
                QRectF(area.x() + start * module, area.y() + y * module, (x - start) * module, module));
        }
    }
    return rects;
}
