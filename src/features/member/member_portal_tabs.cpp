/*
 * Builds the home and explore tabs and the book details, calendar, search and Fast Reserve pages,
 * and runs the reservation and session calls behind them. Each builder creates a widget, feeds it
 * from watched providers or repository reads, and turns its signals into notifier calls, detached
 * coroutines or pages pushed on the portal. Coroutines hold their page as QPointer and test it
 * after an await, since the member can close it at that point. The container is held by plain
 * pointer or reference and must outlive them all.
 */
#include "features/member/member_portal_tabs.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/models/book_models.h"
#include "features/admin/providers/books_provider.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/models/member_calendar_models.h"
#include "features/member/providers/member_home_provider.h"
#include "features/member/screens/member_book_details_screen.h"
#include "features/member/screens/member_calendar_screen.h"
#include "features/member/screens/member_explore_screen.h"
#include "features/member/screens/member_home_screen.h"
#include "features/member/screens/member_search_screens.h"

#include <QPointer>

using pagora::state::AsyncValue;
using pagora::state::Container;
using pagora::state::Subscription;

namespace {

// The literals are read as UTF-8, so they may hold characters outside ASCII.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

QString writeFailure(const std::exception &e, const QString &fallback)
{
    return MemberHome::writeFailureText(e, fallback);
}

// Empty while no profile is loaded. The reservation coroutines call it before they touch the
// repository, so without a member no request is sent.
std::optional<QString> memberId(Container &c)
{
    const AuthState &auth = c.read(authProvider);
    return auth.profile ? std::optional<QString>(auth.profile->id) : std::nullopt;
}

// One replaceable subscription of a page (the holder of the current query).
class QuerySubscription : public QObject {
public:
    // As a child of the page it lives exactly as long as the page needs it, and the watch lambdas
    // can keep a raw pointer to it.
    explicit QuerySubscription(QObject *page) : QObject(page) {}
    void replace(Subscription s)
    {
        // The argument is already an open watch when the old one is closed here. Without the
        // close, results for the previous text could still arrive and overwrite those for the
        // current one.
        m_sub.close();
        m_sub = std::move(s);
    }

private:
    Subscription m_sub;
};

// ---- book details

QCoro::Task<void> checkReservation(Container *c, QPointer<MemberBookDetailsScreen> page, QString titleId)
{
    // With no member signed in, a reservation shown earlier is cleared rather than left standing.
    const std::optional<QString> member = memberId(*c);
    if (!member) {
        if (page)
            page->setReservation(std::nullopt);
        co_return;
    }
    const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
    // Exceptions are not caught here; they go to whoever awaits or detaches this coroutine.
    std::optional<Reservation> found = co_await repo->fetchUserActiveReservationForTitle(titleId, *member);
    if (page)
        page->setReservation(found);
}

// Creates the reservation, then has checkReservation read it back, so the page shows the stored
// record with its id and status. The processing flag is raised before the first await and lowered
// on the last line, which success and failure both reach.
QCoro::Task<void> reserveFromDetails(Container *c, QPointer<MemberBookDetailsScreen> page, QString titleId,
                                     QString title)
{
    const std::optional<QString> member = memberId(*c);
    if (!member) {
        VeskoNotification::error(S("Please log in to reserve books."));
        co_return;
    }
    if (page)
        page->setProcessing(true);
    // Filled in the catch block and reported after it; empty means the call went through.
    std::optional<QString> failure;
    try {
        const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
        co_await repo->createReservation(titleId, *member);
        // A ready hold takes a copy off the shelf: the availability is read again.
        c->invalidate(bookCopiesProvider(titleId));
        co_await checkReservation(c, page, titleId);
        VeskoNotification::success(S("Reservation placed successfully for \"") + title + S("\"!"));
    } catch (const std::exception &e) {
        failure = writeFailure(e, S("Failed to place reservation."));
    }
    if (failure)
        VeskoNotification::error(*failure);
    if (page)
        page->setProcessing(false);
}

// The title travels as a copy because the closing notice is shown even if the page has gone by
// then.
QCoro::Task<void> cancelFromDetails(Container *c, QPointer<MemberBookDetailsScreen> page,
                                    QString reservationId, QString title)
{
    if (page)
        page->setProcessing(true);
    std::optional<QString> failure;
    try {
        const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
        co_await repo->cancelReservation(reservationId);
        // The title id for the copies is taken from the page, so the test covers both statements.
        // The copies are read again because a cancelled hold may change what is available.
        if (page) {
            page->setReservation(std::nullopt);
            c->invalidate(bookCopiesProvider(page->view().titleId()));
        }
        VeskoNotification::info(S("Reservation for \"") + title + S("\" has been canceled."));
    } catch (const std::exception &e) {
        failure = writeFailure(e, S("Failed to cancel reservation."));
    }
    if (failure)
        VeskoNotification::error(*failure);
    if (page)
        page->setProcessing(false);
}

// Shared by both kinds of book record: the view holds either a title or a catalogue entry, and the
// rest works on its titleId().
QWidget *detailsPage(MemberPortal &portal, MemberBookDetailsView view)
{
    Container &c = portal.container();
    auto *page = new MemberBookDetailsScreen(view);
    const QString titleId = view.titleId();
    Subscriptions::of(page).add(
        c.watch(bookCopiesProvider(titleId), [page](const AsyncValue<QList<BookCopy>> &v) {
            // A fresh value starts in its default phase and stays there while the copies are
            // loading. That includes a reload that still carries the old value: after a
            // reservation invalidates the copies, the old list is not presented as current.
            DetailsCopies copies;
            if (v.hasValue() && !v.isLoading()) {
                copies.phase = DetailsCopies::Phase::loaded;
                copies.copies = v.value();
            } else if (v.hasError() && !v.isLoading()) {
                copies.phase = DetailsCopies::Phase::failed;
            }
            page->setCopies(copies);
        }));
    QPointer<MemberPortal> owner(&portal);
    // The portal is held as QPointer because a signal could arrive after it is gone; the page can
    // be captured directly since it is also the context of the connection.
    QObject::connect(page, &MemberBookDetailsScreen::backRequested, page, [owner, page] {
        if (owner)
            owner->close(page);
    });
    Container *cp = &c;
    QObject::connect(page, &MemberBookDetailsScreen::reserveRequested, page, [cp, page] {
        pagora::detach(reserveFromDetails(cp, page, page->view().titleId(), page->view().title()));
    });
    QObject::connect(page, &MemberBookDetailsScreen::cancelConfirmed, page, [cp, page] {
        // The reservation is looked up when the member confirms, not when the page is built, and
        // its id is copied into the coroutine, which clears the page's reservation later.
        if (page->reservation())
            pagora::detach(cancelFromDetails(cp, page, page->reservation()->id, page->view().title()));
    });
    // First lookup of the member's own reservation; the copies come separately through the watch
    // above.
    pagora::detach(checkReservation(cp, page, titleId));
    return page;
}

// The callback goes to the portal's push, which lets the page beneath refresh itself once the
// details close.
void openDetails(MemberPortal &portal, MemberBookDetailsView view, std::function<void()> onClosed = {})
{
    portal.push(detailsPage(portal, std::move(view)), std::move(onClosed));
}

// ---- calendar

QCoro::Task<void> fetchWindow(Container *c, QPointer<MemberCalendarScreen> page, QDate month,
                              std::shared_ptr<int> token)
{
    // Each request takes the next number from a counter shared by the page's requests. If March
    // takes 1 and April then takes 2, the answer for March finds 2 in the counter and is dropped,
    // even if it arrives last.
    const int mine = ++*token;
    if (page)
        page->setLoading(true);
    const auto [start, end] = MemberCalendar::window(month);
    QList<LibrarySessionItem> sessions;
    bool ok = true;
    try {
        const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
        const std::optional<QDateTime> from = start, to = end;
        sessions = co_await repo->fetchUpcomingAndRecentSessions(from, to, false);
    } catch (const std::exception &) {
        // A failure is only noted, so that the loading state is still cleared below by the newest
        // request.
        ok = false;
    }
    if (!page || *token != mine) // closed, or a newer window was asked for
        co_return;
    // Runs for the newest request only. An older one must not clear the loading state while the
    // newer is still under way.
    page->setLoading(false);
    // After a failure the sessions already on the page stay; an empty list would look like a month
    // without sessions.
    if (ok)
        page->setSessions(month, sessions);
}

QWidget *calendarPage(MemberPortal &portal, std::optional<QDate> initial)
{
    Container *c = &portal.container();
    auto *page = new MemberCalendarScreen(initial);
    // Shared ownership, because a running fetch may still read the counter after the page and its
    // connections have been destroyed.
    auto token = std::make_shared<int>(0);
    QPointer<MemberPortal> owner(&portal);
    QObject::connect(page, &MemberCalendarScreen::backRequested, page, [owner, page] {
        if (owner)
            owner->close(page);
    });
    QObject::connect(
        page, &MemberCalendarScreen::windowRequested, page,
        [c, page, token](const QDate &month) { pagora::detach(fetchWindow(c, page, month, token)); });
    // Loads the month the page opened on; later months arrive through windowRequested.
    pagora::detach(fetchWindow(c, page, page->displayMonth(), token));
    return page;
}

// ---- search

QWidget *searchPage(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberBookSearchScreen;
    auto *query = new QuerySubscription(page);
    // Each text has its own provider, so a new query means a new watch in place of the old one
    // rather than a parameter change.
    auto watchQuery = [&c, page, query](const QString &text) {
        query->replace(c.watch(memberCatalogSearchProvider(text),
                               [page](const AsyncValue<BookCatalogueResult> &v) { page->setResults(v); }));
    };
    // Starts with an empty query, so the page has a result state before anything is typed.
    watchQuery(QString());
    QObject::connect(page, &MemberBookSearchScreen::queryChanged, page, watchQuery);
    QPointer<MemberPortal> owner(&portal);
    QObject::connect(page, &MemberBookSearchScreen::backRequested, page, [owner, page] {
        if (owner)
            owner->close(page);
    });
    QObject::connect(page, &MemberBookSearchScreen::entryRequested, page,
                     [owner](const BookCatalogueEntry &entry) {
                         // Search results are catalogue entries, not BookTitle records, so the
                         // title half of the view stays empty.
                         if (owner)
                             openDetails(*owner, MemberBookDetailsView{std::nullopt, entry});
                     });
    return page;
}

// ---- Fast Reserve

QCoro::Task<void> loadOwnReservations(Container *c, QPointer<MemberQuickReserveScreen> page)
{
    // Fills in the reservations the member already has. Without a member, or when the read fails,
    // the page keeps what it has and no notice is shown.
    const std::optional<QString> member = memberId(*c);
    if (!member)
        co_return;
    try {
        const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
        const QList<Reservation> list = co_await repo->fetchUserReservations(*member, false);
        if (page)
            page->setReservations(list);
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> loadQueueCount(Container *c, QPointer<MemberQuickReserveScreen> page, QString titleId)
{
    const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
    const int count = co_await repo->fetchQueueLengthForTitle(titleId);
    // The count is stored only if the page still has none for this title. One that was set while
    // the read was awaited is newer and must not be overwritten.
    if (page && !page->queueCount(titleId))
        page->setQueueCount(titleId, count);
}

// Reserves straight from the list. The busy state is kept per title id, so the call marks just its
// own title, and it is cleared on the last line after success and failure alike.
QCoro::Task<void> quickReserve(Container *c, QPointer<MemberQuickReserveScreen> page, BookTitle title)
{
    const std::optional<QString> member = memberId(*c);
    if (!member) {
        VeskoNotification::error(S("Please log in to reserve books."));
        co_return;
    }
    if (page)
        page->setBusy(title.id, true);
    std::optional<QString> failure;
    try {
        const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
        co_await repo->createReservation(title.id, *member);
        // Read back from the repository because the page needs the stored record: its status
        // decides about the queue, and quickCancel later needs its id.
        const std::optional<Reservation> own =
            co_await repo->fetchUserActiveReservationForTitle(title.id, *member);
        // The reservation may be missing in the answer; the page is then left unchanged, while the
        // success notice still appears.
        if (page && own) {
            page->setReservation(title.id, own);
            // A copy on the shelf makes it ready at once: it joins no queue.
            if (own->status == ReservationStatus::pending)
                page->adjustQueueCount(title.id, 1);
        }
        VeskoNotification::success(S("Reserved \"") + title.title + S("\" successfully!"));
    } catch (const std::exception &e) {
        failure = writeFailure(e, S("Failed to place reservation."));
    }
    if (failure)
        VeskoNotification::error(*failure);
    if (page)
        page->setBusy(title.id, false);
}

// Works on a copy of the reservation as it was when the member confirmed, because the page's own
// record is cleared on the way.
QCoro::Task<void> quickCancel(Container *c, QPointer<MemberQuickReserveScreen> page, BookTitle title,
                              Reservation own)
{
    if (page)
        page->setBusy(title.id, true);
    std::optional<QString> failure;
    try {
        const std::shared_ptr<MemberHomeRepository> repo = c->read(memberHomeRepositoryProvider);
        co_await repo->cancelReservation(own.id);
        if (page) {
            page->setReservation(title.id, std::nullopt);
            // Mirrors quickReserve: only a pending reservation was counted in the queue. With 3
            // waiting, cancelling a pending one passes -1 and leaves 2, while cancelling a ready
            // one leaves 3.
            if (own.status == ReservationStatus::pending)
                page->adjustQueueCount(title.id, -1);
        }
        VeskoNotification::info(S("Reservation for \"") + title.title + S("\" canceled."));
    } catch (const std::exception &e) {
        failure = writeFailure(e, S("Failed to cancel reservation."));
    }
    if (failure)
        VeskoNotification::error(*failure);
    if (page)
        page->setBusy(title.id, false);
}

} // namespace

// State flows one way: the screen sends its wishes to the home notifier and is redrawn from the
// state watched here, never from the signal itself.
QWidget *buildMemberHomeTab(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberHomeScreen;
    Subscriptions &subs = Subscriptions::of(page);
    subs.add(c.watch(memberHomeProvider, [page](const MemberHomeState &s) { page->setState(s); }));
    subs.add(c.watch(authProvider, [page](const AuthState &s) {
        // A missing profile clears the name, so nothing of the previous member stays on screen
        // after sign-out.
        page->setFullName(s.profile ? std::optional<QString>(s.profile->fullName) : std::nullopt);
    }));
    Container *cp = &c;
    QObject::connect(page, &MemberHomeScreen::liveStatusTick, page,
                     [cp] { cp->notifier(memberHomeProvider).refreshLiveStatus(); });
    QObject::connect(page, &MemberHomeScreen::retryRequested, page,
                     [cp] { pagora::detach(cp->notifier(memberHomeProvider).loadHomeData(false)); });
    QObject::connect(page, &MemberHomeScreen::refreshRequested, page,
                     [cp] { pagora::detach(cp->notifier(memberHomeProvider).loadHomeData(true)); });
    QObject::connect(page, &MemberHomeScreen::dateSelected, page,
                     [cp](const QDateTime &d) { cp->notifier(memberHomeProvider).selectDate(d); });
    // Opening pages needs the portal, which is tested at each click; the notifier calls above need
    // only the container.
    QPointer<MemberPortal> owner(&portal);
    QObject::connect(page, &MemberHomeScreen::exploreRequested, page, [owner] {
        if (owner)
            owner->switchToExplore();
    });
    QObject::connect(page, &MemberHomeScreen::searchRequested, page, [owner] {
        if (owner)
            owner->push(searchPage(*owner));
    });
    QObject::connect(page, &MemberHomeScreen::calendarRequested, page, [owner](const QDateTime &d) {
        // The calendar works in whole days, so the time of the selected moment is dropped.
        if (owner)
            owner->push(buildMemberCalendarPage(*owner, d.date()));
    });
    QObject::connect(page, &MemberHomeScreen::titleRequested, page, [owner](const BookTitle &t) {
        if (owner)
            owner->push(buildMemberBookDetailsPage(*owner, t));
    });
    return page;
}

// Choosing a category only changes the filter provider; the highlighted category returns to the
// page through the filter watch, so page and provider cannot drift apart.
QWidget *buildMemberExploreTab(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberExploreScreen;
    Subscriptions &subs = Subscriptions::of(page);
    subs.add(c.watch(memberExploreCategoriesProvider,
                     [page](const AsyncValue<QList<Category>> &v) { page->setCategories(v); }));
    subs.add(
        c.watch(memberExploreFilterProvider, [page](const MemberExploreFilter &f) { page->setFilter(f); }));
    subs.add(
        c.watch(memberExploreBooksProvider, [page](const MemberExploreBooksState &s) { page->setBooks(s); }));
    Container *cp = &c;
    QObject::connect(page, &MemberExploreScreen::categorySelected, page,
                     [cp](const std::optional<QString> &id) {
                         cp->notifier(memberExploreFilterProvider).selectCategory(id);
                     });
    QObject::connect(page, &MemberExploreScreen::nextPageRequested, page,
                     [cp] { pagora::detach(cp->notifier(memberExploreBooksProvider).loadNextPage()); });
    QObject::connect(page, &MemberExploreScreen::retryRequested, page,
                     [cp] { pagora::detach(cp->notifier(memberExploreBooksProvider).loadFirstPage(true)); });
    QObject::connect(page, &MemberExploreScreen::refreshRequested, page,
                     [cp] { pagora::detach(cp->notifier(memberExploreBooksProvider).refresh()); });
    QPointer<MemberPortal> owner(&portal);
    QObject::connect(page, &MemberExploreScreen::titleRequested, page, [owner](const BookTitle &t) {
        if (owner)
            owner->push(buildMemberBookDetailsPage(*owner, t));
    });
    return page;
}

// Combines a watched title search with three things fetched per member or title: own reservations
// at the start, queue lengths when the page asks for them, and the result of each reserve or
// cancel.
QWidget *buildMemberQuickReservePage(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberQuickReserveScreen;
    auto *query = new QuerySubscription(page);
    auto watchQuery = [&c, page, query](const QString &text) {
        query->replace(c.watch(memberQuickReserveSearchProvider(text),
                               [page](const AsyncValue<QList<BookTitle>> &v) { page->setResults(v); }));
    };
    watchQuery(QString());
    QObject::connect(page, &MemberQuickReserveScreen::queryChanged, page, watchQuery);
    Container *cp = &c;
    // Handed to the coroutines and to the callback of the details page, both of which can outlast
    // this page.
    QPointer<MemberQuickReserveScreen> guard(page);
    QObject::connect(page, &MemberQuickReserveScreen::queueCountNeeded, page,
                     [cp, guard](const QString &id) { pagora::detach(loadQueueCount(cp, guard, id)); });
    QObject::connect(page, &MemberQuickReserveScreen::reserveRequested, page,
                     [cp, guard](const BookTitle &t) { pagora::detach(quickReserve(cp, guard, t)); });
    QObject::connect(page, &MemberQuickReserveScreen::cancelConfirmed, page,
                     [cp, guard](const BookTitle &t, const Reservation &r) {
                         pagora::detach(quickCancel(cp, guard, t, r));
                     });
    QPointer<MemberPortal> owner(&portal);
    QObject::connect(page, &MemberQuickReserveScreen::backRequested, page, [owner, page] {
        if (owner)
            owner->close(page);
    });
    QObject::connect(page, &MemberQuickReserveScreen::titleRequested, page,
                     [owner, cp, guard](const BookTitle &t) {
                         // The member may reserve or cancel on the details page, so the own
                         // reservations are read again when it closes. The guard makes that
                         // harmless if this page has closed meanwhile.
                         if (owner)
                             openDetails(*owner, MemberBookDetailsView{t, std::nullopt},
                                         [cp, guard] { pagora::detach(loadOwnReservations(cp, guard)); });
                     });
    pagora::detach(loadOwnReservations(cp, guard));
    return page;
}

// The two overloads fill one half of the view each: this one the title, the next one the catalogue
// entry.
QWidget *buildMemberBookDetailsPage(MemberPortal &portal, const BookTitle &title)
{
    return detailsPage(portal, MemberBookDetailsView{title, std::nullopt});
}

QWidget *buildMemberBookDetailsPage(MemberPortal &portal, const BookCatalogueEntry &entry)
{
    return detailsPage(portal, MemberBookDetailsView{std::nullopt, entry});
}

// Without a date the screen picks its own month, and calendarPage then loads whichever month it
// displays.
QWidget *buildMemberCalendarPage(MemberPortal &portal, std::optional<QDate> initialDate)
{
    return calendarPage(portal, initialDate);
}

QWidget *buildMemberSearchPage(MemberPortal &portal)
{
    return searchPage(portal);
}
