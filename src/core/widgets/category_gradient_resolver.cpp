/*
 * Maps a category to one of twelve fixed gradients, so the same input gets the same colours each
 * time. Known words pick their slot from a table; other text is hashed to one. resolve() chains
 * slotFor() and slot(), and every text passes through normalize() before it is compared or hashed.
 */
#include "core/widgets/category_gradient_resolver.h"

#include "core/theme/app_theme.h"

#include <QHash>
#include <cstdlib>

namespace {

// Keys must be trimmed and lower case, as normalize() produces them, or they never match. Slot 10
// has no words and is reached only through the hash. The table is built on first use.
const QHash<QString, int> &keywords()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        auto add = [&t](int slot, std::initializer_list<const char *> words) {
            for (const char *w : words)
                t.insert(QString::fromLatin1(w), slot);
        };
        add(0, {"islamic", "arabic", "studies"});
        add(1, {"fiction", "stories", "literature", "novel", "general"});
        add(2, {"history", "heritage"});
        add(3, {"science", "computer science", "technology", "it", "cs"});
        add(4, {"poetry", "arts", "humanities", "kannada"});
        add(5, {"malayalam", "commerce", "management", "business", "economics"});
        add(6, {"engineering", "data", "mathematics", "math"});
        add(7, {"biography", "autobiography"});
        add(8, {"fiqh"});
        add(9, {"english", "urdu", "languages"});
        add(11, {"religion", "philosophy"});
        return t;
    }();
    return table;
}

} // namespace

QLinearGradient CategoryGradient::linearGradient(const QRectF &rect) const
{
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, start);
    g.setColorAt(1, end);
    return g;
}

std::optional<QString> CategoryGradientResolver::normalize(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString n = text->trimmed().toLower();
    // Blank text counts as absent, which lets slotFor() fall through to the next field.
    if (n.isEmpty())
        return std::nullopt;
    return n;
}

quint32 CategoryGradientResolver::fnv1a(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const QChar ch : text) {
        hash ^= ch.unicode();
        // Unsigned 32-bit overflow wraps and is part of the hash.
        hash *= 16777619u;
    }
    return hash;
}

int CategoryGradientResolver::slotFor(const std::optional<QString> &code, const std::optional<QString> &id,
                                      const std::optional<QString> &name)
{
    const auto n = normalize(name);
    const auto c = normalize(code);
    // A known name wins over a known code, but a known code wins over an unknown name: name
    // "Cooking" with code "history" gives slot 2. The id is never looked up, only hashed when name
    // and code are both absent.
    if (n && keywords().contains(*n))
        return keywords().value(*n);
    if (c && keywords().contains(*c))
        return keywords().value(*c);
    const auto i = normalize(id);
    const QString input = n ? *n : c ? *c : i ? *i : QStringLiteral("default");
    // Read as signed, then widened so that the absolute value of the lowest 32-bit number fits:
    // -2147483648 becomes 2147483648, slot 8. The sign step affects the result: 4294967295 becomes
    // -1 and gives slot 1, where an unsigned remainder would give 3.
    const qint64 signedHash = qint32(fnv1a(input));
    return int(std::llabs(signedHash) % kSlotCount);
}

CategoryGradient CategoryGradientResolver::slot(int index)
{
    // An index outside the table is clamped, -1 to 0 and 12 to 11.
    const int i = qBound(0, index, kSlotCount - 1);
    return {AppColors::categoryCovers[i][0], AppColors::categoryCovers[i][1]};
}

CategoryGradient CategoryGradientResolver::resolve(const std::optional<QString> &code,
                                                   const std::optional<QString> &id,
                                                   const std::optional<QString> &name)
{
    return slot(slotFor(code, id, name));
}
