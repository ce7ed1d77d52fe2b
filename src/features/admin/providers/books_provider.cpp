/*
 * Serves the staff catalogue: one repository feeds the summary, categories, catalogue page and
 * per-copy reads. The filter notifier drives the catalogue, since the catalogue read watches it
 * and runs again on each new filter. The setters therefore compare before they store, which avoids
 * requests for a query that is already showing.
 */
#include "features/admin/providers/books_provider.h"

using pagora::state::Lifetime;
using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<BooksRepository>> booksRepositoryProvider([](const Ref &ref) {
    return SupabaseBooksRepository::forClient(ref);
});

const pagora::state::FutureProvider<CatalogSummary> catalogSummaryProvider(
    [](const Ref &ref) -> QCoro::Task<CatalogSummary> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        CatalogSummary summary = co_await repository->fetchCatalogSummary();
        co_return summary;
    },
    Lifetime::AutoDispose);

const pagora::state::FutureProvider<QList<Category>> categoriesProvider(
    [](const Ref &ref) -> QCoro::Task<QList<Category>> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        QList<Category> categories = co_await repository->fetchCategories();
        co_return categories;
    },
    Lifetime::AutoDispose);

void BooksFilterNotifier::apply(const BooksFilter &next)
{
    if (next != state())
        setState(next);
}

// The early return also protects the page. With "qt" on page 3, setting "qt" again would otherwise
// build a filter with page 0, which differs from the state and would throw the reader back to the
// first page.
void BooksFilterNotifier::setSearchQuery(const QString &query)
{
    if (query == state().searchQuery)
        return;
    apply(state().copyWith({.searchQuery = query, .page = 0}));
}

void BooksFilterNotifier::setCategory(const std::optional<QString> &categoryId)
{
    // "" is no category, as the query reads it.
    const std::optional<QString> wanted =
        categoryId && !categoryId->isEmpty() ? categoryId : std::optional<QString>();
    // The stored value is normalised the same way as the new one, so going from "" to none, or
    // back, counts as no change and keeps the page.
    const std::optional<QString> current =
        state().categoryId && !state().categoryId->isEmpty() ? state().categoryId : std::optional<QString>();
    if (wanted == current)
        return;
    // The flag is needed because an empty categoryId in the changes cannot by itself say whether
    // to keep the old category or to drop it.
    apply(state().copyWith({.categoryId = wanted, .clearCategory = !wanted, .page = 0}));
}

void BooksFilterNotifier::setAvailability(const QString &availability)
{
    if (availability == state().availability)
        return;
    apply(state().copyWith({.availability = availability, .page = 0}));
}

// Takes the number as given, without a range check; the first page is 0.
void BooksFilterNotifier::setPage(int page)
{
    if (page == state().page)
        return;
    apply(state().copyWith({.page = page}));
}

const pagora::state::NotifierProvider<BooksFilterNotifier> booksFilterProvider;

// Reads the filter once before the await, so a request keeps the values it started with, and a
// later filter change starts another one.
const pagora::state::FutureProvider<BookCatalogueResult> bookCatalogueProvider(
    [](const Ref &ref) -> QCoro::Task<BookCatalogueResult> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        const BooksFilter filter = ref.watch(booksFilterProvider);
        BookCatalogueResult result = co_await repository->fetchCatalogue(filter);
        co_return result;
    },
    Lifetime::AutoDispose);

// Each title id has its own member, so invalidating or dropping the copies of one title leaves
// those of another alone.
const pagora::state::FutureProviderFamily<QList<BookCopy>, QString> bookCopiesProvider(
    [](const Ref &ref, const QString &titleId) -> QCoro::Task<QList<BookCopy>> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        QList<BookCopy> copies = co_await repository->fetchBookCopies(titleId);
        co_return copies;
    },
    Lifetime::AutoDispose);

const pagora::state::FutureProviderFamily<BookCirculationDetails, QString> bookCirculationDetailsProvider(
    [](const Ref &ref, const QString &accessionNumber) -> QCoro::Task<BookCirculationDetails> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        BookCirculationDetails details = co_await repository->fetchBookCirculationDetails(accessionNumber);
        co_return details;
    },
    Lifetime::AutoDispose);
