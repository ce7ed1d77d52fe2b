// Times the administrator dashboard and the reports as the module runs them
// (AdminDashboardRepository, SupabaseReportsRepository, the report CSV texts and the file saver)
// against a throwaway local backend seeded with a large library, and prints p50/p95 per figure
// with the longest UI-thread stall seen while it ran.
//
//   QT_QPA_PLATFORM=offscreen pagora-reports-bench [--copies N] [--titles N] [--members N]
//                                                  [--loans N] [--charges N] [--runs N]
//
// Defaults: 100,000 copies over 30,000 titles, 5,000 members, 60,000 loans over the past year,
// 5,000 charges over the past year, 20 timed runs per figure after 2 untimed ones.
#include "backend_client/supabase.h"
#include "bench_support.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/admin_dashboard_repository.h"
#include "features/admin/repositories/reports_repository.h"
#include "features/admin/services/file_saver_service.h"
#include "features/admin/utils/report_csv.h"
#include "local_backend.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using pagora::test::LocalBackend;

namespace {

using bench::arg;
using bench::percentile;
using bench::wait;

// The CSV text built on a worker thread, as the reports page builds it.
QCoro::Task<QString> builtOffThread(std::function<QString()> build)
{
    // The callable runs on a pool thread while the calling thread's event loop keeps turning, so
    // the stall figure shows what the build costs the UI. Objects the callable refers to must stay
    // alive and unchanged until the await returns.
    QFuture<QString> text = QtConcurrent::run(build);
    const QString csv = co_await text;
    co_return csv;
}

// Gives a task without a result a value, so that it can be passed to `wait` like the others. The
// task is moved because QCoro tasks cannot be copied.
QCoro::Task<bool> done(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// The longest gap between 10 ms ticks while it is alive.
class StallWatch {
public:
    StallWatch()
    {
        // The clock starts before the timer, so the delay up to the first tick counts as a gap as
        // well.
        m_clock.start();
        // restart() returns the milliseconds since the previous tick and resets the clock in one
        // step. Capturing `this` holds because the timer is a member: the connection ends with the
        // object.
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        // Ticks arrive while this thread's event loop runs, so anything that blocks the thread
        // shows up as a longer gap. An idle loop still gives about 10 ms, which is the floor of
        // the figure and not a stall.
        m_timer.start(10);
    }
    // Includes the gap still open. If the last tick came after an 11 ms gap and the thread then
    // blocked for 80 ms until the step ended, no tick has recorded that block; the running clock
    // supplies the 80.
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// `ms` has one entry per timed run, in run order; `stallMs` is the worst gap over those same runs,
// not an average.
struct Figure {
    std::vector<double> ms;
    qint64 stallMs = 0;
};

// Runs `step` warm-up + runs times, timing the last `runs` and the longest stall over them.
Figure measure(int warmUp, int runs, const std::function<void()> &step)
{
    Figure f;
    // With 2 warm-up and 20 timed runs the step executes 22 times, and indexes 2 to 21 are kept.
    for (int i = 0; i < warmUp + runs; ++i) {
        // A new watch for each run keeps warm-up stalls and the time between runs out of the
        // result.
        StallWatch stall;
        QElapsedTimer t;
        t.start();
        step();
        // Read before the bookkeeping below, so storing the result is not part of the time. An
        // exception from the step passes straight through and ends the benchmark.
        const double ms = t.nsecsElapsed() / 1e6;
        if (i >= warmUp) {
            f.ms.push_back(ms);
            f.stallMs = std::max(f.stallMs, stall.longestMs());
        }
    }
    return f;
}

// The mark depends on p95 alone and needs it to be above the target: exactly 300.0 against 300 is
// not marked. The stall is printed without a comparison.
void report(const char *name, const Figure &f, double target)
{
    const double p95 = percentile(f.ms, 0.95);
    std::printf("%-40s %9.1f %9.1f %8.0f ms %9lld ms%s\n", name, percentile(f.ms, 0.5), p95, target,
                static_cast<long long>(f.stallMs), p95 > target ? "  (over target)" : "");
}

// Short because the seeding SQL splices many counts into its text. The values are ints, so they
// need no quoting.
std::string n(int v)
{
    return std::to_string(v);
}

// Categories, titles, copies, members, a year of loans and charges and some clearances, put in
// place as the database owner with triggers off; copy statuses match the active loans.
void seed(LocalBackend &b, int copies, int titles, int members, int loans, int charges)
{
    // Member numbers up to `students` become students and the rest faculty: 5,000 members give
    // 4,000 and 1,000.
    const int faculty = std::max(1, members / 5);
    const int students = std::max(1, members - faculty);
    // The defaults give min(25,000, 6,000) = 6,000 active loans. The cap by copies leaves room for
    // the numbering of their copies, which skips two in every 500 because those are seeded as LOST
    // and DAMAGED: loan 497 takes copy 499 and loan 498 takes copy 502, passing over 500 and 501.
    // So no copy gets two active loans.
    const int active = std::min(copies / 4, loans / 10);
    // The rows seeded here are students and faculty, so an ADMIN profile must exist beforehand.
    // The text serves both as a scalar value and as a one-row table joined to the series; without
    // an administrator that join would yield no returned loans and no charges.
    const std::string admin = "(SELECT id FROM public.profiles WHERE role = 'ADMIN' LIMIT 1)";
    // The replica role set here lasts for this transaction and also switches off foreign key
    // checks, which PostgreSQL runs as triggers, so the inserts must agree among themselves.
    // Member ids are the md5 of 'rb' and the number, which lets loans, charges and clearances
    // compute them without a lookup. An active loan with g % 30 = 20 was issued 20 days ago and
    // fell due 6 days ago, so the seed has overdue loans. A returned loan with g = 10 was issued
    // 24 days ago, apart from some minutes, and returned 17 days ago. An error rolls the whole
    // block back.
    b.sql("DO $$ BEGIN PERFORM set_config('session_replication_role', 'replica', true); "
          "INSERT INTO auth.users (id, email, encrypted_password) SELECT md5('rb' || g)::uuid, "
          "'rb' || g || '@bench.invalid', 'x' FROM generate_series(1, " +
          n(members) +
          ") g; "
          "INSERT INTO public.profiles (id, library_id, full_name, role, requires_password_change) "
          "SELECT md5('rb' || g)::uuid, 'rb' || g, 'Member ' || g, CASE WHEN g <= " +
          n(students) + " THEN 'STUDENT' ELSE 'FACULTY' END, false FROM generate_series(1, " + n(members) +
          ") g; "
          "INSERT INTO public.categories (code, name) SELECT 'R' || chr(65 + g), 'Bench ' || g FROM "
          "generate_series(0, 11) g; "
          "INSERT INTO public.book_titles (title, author, category_id, language, price) SELECT 'Title ' || "
          "g, 'Author ' || (g % 997), (SELECT id FROM public.categories WHERE code = 'R' || chr(65 + g % "
          "12)), 'English', 100 + g % 900 FROM generate_series(1, " +
          n(titles) +
          ") g; "
          "CREATE TEMP TABLE rb_titles AS SELECT id, (row_number() OVER (ORDER BY id))::int AS n FROM "
          "public.book_titles; "
          "INSERT INTO public.book_copies (accession_number, title_id, location, status, condition) SELECT "
          "'RB-' || lpad(g::text, 7, '0'), t.id, 'Shelf ' || (g % 40), CASE WHEN g % 500 = 0 THEN 'LOST' "
          "WHEN g % 500 = 1 THEN 'DAMAGED' ELSE 'AVAILABLE' END, 'GOOD' FROM generate_series(1, " +
          n(copies) + ") g JOIN rb_titles t ON t.n = 1 + g % " + n(titles) +
          "; "
          // Active loans on copies 2.. (one each), issued over the past month.
          "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, due_date, "
          "status) SELECT 'RB-' || lpad((500 * (g / 498) + 2 + g % 498)::text, 7, '0'), md5('rb' || (1 + "
          "g % " +
          n(members) + "))::uuid, " + admin +
          ", now() - make_interval(days => g % 30), now() + make_interval(days => 14 - g % 30), "
          "'ACTIVE' FROM generate_series(1, " +
          n(active) +
          ") g; "
          "UPDATE public.book_copies SET status = 'ISSUED' WHERE accession_number IN (SELECT "
          "accession_number FROM public.loans WHERE status = 'ACTIVE'); "
          // Returned loans spread over the past year.
          "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, returned_to_admin_id, "
          "issue_date, due_date, return_date, status) SELECT 'RB-' || lpad((1 + g % " +
          n(copies) + ")::text, 7, '0'), md5('rb' || (1 + g % " + n(members) + "))::uuid, a.id, a.id, " +
          "now() - make_interval(days => 14 + g % 350, mins => g % 1440), now() - make_interval(days => g "
          "% 350), now() - make_interval(days => 7 + g % 350), 'RETURNED' FROM generate_series(1, " +
          n(std::max(0, loans - active)) + ") g, " + admin +
          " a(id); "
          "INSERT INTO public.charges (user_id, accession_number, recorded_by_admin_id, amount, reason, "
          "date, status) SELECT md5('rb' || (1 + g % " +
          n(members) + "))::uuid, CASE WHEN g % 4 = 3 THEN NULL ELSE 'RB-' || lpad((1 + g % " + n(copies) +
          ")::text, 7, '0') END, a.id, 10 + g % 500, CASE g % 4 WHEN 0 THEN 'Lost book' WHEN 1 THEN "
          "'Damaged book' ELSE 'Late return' END, now() - make_interval(days => g % 365, mins => g % "
          "1440), CASE WHEN g % 3 = 0 THEN 'UNPAID' ELSE 'PAID' END FROM generate_series(1, " +
          n(charges) + ") g, " + admin +
          " a(id); "
          // A clearance per tenth member, over the year; at most one pending each.
          "INSERT INTO public.clearances (user_id, status, started_at) SELECT md5('rb' || (10 * g))::uuid, "
          "CASE g % 3 WHEN 0 THEN 'PENDING' WHEN 1 THEN 'APPROVED' ELSE 'REJECTED' END, now() - "
          "make_interval(days => g % 365) FROM generate_series(1, " +
          n(members / 10) + ") g; END $$");
    // A separate call, since VACUUM cannot run inside a transaction block or a DO block. It also
    // gives the planner current statistics for the new rows.
    b.sql("VACUUM ANALYZE");
}

} // namespace

int main(int argc, char **argv)
{
    // The saves go into a Downloads folder of a throwaway home.
    QTemporaryDir home;
    // Set before QApplication exists and before a path is looked up. The configuration folder
    // moves too, because on Linux a user-dirs.dirs file in the usual place could point Downloads
    // somewhere outside the throwaway home.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("Downloads"));

    QApplication app(argc, argv);
    const int copies = std::stoi(arg(argc, argv, "--copies", "100000"));
    const int titles = std::stoi(arg(argc, argv, "--titles", "30000"));
    const int members = std::stoi(arg(argc, argv, "--members", "5000"));
    const int loans = std::stoi(arg(argc, argv, "--loans", "60000"));
    const int charges = std::stoi(arg(argc, argv, "--charges", "5000"));
    const int runs = std::max(1, std::stoi(arg(argc, argv, "--runs", "20")));
    const int warmUp = 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir prefs;
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    try {
        // Zero titles would make the seed's g % titles divide by zero. With no more titles than
        // copies, every title gets at least one copy, and ten members are the fewest that yield a
        // clearance. The throw lands in the catch below and ends with exit code 1.
        if (copies < 1000 || titles < 1 || titles > copies || members < 10)
            throw std::runtime_error("need at least 1,000 copies, 10 members and no more titles than copies");
        std::printf("Starting a throwaway local backend...\n");
        LocalBackend &b = LocalBackend::instance();
        // Has to come before seed(), which looks up an ADMIN profile for its loans and charges.
        // The same account signs in for the reads.
        const LocalBackend::User admin = b.createUser("reportsbenchadmin", "ADMIN");
        std::printf("Seeding %d copies, %d titles, %d members, %d loans, %d charges...\n", copies, titles,
                    members, loans, charges);
        QElapsedTimer seeding;
        seeding.start();
        seed(b, copies, titles, members, loans, charges);
        std::printf("Seeded in %.1f s.\n", seeding.elapsed() / 1000.0);

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        // Keeps token refreshes in the background from falling into a timed run.
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(b.url()),
                                               QString::fromStdString(b.anonKey()), options);
        wait([](pagora::backend::SupabaseClient &c) -> QCoro::Task<bool> {
            co_await c.start();
            co_return true;
        }(client));
        wait(client.auth().signInWithPassword(QString::fromStdString(admin.email),
                                              QString::fromStdString(admin.password)));
        AppCacheService &cache = AppCacheService::instance();
        AdminDashboardRepository dashboard(&client, cache);
        SupabaseReportsRepository reports(&client);
        DirectDownloadsFileSaverService saver;
        // 364 days back plus today makes the 365 days named in the figures.
        const ReportDateFilter year = ReportDateFilter::fromPreset(
            ReportTimePreset::custom, ReportClock::now().addDays(-364), ReportClock::now());

        std::printf("\n%d runs per figure (after %d untimed)\n", runs, warmUp);
        std::printf("%-40s %9s %9s %11s %12s\n", "figure", "p50 ms", "p95 ms", "target p95", "UI stall");

        // The key is dropped inside the timed step, so the cost of the invalidation is part of the
        // figure. Without it, later runs could be answered from the cache.
        report("dashboard metrics, key dropped",
               measure(warmUp, runs,
                       [&] {
                           wait(done(cache.invalidate(AdminDashboardRepository::metricsCacheKey)));
                           wait(dashboard.fetchDashboardMetrics());
                       }),
               300);

        // This result and the three below are declared outside their lambdas because the exports
        // and the closing summary use what the last run left in them. The reads must therefore
        // come before the exports.
        ReportsOverviewMetrics overview;
        report("reports overview",
               measure(warmUp, runs, [&] { overview = wait(reports.fetchOverviewMetrics()); }), 1500);
        InventoryReportsMetrics inventory;
        report("inventory reports",
               measure(warmUp, runs, [&] { inventory = wait(reports.fetchInventoryReports()); }), 1500);
        BorrowingActivityMetrics borrowing;
        report("borrowing activity, 365 days",
               measure(warmUp, runs, [&] { borrowing = wait(reports.fetchBorrowingActivity(year)); }), 1500);
        ChargesClearanceReportsMetrics ledger;
        report("charges and clearance, 365 days",
               measure(warmUp, runs, [&] { ledger = wait(reports.fetchChargesAndClearanceReports(year)); }),
               500);

        // Each export built from the rows just read and saved; the file goes after each run.
        const auto export_ = [&](const QString &kind, const std::function<QString()> &build) {
            // The step covers building, saving and deleting, so the removal of the file is in the
            // time as well.
            return measure(warmUp, runs, [&] {
                const QString csv = wait(builtOffThread(build));
                const FileSaveResult saved =
                    wait(saver.saveCsvToDownloads(report_csv::fileName(kind, year), csv));
                // A failed save throws through measure() to the catch in main, so no figure is
                // printed for an export that wrote nothing. The path is tested before it is
                // dereferenced below.
                if (!saved.success || !saved.filePath)
                    throw std::runtime_error(
                        saved.errorMessage.value_or(QStringLiteral("save failed")).toStdString());
                // Each run then starts without the file of the run before.
                QFile::remove(*saved.filePath);
            });
        };
        // The lambda reads `ledger` by reference on the worker thread. That works because this
        // thread is waiting for the text and changes nothing meanwhile; the two exports below
        // depend on the same rule.
        report("charges CSV built and saved",
               export_(QStringLiteral("charges_ledger"),
                       [&] { return report_csv::chargesLedger(ledger.charges); }),
               300);
        report("inventory CSV built and saved",
               export_(QStringLiteral("inventory_catalogue"),
                       [&] { return report_csv::inventoryCatalogue(inventory.titles); }),
               300);
        report("borrowing CSV built and saved",
               export_(QStringLiteral("borrowing_activity"),
                       [&] { return report_csv::borrowingActivity(borrowing.loans); }),
               300);

        // The counts come from the last run of each read. With the defaults the seed holds 6,000
        // active loans and 1,666 unpaid charges (every third of 5,000), which gives a check on the
        // printed values.
        std::printf("\nRows: %d titles in the inventory, %d loans and %d charges in the year; %d active "
                    "loans, %d unpaid charges.\n",
                    static_cast<int>(inventory.titles.size()), static_cast<int>(borrowing.loans.size()),
                    static_cast<int>(ledger.charges.size()), overview.activeLoans, overview.unpaidCount);
        std::printf("Times are the repository calls as the module makes them (every row paged in by "
                    "1,000, aggregated on the workstation); \"UI stall\" is the longest gap between 10 ms "
                    "ticks of the event loop over the timed runs (target 50 ms).\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pagora-reports-bench: %s\n", e.what());
        // Leaving the try block has already destroyed the client and repositories, so nothing here
        // still uses the backend when it stops.
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
