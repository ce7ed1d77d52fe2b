#include "features/admin/utils/qr_code_matrix.h"

#include "async/exception.h"

#include <QList>
#include <memory>
#include <qrencode.h>

QrCodeMatrix QrCodeMatrix::encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char *>(bytes.constData()), 0, QR_ECLEVEL_H),
        &QRcode_free);
    if (!code)
        throw pagora::Exception(QStringLiteral("Could not encode the QR code"));
    QrCodeMatrix m;
    m.m_size = code->width;
    m.m_dark.resize(static_cast<size_t>(m.m_size) * m.m_size);
    for (size_t i = 0; i < m.m_dark.size(); ++i)
        m.m_dark[i] = (code->data[i] & 1) != 0;
    return m;
}

QList<QRectF> QrCodeMatrix::darkRects(const QRectF &area) const
{
    QList<QRectF> rects;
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
            while (x < m_size && isDark(x, y))
                ++x;
            rects.append(
                QRectF(area.x() + start * module, area.y() + y * module, (x - start) * module, module));
        }
    }
    return rects;
}
