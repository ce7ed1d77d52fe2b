/*
 * Loads the home and explore tabs and the member searches and publishes the results as state. Both
 * loading notifiers return a plain state from build() and start their load from a zero timer, so
 * the state exists before the load reads it. Their loads are coroutines that may resume after the
 * notifier is gone, so they hold a QPointer to it and test it after waiting. A category change
 * reaches the explore list through a listener, which starts a new first page. Explore loads also
 * carry a request token, by which late replies are recognised and dropped.
 */
#include "features/member/providers/member_home_provider.h"

#include "async/detach.h"
#include "async/exception.h"
#include "features/admin/providers/books_provider.h"

#include <QPointer>
#include <QTimer>

using pagora::state::FutureProvider;
using pagora::state::FutureProviderFamily;
using pagora::state::Lifetime;
using pagora::state::NotifierProvider;
using pagora::state::Provider;
using pagora::state::Ref;

const Provider<std::shared_ptr<MemberHomeRepository>> memberHomeRepositoryProvider([](const Ref &ref) {
    return SupabaseMemberHomeRepository::forClient(ref);
});

// ---- home

MemberHomeState MemberHomeNotifier::build()
{
    // With this as context, Qt drops the timer if the notifier is destroyed before the event loop
    // gets to it.
    QTimer::singleShot(0, this, [this] { pagora::detach(loadHomeData(false)); });
    return MemberHomeState::initial(now());
}

QCoro::Task<void> MemberHomeNotifier::loadHomeData(bool forceRefresh)
{
    QPointer<MemberHomeNotifier> self(this);
    // Taken before the first wait, as it decides both the loading flag and the error text: with
    // content on display the load runs quietly, without it the state shows loading.
    const bool hasData = !m_sessions.isEmpty() || !state().newArrivals.isEmpty();
    if (!hasData) {
        MemberHomeState loading = state();
        loading.isLoading = true;
        loading.errorMessage.reset();
        setState(loading);
    }
    std::optional<QString> failure;
    try {
        // One reading of the clock serves the query, the live status and the day strip, so a load
        // that crosses midnight does not mix two days.
        const QDateTime at = now();
        const QDate today = at.date();
        const std::shared_ptr<MemberHomeRepository> repository = ref().read(memberHomeRepositoryProvider);
        // All three requests start before the first co_await, since a QCoro task runs at once up
        // to its first suspension. Awaiting them in turn then takes about as long as the slowest,
        // not the sum. An error in one of them fails the whole load before anything is stored.
        auto sessionsTask = repository->fetchUpcomingAndRecentSessions(QDateTime(today, QTime(0, 0)),
                                                                       at.addDays(365), forceRefresh);
        auto arrivalsTask = repository->fetchNewArrivals(5, forceRefresh);
        auto rankedTask = repository->fetchMostBorrowedBooks(5, forceRefresh);
        QList<LibrarySessionItem> sessions = co_await sessionsTask;
        QList<BookTitle> arrivals = co_await arrivalsTask;
        QList<BookTitle> ranked = co_await rankedTask;
        // Must come before m_sessions or state() is touched, because the notifier may have been
        // destroyed during the waits.
        if (!self)
            co_return;
        m_sessions = sessions;
        MemberHomeState next = state();
        next.isLoading = false;
        next.errorMessage.reset();
        next.liveStatus = LibraryLiveStatus::evaluating(m_sessions, at);
        // A successful load puts the selection back on today, even if another day was picked
        // before.
        next.selectedDate = QDateTime(today, QTime(0, 0));
        next.calendarDays = MemberHome::buildStrip(today, m_sessions);
        next.newArrivals = arrivals;
        next.mostBorrowed = ranked;
        setState(next);
        co_return;
    } catch (const std::exception &e) {
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    if (!self)
        co_return;
    // m_sessions and the title rows stay as they were, so the old content remains alongside the
    // message.
    MemberHomeState failed = state();
    failed.isLoading = false;
    failed.errorMessage =
        hasData ? QStringLiteral("Could not refresh latest library updates. Showing offline content.")
                : QStringLiteral("Failed to load library dashboard: ") + *failure;
    setState(failed);
}

// The status depends on the clock and can age without new data, so the stored sessions are
// evaluated again at the present time.
void MemberHomeNotifier::refreshLiveStatus()
{
    MemberHomeState next = state();
    next.liveStatus = LibraryLiveStatus::evaluating(m_sessions, now());
    setState(next);
}

void MemberHomeNotifier::selectDate(const QDateTime &date)
{
    MemberHomeState next = state();
    next.selectedDate = QDateTime(date.date(), QTime(0, 0));
    setState(next);
}

const NotifierProvider<MemberHomeNotifier> memberHomeProvider;

// ---- explore

void MemberExploreFilterNotifier::selectCategory(const std::optional<QString> &categoryId)
{
    if (categoryId == state().categoryId)
        return;
    // The second argument is true exactly when no category is given, which marks the empty
    // optional as a choice to clear.
    setState(state().copyWith(categoryId, !categoryId.has_value()));
}

const NotifierProvider<MemberExploreFilterNotifier> memberExploreFilterProvider;

MemberExploreBooksState MemberExploreBooksNotifier::build()
{
    ref().listen(memberExploreFilterProvider,
                 [this](const MemberExploreFilter &previous, const MemberExploreFilter &next) {
                     // These are the two fields the query is built from, so a filter update that
                     // alters neither starts no load.
                     if (previous.categoryId == next.categoryId && previous.searchQuery == next.searchQuery)
                         return;
                     pagora::detach(loadFirstPage(false));
                 });
    QTimer::singleShot(0, this, [this] { pagora::detach(loadFirstPage(false)); });
    return {};
}

// Loads page 0 for the filter as it stands now. Titles already on display stay until the reply
// replaces the whole list.
QCoro::Task<void> MemberExploreBooksNotifier::loadFirstPage(bool forceRefresh)
{
    QPointer<MemberExploreBooksNotifier> self(this);
    // A new token outdates the loads still running. If category A loads with token 1 and B is
    // chosen, B gets token 2, and A's reply finds 1 against 2 and is dropped.
    const int token = ++m_requestToken;
    // isInitialLoading is set only for an empty list, so this flag is what tells loadNextPage
    // about a reload over existing titles.
    m_firstPageInFlight = true;
    const MemberExploreFilter filter = ref().read(memberExploreFilterProvider);
    const bool hadBooks = !state().books.isEmpty();
    MemberExploreBooksState start = state();
    if (hadBooks) {
        start.loadMoreError.reset();
    } else {
        start.isInitialLoading = true;
        start.errorMessage.reset();
        start.loadMoreError.reset();
    }
    setState(start);

    std::optional<QString> failure;
    try {
        const std::shared_ptr<MemberHomeRepository> repository = ref().read(memberHomeRepositoryProvider);
        QList<BookTitle> page = co_await repository->fetchExploreCatalogue(
            filter.searchQuery, filter.categoryId, 0, MemberExplore::pageSize, forceRefresh);
        // An outdated load leaves without clearing m_firstPageInFlight, since the flag now belongs
        // to the newer first page.
        if (!self || m_requestToken != token)
            co_return;
        m_firstPageInFlight = false;
        MemberExploreBooksState next = state();
        // A full page suggests that more titles follow. The size must be read before the next line
        // moves the list away.
        next.hasMore = page.size() >= MemberExplore::pageSize;
        next.books = std::move(page);
        next.isInitialLoading = false;
        // A next page overtaken by this load returns without clearing its own flag, so that is
        // done here.
        next.isLoadingMore = false;
        next.currentPage = 0;
        next.errorMessage.reset();
        next.loadMoreError.reset();
        setState(next);
        co_return;
    } catch (const std::exception &e) {
        failure = pagora::stripExceptionPrefix(pagora::errorText(e));
    }
    if (!self || m_requestToken != token)
        co_return;
    m_firstPageInFlight = false;
    MemberExploreBooksState failed = state();
    failed.isInitialLoading = false;
    failed.errorMessage =
        hadBooks ? MemberExplore::refreshFailed : QStringLiteral("Failed to load explore books: ") + *failure;
    setState(failed);
}

QCoro::Task<void> MemberExploreBooksNotifier::loadNextPage()
{
    const MemberExploreBooksState current = state();
    // A first page in flight would make this page one of the old list.
    if (current.isLoadingMore || !current.hasMore || current.isInitialLoading || m_firstPageInFlight)
        co_return;
    QPointer<MemberExploreBooksNotifier> self(this);
    // Copied and not raised: a next page outdates no other load, but a first page started
    // meanwhile outdates this one.
    const int token = m_requestToken;
    const MemberExploreFilter filter = ref().read(memberExploreFilterProvider);
    // currentPage moves only on success, so a retry after a failure asks for the same page again.
    const int page = current.currentPage + 1;
    MemberExploreBooksState start = current;
    start.isLoadingMore = true;
    start.loadMoreError.reset();
    setState(start);

    bool failed = false;
    try {
        const std::shared_ptr<MemberHomeRepository> repository = ref().read(memberHomeRepositoryProvider);
        const QList<BookTitle> reply = co_await repository->fetchExploreCatalogue(
            filter.searchQuery, filter.categoryId, page, MemberExplore::pageSize, false);
        if (!self || m_requestToken != token)
            co_return;
        MemberExploreBooksState next = state();
        next.books = MemberExplore::appendNew(next.books, reply);
        next.isLoadingMore = false;
        // When the total is an exact multiple of the page size, one more request comes back empty
        // and ends the paging here.
        next.hasMore = reply.size() >= MemberExplore::pageSize;
        next.currentPage = page;
        next.loadMoreError.reset();
        setState(next);
        co_return;
    } catch (const std::exception &) {
        failed = true;
    }
    if (!failed || !self || m_requestToken != token)
        co_return;
    MemberExploreBooksState next = state();
    next.isLoadingMore = false;
    // Kept apart from errorMessage; the pages already loaded and hasMore stay, so the member can
    // try again.
    next.loadMoreError = MemberExplore::loadMoreFailed;
    setState(next);
}

const NotifierProvider<MemberExploreBooksNotifier> memberExploreBooksProvider;

const FutureProvider<QList<Category>>
    memberExploreCategoriesProvider([](const Ref &ref) -> QCoro::Task<QList<Category>> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        QList<Category> categories = co_await repository->fetchCategories();
        co_return categories;
    });

const FutureProviderFamily<BookCatalogueResult, QString> memberCatalogSearchProvider(
    [](const Ref &ref, const QString &query) -> QCoro::Task<BookCatalogueResult> {
        const std::shared_ptr<BooksRepository> repository = ref.watch(booksRepositoryProvider);
        BooksFilter filter;
        // The text is used as given; trimming is left to the caller.
        filter.searchQuery = query;
        filter.page = 0;
        filter.pageSize = 30;
        BookCatalogueResult result = co_await repository->fetchCatalogue(filter);
        co_return result;
    },
    Lifetime::AutoDispose);

const FutureProviderFamily<QList<BookTitle>, QString> memberQuickReserveSearchProvider(
    [](const Ref &ref, const QString &query) -> QCoro::Task<QList<BookTitle>> {
        const std::shared_ptr<MemberHomeRepository> repository = ref.watch(memberHomeRepositoryProvider);
        // Trimmed only after the family key is formed, so "atlas" and "atlas " are two entries
        // that send the same search.
        const QString text = query.trimmed();
        const std::optional<QString> allCategories;
        QList<BookTitle> titles =
            co_await repository->fetchExploreCatalogue(text, allCategories, 0, MemberExplore::pageSize);
        co_return titles;
    },
    Lifetime::AutoDispose);
