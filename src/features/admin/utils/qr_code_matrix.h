#pragma once

#include <QRectF>
#include <QString>
#include <vector>

// The modules of a QR code (ISO/IEC 18004) of a text's UTF-8 bytes, byte mode, level H,
// without the quiet zone.
class QrCodeMatrix {
public:
    // Raises pagora::Exception when the encoder refuses the text (e.g. too long).
    static QrCodeMatrix encode(const QString &text);

    int size() const { return m_size; }
    bool isDark(int x, int y) const { return m_dark[static_cast<size_t>(y) * m_size + x]; }
    // The dark modules over `area` (a square), each row's runs joined into one rectangle so
    // neighbouring modules leave no seam.
    QList<QRectF> darkRects(const QRectF &area) const;

private:
    int m_size = 0;
    std::vector<bool> m_dark;
};
