#pragma once

#include "features/admin/repositories/books_repository.h"

#include <state/state.h>

// The one catalogue repository, for the run.
extern const pagora::state::Provider<std::shared_ptr<BooksRepository>> booksRepositoryProvider;

// The four counts, while watched.
extern const pagora::state::FutureProvider<CatalogSummary> catalogSummaryProvider;

// The category list (through the response cache), while watched.
extern const pagora::state::FutureProvider<QList<Category>> categoriesProvider;

// The staff catalogue's filter, for the run. Every setter leaves an equal state alone.
class BooksFilterNotifier : public pagora::state::Notifier<BooksFilter> {
public:
    BooksFilter build() override { return BooksFilter{}; }
    // Page 0 with the new value.
    void setSearchQuery(const QString &query);
    void setCategory(const std::optional<QString> &categoryId);
    void setAvailability(const QString &availability);
    // Search, category and availability unchanged.
    void setPage(int page);

private:
    void apply(const BooksFilter &next);
};

extern const pagora::state::NotifierProvider<BooksFilterNotifier> booksFilterProvider;

// The page of the current filter, while watched.
extern const pagora::state::FutureProvider<BookCatalogueResult> bookCatalogueProvider;

// The copies of one title (by title id), each member while watched.
extern const pagora::state::FutureProviderFamily<QList<BookCopy>, QString> bookCopiesProvider;

// The circulation state of one copy (by accession number), each member while watched.
extern const pagora::state::FutureProviderFamily<BookCirculationDetails, QString>
    bookCirculationDetailsProvider;
