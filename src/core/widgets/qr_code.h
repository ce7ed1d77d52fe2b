#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <optional>
#include <vector>

// A QR symbol of bytes (8-bit mode, error correction L, the smallest version that holds them).
struct QrMatrix {
    int size = 0; // modules per side
    std::vector<bool> dark;
    bool at(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }

    // None when the data does not fit or the encoder fails.
    static std::optional<QrMatrix> encode(const QByteArray &data);
};

// The symbol in a square of `side` pixels with a quiet border of at least `quiet` pixels: every
// module takes the same whole number of pixels, the remainder widens the border.
QImage renderQr(const QrMatrix &qr, int side, int quiet, const QColor &dark, const QColor &light);
