/*
 * Holds the explore tab's plain logic: changing the filter, building the category rail and its
 * snapping, and merging loaded pages of titles. Nothing is kept between calls; each function
 * returns a new value.
 */
#include "features/member/models/member_explore_models.h"

#include <QSet>
#include <algorithm>
#include <cmath>

MemberExploreFilter MemberExploreFilter::copyWith(std::optional<QString> newCategoryId, bool clear) const
{
    MemberExploreFilter next = *this;
    // An empty id already means "keep the current one", so removing the category needs its own
    // flag, which wins over a given id.
    if (clear)
        next.categoryId.reset();
    else if (newCategoryId)
        next.categoryId = std::move(newCategoryId);
    return next;
}

QList<CategoryRailItem> CategoryRail::items(const QList<Category> &categories,
                                            const std::optional<QString> &selectedId)
{
    QList<CategoryRailItem> out;
    out.append(CategoryRailItem{std::nullopt, QStringLiteral("All Books"), !selectedId.has_value()});
    for (const Category &c : categories)
        out.append(CategoryRailItem{c.id, c.name, selectedId == c.id});
    return out;
}

int CategoryRail::indexForOffset(double offset, int entries)
{
    if (entries <= 0)
        return 0;
    // Offset 180 is 1.5 entries and selects 2; overscroll clamps to an end. The early return keeps
    // the clamp's upper bound from dropping below 0.
    const int index = static_cast<int>(std::round(offset / itemExtent));
    return std::clamp(index, 0, entries - 1);
}

double CategoryRail::targetPage(double offset, double velocity)
{
    // Offset 130 is page 1.08: at rest it snaps to 1, at 100 px/s to 2. The result is not clamped.
    double page = offset / itemExtent;
    if (velocity < -50)
        page -= 0.5;
    else if (velocity > 50)
        page += 0.5;
    return std::round(page);
}

QString CategoryRail::availabilityText(int availableCopies)
{
    if (availableCopies <= 0)
        return QStringLiteral("Currently unavailable");
    return QString::number(availableCopies) +
           (availableCopies == 1 ? QStringLiteral(" copy available") : QStringLiteral(" copies available"));
}

QList<BookTitle> MemberExplore::appendNew(const QList<BookTitle> &books, const QList<BookTitle> &page)
{
    QSet<QString> seen;
    for (const BookTitle &b : books)
        seen.insert(b.id);
    QList<BookTitle> out = books;
    for (const BookTitle &b : page)
        if (!seen.contains(b.id)) {
            // Recording the id here also drops repeats within the page itself.
            seen.insert(b.id);
            out.append(b);
        }
    return out;
}
