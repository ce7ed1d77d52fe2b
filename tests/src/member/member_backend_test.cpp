// The member's own repositories against a throwaway local backend: charges and clearance,
// notifications (list, unread count, mark read) and preferences (defaults, upsert).
#include "async/exception.h"
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/clearance_repository.h"
#include "features/member/repositories/member_notification_repository.h"
#include "features/member/repositories/member_profile_repository.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::backend::ClientOptions;
using pagora::backend::MemorySessionStore;
using pagora::backend::SupabaseClient;
using pagora::test::LocalBackend;
using pagora::testing::runTask;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Creates three users for each test and signs the client in as member. The repositories therefore
// run with that member's rights, while other and admin exist to own or record rows.
struct MemberBackend : ::testing::Test {
    void SetUp() override
    {
        // QApplication refers to these for its whole life, which is longer than one SetUp.
        static int argc = 1;
        static char name[] = "member_backend_test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        // The process-wide cache is pointed at a file in a temporary directory, so one test does
        // not see what another cached and the real settings stay untouched.
        AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
        LocalBackend &b = LocalBackend::instance();
        // One random tag serves all three names; the prefixes mb, mo and ma keep them distinct
        // within a run.
        const std::string tag = QUuid::createUuid().toString(QUuid::Id128).left(6).toStdString();
        member = b.createUser("2026mb" + tag, "STUDENT");
        other = b.createUser("2026mo" + tag, "STUDENT");
        admin = b.createUser("2026ma" + tag, "ADMIN");
        ClientOptions o;
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        client = std::make_unique<SupabaseClient>(q(b.url()), q(b.anonKey()), o);
        runTask(client->start());
        runTask(client->auth().signInWithPassword(q(member.email), q(member.password)));
    }
    // Inserts through the SQL connection of the harness and not through the signed-in client,
    // which lets a test create rows for either member.
    void notify(const LocalBackend::User &u, const std::string &title)
    {
        LocalBackend::instance().sql("INSERT INTO public.notifications (user_id, type, title, message) "
                                     "VALUES ($1::uuid, 'OVERDUE', $2, 'm')",
                                     {u.id, title});
    }

    QTemporaryDir prefs;
    LocalBackend::User member, other, admin;
    std::unique_ptr<SupabaseClient> client;
};

TEST_F(MemberBackend, ChargesAndClearanceOfTheMember)
{
    LocalBackend &b = LocalBackend::instance();
    // The status decides the settlement columns: a PAID row gets a time and an admin, while for
    // UNPAID the CASE has no ELSE and yields NULL. The last row belongs to the other member and
    // must not show up in any result.
    for (const auto &[user, amount, status] :
         {std::tuple{member.id, "40", "UNPAID"}, std::tuple{member.id, "10.50", "UNPAID"},
          std::tuple{member.id, "20", "PAID"}, std::tuple{other.id, "99", "UNPAID"}})
        b.sql(
            "INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, status, settled_at, "
            "settled_by_admin_id) VALUES ($1::uuid, $2::uuid, $3::numeric, 'Late return', $4, "
            "CASE WHEN $4 = 'PAID' THEN now() END, CASE WHEN $4 = 'PAID' THEN $2::uuid END)",
            {user, admin.id, amount, status});
    auto clearance = std::make_shared<SupabaseClearanceRepository>(client.get());
    SupabaseMemberProfileRepository repo(client.get(), clearance, &AppCacheService::instance());
    // The paid charge is part of this list, hence three rows, but it does not count towards the
    // unpaid totals below.
    const QList<ChargeItem> charges = runTask(repo.fetchMemberCharges(q(member.id), true));
    ASSERT_EQ(charges.size(), 3) << "only the member's own rows";
    const std::optional<ClearanceEligibility> e = runTask(repo.fetchMemberClearance(q(member.id)));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->unpaidChargeCount, 2);
    // 40 + 10.50 = 50.5; the 20 already paid and the other member's 99 are left out.
    EXPECT_DOUBLE_EQ(e->unpaidAmount, 50.5);
    // No clearance was ever inserted for this member, so the result has to say so with an empty
    // optional.
    EXPECT_FALSE(e->latestClearance);
}

TEST_F(MemberBackend, NotificationsAndPreferences)
{
    notify(member, "one");
    notify(member, "two");
    notify(member, "three");
    notify(other, "not mine");
    MemberNotificationRepository repo(client.get());
    const QList<MemberNotification> list = runTask(repo.fetchNotifications(q(member.id), 50));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].category(), NotificationCategory::overdue);
    EXPECT_EQ(runTask(repo.fetchUnreadCount(q(member.id))), 3);
    // Marks one of the three rows, so the unread count goes from 3 to 2.
    runTask(repo.markAsRead(list[0].id));
    EXPECT_EQ(runTask(repo.fetchUnreadCount(q(member.id))), 2);
    // The checks on after[0] rely on the list keeping its order when a row is marked as read.
    const QList<MemberNotification> after = runTask(repo.fetchNotifications(q(member.id), 50));
    EXPECT_TRUE(after[0].isRead);
    EXPECT_TRUE(after[0].readAt);
    runTask(repo.markAllAsRead(q(member.id)));
    EXPECT_EQ(runTask(repo.fetchUnreadCount(q(member.id))), 0);
    // Counted by SQL because the question is about the other member's row, which marking all as
    // read must leave alone.
    EXPECT_EQ(LocalBackend::instance()
                  .sql("SELECT count(*) FROM public.notifications WHERE user_id = $1::uuid AND NOT is_read",
                       {other.id})
                  .at(0),
              "1")
        << "another member's rows stay unread";

    MemberNotificationPreferences prefs = runTask(repo.fetchPreferences(q(member.id)));
    // The expected value names just the user ID, so the comparison covers the defaults of the
    // other fields as well.
    EXPECT_EQ(prefs, (MemberNotificationPreferences{q(member.id)})) << "no row: all on";
    prefs.pushEnabled = false;
    prefs.dueDatesEnabled = false;
    runTask(repo.savePreferences(prefs));
    prefs.announcementsEnabled = false;
    runTask(repo.savePreferences(prefs)); // the second save updates the same row
    // All three switches turned off over the two saves have to be present, so the second save may
    // not reset what the first one stored.
    EXPECT_EQ(runTask(repo.fetchPreferences(q(member.id))), prefs);
    // The client is still signed in as member, so a row that carries the other user's ID has to be
    // refused and the refusal has to surface as an exception.
    MemberNotificationPreferences foreign{q(other.id)};
    EXPECT_THROW(runTask(repo.savePreferences(foreign)), pagora::Exception)
        << "members write only their own row";
}

} // namespace
