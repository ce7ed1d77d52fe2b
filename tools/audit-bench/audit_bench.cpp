// Times SupabaseAuditLogRepository against a throwaway local backend seeded with audit rows of
// every code from 50 actors over three years: the first page with its count under each filter,
// a deep page, a search, the counters, the pick lists and a 2000-row export with its CSV.
// Prints p50 and p95 of each.
//
//   pagora-audit-bench [--rows N] [--rounds N]

#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/audit_log_repository.h"
#include "features/admin/utils/audit_log_export.h"
#include "features/admin/utils/csv_exporter.h"
#include "local_backend.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using pagora::test::LocalBackend;
using pagora::testing::runTask;

namespace {

// Both figures are in milliseconds and come from one sorted set of rounds, so p50 never exceeds
// p95.
struct Figures {
    double p50;
    double p95;
};

// Calls run once per round and times each call apart with a steady clock, which a change of the
// system time can't disturb. Needs at least one round, because the percentiles below read an
// element of the list.
Figures timeRounds(int rounds, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // Takes the element at q * size, rounded down, and holds it to the last index. With 30 rounds
    // p50 reads index 15 (the 16th fastest) and p95 index 28 (28.5 cut). With 10 rounds p95 reads
    // index 9, which is simply the slowest round.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    return {at(0.50), at(0.95)};
}

// Passing or missing the target changes only the printed line: a figure marked OVER doesn't alter
// the exit code. The comparison uses the unrounded p95, so 250.04 against a target of 250 prints
// as 250.0 and is still marked OVER.
void report(const char *name, const Figures &f, int target)
{
    std::printf("%-34s p50 %7.1f ms  p95 %7.1f ms  (target p95 <= %d ms)%s\n", name, f.p50, f.p95, target,
                f.p95 <= target ? "" : "  OVER");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int rows = 1000000;
    int rounds = 30;
    // Options are read as name and value pairs, hence the step of two. An unknown name is skipped
    // together with its value, and a last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--rows"))
            rows = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
    }
    try {
        auto &backend = LocalBackend::instance();
        const LocalBackend::User admin = backend.createUser("bench-admin", "ADMIN");
        // Starts at 1 because bench-admin is already the first ADMIN; the 49 made here bring the
        // actors to 50. The seed below finds its actors by that role, so they must exist before it
        // runs.
        for (int a = 1; a < 50; ++a)
            backend.createUser("bench-actor" + std::to_string(a), "ADMIN");
        // Seeded as the owner with the insert trigger off, so each row keeps its own time.
        backend.sql("ALTER TABLE public.audit_logs DISABLE TRIGGER USER");
        // Spreads the rows by remainders of g, so a given row count always has the same mix. Of
        // 1,000,000 rows each of the 32 codes gets 31,250 and, with 50 actors, each actor 20,000.
        // The cast to double precision keeps g / rows a fraction: integer division would give 0
        // for every row but the last. Row 1 is therefore almost now and the last row three years
        // old. The 32 is written by hand and must match the length of the code list.
        backend.sql(
            "WITH actors AS (SELECT array_agg(id ORDER BY id) AS ids FROM public.profiles WHERE role = "
            "'ADMIN'),"
            " codes AS (SELECT ARRAY['ISSUE_BOOK','RETURN_BOOK','RENEW_BOOK','CREATE_RESERVATION',"
            "'CANCEL_RESERVATION','EXPIRE_RESERVATION','MARK_LOST','MARK_DAMAGED','CREATE_CHARGE','SETTLE_"
            "CHARGE',"
            "'APPROVE_CLEARANCE','REJECT_CLEARANCE','REGISTER_USER','ACTIVATE_USER','DEACTIVATE_USER','"
            "UPDATE_ROLE',"
            "'GENERATE_ACCESSION','CREATE_SCHEDULE','UPDATE_SCHEDULE','DELETE_SCHEDULE','CREATE_MANUAL_"
            "SESSION',"
            "'UPDATE_SESSION_STATUS','DELETE_SESSION','GENERATE_SESSIONS','PASSWORD_CHANGED','UPDATE_PROFILE'"
            ","
            "'DELETE_USER','REGISTER_BOOK','UPDATE_BOOK','DELETE_BOOK','UPDATE_BOOK_STATUS','BULK_IMPORT_"
            "BOOK']"
            " AS c) "
            "INSERT INTO public.audit_logs (admin_id, action, entity_type, entity_id, details, "
            "\"timestamp\") "
            "SELECT a.ids[1 + g % array_length(a.ids, 1)], c.c[1 + g % 32], "
            "       (ARRAY['BOOK_COPY','LOAN','RESERVATION','CHARGE','USER_PROFILE'])[1 + g % 5], "
            "       'GEN-' || lpad((g % 99991)::text, 5, '0'), "
            "       jsonb_build_object('title', 'Title ' || (g % 5000), 'author', 'Author ' || (g % 800), "
            "                          'target_user_name', 'Member ' || (g % 3000), 'amount', g % 900), "
            "       now() - (g::double precision / $1::int) * interval '3 years' "
            "  FROM generate_series(1, $1::int) g, actors a, codes c",
            {std::to_string(rows)});
        // Paired with the DISABLE above; from here on the table has its triggers back, as it would
        // in normal use.
        backend.sql("ALTER TABLE public.audit_logs ENABLE TRIGGER USER");
        backend.sql("VACUUM ANALYZE public.audit_logs"); // as the autovacuum would

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(backend.url()),
                                               QString::fromStdString(backend.anonKey()), options);
        // The order matters: the client is started, then signed in, and only then used by the
        // repository, so the queries below run as the ADMIN user made above and not as the
        // database owner who seeded the rows.
        runTask(client.start());
        runTask(client.auth().signInWithPassword(QString::fromStdString(admin.email),
                                                 QString::fromStdString(admin.password)));
        SupabaseAuditLogRepository repository(&client);
        runTask(repository.fetchAuditLogs(AuditLogFilter::initial(), 1, 20)); // warm up

        // Fetches the page anew in each round, 20 entries at a time, so a figure covers the whole
        // repository call and not just the SQL behind it.
        const auto firstPage = [&](const AuditLogFilter &f) {
            return timeRounds(rounds, [&] { runTask(repository.fetchAuditLogs(f, 1, 20)); });
        };
        const QDateTime now = QDateTime::currentDateTime();
        // Goes back two months, and the window below then covers that whole calendar month. Run on
        // 15 March, this gives 15 January and a window from 1 January 00:00 to 31 January
        // 23:59:59.999. The month is thus always complete and has seeded rows on all its days when
        // the row count is large.
        const QDate monthAgo = now.date().addMonths(-2);
        const AuditDateFilter month{
            AuditTimePreset::custom, QDateTime(QDate(monthAgo.year(), monthAgo.month(), 1), QTime(0, 0)),
            QDateTime(QDate(monthAgo.year(), monthAgo.month(), monthAgo.daysInMonth()),
                      QTime(23, 59, 59, 999))};
        // Takes the eighth ADMIN by id. The seed orders its actors the same way, so with 50 of
        // them this one owns the rows where g % 50 is 7: g = 7, 57, 107 and so on.
        const QString actor =
            QString::fromStdString(backend
                                       .sql("SELECT id FROM public.profiles WHERE role = 'ADMIN' "
                                            "ORDER BY id OFFSET 7 LIMIT 1")
                                       .at(0));
        std::printf("audit rows stored: %d, rounds: %d\n", rows, rounds);
        report("first page, no filter", firstPage(AuditLogFilter::initial()), 250);
        // MARK_LOST is the seventh seeded code, so it matches the rows where g % 32 is 6, spread
        // evenly over the three years.
        report("first page, one action", firstPage(AuditLogFilter{"", "MARK_LOST", {}, {}}), 250);
        report("first page, one actor", firstPage(AuditLogFilter{"", {}, actor, {}}), 250);
        report("first page, Today",
               firstPage(AuditLogFilter{"", {}, {}, AuditDateFilter::fromPreset(AuditTimePreset::today)}),
               250);
        report(
            "first page, Last 30 Days",
            firstPage(AuditLogFilter{"", {}, {}, AuditDateFilter::fromPreset(AuditTimePreset::last30Days)}),
            250);
        report("first page, a custom month", firstPage(AuditLogFilter{"", {}, {}, month}), 250);
        // Pages count from 1, so page 500 of 20 entries starts 9,980 rows in. This shows what
        // depth costs compared with the first page under the same empty filter.
        report("page 500",
               timeRounds(rounds,
                          [&] { runTask(repository.fetchAuditLogs(AuditLogFilter::initial(), 500, 20)); }),
               400);
        report("search \"book\"", firstPage(AuditLogFilter{"book", {}, {}, {}}), 500);
        report(
            "counters",
            timeRounds(rounds, [&] { runTask(repository.fetchMetricsSummary(AuditLogFilter::initial())); }),
            200);
        report("action pick list", timeRounds(rounds, [&] { runTask(repository.fetchAvailableActions()); }),
               100);
        report("actor pick list", timeRounds(rounds, [&] { runTask(repository.fetchAvailableAdmins()); }),
               100);
        // An export is much heavier than a page, so it gets a third of the rounds but at least
        // five: 30 rounds become 10, and 9 become 5. The fetch, the conversion of each entry to a
        // row and the building of the CSV text all lie inside the timed call.
        report("export of 2000 rows with its CSV",
               timeRounds(std::max(5, rounds / 3),
                          [&] {
                              QList<CsvRow> csvRows;
                              for (const AuditLogEntry &e :
                                   runTask(repository.fetchAllMatchingLogs(AuditLogFilter::initial()))) {
                                  CsvRow row;
                                  for (const QString &field : audit_export::fields(e))
                                      row.append(CsvValue(field));
                                  csvRows.append(row);
                              }
                              CsvExporter::generateCsv(audit_export::headers(), csvRows);
                          }),
               1000);
    } catch (const std::exception &e) {
        // The client and the repository were local to the try block, so they are already destroyed
        // when the backend is shut down, on this path and on the normal one.
        std::fprintf(stderr, "audit bench failed: %s\n", e.what());
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
