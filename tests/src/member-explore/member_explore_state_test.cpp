// The home and explore holders over a fake repository whose replies the test releases in any
// order.
#include "async/detach.h"
#include "async/testing.h"
#include "features/member/providers/member_home_provider.h"
#include "qt_print.h"

#include <QCoroSignal>
#include <QObject>
#include <gtest/gtest.h>
#include <memory>
#include <state/state.h>

using pagora::state::Container;
using pagora::testing::runTask;
using pagora::testing::runUntil;

namespace {

// The id doubles as the title text, so a test can tell from one string which released reply a
// shown book came from. The category is fixed and does not follow the request; the category asked
// for is read from the recorded Request instead.
BookTitle title(const QString &id)
{
    BookTitle t;
    t.id = id;
    t.title = id;
    t.categoryId = QStringLiteral("c");
    return t;
}

// Ids are the prefix plus an index from 0: titles("a", 20) gives a0 to a19. Different prefixes
// therefore never collide, and a test that wants a duplicate adds one by hand.
QList<BookTitle> titles(const QString &prefix, int n)
{
    QList<BookTitle> out;
    for (int i = 0; i < n; ++i)
        out << title(prefix + QString::number(i));
    return out;
}

// A reply the test hands out when it chooses.
class Gate : public QObject {
    Q_OBJECT
public:
    QList<BookTitle> reply;
    bool fail = false;
    bool open = false;
    // The reply and the failure flag are stored before the signal goes out, because the coroutine
    // woken by it reads both.
    void release(QList<BookTitle> r, bool f = false)
    {
        reply = std::move(r);
        fail = f;
        open = true;
        emit opened();
    }
signals:
    void opened();
};

struct Request {
    // Kept as the holder passed it; nullopt means that no category was chosen.
    std::optional<QString> category;
    int page = 0;
    // Shared between this record and the suspended fetch, so copying the record inside the list
    // still leaves the test releasing the very gate the fetch waits on.
    std::shared_ptr<Gate> gate;
};

// Only the explore read waits for the test. The other reads finish without suspending, with an
// empty value or with what the fields hold.
class FakeRepository : public MemberHomeRepository {
public:
    // One entry per explore call, in call order, and nothing removes one. Tests address a call by
    // its index and show that a load was refused by the size staying the same.
    QList<Request> requests;
    // Home reads.
    QList<LibrarySessionItem> sessions;
    // Served by both the most borrowed and the new arrivals read.
    QList<BookTitle> arrivals;
    // Makes the most borrowed read alone throw; the other home reads still succeed, so a test with
    // this flag shows how the holder treats one failing read among several.
    bool homeFails = false;

    QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString, bool) override { co_return {}; }
    QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString, bool) override { co_return {}; }
    QCoro::Task<QList<Reservation>> fetchUserReservations(QString, bool) override { co_return {}; }
    QCoro::Task<int> fetchQueueLengthForTitle(QString) override { co_return 0; }
    QCoro::Task<std::optional<Reservation>> fetchUserActiveReservationForTitle(QString, QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<QString> createReservation(QString, QString) override { co_return QString(); }
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> renewBook(QString) override { co_return; }

    // The page size and the last flag are ignored: the length of a page is whatever the test
    // releases, which is how short, full and empty pages are made.
    QCoro::Task<QList<BookTitle>> fetchExploreCatalogue(QString, std::optional<QString> categoryId, int page,
                                                        int, bool) override
    {
        // Each call gets its own gate, so two calls in flight can be answered in either order.
        auto gate = std::make_shared<Gate>();
        // Recorded before the wait, so the test can see the call and reach its gate while the
        // fetch is still suspended.
        requests.append(Request{categoryId, page, gate});
        if (!gate->open)
            co_await qCoro(gate.get(), &Gate::opened);
        // Looked at only after the wait, so a failure arrives late like a reply does, and leaves
        // through the task to whoever awaits it.
        if (gate->fail)
            throw pagora::Exception(QStringLiteral("offline"));
        QList<BookTitle> reply = gate->reply;
        co_return reply;
    }
    QCoro::Task<QList<BookTitle>> fetchMostBorrowedBooks(int, bool) override
    {
        if (homeFails)
            throw pagora::Exception(QStringLiteral("boom"));
        co_return arrivals;
    }
    QCoro::Task<QList<BookTitle>> fetchNewArrivals(int, bool) override { co_return arrivals; }
    QCoro::Task<QList<LibrarySessionItem>>
    fetchUpcomingAndRecentSessions(std::optional<QDateTime>, std::optional<QDateTime>, bool) override
    {
        co_return sessions;
    }
};

class ExploreState : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        repo = std::make_shared<FakeRepository>();
        // The override takes the interface pointer, while the fixture keeps the derived one to
        // reach the recorded requests.
        c = std::make_unique<Container>(
            std::vector<pagora::state::Override>{memberHomeRepositoryProvider.overrideWithValue(
                std::static_pointer_cast<MemberHomeRepository>(repo))});
        // The callback ignores the state; the watch is there to bring the holder to life, which
        // starts the first load.
        watch = c->watch(memberExploreBooksProvider, [](const MemberExploreBooksState &) {});
        // Every test of this fixture thus begins with the first load pending as requests[0], and
        // what the test itself triggers is numbered from 1.
        runUntil([&] { return repo->requests.size() == 1; });
    }
    MemberExploreBooksState state() { return c->read(memberExploreBooksProvider); }
    MemberExploreBooksNotifier &books() { return c->notifier(memberExploreBooksProvider); }
    // Goes through the filter holder only. The books holder follows the filter by itself, and its
    // new request is already recorded when this returns.
    void select(std::optional<QString> id) { c->notifier(memberExploreFilterProvider).selectCategory(id); }
    // Lets the loop deliver a released reply.
    void settle() { runTask(settleTask()); }
    // Runs the loop for 10 ms, long enough for a woken fetch and the holder's update after it. The
    // timer lives in the coroutine's frame, so it outlasts the wait.
    static QCoro::Task<void> settleTask()
    {
        QTimer t;
        t.setSingleShot(true);
        t.start(10);
        co_await qCoro(&t, &QTimer::timeout);
    }

    // Members are destroyed in reverse order: the subscription goes first, then the container, and
    // the repository last, after the holders that use it.
    std::shared_ptr<FakeRepository> repo;
    std::unique_ptr<Container> c;
    pagora::state::Subscription watch;
};

} // namespace

TEST_F(ExploreState, FirstLoadStartsByItselfAndPagesUntilAShortPage)
{
    EXPECT_TRUE(state().isInitialLoading);
    EXPECT_TRUE(state().hasMore);
    // Twenty books count as a full page, so more may follow; the 3 books released in the category
    // test below end the list.
    repo->requests[0].gate->release(titles("a", 20));
    settle();
    EXPECT_FALSE(state().isInitialLoading);
    EXPECT_TRUE(state().hasMore);

    // Detached, not awaited: the load cannot finish before its gate is released further down. It
    // runs as far as that gate at once, so the request can be checked without settling. Pages
    // count from 0, so this one is page 1.
    pagora::detach(books().loadNextPage());
    ASSERT_EQ(repo->requests.size(), 2);
    EXPECT_EQ(repo->requests[1].page, 1);
    EXPECT_TRUE(state().isLoadingMore);
    // A second request while one runs is refused.
    pagora::detach(books().loadNextPage());
    EXPECT_EQ(repo->requests.size(), 2);
    // A repeated title is dropped, but 20 came back: still a full page.
    QList<BookTitle> next = titles("b", 19);
    // a3 is already shown from the first page: 20 + 20 - 1 = 39 books. Whether more may follow is
    // judged by the 20 that came back, not by the 19 that were new.
    next.prepend(title("a3"));
    repo->requests[1].gate->release(next);
    settle();
    EXPECT_EQ(state().books.size(), 39);
    EXPECT_TRUE(state().hasMore);
    EXPECT_EQ(state().currentPage, 1);

    pagora::detach(books().loadNextPage());
    // An empty page ends the list and leaves its 39 books alone; the call after it sends nothing,
    // so the count stays at 3.
    repo->requests[2].gate->release({});
    settle();
    EXPECT_FALSE(state().hasMore);
    EXPECT_EQ(state().books.size(), 39);
    pagora::detach(books().loadNextPage());
    EXPECT_EQ(repo->requests.size(), 3);
}

// Replies are released newest first, the order in which a slow old reply could overwrite the list
// of the current category.
TEST_F(ExploreState, OnlyTheLatestCategoryReplyLands)
{
    repo->requests[0].gate->release(titles("all", 20));
    settle();
    select(QStringLiteral("eco"));
    select(QStringLiteral("eco")); // a repeat starts nothing
    select(QStringLiteral("eng"));
    // The first load, one for eco and one for eng.
    ASSERT_EQ(repo->requests.size(), 3);
    EXPECT_EQ(repo->requests[1].category, QStringLiteral("eco"));
    EXPECT_EQ(repo->requests[2].category, QStringLiteral("eng"));
    repo->requests[2].gate->release(titles("eng", 3));
    settle();
    // Had this reply landed, there would be 20 eco books and hasMore would be true. The 3 eng
    // books and a false hasMore show that it was dropped.
    repo->requests[1].gate->release(titles("eco", 20));
    settle();
    EXPECT_EQ(state().books.size(), 3);
    EXPECT_EQ(state().books[0].id, "eng0");
    EXPECT_FALSE(state().hasMore);

    // Clearing the category is a change like any other and starts a fourth request.
    select(std::nullopt);
    EXPECT_EQ(c->read(memberExploreFilterProvider).categoryId, std::nullopt);
    EXPECT_EQ(repo->requests.size(), 4);
}

// During a reload isInitialLoading is false and the old books are still shown, so that flag alone
// cannot tell the holder to refuse a next page.
TEST_F(ExploreState, NoNextPageWhileAReloadRuns)
{
    repo->requests[0].gate->release(titles("all", 20));
    settle();
    select(QStringLiteral("eco")); // books stay shown, isInitialLoading stays false
    EXPECT_FALSE(state().isInitialLoading);
    pagora::detach(books().loadNextPage());
    EXPECT_EQ(repo->requests.size(), 2) << "a next page of the old list was asked for";
    repo->requests[1].gate->release(titles("eco", 20));
    settle();
    pagora::detach(books().loadNextPage());
    // Once the reload has landed, paging goes on from the new list: page 1 of eco.
    ASSERT_EQ(repo->requests.size(), 3);
    EXPECT_EQ(repo->requests[2].category, QStringLiteral("eco"));
    EXPECT_EQ(repo->requests[2].page, 1);
}

// Here requests[1] is page 1 of the old list and requests[2] the first page of eco. The newer one
// is answered first, then the old page comes in late.
TEST_F(ExploreState, CategoryChangeDropsANextPageInFlight)
{
    repo->requests[0].gate->release(titles("all", 20));
    settle();
    pagora::detach(books().loadNextPage());
    select(QStringLiteral("eco"));
    repo->requests[2].gate->release(titles("eco", 5));
    settle();
    repo->requests[1].gate->release(titles("late", 20));
    settle();
    // The late page leaves no trace: its 20 books are not appended to the 5, the loading flag is
    // down, and the page number is still that of the first page.
    EXPECT_EQ(state().books.size(), 5);
    EXPECT_FALSE(state().isLoadingMore);
    EXPECT_EQ(state().currentPage, 0);
}

// Three failures are told apart: a first load, a next page and a refresh each report in their own
// way, and the later two keep the books already shown.
TEST_F(ExploreState, FailuresAndTheRetryOfTheSamePage)
{
    repo->requests[0].gate->release({}, true);
    settle();
    // With nothing to show, the message carries the text of the thrown exception.
    EXPECT_EQ(state().errorMessage, QStringLiteral("Failed to load explore books: offline"));

    pagora::detach(books().loadFirstPage(true));
    repo->requests[1].gate->release(titles("a", 20));
    settle();
    // A load that succeeds clears the earlier message.
    EXPECT_EQ(state().errorMessage, std::nullopt);

    pagora::detach(books().loadNextPage());
    repo->requests[2].gate->release({}, true);
    settle();
    // A failed next page has its own field, apart from errorMessage.
    EXPECT_EQ(state().loadMoreError, MemberExplore::loadMoreFailed);
    pagora::detach(books().loadNextPage());
    // The failure did not advance the page number, so the retry asks for page 1 again and not for
    // page 2, which would leave a gap in the list.
    EXPECT_EQ(repo->requests[3].page, 1);
    repo->requests[3].gate->release({});
    settle();

    pagora::detach(books().refresh());
    repo->requests[4].gate->release({}, true);
    settle();
    EXPECT_EQ(state().errorMessage, MemberExplore::refreshFailed);
    // The 20 books of requests[1]; the retried page was empty and added none.
    EXPECT_EQ(state().books.size(), 20);
}

TEST(HomeState, LoadsAtCreationAndKeepsDataWhenALaterLoadFails)
{
    pagora::testing::ensureApplication();
    auto repo = std::make_shared<FakeRepository>();
    // Inside the session below, which runs from 9:00 to 17:00, so the library counts as open.
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 20));
    LibrarySessionItem open;
    open.startsAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    open.endsAt = QDateTime(QDate(2026, 3, 4), QTime(17, 0));
    open.status = SessionStatus::planned;
    repo->sessions = {open};
    repo->arrivals = titles("n", 2);
    // The notifier's clock reads this variable by reference, so assigning to it moves the holder's
    // time. It is declared before the container and so outlives the holder that reads it.
    QDateTime clock = now;
    Container c(
        {memberHomeRepositoryProvider.overrideWithValue(std::static_pointer_cast<MemberHomeRepository>(repo)),
         memberHomeProvider.overrideWith(
             [&clock] { return std::make_shared<MemberHomeNotifier>([&clock] { return clock; }); })});
    auto sub = c.watch(memberHomeProvider, [](const MemberHomeState &) {});
    EXPECT_TRUE(c.read(memberHomeProvider).isLoading);
    runUntil([&] { return !c.read(memberHomeProvider).isLoading; });
    MemberHomeState s = c.read(memberHomeProvider);
    EXPECT_EQ(s.liveStatus.headline, "Library is Open");
    EXPECT_EQ(s.calendarDays.size(), 28);
    // The only session is on 4 March, so the first calendar day is the clock's own day.
    EXPECT_TRUE(s.calendarDays[0].hasSession);
    EXPECT_EQ(s.newArrivals.size(), 2);

    // The status follows the clock without a read.
    clock = QDateTime(QDate(2026, 3, 4), QTime(17, 1));
    // One minute past the session's end, the same sessions now give a closed library.
    c.notifier(memberHomeProvider).refreshLiveStatus();
    EXPECT_EQ(c.read(memberHomeProvider).liveStatus.headline, "Library is Closed");

    c.notifier(memberHomeProvider).selectDate(QDateTime(QDate(2026, 3, 8), QTime(14, 35)));
    // The time of day is cut off: 14:35 on 8 March is kept as midnight of that day.
    EXPECT_EQ(c.read(memberHomeProvider).selectedDate, QDateTime(QDate(2026, 3, 8), QTime(0, 0)));

    // This time data is already held, so the message is a fixed text without the cause, and the
    // arrivals and calendar stay as they were.
    repo->homeFails = true;
    runTask(c.notifier(memberHomeProvider).loadHomeData(true));
    s = c.read(memberHomeProvider);
    EXPECT_FALSE(s.isLoading);
    EXPECT_EQ(s.errorMessage,
              QStringLiteral("Could not refresh latest library updates. Showing offline content."));
    EXPECT_EQ(s.newArrivals.size(), 2);
    EXPECT_EQ(s.calendarDays.size(), 28);
}

// With no earlier data to fall back on, the message includes the exception's text. The failing
// most borrowed read is enough to fail the whole load.
TEST(HomeState, FirstLoadFailureNamesTheCause)
{
    pagora::testing::ensureApplication();
    auto repo = std::make_shared<FakeRepository>();
    repo->homeFails = true;
    Container c({memberHomeRepositoryProvider.overrideWithValue(
        std::static_pointer_cast<MemberHomeRepository>(repo))});
    auto sub = c.watch(memberHomeProvider, [](const MemberHomeState &) {});
    runUntil([&] { return !c.read(memberHomeProvider).isLoading; });
    EXPECT_EQ(c.read(memberHomeProvider).errorMessage,
              QStringLiteral("Failed to load library dashboard: boom"));
}

#include "member_explore_state_test.moc"
