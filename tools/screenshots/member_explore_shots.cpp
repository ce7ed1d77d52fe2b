// The member portal's library pages through the portal's own wiring: home (loaded, skeleton,
// error over data), explore, search, Fast Reserve, book details (ready and pending) and the
// sessions calendar. Holders are fixed; the repository is a stand-in with fixed answers.
#include "features/admin/providers/books_provider.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/member_portal_tabs.h"
#include "features/member/providers/member_home_provider.h"
#include "features/member/screens/member_calendar_screen.h"
#include "features/member/screens/member_search_screens.h"
#include "shots.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using pagora::state::AsyncValue;
using shots::Shot;

// Shorthand for the many literals below, read as UTF-8.
QString S(const char *t)
{
    return QString::fromUtf8(t);
}

Category category(const char *id, const char *code, const char *name)
{
    return Category{S(id), S(code), S(name)};
}

// Built on the first call and shared from then on, which makes it valid to return a reference.
// title() addresses the list by index, so its order counts: 0 is Economics, 1 Engineering, 2
// Literature and 3 Science.
const QList<Category> &categories()
{
    static const QList<Category> list = {
        category("c-eco", "ECO", "Economics"), category("c-eng", "ENG", "Engineering"),
        category("c-lit", "LIT", "Literature"), category("c-sci", "SCI", "Science")};
    return list;
}

// Builds one catalogue title. cat is an index into categories() and must lie between 0 and 3. The
// publisher, subject, language and ISBN are the same for every title.
BookTitle title(const char *id, const char *name, const char *author, int cat, int total, int available)
{
    BookTitle t;
    t.id = S(id);
    t.title = S(name);
    t.author = S(author);
    t.category = categories()[cat];
    // Taken from the category set on the line before, so the id and the category object cannot
    // disagree.
    t.categoryId = t.category->id;
    t.publisher = S("Orvianta University Press");
    t.subject = S("Undergraduate reading");
    t.language = S("English");
    t.isbn = S("978-81-203-4512-7");
    t.totalCopies = total;
    t.availableCopies = available;
    return t;
}

// The copies vary from none available (t2 and t5) through some (t1 and t3) to all of them (t4).
// Other shots pick titles by position and the repository answers by id, so add new ones at the
// end.
QList<BookTitle> titles()
{
    return {title("t1", "Principles of Microeconomics", "N. Gregory Mankiw", 0, 4, 2),
            title("t2", "Engineering Mechanics: Statics", "R. C. Hibbeler", 1, 3, 0),
            title("t3", "Things Fall Apart", "Chinua Achebe", 2, 2, 1),
            title("t4", "A Brief History of Time", "Stephen Hawking", 3, 5, 5),
            title("t5", "Signals and Systems", "Alan V. Oppenheim", 1, 2, 0)};
}

// One planned session on whole hours. Both hours must lie between 0 and 23, since QTime(24, 0) is
// not a valid time.
LibrarySessionItem session(QDate day, int fromHour, int toHour, const char *by = "Priya Menon")
{
    LibrarySessionItem s;
    // Date and start hour joined, so a session at 18 on 2030-01-02 gets 2030-01-0218. This is
    // unique as long as no two sessions begin in the same hour of a day.
    s.id = day.toString(Qt::ISODate) + QString::number(fromHour);
    s.startsAt = QDateTime(day, QTime(fromHour, 0));
    s.endsAt = QDateTime(day, QTime(toHour, 0));
    s.status = SessionStatus::planned;
    s.createdByName = S(by);
    return s;
}

// Sessions around the current day, from 35 days back to 59 days ahead, so that both the past and
// the coming weeks of the calendar are filled whenever the program is run.
QList<LibrarySessionItem> sessions()
{
    QList<LibrarySessionItem> out;
    const QDate today = QDate::currentDate();
    for (int i = -35; i < 60; ++i) {
        const QDate d = today.addDays(i);
        // Qt counts Monday as 1 and Sunday as 7, so Sundays stay empty and Wednesdays get a
        // second, evening session by someone else.
        if (d.dayOfWeek() == 7)
            continue;
        out << session(d, 9, 17);
        if (d.dayOfWeek() == 3)
            out << session(d, 18, 21, "Rahul Iyer");
    }
    return out;
}

// A reservation made yesterday by the sample student for title t1. Callers that need another title
// overwrite titleId.
Reservation reservation(ReservationStatus status)
{
    Reservation r;
    r.id = S("r1");
    r.titleId = S("t1");
    r.userId = S("00000000-0000-0000-0000-000000000112");
    r.status = status;
    r.requestDate = QDateTime::currentDateTime().addDays(-1);
    // Only a pending reservation has a place in the queue; for any other status the optional stays
    // empty.
    r.queuePosition = status == ReservationStatus::pending ? std::optional<int>(2) : std::nullopt;
    return r;
}

// Fixed answers; never reaches a backend.
class ShotRepository : public MemberHomeRepository {
public:
    // The answer to the question whether the member has reserved a title. portal() sets it for
    // each shot, and empty means no reservation.
    std::optional<Reservation> own;
    QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString, bool) override { co_return {}; }
    QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString, bool) override { co_return {}; }
    // The member's list has one entry of each kind: t4 is ready for pickup and t2 is pending. It
    // does not depend on own, which serves only the question about a single title.
    QCoro::Task<QList<Reservation>> fetchUserReservations(QString, bool) override
    {
        QList<Reservation> list;
        Reservation ready = reservation(ReservationStatus::ready);
        ready.titleId = S("t4");
        Reservation pending = reservation(ReservationStatus::pending);
        pending.titleId = S("t2");
        list << ready << pending;
        co_return list;
    }
    QCoro::Task<int> fetchQueueLengthForTitle(QString id) override
    {
        // Only the two titles without available copies have a queue. The 3 for t2 leaves room for
        // the queue position 2 that a pending reservation carries.
        co_return id == S("t2") ? 3 : id == S("t5") ? 1 : 0;
    }
    QCoro::Task<std::optional<Reservation>> fetchUserActiveReservationForTitle(QString, QString) override
    {
        // Neither the user nor the title is looked at, so every details page in one shot gets the
        // same reservation.
        std::optional<Reservation> r = own;
        co_return r;
    }
    // The three writing calls succeed without changing anything, so a later fetch gives the same
    // answers as before.
    QCoro::Task<QString> createReservation(QString, QString) override { co_return QString(); }
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> renewBook(QString) override { co_return; }
    // Search text, category and paging are ignored: each request gets the same five titles, also
    // one for a later page.
    QCoro::Task<QList<BookTitle>> fetchExploreCatalogue(QString, std::optional<QString>, int, int,
                                                        bool) override
    {
        co_return titles();
    }
    QCoro::Task<QList<BookTitle>> fetchMostBorrowedBooks(int, bool) override { co_return titles(); }
    QCoro::Task<QList<BookTitle>> fetchNewArrivals(int, bool) override { co_return titles(); }
    QCoro::Task<QList<LibrarySessionItem>>
    fetchUpcomingAndRecentSessions(std::optional<QDateTime>, std::optional<QDateTime>, bool) override
    {
        co_return sessions();
    }
};

// The id must stay equal to the userId in reservation(), so that the sample reservations belong to
// this member.
Profile student()
{
    Profile p;
    p.id = S("00000000-0000-0000-0000-000000000112");
    p.libraryId = S("2025lib12");
    p.fullName = S("Amara Nwosu");
    p.role = UserRole::student;
    p.isActive = true;
    return p;
}

// The home page with everything loaded. Other states are made from a copy of it, and it also
// stands behind the shots of pages opened on top.
MemberHomeState loadedHome()
{
    const QDateTime now = QDateTime::currentDateTime();
    MemberHomeState s;
    s.isLoading = false;
    const QList<LibrarySessionItem> all = sessions();
    // Evaluated at 15:20 with a session from 9 to 17 on the same day, so the time always falls
    // inside it. The session is made here because sessions() has none on a Sunday.
    s.liveStatus =
        LibraryLiveStatus::evaluating({session(now.date(), 9, 17)}, QDateTime(now.date(), QTime(15, 20)));
    s.selectedDate = QDateTime(now.date(), QTime(0, 0));
    s.calendarDays = MemberHome::buildStrip(now.date(), all);
    s.newArrivals = titles();
    // Three titles from index 1, that is t2, t3 and t4, so this row differs from the new arrivals
    // above it.
    s.mostBorrowed = titles().mid(1, 3);
    return s;
}

// The state after a finished first load. isInitialLoading must be cleared, since a default state
// is what the loading shot uses; hasMore tells whether another page is to be expected.
MemberExploreBooksState exploreBooks(bool more)
{
    MemberExploreBooksState s;
    s.isInitialLoading = false;
    s.books = titles();
    s.hasMore = more;
    return s;
}

// Holds the portal and closes its open pages before it goes: the page stack reads its list of
// pages while it is being destroyed when pages are still on it.
class PageCloser : public QWidget {
public:
    explicit PageCloser(QWidget *page)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        // The layout gives the page this widget as its parent, so the page is destroyed along with
        // it.
        l->addWidget(page);
    }
    ~PageCloser() override
    {
        // The destructor body runs before QWidget deletes the children, so the stack is still
        // intact here. Pages are removed from the top down until only the base page is left, and
        // the starting depth limits the number of rounds.
        if (auto *stack = findChild<MemberPageStack *>())
            for (int i = stack->depth(); i > 0 && stack->top() != stack->base(); --i)
                delete stack->top();
    }
};

// Describes one shot of the portal at phone size: the signed-in student, the fixed repository and
// the categories, followed by the overrides of the caller. prepare may be empty, and own is the
// reservation that a details page will find.
Shot portal(std::vector<pagora::state::Override> extra, std::function<void(QWidget *)> prepare,
            std::optional<Reservation> own = std::nullopt)
{
    Shot s;
    s.size = {430, 860};
    // Shared ownership, as the override keeps the repository alive after this function has
    // returned. The cast to the base class gives overrideWithValue the pointer type of the
    // provider.
    auto repo = std::make_shared<ShotRepository>();
    repo->own = own;
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = student();
    s.overrides = {
        authProvider.overrideWithState(auth),
        memberHomeRepositoryProvider.overrideWithValue(std::static_pointer_cast<MemberHomeRepository>(repo)),
        memberExploreCategoriesProvider.overrideWithValue(AsyncValue<QList<Category>>::data(categories())),
        bookCopiesProvider.overrideWith(
            [](const pagora::state::Ref &, const QString &) -> QCoro::Task<QList<BookCopy>> {
                QList<BookCopy> copies;
                // Four copies for any title, from 2025LIB044 down to 2025LIB041. Even numbers are
                // issued and odd ones available, so both states appear in the list.
                for (int i = 4; i >= 1; --i) {
                    BookCopy c;
                    c.accessionNumber = S("2025LIB0") + QString::number(40 + i);
                    c.status = i % 2 ? CopyStatus::available : CopyStatus::issued;
                    copies << c;
                }
                co_return copies;
            })};
    // Appended behind the common overrides. extra was passed by value, so its elements can be
    // moved out.
    for (auto &o : extra)
        s.overrides.push_back(std::move(o));
    // The wrapper has to surround the routed page here, so that main destroys it with the window
    // and the open pages are closed in time.
    s.build = [](pagora::state::Container &c) { return new PageCloser(shots::routePage(c, S("/student"))); };
    s.prepare = std::move(prepare);
    return s;
}

// Runs `open` on the portal of the shown page.
std::function<void(QWidget *)> onPortal(std::function<void(MemberPortal &)> open)
{
    // Looks up the page stack and from it the portal. If either is not found, nothing is opened
    // and the picture shows the page as it was built.
    return [open](QWidget *w) {
        if (auto *stack = w->findChild<MemberPageStack *>())
            if (MemberPortal *p = MemberPortal::of(stack))
                open(*p);
    };
}

const shots::ShotGroup group([](shots::Shots &m) {
    // The empty braces are an empty function, which main tests for and skips, so the portal stays
    // on its first page.
    m["member_home_loaded"] = portal({memberHomeProvider.overrideWithState(loadedHome())}, {});
    // The initial state is left as it is, still loading, which gives the placeholder picture.
    m["member_home_skeleton"] = portal(
        {memberHomeProvider.overrideWithState(MemberHomeState::initial(QDateTime::currentDateTime()))}, {});
    // A failed refresh: the message is added to a loaded state, so the books stay visible under
    // it. firstFailure below has the message but no data, as after a first load that went wrong.
    MemberHomeState failed = loadedHome();
    failed.errorMessage = S("Could not refresh latest library updates. Showing offline content.");
    m["member_home_error_over_data"] = portal({memberHomeProvider.overrideWithState(failed)}, {});
    MemberHomeState firstFailure = MemberHomeState::initial(QDateTime::currentDateTime());
    firstFailure.isLoading = false;
    firstFailure.errorMessage = S("Failed to load library dashboard: Connection refused");
    m["member_home_error"] = portal({memberHomeProvider.overrideWithState(firstFailure)}, {});

    const auto explore = onPortal([](MemberPortal &p) { p.switchToExplore(); });
    // The home state is fixed in the explore shots as well, because the portal opens on home
    // before prepare switches the tab.
    m["member_explore_data"] = portal({memberExploreBooksProvider.overrideWithState(exploreBooks(false)),
                                       memberHomeProvider.overrideWithState(loadedHome())},
                                      explore);
    // A default state counts as the first load still running, so no field has to be set.
    m["member_explore_loading"] =
        portal({memberExploreBooksProvider.overrideWithState(MemberExploreBooksState{}),
                memberHomeProvider.overrideWithState(loadedHome())},
               explore);
    MemberExploreBooksState exploreFailed;
    exploreFailed.isInitialLoading = false;
    exploreFailed.errorMessage = S("Failed to load explore books: Connection refused");
    m["member_explore_error"] = portal({memberExploreBooksProvider.overrideWithState(exploreFailed),
                                        memberHomeProvider.overrideWithState(loadedHome())},
                                       explore);
    // Loading is over and nothing more is to come, which is what tells an empty catalogue from one
    // that is still being fetched.
    MemberExploreBooksState exploreEmpty;
    exploreEmpty.isInitialLoading = false;
    exploreEmpty.hasMore = false;
    m["member_explore_empty"] = portal({memberExploreBooksProvider.overrideWithState(exploreEmpty),
                                        memberHomeProvider.overrideWithState(loadedHome())},
                                       explore);

    const auto home = memberHomeProvider.overrideWithState(loadedHome());
    // One copy per title, prepared here and captured by value in the provider override, since that
    // runs only when the search page asks.
    BookCatalogueResult found;
    for (const BookTitle &t : titles()) {
        BookCatalogueEntry e;
        // The digits of the title id followed by a 1: t1 becomes 2025LIB011 and t5 becomes
        // 2025LIB051.
        e.accessionNumber = S("2025LIB0") + t.id.mid(1) + S("1");
        e.titleId = t.id;
        e.title = t.title;
        e.author = t.author;
        e.category = t.category;
        e.categoryId = t.categoryId;
        // t2 and t5 have no available copies, so they appear as issued and the other three as
        // available.
        e.status = t.availableCopies > 0 ? CopyStatus::available : CopyStatus::issued;
        found.entries << e;
    }
    m["member_search_data"] = portal(
        {home, memberCatalogSearchProvider.overrideWith(
                   [found](const pagora::state::Ref &, const QString &) -> QCoro::Task<BookCatalogueResult> {
                       // The query is not looked at, so any text finds all five entries.
                       BookCatalogueResult r = found;
                       co_return r;
                   })},
        onPortal([](MemberPortal &p) { p.push(buildMemberSearchPage(p)); }));
    m["member_search_empty"] = portal(
        {home, memberCatalogSearchProvider.overrideWith(
                   [](const pagora::state::Ref &, const QString &) -> QCoro::Task<BookCatalogueResult> {
                       co_return BookCatalogueResult{};
                   })},
        onPortal([](MemberPortal &p) {
            // The page pointer is kept to set the text after the push. The cast is unchecked and
            // relies on buildMemberSearchPage returning a MemberBookSearchScreen.
            QWidget *page = buildMemberSearchPage(p);
            p.push(page);
            static_cast<MemberBookSearchScreen *>(page)->setQueryText(S("quantum"));
        }));
    m["member_fast_reserve"] =
        portal({home}, onPortal([](MemberPortal &p) { p.push(buildMemberQuickReservePage(p)); }));
    // Title t1 with a reservation that is ready. The repository supplies it through own, the last
    // argument.
    m["member_details_ready"] =
        portal({home}, onPortal([](MemberPortal &p) { p.push(buildMemberBookDetailsPage(p, titles()[0])); }),
               reservation(ReservationStatus::ready));
    // Title t2, which has no available copies: the member is second in a queue of three.
    m["member_details_pending"] =
        portal({home}, onPortal([](MemberPortal &p) { p.push(buildMemberBookDetailsPage(p, titles()[1])); }),
               reservation(ReservationStatus::pending));
    // Without the last argument own is empty. Title t4 has all five copies available, so this is
    // the page as seen before reserving.
    m["member_details_none"] =
        portal({home}, onPortal([](MemberPortal &p) { p.push(buildMemberBookDetailsPage(p, titles()[3])); }));
    // Opens on the day after tomorrow. When that is a Sunday, the chosen day has no sessions and
    // the picture differs from other days.
    m["member_calendar"] = portal({home}, onPortal([](MemberPortal &p) {
                                      p.push(buildMemberCalendarPage(p, QDate::currentDate().addDays(2)));
                                  }));
});

} // namespace
