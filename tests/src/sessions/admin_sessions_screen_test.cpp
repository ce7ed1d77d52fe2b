// The staff sessions page offscreen over overridden holders: breakpoints, refresh, deletions,
// error cards, texts and what a second visit keeps (run with TZ=Asia/Kolkata).
#include "async/testing.h"
#include "core/services/vesko_notification.h"
#include "core/widgets/app_button.h"
#include "core/widgets/confirm_overlay.h"
#include "fake_sessions_repository.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/screens/admin_sessions_screen.h"
#include "features/admin/sessions_route.h"
#include "qt_print.h"

#include <QComboBox>
#include <QToolButton>
#include <gtest/gtest.h>

using pagora::state::Container;
using pagora::testing::runUntil;

namespace {

// The end is derived from the start: 480 minutes after 9:00 AM is the 5:00 PM that the text test
// expects.
LibrarySessionItem session(const QString &id, const QDateTime &start, int minutes, SessionStatus status,
                           bool regular)
{
    return LibrarySessionItem{id, start, start.addSecs(minutes * 60), regular, status, std::nullopt};
}

// Keeps the page apart from the container that holds the providers' state, over a fake repository.
// A page can be deleted and built again on the same container, which is how a second visit is
// played.
class AdminSessionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<FakeSessionsRepository>();
        // Local time, because the page shows the hours of the local clock. The date is a
        // Wednesday, which the expected texts rely on.
        const QDateTime nine(QDate(2025, 3, 5), QTime(9, 0), Qt::LocalTime);
        repo->sessions = {session("s1", nine, 480, SessionStatus::active, false),
                          session("s2", nine.addDays(-1), 60, SessionStatus::unknown, true)};
        // Day 3 reads as Wednesday. Day 8 is outside the week and has no name, so it shows as "Day
        // 8" on a card and as a plain 8 in the table. The times are strings and appear unchanged,
        // seconds included.
        repo->schedules = {LibraryOpeningSchedule{"h1", 3, "08:30:00", "17:00:00", true},
                           LibraryOpeningSchedule{"h2", 8, "09:00:00", "12:00:00", false}};
        repo->metrics = {1, 0, 3, 4};
        // Only the repository is replaced, so the providers above it do their normal work. The
        // test shares ownership of the fake and can steer it and read its calls.
        container = std::make_unique<Container>(std::vector<pagora::state::Override>{
            sessionsRepositoryProvider.overrideWithValue(std::shared_ptr<SessionsRepository>(repo))});
    }
    void TearDown() override
    {
        // The page goes before the container it was built on. Deleting it clears the QPointer, and
        // deleting a null pointer does nothing, so a test may also remove the page itself.
        delete page;
        container.reset();
    }
    AdminSessionsScreen *open()
    {
        delete page;
        page = buildAdminSessionsPage(*container);
        page->resize(1280, 900);
        page->show();
        // Returns only once all three reads have a value. With a failing repository that never
        // happens, so a test that starts with a failure has to build the page without this helper.
        runUntil([&] {
            return container->read(librarySessionsListProvider).hasValue() &&
                   container->read(openingSchedulesProvider).hasValue() &&
                   container->read(sessionsMetricsProvider).hasValue();
        });
        return page;
    }

    std::shared_ptr<FakeSessionsRepository> repo;
    std::unique_ptr<Container> container;
    QPointer<AdminSessionsScreen> page;
};

TEST_F(AdminSessionsScreenTest, EachAreaSwitchesAtItsOwnWidth)
{
    open();
    struct Case {
        const char *name;
        QWidget *area;
        int narrow;
        std::function<bool()> wide;
    };
    // The limit itself already counts as wide: the header is narrow at 799 and wide at 800.
    const Case cases[] = {
        {"header", page->headerArea(), 800, [&] { return page->headerIsWide(); }},
        {"toolbar", page->toolbarArea(), 750, [&] { return page->toolbarIsWide(); }},
        {"sessions list", page->sessionsArea(), 850, [&] { return page->sessionsAsTable(); }},
        {"schedules list", page->schedulesArea(), 750, [&] { return page->schedulesAsTable(); }},
    };
    for (const auto &c : cases) {
        // A hidden tab's list gets its width when the tab is shown.
        page->setCurrentTab(c.area == page->schedulesArea() ? 1 : 0);
        // The area is resized and not the page, so the limit is tested against the area's own
        // width, whatever the window measures.
        c.area->resize(c.narrow - 1, c.area->height());
        EXPECT_FALSE(c.wide()) << c.name << " at " << c.narrow - 1;
        c.area->resize(c.narrow, c.area->height());
        EXPECT_TRUE(c.wide()) << c.name << " at " << c.narrow;
    }

    struct Cards {
        int width;
        int perRow;
        int cardWidth;
    };
    // The widths follow from a 12 px gap between cards, rounded down. At 959 there are two cards
    // of (959 - 12) / 2 = 473; at 960 there are four with three gaps, (960 - 36) / 4 = 231.
    for (const Cards c : {Cards{639, 1, 639}, Cards{640, 2, 314}, Cards{700, 2, 344}, Cards{959, 2, 473},
                          Cards{960, 4, 231}, Cards{1000, 4, 241}}) {
        page->metricsArea()->resize(c.width, page->metricsArea()->height());
        EXPECT_EQ(page->metricColumns(), c.perRow) << c.width;
        EXPECT_EQ(page->metricCardWidth(), c.cardWidth) << c.width;
    }
}

TEST_F(AdminSessionsScreenTest, ShowsTheRecordsInTheirTextForms)
{
    open();
    // 900 is above the list's limit of 850 and gives the table with its short labels; 600 further
    // down gives the cards, which spell the kind of session out.
    page->sessionsArea()->resize(900, 400);
    QStringList sessions = AdminSessionsScreen::textsIn(page->sessionsArea());
    EXPECT_TRUE(sessions.contains(QStringLiteral("Wed, Mar 5, 2025")));
    EXPECT_TRUE(sessions.contains(QStringLiteral("9:00 AM \u2013 5:00 PM")));
    EXPECT_TRUE(sessions.contains(QStringLiteral("SPECIAL")));
    EXPECT_TRUE(sessions.contains(QStringLiteral("REGULAR")));
    EXPECT_TRUE(sessions.contains(QStringLiteral("ACTIVE / OPEN")));
    EXPECT_TRUE(sessions.contains(QStringLiteral("UNKNOWN")));
    page->sessionsArea()->resize(600, 400);
    sessions = AdminSessionsScreen::textsIn(page->sessionsArea());
    EXPECT_TRUE(sessions.contains(QStringLiteral("Special Session")));
    EXPECT_TRUE(sessions.contains(QStringLiteral("Regular (Generated)")));

    page->setCurrentTab(1);
    page->schedulesArea()->resize(600, 400);
    const QStringList cards = AdminSessionsScreen::textsIn(page->schedulesArea());
    EXPECT_TRUE(cards.contains(QStringLiteral("08:30:00 \u2013 17:00:00")));
    EXPECT_TRUE(cards.contains(QStringLiteral("Day 8")));
    EXPECT_TRUE(cards.contains(QStringLiteral("INACTIVE")));
    page->schedulesArea()->resize(800, 400);
    EXPECT_TRUE(AdminSessionsScreen::textsIn(page->schedulesArea()).contains(QStringLiteral("8")));

    const QStringList metrics = AdminSessionsScreen::textsIn(page->metricsArea());
    EXPECT_TRUE(metrics.contains(QStringLiteral("No active sessions")));
    EXPECT_TRUE(metrics.contains(QStringLiteral("4")));

    page->confirmDeleteSchedule(repo->schedules[0]);
    ASSERT_TRUE(page->openConfirmation());
    EXPECT_EQ(
        page->openConfirmation()->text(),
        QStringLiteral("Are you sure you want to delete the schedule for Wednesday (08:30:00 - 17:00:00)?"));
    // The first question has to be gone before the next is asked, so that openConfirmation() gives
    // the new one.
    page->openConfirmation()->cancel();
    runUntil([&] { return !page->openConfirmation(); });
    page->confirmDeleteSession(repo->sessions[0]);
    EXPECT_EQ(page->openConfirmation()->text(),
              QStringLiteral("Are you sure you want to remove the session on Mar 5, 2025?"));
}

TEST_F(AdminSessionsScreenTest, TwoQuickRefreshPressesMakeOneRefreshUntilTheThreeReadsEnd)
{
    open();
    repo->calls.clear();
    // Holding the gate keeps the reads open, so the state between the press and the answer can be
    // checked for as long as needed.
    repo->gate.held = true;
    page->refreshButton()->click();
    page->refreshButton()->click();
    EXPECT_EQ(page->refreshButton()->text(), QStringLiteral("Refreshing..."));
    // The fake notes a call before it waits at the gate, so three calls are seen although none has
    // been answered.
    runUntil([&] { return repo->calls.size() == 3; });
    EXPECT_EQ(repo->count("fetchSessions"), 1);
    EXPECT_EQ(repo->count("fetchSchedules"), 1);
    EXPECT_EQ(repo->count("fetchSessionsMetrics"), 1);
    EXPECT_TRUE(page->isRefreshing());
    EXPECT_FALSE(page->refreshButton()->isEnabled());
    repo->gate.release();
    runUntil([&] { return !page->isRefreshing(); });
    EXPECT_EQ(page->refreshButton()->text(), QStringLiteral("Refresh"));
    // Still three after the release: the second press was dropped, not kept for later.
    EXPECT_EQ(repo->calls.size(), 3);
}

TEST_F(AdminSessionsScreenTest, AFailedRefreshInvalidatesOnceMore)
{
    open();
    repo->calls.clear();
    // Set after the page has loaded, so the refresh fails while the areas already have values to
    // show.
    repo->failure = QStringLiteral("offline");
    page->refreshButton()->click();
    runUntil([&] { return !page->isRefreshing(); });
    // Three reads come from the refresh and three from the invalidation that follows its failure.
    runUntil([&] { return repo->calls.size() == 6; });
    EXPECT_EQ(repo->count("fetchSessionsMetrics"), 2);
    // The areas keep showing what they had until a read ends; then each shows its error.
    runUntil([&] {
        // An error can stand beside a new read in progress, so both are checked to catch the
        // moment when the read has ended.
        return container->read(librarySessionsListProvider).hasError() &&
               !container->read(librarySessionsListProvider).isLoading();
    });
    EXPECT_TRUE(AdminSessionsScreen::textsIn(page->sessionsArea())
                    .contains(QStringLiteral("Failed to load library sessions: Exception: offline")));
    EXPECT_FALSE(page->metricsArea()->isVisible());
}

TEST_F(AdminSessionsScreenTest, DeletionsAskFirstAndReloadOnlyTheirLists)
{
    open();
    repo->calls.clear();
    page->confirmDeleteSession(repo->sessions[0]);
    page->openConfirmation()->cancelButton()->click();
    runUntil([&] { return !page->openConfirmation(); });
    page->confirmDeleteSchedule(repo->schedules[0]);
    page->openConfirmation()->cancel(); // a click outside
    runUntil([&] { return !page->openConfirmation(); });
    pagora::testing::runUntil([] { return true; });
    // Neither way of declining may delete anything or trigger a reload.
    EXPECT_TRUE(repo->calls.isEmpty()) << repo->calls.join(", ").toStdString();

    page->confirmDeleteSession(repo->sessions[0]);
    page->openConfirmation()->confirmButton()->click();
    // Removing a session also reloads the metrics, since they are figures about the sessions; the
    // schedules stay untouched.
    runUntil([&] { return repo->count("fetchSessionsMetrics") == 1 && repo->count("fetchSessions") == 1; });
    EXPECT_EQ(repo->count("deleteSession s1"), 1);
    EXPECT_EQ(repo->count("fetchSchedules"), 0);

    repo->calls.clear();
    runUntil([&] { return !page->openConfirmation(); });
    page->confirmDeleteSchedule(repo->schedules[1]);
    page->openConfirmation()->confirmButton()->click();
    runUntil([&] { return repo->count("fetchSchedules") == 1; });
    // The whole list is compared, which fixes the order, deletion before reload, and shows that
    // the metrics are not read again.
    EXPECT_EQ(repo->calls, (QStringList{"deleteSchedule h2", "fetchSchedules"}));
}

TEST_F(AdminSessionsScreenTest, AFailedDeletionShowsTheFullTextInANoticeAndInvalidatesNothing)
{
    open();
    QStringList notices;
    auto connection =
        QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                         [&](const VeskoNotificationItem &item) { notices << item.message; });
    VeskoNotificationService::instance().resetForTesting();
    repo->calls.clear();
    repo->failure = QStringLiteral("Failed to delete session: Exception: User not authenticated");
    page->confirmDeleteSession(repo->sessions[0]);
    page->openConfirmation()->confirmButton()->click();
    runUntil([&] { return !notices.isEmpty(); });
    // The service outlives this test and the slot refers to the local list, so the connection is
    // cut before the list is gone.
    QObject::disconnect(connection);
    // The notice puts "Error: " before the exception's own text, which adds "Exception: " to the
    // repository's message; nothing in that message is shortened.
    EXPECT_EQ(notices,
              QStringList{"Error: Exception: Failed to delete session: Exception: User not authenticated"});
    EXPECT_EQ(repo->calls, QStringList{"deleteSession s1"});
}

TEST_F(AdminSessionsScreenTest, ErrorCardsShowTheFullTextAndRetryTheirListOnly)
{
    // The failure is in place before the page is built, so the very first reads fail and there is
    // no earlier value to show.
    repo->failure = QStringLiteral("Failed to load opening schedules: boom");
    page = buildAdminSessionsPage(*container);
    page->resize(1280, 900);
    page->show();
    runUntil([&] { return container->read(openingSchedulesProvider).hasError(); });
    const QStringList texts = AdminSessionsScreen::textsIn(page->schedulesArea());
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Failed to load opening schedules: Exception: Failed to load opening schedules: boom")));
    // Lifted before the press so that the retry can succeed, and the calls are cleared so that
    // only the retry is counted.
    repo->failure.reset();
    repo->calls.clear();
    for (AppButton *b : page->schedulesArea()->findChildren<AppButton *>())
        if (b->text() == QStringLiteral("Retry"))
            b->click();
    runUntil([&] { return container->read(openingSchedulesProvider).hasValue(); });
    EXPECT_EQ(repo->calls, QStringList{"fetchSchedules"});
}

TEST_F(AdminSessionsScreenTest, TheFilterOutlivesAVisitTheTabDoesNot)
{
    open();
    page->typePicker()->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so the signal
    // is sent by hand.
    emit page->typePicker()->activated(2);
    page->setCurrentTab(1);
    // Two filters are expected: one from the read on opening and one from the read with the new
    // type.
    runUntil(
        [&] { return container->read(librarySessionsListProvider).hasValue() && repo->filters.size() == 2; });
    EXPECT_EQ(repo->filters.back().isRegular, false);

    // Only the page goes and the container stays, so what the next page still knows must come from
    // the providers; the tab belongs to the page and starts at 0 again.
    delete page;
    repo->calls.clear();
    page = buildAdminSessionsPage(*container);
    page->show();
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_EQ(page->typePicker()->currentText(), QStringLiteral("Manual / Special"));
    EXPECT_EQ(page->statusPicker()->currentText(), QStringLiteral("All Statuses"));
    // The holders' last values show at once, without a new read.
    EXPECT_TRUE(repo->calls.isEmpty());
    EXPECT_TRUE(
        AdminSessionsScreen::textsIn(page->metricsArea()).contains(QStringLiteral("Today's Sessions")));
}

} // namespace
