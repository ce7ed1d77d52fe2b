#pragma once

#include "features/admin/models/book_models.h"

#include <QList>
#include <QString>
#include <optional>

// The explore tab's filter: a category, or none for all books.
struct MemberExploreFilter {
    std::optional<QString> categoryId;
    QString searchQuery;        // always empty
    bool onlyAvailable = false; // always false

    // clear: no category; else the given one, or the current one when none is given.
    MemberExploreFilter copyWith(std::optional<QString> newCategoryId, bool clear) const;
    bool operator==(const MemberExploreFilter &) const = default;
};

// The explore tab's titles, loaded page by page.
struct MemberExploreBooksState {
    QList<BookTitle> books;
    bool isInitialLoading = true;
    bool isLoadingMore = false;
    bool hasMore = true;
    int currentPage = 0;
    std::optional<QString> errorMessage;
    std::optional<QString> loadMoreError;
};

// One entry of the category rail; none for "All Books".
struct CategoryRailItem {
    std::optional<QString> categoryId;
    QString name;
    bool isSelected = false;

    bool operator==(const CategoryRailItem &) const = default;
};

namespace CategoryRail {
inline constexpr double itemExtent = 120;
// "All Books" and one entry per category, in the order given.
QList<CategoryRailItem> items(const QList<Category> &categories, const std::optional<QString> &selectedId);
// The entry the offset selects: offset / 120 rounded half away from zero, clamped to the entries.
int indexForOffset(double offset, int entries);
// The snap page: offset / 120, half a page further past 50 px/s either way, rounded.
double targetPage(double offset, double velocity);
// "1 copy available", "3 copies available", "Currently unavailable".
QString availabilityText(int availableCopies);
} // namespace CategoryRail

namespace MemberExplore {
inline constexpr int pageSize = 20;
inline const QString refreshFailed = QStringLiteral("Could not refresh catalogue. Showing offline titles.");
inline const QString loadMoreFailed = QStringLiteral("Could not load more titles. Tap to retry.");
// Titles of `page` not already in `books`, appended.
QList<BookTitle> appendNew(const QList<BookTitle> &books, const QList<BookTitle> &page);
} // namespace MemberExplore
