#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>
#include <optional>

// A book cover's two-colour gradient.
struct CategoryGradient {
    QColor start;
    QColor end;

    // Top-left to bottom-right across rect.
    QLinearGradient linearGradient(const QRectF &rect) const;
    bool operator==(const CategoryGradient &) const = default;
};

class CategoryGradientResolver {
public:
    static constexpr int kSlotCount = 12;

    static CategoryGradient resolve(const std::optional<QString> &code, const std::optional<QString> &id,
                                    const std::optional<QString> &name);
    // The slot resolve() answers (0..11).
    static int slotFor(const std::optional<QString> &code, const std::optional<QString> &id,
                       const std::optional<QString> &name);
    static CategoryGradient slot(int index);
    // Trimmed, lower-cased text; none when empty or absent.
    static std::optional<QString> normalize(const std::optional<QString> &text);
    // 32-bit FNV-1a over UTF-16 code units.
    static quint32 fnv1a(const QString &text);
};
