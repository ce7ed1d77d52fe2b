// The audit repository against the local backend: pages, filters, search, pick lists, counters
// and the server's key order (run with TZ=Asia/Kolkata).
#include "audit_backend.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/audit_log_repository.h"
#include "qt_print.h"

#include <gtest/gtest.h>

using audit_backend::AuditBackend;
using pagora::testing::runTask;

namespace {

// Each test gets its own backend and repository. The repository is built on the raw client pointer
// that staff owns, so staff is declared first: members are destroyed in reverse order, and the
// repository goes before the client it points to.
class AuditRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        staff = std::make_unique<AuditBackend>();
        repository = std::make_unique<SupabaseAuditLogRepository>(staff->client.get());
    }

    // Runs the unpaged fetch and keeps just the entity ids in the order they came back, so one
    // comparison with a list checks both which rows matched and how they were sorted.
    QStringList entityIds(const AuditLogFilter &filter)
    {
        QStringList ids;
        for (const AuditLogEntry &e : runTask(repository->fetchAllMatchingLogs(filter)))
            ids << e.entityId;
        return ids;
    }

    std::unique_ptr<AuditBackend> staff;
    std::unique_ptr<SupabaseAuditLogRepository> repository;
    // Read once per test object, so all row offsets in a test count from the same instant, however
    // long the inserts take.
    const QDateTime now = QDateTime::currentDateTime();
};

TEST_F(AuditRepositoryTest, FortyOneRowsInThreePagesNewestFirst)
{
    // Row i is i minutes old, so newest first means ACC-0 to ACC-40 in order. With 20 rows a page,
    // 41 rows split into 20, 20 and 1: page 2 must open with ACC-20 and page 3 must hold ACC-40
    // alone.
    for (int i = 0; i < 41; ++i)
        staff->row("ISSUE_BOOK", "BOOK_COPY", "ACC-" + std::to_string(i), R"({"n":1})", staff->admin.id,
                   now.addSecs(-60 * i));
    const AuditLogFilter all = AuditLogFilter::initial();
    const AuditLogQueryResult first = runTask(repository->fetchAuditLogs(all, 1, 20));
    EXPECT_EQ(first.totalCount, 41);
    EXPECT_EQ(first.totalPages(), 3);
    ASSERT_EQ(first.entries.size(), 20);
    EXPECT_EQ(first.entries.first().entityId, "ACC-0");
    EXPECT_EQ(first.entries.first().actorDisplayName(),
              "Desk Officer (" + QString::fromStdString(staff->admin.libraryId) + ")");
    const AuditLogQueryResult second = runTask(repository->fetchAuditLogs(all, 2, 20));
    EXPECT_EQ(second.entries.first().entityId, "ACC-20");
    const AuditLogQueryResult third = runTask(repository->fetchAuditLogs(all, 3, 20));
    ASSERT_EQ(third.entries.size(), 1);
    EXPECT_EQ(third.entries.first().entityId, "ACC-40");
    EXPECT_EQ(third.page, 3);
}

TEST_F(AuditRepositoryTest, SearchTextIsMatchedLiterallyExceptItsWildcards)
{
    // The four rows get older from top to bottom, so the wanted lists below are written in this
    // same order.
    staff->row("CREATE_CHARGE", "CHARGE", "A,B(1)", "{}", staff->admin.id, now.addSecs(-10));
    staff->row("CREATE_CHARGE", "CHARGE", "say \"hi\"", "{}", staff->admin.id, now.addSecs(-20));
    staff->row("ISSUE_BOOK", "BOOK_COPY", "AXB", "{}", staff->admin.id, now.addSecs(-30));
    staff->row("ISSUE_BOOK", "BOOK_COPY", "plain", "{}", staff->admin.id, now.addSecs(-40));
    // The search ignores case and looks in the entity id, the action and the type. For "a_b" the
    // underscore stands for one character, so it finds the comma in "A,B(1)" and the X in "AXB".
    // In the second case, text after a parenthesis that closed the group would act as a condition
    // of its own; as plain text it matches no row.
    struct Case {
        const char *name;
        QString search;
        QStringList want;
    } cases[] = {
        {"comma and parenthesis", "a,b(1", {"A,B(1)"}},
        {"closing parenthesis cannot end the group", "1),entity_id.neq.x", {}},
        {"a quote", "\"hi\"", {"say \"hi\""}},
        {"spaces only add nothing", "   ", {"A,B(1)", "say \"hi\"", "AXB", "plain"}},
        {"underscore stays a wildcard", "a_b", {"A,B(1)", "AXB"}},
        {"matches the action too", "issue", {"AXB", "plain"}},
        {"matches the type", "charge", {"A,B(1)", "say \"hi\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entityIds(AuditLogFilter::initial().copyWith({.searchQuery = c.search})), c.want);
    }
}

TEST_F(AuditRepositoryTest, FiltersCombineAndEmptyValuesAddNothing)
{
    // A second administrator gives the actor filter a row to leave out.
    const auto other = staff->backend->createUser(audit_backend::unique("staff"), "ADMIN");
    staff->row("ISSUE_BOOK", "BOOK_COPY", "mine-today", "{}", staff->admin.id, now.addSecs(-60));
    staff->row("ISSUE_BOOK", "BOOK_COPY", "other-today", "{}", other.id, now.addSecs(-120));
    staff->row("RETURN_BOOK", "BOOK_COPY", "mine-return", "{}", staff->admin.id, now.addSecs(-180));
    // Forty days back puts this row outside the 30-day range but inside the cases that set no
    // range, so it shows whether the date part was applied.
    staff->row("ISSUE_BOOK", "BOOK_COPY", "mine-old", "{}", staff->admin.id, now.addDays(-40));
    const QString me = QString::fromStdString(staff->admin.id);
    const AuditDateFilter last30 = AuditDateFilter::fromPreset(AuditTimePreset::last30Days);
    struct Case {
        const char *name;
        AuditLogFilter filter;
        QStringList want;
    } cases[] = {
        {"action", AuditLogFilter{"", "ISSUE_BOOK", {}, {}}, {"mine-today", "other-today", "mine-old"}},
        {"actor", AuditLogFilter{"", {}, me, {}}, {"mine-today", "mine-return", "mine-old"}},
        {"action, actor and range", AuditLogFilter{"", "ISSUE_BOOK", me, last30}, {"mine-today"}},
        {"with a search", AuditLogFilter{"old", {}, me, {}}, {"mine-old"}},
        {"empty action and actor",
         AuditLogFilter{"", QString(), QString(), {}},
         {"mine-today", "other-today", "mine-return", "mine-old"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entityIds(c.filter), c.want);
        // The count of the paged query must agree with the unpaged fetch for the same filter;
        // otherwise the page total would not fit the rows shown.
        EXPECT_EQ(runTask(repository->fetchAuditLogs(c.filter, 1, 20)).totalCount, c.want.size());
    }
}

TEST_F(AuditRepositoryTest, TodayIsTheLocalDaySentAsUtcInstants)
{
    // 10 June 2025 in Kolkata (UTC+5:30).
    const QDateTime noon(QDate(2025, 6, 10), QTime(12, 0));
    const AuditLogFilter today{"", {}, {}, AuditDateFilter::fromPreset(AuditTimePreset::today, {}, {}, noon)};
    pagora::backend::QueryBuilder query = staff->client->from("audit_logs");
    // The filter is applied to a query that is never run, so the bounds can be read as they would
    // be sent. Local midnight on 10 June is 18:30 UTC on 9 June, and the last millisecond of that
    // day is 18:29:59.999 UTC on 10 June. In another time zone these strings would not match.
    SupabaseAuditLogRepository::applyFilters(query, today);
    const auto params = query.spec().query;
    EXPECT_TRUE(params.contains({"timestamp", "gte.2025-06-09T18:30:00.000Z"}));
    EXPECT_TRUE(params.contains({"timestamp", "lte.2025-06-10T18:29:59.999Z"}));

    // 00:10 local time is 18:40 UTC on 9 June, so a filter on the UTC day would wrongly drop this
    // row.
    staff->row("ISSUE_BOOK", "BOOK_COPY", "just-after-midnight", "{}", staff->admin.id,
               QDateTime(QDate(2025, 6, 10), QTime(0, 10)));
    // 23:50 local time is 18:20 UTC, ten minutes before the lower bound.
    staff->row("ISSUE_BOOK", "BOOK_COPY", "day-before", "{}", staff->admin.id,
               QDateTime(QDate(2025, 6, 9), QTime(23, 50)));
    staff->row("ISSUE_BOOK", "BOOK_COPY", "last-minute", "{}", staff->admin.id,
               QDateTime(QDate(2025, 6, 10), QTime(23, 59, 30)));
    EXPECT_EQ(entityIds(today), (QStringList{"last-minute", "just-after-midnight"}));
}

TEST_F(AuditRepositoryTest, CountersIgnoreTheFilter)
{
    // One minute inside the 24-hour window, and the next row one minute outside it. The margin has
    // to cover the time between reading the clock for the fixture and the server's answer.
    staff->row("ISSUE_BOOK", "BOOK_COPY", "inside", "{}", staff->admin.id,
               now.addSecs(-(23 * 3600 + 59 * 60)));
    staff->row("ISSUE_BOOK", "BOOK_COPY", "outside", "{}", staff->admin.id, now.addSecs(-(24 * 3600 + 60)));
    const QDateTime newest = now.addSecs(-5);
    staff->row("RETURN_BOOK", "BOOK_COPY", "newest", "{}", staff->admin.id, newest);
    // The action filter matches the two ISSUE_BOOK rows, old one included, which gives
    // totalMatching 2. The day count and the latest time must still see the RETURN_BOOK row that
    // the filter excludes.
    const AuditMetricsSummary s =
        runTask(repository->fetchMetricsSummary(AuditLogFilter{"", "ISSUE_BOOK", {}, {}}));
    EXPECT_EQ(s.totalMatching, 2);
    EXPECT_EQ(s.lastDayCount, 2); // inside and newest
    ASSERT_TRUE(s.latestTimestamp.has_value());
    // One millisecond of slack is allowed between the time sent and the time read back.
    EXPECT_LE(std::abs(s.latestTimestamp->msecsTo(newest)), 1);
}

TEST_F(AuditRepositoryTest, AnEmptyTable)
{
    const AuditLogQueryResult page = runTask(repository->fetchAuditLogs(AuditLogFilter::initial(), 1, 20));
    EXPECT_TRUE(page.entries.isEmpty());
    EXPECT_EQ(page.totalCount, 0);
    // No rows still means one page, so a pager never shows "page 1 of 0".
    EXPECT_EQ(page.totalPages(), 1);
    const AuditMetricsSummary s = runTask(repository->fetchMetricsSummary(AuditLogFilter::initial()));
    EXPECT_EQ(s.totalMatching, 0);
    EXPECT_EQ(s.lastDayCount, 0);
    EXPECT_FALSE(s.latestTimestamp.has_value());
    EXPECT_TRUE(runTask(repository->fetchAvailableActions()).isEmpty());
    EXPECT_TRUE(runTask(repository->fetchAvailableAdmins()).isEmpty());
}

TEST_F(AuditRepositoryTest, PickListsInTheirOrder)
{
    const auto second = staff->backend->createUser(audit_backend::unique("staff"), "ADMIN");
    // The new name puts the second actor after "Desk Officer" and lets the test tell the two
    // apart.
    staff->backend->sql("UPDATE public.profiles SET full_name = 'Second Officer' WHERE id = $1", {second.id});
    staff->row("ISSUE_BOOK", "BOOK_COPY", "1", "{}", staff->admin.id, now);
    staff->row("CANCEL_RESERVATION", "RESERVATION", "2", "{}", second.id, now);
    // A row without an actor adds its action to the list of actions but nobody to the list of
    // administrators.
    staff->row("PASSWORD_CHANGED", "USER_PROFILE", "3", "{}", "", now);
    staff->row("ISSUE_BOOK", "BOOK_COPY", "4", "{}", staff->admin.id, now);
    // ISSUE_BOOK was written twice and must be listed once; the result is alphabetical, not in
    // order of insertion.
    EXPECT_EQ(runTask(repository->fetchAvailableActions()),
              (QStringList{"CANCEL_RESERVATION", "ISSUE_BOOK", "PASSWORD_CHANGED"}));
    const QList<AuditActor> actors = runTask(repository->fetchAvailableAdmins());
    ASSERT_EQ(actors.size(), 2);
    EXPECT_EQ(actors[0], (AuditActor{QString::fromStdString(staff->admin.id), "Desk Officer",
                                     QString::fromStdString(staff->admin.libraryId)}));
    EXPECT_EQ(actors[1].id, QString::fromStdString(second.id));
    EXPECT_EQ(actors[1].name, "Second Officer");
}

TEST_F(AuditRepositoryTest, DetailsKeepTheServersKeyOrder)
{
    // The keys are sent as job_id, author, title. "title" has five characters and comes first;
    // "author" and "job_id" both have six, so their bytes decide and "author" precedes "job_id".
    // The summary leaves job_id out, while the compact JSON keeps all three.
    staff->row("BULK_IMPORT_BOOK", "BOOK_TITLE", "t1",
               R"({"job_id":"j-1","author":"Herbert","title":"Dune"})", staff->admin.id, now);
    const QList<AuditLogEntry> rows = runTask(repository->fetchAllMatchingLogs(AuditLogFilter::initial()));
    ASSERT_EQ(rows.size(), 1);
    // jsonb keeps shorter keys first; a sorted object would start with "author".
    EXPECT_EQ(rows[0].summaryText(), "title: Dune, author: Herbert");
    EXPECT_EQ(rows[0].detailsCompactJson(), R"({"title":"Dune","author":"Herbert","job_id":"j-1"})");
}

} // namespace
