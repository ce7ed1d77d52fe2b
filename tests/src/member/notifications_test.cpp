/*
 * Covers member notifications from decoding a row to the widgets that show it. The model tests
 * feed JSON straight to the decoder, the provider tests run on a container with a fake repository,
 * and the widget tests push values into a screen or sheet and read back what it shows. The fake
 * records limits, counts and saves, which lets the tests check how often and in what order the
 * providers call it. Providers that finish later are waited for with runUntil, and process-wide
 * settings are reset around their use.
 */
#include "async/testing.h"
#include "core/config/motion.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/vesko_notification.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/member/member_portal.h"
#include "features/member/models/member_notification.h"
#include "features/member/providers/member_notifications_provider.h"
#include "features/member/screens/member_notifications_screen.h"
#include "features/member/widgets/member_notification_preferences_sheet.h"
#include "features/member/widgets/member_quick_access_card.h"
#include "qt_print.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using pagora::state::AsyncValue;
using pagora::testing::runTask;
using pagora::testing::runUntil;

namespace {

// The data key is added only when there is something in it, so by default the decoder sees a row
// without that key.
QJsonObject row(const char *type, QJsonObject data = {})
{
    QJsonObject r{{"id", "n1"},     {"user_id", "m1"},  {"type", QString::fromLatin1(type)},   {"title", "T"},
                  {"message", "M"}, {"is_read", false}, {"created_at", "2026-03-05T10:00:00Z"}};
    if (!data.isEmpty())
        r.insert("data", data);
    return r;
}

TEST(MemberNotification, CategoryActionAndTarget)
{
    // Several types contain more than one keyword. RESERVATION_OVERDUE has to be a reservation and
    // not an overdue loan, and only the ready reservation asks the member to collect. Case does
    // not matter, and LOAN_RENEWED falls through to general with neither action nor target.
    const struct {
        const char *type;
        NotificationCategory category;
        const char *action; // "" none
        const char *target; // "" none
    } cases[] = {
        {"RESERVATION_READY", NotificationCategory::reservation, "Collect at Desk", "/member/my-books"},
        {"reservation_ready", NotificationCategory::reservation, "Collect at Desk", "/member/my-books"},
        {"RESERVATION_PENDING", NotificationCategory::reservation, "View Reservations", "/member/my-books"},
        {"RESERVATION_CANCELLED", NotificationCategory::reservation, "View Reservations", "/member/my-books"},
        {"RESERVATION_OVERDUE", NotificationCategory::reservation, "View Reservations", "/member/my-books"},
        {"OVERDUE", NotificationCategory::overdue, "Return to Desk", "/member/my-books"},
        {"DUE_SOON", NotificationCategory::dueSoon, "Renew Online", "/member/my-books"},
        {"BOOK_DUE_TOMORROW", NotificationCategory::dueSoon, "Renew Online", "/member/my-books"},
        {"LOAN_RENEWED", NotificationCategory::general, "", ""},
        {"CHARGE_ADDED", NotificationCategory::charge, "View Charges", "/member/profile"},
        {"CLEARANCE_APPROVED", NotificationCategory::clearance, "View Clearance", "/member/profile"},
        {"ANNOUNCEMENT", NotificationCategory::announcement, "", ""},
        {"GENERAL", NotificationCategory::general, "", ""},
    };
    for (const auto &c : cases) {
        const MemberNotification n = MemberNotification::fromJson(row(c.type));
        EXPECT_EQ(n.category(), c.category) << c.type;
        EXPECT_EQ(n.actionLabel().value_or(QString()), QString::fromLatin1(c.action)) << c.type;
        EXPECT_EQ(n.targetRoute().value_or(QString()), QString::fromLatin1(c.target)) << c.type;
    }
    // A route in the data wins over the category, even for an announcement, which has no target of
    // its own.
    EXPECT_EQ(MemberNotification::fromJson(row("ANNOUNCEMENT", {{"route", "/student"}})).targetRoute(),
              QStringLiteral("/student"));
    // Without the leading slash the route is ignored and the target of the category applies, here
    // the profile page for a charge.
    EXPECT_EQ(MemberNotification::fromJson(row("CHARGE_ADDED", {{"route", "student"}})).targetRoute(),
              QStringLiteral("/member/profile"));
}

TEST(MemberNotification, DecodingAndStamps)
{
    // Leaves out type, title, message and created_at and gives two fields of the wrong kind: a
    // read_at that is no time and a data that is an array. Each of these has to fall back to a
    // default and not fail the whole row.
    const QJsonObject bare{{"id", "n2"},
                           {"user_id", "m1"},
                           {"is_read", true},
                           {"read_at", "not a time"},
                           {"data", QJsonArray{1}}};
    // One second of slack, so that the default creation time cannot seem to lie before this
    // moment.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const MemberNotification n = MemberNotification::fromJson(bare);
    EXPECT_EQ(n.type, QStringLiteral("GENERAL"));
    EXPECT_EQ(n.title, QStringLiteral("Library Notification"));
    EXPECT_EQ(n.message, QString());
    EXPECT_TRUE(n.isRead);
    EXPECT_FALSE(n.readAt);
    EXPECT_TRUE(n.data.isEmpty());
    EXPECT_GE(n.createdAt, before) << "no creation time: now";
    // The two IDs are the exception to the defaults: a missing one, a number or a null makes the
    // decoder throw.
    for (const QJsonObject &bad : {QJsonObject{{"user_id", "m1"}}, QJsonObject{{"id", 3}, {"user_id", "m1"}},
                                   QJsonObject{{"id", "x"}, {"user_id", QJsonValue()}}})
        EXPECT_THROW(MemberNotification::fromJson(bad), pagora::Exception);

    // Time stamps written to the backend are UTC with "Z".
    const QDateTime local(QDate(2026, 3, 5), QTime(15, 30, 0, 250));
    EXPECT_TRUE(memberUtcStamp(local).endsWith(QLatin1Char('Z'))) << qPrintable(memberUtcStamp(local));
    // QDateTime compares points in time, so the UTC text equals the local value in any time zone.
    // The 250 ms have to survive as well, hence the format with milliseconds.
    EXPECT_EQ(QDateTime::fromString(memberUtcStamp(local), Qt::ISODateWithMs), local);
    MemberNotificationPreferences p;
    p.userId = QStringLiteral("m1");
    EXPECT_TRUE(p.toJson().value("updated_at").toString().endsWith(QLatin1Char('Z')));
    const MemberNotificationPreferences decoded = MemberNotificationPreferences::fromJson(
        {{"user_id", "m1"}, {"push_enabled", false}, {"due_dates_enabled", QJsonValue()}});
    EXPECT_FALSE(decoded.pushEnabled);
    // A null switch reads as its default, on, whereas the explicit false above is kept.
    EXPECT_TRUE(decoded.dueDatesEnabled);
    // Pins the shape of the saved row: a field added to or dropped from the JSON has to change
    // this number too.
    EXPECT_EQ(p.toJson().keys().size(), 7);
}

// In-memory repository that records what the providers ask of it. Its sleeps leave time in which a
// second call could overlap, so ordering can be tested.
struct FakeNotifications : IMemberNotificationRepository {
    QList<MemberNotification> rows;
    std::optional<int> lastLimit;
    bool failSave = false;
    int saving = 0, maxSaving = 0;
    QList<MemberNotificationPreferences> saved;

    QCoro::Task<QList<MemberNotification>> fetchNotifications(QString, std::optional<int> limit) override
    {
        lastLimit = limit;
        // Cuts the list as the backend would, so the provider's limit shows in the number of rows
        // it gets.
        QList<MemberNotification> out = limit ? rows.mid(0, *limit) : rows;
        co_return out;
    }
    int countReads = 0;
    int unread = 7;
    QCoro::Task<int> fetchUnreadCount(QString) override
    {
        ++countReads;
        const int n = unread;
        co_return n;
    }
    QCoro::Task<void> markAsRead(QString) override { co_return; }
    QCoro::Task<void> markAllAsRead(QString) override { co_return; }
    QCoro::Task<MemberNotificationPreferences> fetchPreferences(QString id) override
    {
        MemberNotificationPreferences p;
        p.userId = id;
        // Leaves a short time in which the preferences are not loaded yet, which the test of early
        // updates depends on.
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return p;
    }
    QCoro::Task<void> savePreferences(MemberNotificationPreferences p) override
    {
        // Counts the saves in flight and keeps the highest number seen. Two overlapping saves
        // would reach 2 before either one counts down.
        maxSaving = std::max(maxSaving, ++saving);
        // Read before the sleep, so changing the flag later does not affect a save under way. A
        // failed save is not added to saved.
        const bool fail = failSave;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        --saving;
        if (fail)
            throw pagora::Exception(QStringLiteral("Failed to save notification preferences: offline"));
        saved.append(p);
    }
};

// Sets the status and profile but no backend user; the member ID has to come from the profile.
AuthState signedIn(const QString &id)
{
    AuthState s;
    s.status = AuthStatus::authenticated;
    Profile p;
    p.id = id;
    p.role = UserRole::student;
    s.profile = p;
    return s;
}

struct Holders : ::testing::Test {
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        repo = std::make_shared<FakeNotifications>();
        // More rows than the feed's limit, so that a capped read can be told from a complete one.
        for (int i = 0; i < 80; ++i) {
            MemberNotification n;
            n.id = QString::number(i);
            n.userId = QStringLiteral("m1");
            repo->rows.append(n);
        }
        c = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(signedIn(QStringLiteral("m1"))),
            memberNotificationRepositoryProvider.overrideWithValue(
                std::shared_ptr<IMemberNotificationRepository>(repo)),
        });
    }
    std::shared_ptr<FakeNotifications> repo;
    std::unique_ptr<pagora::state::Container> c;
};

TEST_F(Holders, FeedWithoutRealtimeIsOneReadOfFiftyAndEmptyAfterSignOut)
{
    auto sub =
        c->watch(memberNotificationsFeedProvider, [](const AsyncValue<QList<MemberNotification>> &) {});
    runUntil([&] { return c->read(memberNotificationsFeedProvider).hasValue(); });
    EXPECT_EQ(c->read(memberNotificationsFeedProvider).value().size(), 50);
    // The limit has to reach the repository: cutting a full read down to 50 afterwards would leave
    // this empty.
    EXPECT_EQ(repo->lastLimit, 50);
    c->notifier(authProvider).setState(AuthState::signedOut());
    // A value alone is not enough to wait for; the reload after the sign-out has to be finished
    // too.
    runUntil([&] {
        const auto v = c->read(memberNotificationsFeedProvider);
        return v.hasValue() && !v.isLoading();
    });
    EXPECT_TRUE(c->read(memberNotificationsFeedProvider).value().isEmpty());
}

TEST_F(Holders, PreferenceSavesRunInTurnAndAFailureRestoresTheStoredValue)
{
    auto sub = c->watch(memberNotificationPreferencesProvider,
                        [](const AsyncValue<MemberNotificationPreferences> &) {});
    auto &prefs = c->notifier(memberNotificationPreferencesProvider);
    // Before the first load nothing happens.
    runTask(prefs.updatePushEnabled(false));
    EXPECT_TRUE(repo->saved.isEmpty());
    runUntil([&] { return c->read(memberNotificationPreferencesProvider).hasValue(); });

    // Both updates are started before either is awaited. The arguments are optional switches, with
    // nullopt leaving one as it is: the first call turns due dates off, the second reservations.
    auto first = prefs.updateCategoryPreference(false, std::nullopt, std::nullopt, std::nullopt);
    auto second = prefs.updateCategoryPreference(std::nullopt, false, std::nullopt, std::nullopt);
    // The change is visible while the save is still sleeping, so the provider shows the new value
    // ahead of the repository's answer.
    EXPECT_FALSE(c->read(memberNotificationPreferencesProvider).value().dueDatesEnabled) << "shown at once";
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(repo->maxSaving, 1) << "one save at a time";
    ASSERT_EQ(repo->saved.size(), 2);
    // The second save has to carry both changes. Had it been built from the stored values, it
    // would turn due dates on again.
    EXPECT_FALSE(repo->saved[1].reservationsEnabled);
    EXPECT_FALSE(repo->saved[1].dueDatesEnabled);

    VeskoNotificationService::instance().resetForTesting();
    QSignalSpy notices(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted);
    // Push is still on in the last saved value, so after the failure it has to read as on again
    // and an error notice has to appear.
    repo->failSave = true;
    runTask(prefs.updatePushEnabled(false));
    EXPECT_TRUE(c->read(memberNotificationPreferencesProvider).value().pushEnabled)
        << "the stored value is back";
    runUntil([&] { return notices.size() == 1; });
    EXPECT_EQ(notices[0][0].value<VeskoNotificationItem>().type, VeskoNotificationType::error);

    // Signed out: defaults with no member, and nothing is saved.
    c->notifier(authProvider).setState(AuthState::signedOut());
    // An empty user ID tells the signed-out defaults from the previous member's preferences, which
    // also have a value.
    runUntil([&] {
        const auto v = c->read(memberNotificationPreferencesProvider);
        return v.hasValue() && !v.isLoading() && v.value().userId.isEmpty();
    });
    repo->failSave = false;
    // Compared with the count so far, because the two earlier saves are still in the list.
    const qsizetype before = repo->saved.size();
    runTask(prefs.updatePushEnabled(false));
    EXPECT_EQ(repo->saved.size(), before);
}

TEST_F(Holders, TheBadgeCountsAgainAtEveryOpening)
{
    // The portal page needs the maintenance status as well, which the fixture's container does not
    // override, so this test builds its own over the same fake repository.
    std::unique_ptr<pagora::state::Container> portalContainer =
        std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(signedIn(QStringLiteral("m1"))),
            memberNotificationRepositoryProvider.overrideWithValue(
                std::shared_ptr<IMemberNotificationRepository>(repo)),
            effectiveMaintenanceStatusProvider.overrideWithState(AsyncValue<MaintenanceStatusPtr>::loading()),
        });
    std::unique_ptr<QWidget> page(buildMemberPortalPage(
        *portalContainer, [] { return nullptr; }, false));
    MemberShell *shell = MemberPortal::of(page.get())->shell();
    // Turned on before the card is first opened and given back at the end, since the setting holds
    // for the whole process.
    Motion::setReduceMotionForTesting(true);
    shell->togglePlusCard();
    runUntil([&] { return shell->quickAccessCard()->unreadCount() == 7; });
    shell->closePlusCard(true);
    // Drops providers that nobody watches once the card is closed. The next opening then has to
    // read the count anew: 7 the first time, 100 the second, two reads in all.
    portalContainer->disposeUnused();
    repo->unread = 100;
    shell->togglePlusCard();
    runUntil([&] { return shell->quickAccessCard()->unreadCount() == 100; });
    EXPECT_EQ(repo->countReads, 2);
    Motion::setReduceMotionForTesting(std::nullopt);
    // The page was built on portalContainer, so it is destroyed while that container still exists.
    page.reset();
}

TEST(MemberNotificationsScreen, StatesAndMarkAll)
{
    // No feed is set at first, which the screen treats as loading.
    MemberNotificationsScreen screen;
    screen.setSignedIn(true);
    EXPECT_FALSE(screen.markAllShown()) << "hidden while loading";
    screen.setFeed(AsyncValue<QList<MemberNotification>>::error(pagora::Exception(QStringLiteral("boom"))));
    EXPECT_EQ(screen.errorText(), QStringLiteral("Failed to load notifications: Exception: boom"));
    MemberNotification read = MemberNotification::fromJson(row("ANNOUNCEMENT"));
    read.isRead = true;
    screen.setFeed(AsyncValue<QList<MemberNotification>>::data({read}));
    // The button depends on there being any notification, not on an unread one; the empty feed
    // further down hides it again.
    EXPECT_TRUE(screen.markAllShown()) << "read notifications count too";
    screen.setSignedIn(false);
    EXPECT_FALSE(screen.markAllShown());
    screen.setSignedIn(true);
    QSignalSpy marks(&screen, &MemberNotificationsScreen::markAllRequested);
    screen.setMarking(true);
    // Fires the button's clicked signal by name, as a tap would. The screen itself has to hold
    // back the request while marking is under way.
    QMetaObject::invokeMethod(screen.findChild<QWidget *>(QStringLiteral("markAllButton")), "clicked");
    EXPECT_EQ(marks.size(), 0) << "a second tap while marking starts nothing";
    screen.setFeed(AsyncValue<QList<MemberNotification>>::data({}));
    EXPECT_FALSE(screen.markAllShown());
    EXPECT_EQ(MemberNotificationsScreen::dateLabel(QDateTime(QDate(2026, 3, 5), QTime(9, 0))),
              QStringLiteral("05 Mar"));
}

TEST(MemberNotificationPreferencesSheet, WarningAndTopics)
{
    QWidget window;
    window.resize(420, 800);
    MemberNotificationPreferencesSheet sheet(&window);
    MemberNotificationPreferences p;
    p.userId = QStringLiteral("m1");
    sheet.setPreferences(p);
    // No permission has been set yet. An unanswered query must not look like a refusal, so the
    // warning waits for an explicit false.
    EXPECT_FALSE(sheet.warningShown()) << "not while the permission query answers";
    sheet.setPermission(AsyncValue<bool>::data(false));
    EXPECT_TRUE(sheet.warningShown());
    EXPECT_TRUE(sheet.topicsShown());
    QSignalSpy topics(&sheet, &MemberNotificationPreferencesSheet::topicToggled);
    sheet.tapTopic(MemberNotificationPreferencesSheet::Topic::dueDates);
    ASSERT_EQ(topics.size(), 1);
    // The signal carries the topic and then its wanted new value: due dates were on, so a tap asks
    // for off.
    EXPECT_FALSE(topics[0][1].toBool());
    p.pushEnabled = false;
    sheet.setPreferences(p);
    // With push switched off by the member, the missing permission no longer matters and the
    // topics have nothing to control, so both are hidden.
    EXPECT_FALSE(sheet.warningShown());
    EXPECT_FALSE(sheet.topicsShown());
}

} // namespace
