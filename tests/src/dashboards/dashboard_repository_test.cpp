// The dashboard reads against the local backend: every figure over a known fixture, the cached
// figures within 300 s, and the newest audit rows.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/admin_dashboard_repository.h"
#include "local_backend.h"

#include "qt_print.h"

#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::testing::runTask;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Appends the first eight hex digits of a new UUID. The backend is shared by the tests, so fixed
// names would clash with users created earlier.
std::string unique(const char *prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::Id128).left(8).toStdString();
}

class DashboardRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        // One backend serves the whole process and rows of earlier tests stay in it, so a test
        // cannot count on empty tables.
        backend = &pagora::test::LocalBackend::instance();
        admin = backend->createUser(unique("staff"), "ADMIN");
        pagora::backend::ClientOptions options;
        // Each test has its own session store, so it starts without the sign-in of the test
        // before.
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        client = std::make_unique<pagora::backend::SupabaseClient>(q(backend->url()), q(backend->anonKey()),
                                                                   options);
        runTask(client->start());
        // Signing in comes before the repository's first read, so its queries run as the admin
        // created above.
        runTask(client->auth().signInWithPassword(q(admin.email), q(admin.password)));
        // The cache service is one object for the whole process. Moving it to a file in this
        // test's own folder keeps figures stored by an earlier test from being served here.
        AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
        repository = std::make_unique<AdminDashboardRepository>(client.get(), AppCacheService::instance());
    }

    // Drops the stored figures before asking, so the repository has to count in the database
    // again. A plain fetch may return the stored ones.
    DashboardMetrics fresh()
    {
        runTask(AppCacheService::instance().invalidate(AdminDashboardRepository::metricsCacheKey));
        return runTask(repository->fetchDashboardMetrics());
    }

    // Returns the first value of the result, so the query must yield at least one; the INSERT
    // statements passed here therefore end in RETURNING id.
    std::string sql1(const std::string &query, const std::vector<std::string> &params = {})
    {
        return backend->sql(query, params).at(0);
    }

    // Declared first and so destroyed last: the folder with the cache file outlives the client and
    // the repository.
    QTemporaryDir prefs;
    pagora::test::LocalBackend *backend = nullptr;
    pagora::test::LocalBackend::User admin;
    std::unique_ptr<pagora::backend::SupabaseClient> client;
    // Holds a plain pointer to the client, so it stands after the client and is destroyed before
    // it.
    std::unique_ptr<AdminDashboardRepository> repository;
};

TEST_F(DashboardRepositoryTest, FiguresOfAKnownFixture)
{
    // The test compares differences, because the shared tables may hold other rows. The admin from
    // SetUp already exists here and so does not show up in the growth of active users.
    const DashboardMetrics before = fresh();
    // Two titles, four copies (AVAILABLE, ISSUED, LOST, RESERVED), a member with an active
    // loan, a pending and a ready reservation, two unpaid charges and a paid one, an inactive user.
    const std::string code = "D" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
    // The code doubles as the prefix of the accession numbers: with D1A2B3 the copies are D1A2B3-1
    // to D1A2B3-4.
    const std::string category =
        sql1("INSERT INTO public.categories (code, name) VALUES ($1, 'Dash') RETURNING id", {code});
    const std::string t1 = sql1(
        "INSERT INTO public.book_titles (title, author, category_id) VALUES ('D1', 'A', $1) RETURNING id",
        {category});
    const std::string t2 = sql1(
        "INSERT INTO public.book_titles (title, author, category_id) VALUES ('D2', 'A', $1) RETURNING id",
        {category});
    backend->sql("INSERT INTO public.book_copies (accession_number, title_id, status) VALUES "
                 "($1 || '-1', $2, 'AVAILABLE'), ($1 || '-2', $2, 'ISSUED'), ($1 || '-3', $3, 'LOST'), "
                 "($1 || '-4', $3, 'RESERVED')",
                 {code, t1, t2});
    const auto member = backend->createUser(unique("2025lib"), "STUDENT");
    // The third argument makes this user inactive, so two new users raise the active count by only
    // 1.
    backend->createUser(unique("2025lib"), "STUDENT", false);
    // The loan takes copy -2, the one inserted as ISSUED, so copy and loan agree.
    backend->sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, due_date) "
                 "VALUES ($1 || '-2', $2, $3, now() + interval '14 days')",
                 {code, member.id, admin.id});
    // The ready reservation is assigned copy -4, inserted as RESERVED; the pending one has neither
    // a copy nor an end date.
    backend->sql(
        "INSERT INTO public.reservations (title_id, user_id, status, assigned_copy, expires_at) "
        "VALUES ($1, $3, 'PENDING', NULL, NULL), ($2, $3, 'READY', $4 || '-4', now() + interval '2 days')",
        {t1, t2, member.id, code});
    backend->sql("INSERT INTO public.charges (user_id, recorded_by_admin_id, amount, reason, status) VALUES "
                 "($1, $2, 50, 'Lost', 'UNPAID'), ($1, $2, 12.25, 'Damage', 'UNPAID'), "
                 "($1, $2, 99, 'Old', 'PAID')",
                 {member.id, admin.id});

    const DashboardMetrics after = fresh();
    EXPECT_EQ(after.totalTitles - before.totalTitles, 2);
    EXPECT_EQ(after.totalCopies - before.totalCopies, 4);
    // Only copy -1 counts; issued, lost and reserved copies are in the total but not available.
    EXPECT_EQ(after.availableCopies - before.availableCopies, 1);
    EXPECT_EQ(after.activeLoans - before.activeLoans, 1);
    EXPECT_EQ(after.pendingReservations - before.pendingReservations, 1);
    EXPECT_EQ(after.readyReservations - before.readyReservations, 1);
    EXPECT_EQ(after.unpaidChargesCount - before.unpaidChargesCount, 2);
    // 50 + 12.25 = 62.25; the paid 99 stays out. The totals are doubles and are subtracted, hence
    // the comparison with a small tolerance.
    EXPECT_DOUBLE_EQ(after.unpaidChargesAmount - before.unpaidChargesAmount, 62.25);
    EXPECT_EQ(after.activeUsers - before.activeUsers, 1);
    // Against the database's own counts.
    EXPECT_EQ(after.totalCopies, std::stoi(sql1("SELECT count(*) FROM public.book_copies")));
    // Checks the whole figure as well, since an error present both before and after would cancel
    // out in the differences above.
    EXPECT_EQ(after.activeUsers, std::stoi(sql1("SELECT count(*) FROM public.profiles WHERE is_active")));
}

TEST_F(DashboardRepositoryTest, CachedFiguresWithinTheirLifetime)
{
    const DashboardMetrics first = fresh();
    // Borrows the category of any row present, so the table must hold at least one; with none,
    // nothing is inserted and no id comes back.
    sql1("INSERT INTO public.book_titles (title, author, category_id) "
         "SELECT 'Cached', 'A', id FROM public.categories LIMIT 1 RETURNING id");
    const DashboardMetrics second = runTask(repository->fetchDashboardMetrics());
    EXPECT_EQ(second.totalTitles, first.totalTitles);
    // The same refresh time shows that this is the stored result and not a new count that happens
    // to match.
    EXPECT_EQ(second.lastRefreshed, first.lastRefreshed);
    const DashboardMetrics third = fresh();
    // Once the stored figures are dropped, the title added above is counted.
    EXPECT_EQ(third.totalTitles, first.totalTitles + 1);
}

TEST_F(DashboardRepositoryTest, RecentActivityNewestEightFirst)
{
    // Dates 1000 to 1009 days ahead put these rows before whatever the other tests have logged
    // today.
    for (int i = 0; i < 10; ++i)
        backend->sql("INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details, "
                     "\"timestamp\") VALUES ($1, 'ISSUE_BOOK', 'LOAN', $2, '{\"title_name\":\"T\"}', "
                     "now() + make_interval(days => 1000 + $3::int))",
                     {admin.id, "future-" + std::to_string(i), std::to_string(i)});
    const QList<RecentActivityItem> items = runTask(repository->fetchRecentActivity());
    // Stops the test here if the size is wrong, since the loop below reads items 0 to 7.
    ASSERT_EQ(items.size(), 8);
    // The highest number is the newest: item 0 is future-9 and item 7 is future-2, while future-1
    // and future-0 fall outside the eight.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(items[i].entityId, q("future-" + std::to_string(9 - i))) << i;
    EXPECT_EQ(items[0].details.value(QStringLiteral("title_name")).toString(), QStringLiteral("T"));
    EXPECT_GT(items[0].timestamp, items[1].timestamp);
}

} // namespace
