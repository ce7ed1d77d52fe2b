/*
 * Tests the member's loans and reservations at three levels: the badge texts as plain functions of
 * a record, the provider's loading rules, and renewal from the built portal page to the notice
 * shown. The provider tests swap the repository for a fake whose failures, delays and rows are set
 * between calls, and read the result through the container. Sign-in is overridden too, so a test
 * can change members in the middle. The fake has to be set up before the load it is meant to
 * affect.
 */
#include "async/testing.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/vesko_notification.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/providers/my_books_provider.h"
#include "features/member/screens/member_my_books_screen.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>

using namespace std::chrono;
using pagora::state::AsyncValue;
using pagora::testing::runTask;
using pagora::testing::runUntil;

namespace {

// Gives the loan an accession number but no title, so texts that name the book fall back to it:
// loan "7" is called ACC-7.
Loan loan(const char *id, std::optional<QDateTime> due, LoanStatus status = LoanStatus::active)
{
    Loan l;
    l.id = QString::fromLatin1(id);
    l.accessionNumber = QStringLiteral("ACC-") + l.id;
    l.issueDate = QDateTime::currentDateTime().addDays(-10);
    l.dueDate = due;
    l.status = status;
    return l;
}

Reservation reservation(const char *id, ReservationStatus status, std::optional<int> position = std::nullopt)
{
    Reservation r;
    r.id = QString::fromLatin1(id);
    r.status = status;
    r.queuePosition = position;
    r.requestDate = QDateTime::currentDateTime();
    return r;
}

TEST(MemberMyBooks, DueStatuses)
{
    // The time is passed in to loanBadge, so the results do not depend on when the test runs.
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
    // Whole days are rounded down: 30 hours is 1 day and 3 days plus 600 seconds is 3 days. Less
    // than a day left is given in hours, and 40 minutes, with no full hour, as today. The overdue
    // rows carry 60 extra seconds to lie clearly past the day mark.
    const struct {
        const char *name;
        qint64 dueInSecs;
        const char *badge;
    } cases[] = {
        {"30 hours left", 30 * 3600, "ACTIVE • 1 day remaining"},
        {"5 hours left", 5 * 3600, "ACTIVE • Due in 5 hrs"},
        {"40 minutes left", 40 * 60, "ACTIVE • Due today"},
        {"3 days left", 3 * 86400 + 600, "ACTIVE • 3 days remaining"},
        {"3 days overdue", -(3 * 86400 + 60), "OVERDUE BY 3 DAYS"},
        {"1 day overdue", -(86400 + 60), "OVERDUE BY 1 DAY"},
        {"5 hours overdue", -5 * 3600, "OVERDUE TODAY"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MemberMyBooksScreen::loanBadge(loan("1", now.addSecs(c.dueInSecs)), false, now),
                  QString::fromUtf8(c.badge))
            << c.name;
    EXPECT_EQ(MemberMyBooksScreen::loanBadge(loan("1", std::nullopt), false, now),
              QStringLiteral("ACTIVE LOAN"));
    // The loan is four days late, yet the flag for loans without a fixed date wins over the stored
    // due date.
    EXPECT_EQ(MemberMyBooksScreen::loanBadge(loan("1", now.addSecs(-86400 * 4)), true, now),
              QStringLiteral("FACULTY LOAN • NO FIXED DUE DATE"));
}

TEST(MemberMyBooks, ReservationBadgesAndNames)
{
    // A pending reservation without a position gets a text of its own instead of a number, and an
    // unknown status is shown as cancelled.
    const struct {
        Reservation r;
        const char *badge;
    } cases[] = {
        {reservation("1", ReservationStatus::ready), "READY FOR PICKUP"},
        {reservation("2", ReservationStatus::pending, 3), "QUEUE POSITION #3"},
        {reservation("3", ReservationStatus::pending), "PENDING IN QUEUE"},
        {reservation("4", ReservationStatus::fulfilled), "FULFILLED & COLLECTED"},
        {reservation("5", ReservationStatus::expired), "EXPIRED"},
        {reservation("6", ReservationStatus::cancelled), "CANCELLED"},
        {reservation("7", ReservationStatus::unknown), "CANCELLED"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MemberMyBooksScreen::reservationBadge(c.r), QString::fromLatin1(c.badge)) << c.badge;
    EXPECT_EQ(MemberMyBooksScreen::renewName(loan("9", std::nullopt)), QStringLiteral("ACC-9"));
    EXPECT_EQ(MemberMyBooksScreen::cancelName(reservation("1", ReservationStatus::pending)),
              QStringLiteral("this book"));
    MyBooksState s;
    // Ready and pending count as open; fulfilled and expired do not, so two of the four remain.
    s.reservations = {cases[0].r, cases[1].r, cases[3].r, cases[4].r};
    EXPECT_EQ(s.openReservationCount(), 2);
}

// In-memory repository steered by its public fields. Loans are kept per user ID so that a change
// of member can be seen; history and reservations are empty.
struct FakeShelf : MyBooksRepository {
    std::map<QString, QList<Loan>> active;
    bool failReads = false;
    std::optional<QString> renewFailure;
    // One entry is used up by each loan read, in milliseconds; when the list is empty the read
    // answers without sleeping.
    QList<int> delays;
    int renewed = 0;

    QCoro::Task<QList<Loan>> fetchUserActiveLoans(QString userId, bool) override
    {
        const int delay = delays.isEmpty() ? 0 : delays.takeFirst();
        // The rows and the failure flag are copied before the sleep. A slow read thus answers with
        // the state at the time it was started, even if the test changes the fake meanwhile.
        QList<Loan> out = active[userId];
        const bool fail = failReads;
        if (delay)
            co_await QCoro::sleepFor(milliseconds(delay));
        if (fail)
            throw pagora::Exception(QStringLiteral("Failed to load active loans: offline"));
        co_return out;
    }
    QCoro::Task<QList<Loan>> fetchUserLoanHistory(QString, bool) override { co_return QList<Loan>{}; }
    QCoro::Task<QList<Reservation>> fetchUserReservations(QString, bool) override
    {
        co_return QList<Reservation>{};
    }
    QCoro::Task<void> cancelReservation(QString) override { co_return; }
    QCoro::Task<void> renewBook(QString) override
    {
        // An engaged optional throws even when its string is null; only nullopt lets the renewal
        // succeed and be counted.
        if (renewFailure)
            throw pagora::Exception(*renewFailure);
        ++renewed;
        co_return;
    }
};

// The ID is put into both the backend user and the profile, so code reading either one sees the
// same member.
AuthState signedIn(const QString &id, UserRole role = UserRole::student)
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    QJsonObject user{{"id", id}};
    s.user = pagora::backend::User{user};
    Profile p;
    p.id = id;
    p.role = role;
    s.profile = p;
    return s;
}

struct Shelf : ::testing::Test {
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        repo = std::make_shared<FakeShelf>();
        // The repository is passed as its base type, while repo keeps the fake's own type for the
        // tests to steer. The maintenance status is held at loading in place of a real lookup.
        c = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(signedIn(QStringLiteral("a"))),
            myBooksRepositoryProvider.overrideWithValue(std::shared_ptr<MyBooksRepository>(repo)),
            effectiveMaintenanceStatusProvider.overrideWithState(AsyncValue<MaintenanceStatusPtr>::loading()),
        });
    }
    MyBooksState state() { return c->read(myBooksProvider); }
    std::shared_ptr<FakeShelf> repo;
    std::unique_ptr<pagora::state::Container> c;
};

TEST_F(Shelf, LoadsFailuresAndTheLatestLoad)
{
    // Set before the provider is first read, so the very first load fails while there is nothing
    // to show.
    repo->failReads = true;
    runUntil([&] { return !state().isLoading; });
    EXPECT_EQ(state().errorMessage, QStringLiteral("Failed to load active loans: offline"))
        << "the read's own text";
    repo->failReads = false;
    repo->active[QStringLiteral("a")] = {loan("1", std::nullopt)};
    runTask(c->notifier(myBooksProvider).loadMyBooksData(true));
    EXPECT_FALSE(state().errorMessage);
    repo->failReads = true;
    runTask(c->notifier(myBooksProvider).loadMyBooksData(true));
    // With one loan already loaded, a failed refresh keeps the list and gives the offline text
    // instead of the read's own message.
    EXPECT_EQ(state().errorMessage, MyBooksNotifier::offlineText);
    EXPECT_EQ(state().activeLoans.size(), 1);

    repo->failReads = false;
    // The first load takes 300 ms and has copied one loan; QCoro tasks start running at the call,
    // so this happens before the rows change. The second load answers at once with two. When the
    // slow one ends last, its single loan must not replace them.
    repo->delays = {300, 0};
    auto slow = c->notifier(myBooksProvider).loadMyBooksData(true);
    repo->active[QStringLiteral("a")] = {loan("1", std::nullopt), loan("2", std::nullopt)};
    runTask(c->notifier(myBooksProvider).loadMyBooksData(true));
    runTask(std::move(slow));
    EXPECT_EQ(state().activeLoans.size(), 2) << "the older load was dropped";

    c->notifier(myBooksProvider).switchTab(MyBooksTab::history);
    EXPECT_EQ(state().selectedTab, MyBooksTab::history);
}

TEST_F(Shelf, AnotherMemberStartsFromNothing)
{
    repo->active[QStringLiteral("a")] = {loan("a1", std::nullopt)};
    auto sub = c->watch(myBooksProvider, [](const MyBooksState &) {});
    runUntil([&] { return !state().isLoading && !state().activeLoans.isEmpty(); });
    c->notifier(myBooksProvider).switchTab(MyBooksTab::reservations);
    c->notifier(authProvider).setState(AuthState::signedOut());
    c->notifier(authProvider).setState(signedIn(QStringLiteral("b")));
    // No event loop runs between the change of member and these checks, so the loans and the
    // chosen tab of "a" have to be gone before the load for "b" answers.
    EXPECT_TRUE(state().activeLoans.isEmpty());
    EXPECT_EQ(state().selectedTab, MyBooksTab::borrowed);
    runUntil([&] { return !state().isLoading; });
    EXPECT_TRUE(state().activeLoans.isEmpty());
}

TEST_F(Shelf, RenewalNoticesThroughTheTab)
{
    std::unique_ptr<QWidget> page(buildMemberPortalPage(
        *c, [] { return nullptr; }, false));
    auto *screen = page->findChild<MemberMyBooksScreen *>();
    ASSERT_TRUE(screen);
    VeskoNotificationService::instance().resetForTesting();
    QSignalSpy notices(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted);
    // The null string stands for a failure without a text and has to give the general message. The
    // last case, nullopt, is the success.
    const struct {
        std::optional<QString> failure;
        const char *notice;
        VeskoNotificationType type;
    } cases[] = {
        {QStringLiteral("Cannot renew: another borrower has a pending reservation for this title."),
         "Cannot renew: another borrower has a pending reservation for this title.",
         VeskoNotificationType::error},
        {QString(), "Renewal failed.", VeskoNotificationType::error},
        {std::nullopt, "Loan for \"ACC-7\" successfully renewed by 14 days!", VeskoNotificationType::success},
    };
    for (const auto &k : cases) {
        VeskoNotificationService::instance().resetForTesting();
        notices.clear();
        repo->renewFailure = k.failure;
        // Emitting the signal takes the place of the user confirming, so the test covers the path
        // from the screen through the provider to the notice.
        emit screen->renewConfirmed(loan("7", std::nullopt));
        runUntil([&] { return notices.size() == 1; });
        const auto item = notices[0][0].value<VeskoNotificationItem>();
        EXPECT_EQ(item.message, QString::fromUtf8(k.notice));
        EXPECT_EQ(item.type, k.type);
        // The notice can arrive while the action is still marked as running; waiting here keeps
        // the next case from starting inside this one.
        runUntil([&] { return !state().isActionInProgress; });
    }
    // The two failing cases throw before the counter, so one renewal is left.
    EXPECT_EQ(repo->renewed, 1);
}

} // namespace
