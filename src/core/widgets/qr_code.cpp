/*
 * Turns bytes into a square matrix of dark and light modules through libqrencode, then paints such
 * a matrix into an image.
 */
#include "core/widgets/qr_code.h"

#include <QPainter>
#include <qrencode.h>

std::optional<QrMatrix> QrMatrix::encode(const QByteArray &data)
{
    QRcode *code = QRcode_encodeData(
        int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0, QR_ECLEVEL_L);
    if (!code)
        return std::nullopt;
    QrMatrix m;
    m.size = code->width;
    m.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // The symbol comes row by row, one byte per module, with the colour in the lowest bit.
    for (std::size_t i = 0; i < m.dark.size(); ++i)
        m.dark[i] = code->data[i] & 1;
    QRcode_free(code);
    return m;
}

QImage renderQr(const QrMatrix &qr, int side, int quiet, const QColor &dark, const QColor &light)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(light);
    if (qr.size <= 0)
        return img;
    // Side 200, quiet 10 and 25 modules give 180 / 25 = 7 px each and an offset of (200 - 175) / 2
    // = 12.
    const int module = std::max(1, (side - 2 * quiet) / qr.size);
    const int offset = (side - module * qr.size) / 2;
    QPainter p(&img);
    for (int y = 0; y < qr.size; ++y)
        for (int x = 0; x < qr.size; ++x)
            if (qr.at(x, y))
                p.fillRect(offset + x * module, offset + y * module, module, module, dark);
    return img;
}
