// Times the circulation desk as the module runs it (SupabaseCirculationRepository over the backend
// client) against a throwaway local backend seeded with a large library, and prints p50/p95 per
// figure: issue, return, "Confirm Issue" to the offscreen desk showing the loan and the count, the
// loans searched by a name, and the summary.
//
//   QT_QPA_PLATFORM=offscreen pagora-circulation-bench [--copies N] [--members N] [--loans N]
//                                                       [--active N] [--reservations N] [--runs N]
//
// Defaults: 100,000 copies over 20,000 titles, 5,000 members, 200,000 loans of which 20,000 are
// active, 3,000 reservations, 200 timed runs per figure after 10 untimed ones.
#include "backend_client/supabase.h"
#include "bench_support.h"
#include "core/services/app_cache_service.h"
#include "core/widgets/app_button.h"
#include "features/admin/circulation_routes.h"
#include "features/admin/providers/circulation_provider.h"
#include "features/admin/repositories/circulation_repository.h"
#include "features/admin/screens/admin_circulation_screen.h"
#include "features/admin/widgets/issue_book_dialog.h"
#include "local_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <state/container.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using pagora::test::LocalBackend;

namespace {

using bench::arg;
using bench::percentile;
using bench::wait;

// Gives a task without a result a bool one, so that issueBook can be handed to wait. The task is
// taken by value and moved, so this coroutine owns it while it runs, and an exception from it
// passes on to the caller.
QCoro::Task<bool> done(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// Runs the event loop until `ready` holds; false after `limitMs`.
bool spinUntil(const std::function<bool()> &ready, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events. It is called again after each round and should therefore be cheap.
    while (!ready()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// The target is a limit on p95, not on the median, and a value exactly on it is not marked.
void report(const char *name, const std::vector<double> &ms, double target)
{
    const double p95 = percentile(ms, 0.95);
    std::printf("%-44s %9.1f %9.1f %8.0f ms%s\n", name, percentile(ms, 0.5), p95, target,
                p95 > target ? "  (over target)" : "");
}

// The length of 20 is repeated as % 20 in the seeding SQL and in the search loop, so a change here
// has to be made there too.
const char *const words[] = {"garden", "harbor",  "winter", "silver",  "forest", "canyon", "marble",
                             "violet", "lantern", "meadow", "copper",  "falcon", "ribbon", "thunder",
                             "willow", "ember",   "orchid", "prairie", "quartz", "saddle"};

// The outer parentheses let a subscript follow directly, as in (ARRAY['garden','harbor'])[1].
std::string vocabulary()
{
    std::string v = "(ARRAY[";
    for (std::size_t i = 0; i < std::size(words); ++i)
        v += std::string(i ? "," : "") + "'" + words[i] + "'";
    return v + "])";
}

// Profiles, titles, copies, loans and reservations put in place as the database owner, with
// triggers off: copy statuses are set to match the loans and holds.
void seed(LocalBackend &b, int copies, int members, int loans, int active, int reservations)
{
    const int titles = std::max(1, copies / 5);
    const std::string v = vocabulary();
    // A fifth of the members are faculty and come after the students: 5,000 members give students
    // 1 to 4,000 and faculty 4,001 to 5,000. The smallest accepted count, 2, still gives one of
    // each.
    const int faculty = std::max(1, members / 5);
    const int students = std::max(1, members - faculty);
    // A DO block takes no parameters, so the counts are joined into its text. The replica setting
    // lasts for this transaction only; it also turns off foreign key checks, so the rows must
    // agree among themselves. Ids made from md5('bench' || g) let later inserts name a member
    // without a lookup. By default, active loans 1 and 2 go to student 1, loan 8,000 to student
    // 4,000, and loan 8,001 to faculty member 4,002. An active loan falls due 1 to 14 days ahead,
    // so none starts overdue.
    b.sql(
        "DO $$ BEGIN PERFORM set_config('session_replication_role', 'replica', true); "
        "INSERT INTO auth.users (id, email, encrypted_password) SELECT md5('bench' || g)::uuid, "
        "'bench' || g || '@bench.invalid', 'x' FROM generate_series(1, " +
        std::to_string(members) +
        ") g; "
        "INSERT INTO public.profiles (id, library_id, full_name, role, requires_password_change) "
        "SELECT md5('bench' || g)::uuid, 'bench' || g, initcap(" +
        v + "[1 + g % 20]) || ' ' || initcap(" + v +
        "[1 + (g / 20) % 20]) || ' ' || g, CASE WHEN g <= " + std::to_string(students) +
        " THEN 'STUDENT' ELSE 'FACULTY' END, false FROM generate_series(1, " + std::to_string(members) +
        ") g; "
        "INSERT INTO public.categories (code, name) SELECT 'K' || chr(65 + g), 'Bench ' || g FROM "
        "generate_series(0, 7) g; "
        "INSERT INTO public.book_titles (title, author, category_id, language) SELECT initcap(" +
        v +
        "[1 + g % 20]) || ' Studies ' || g, 'Author ' || (g % 997), (SELECT id FROM public.categories "
        "WHERE code = 'K' || chr(65 + g % 8)), 'English' FROM generate_series(1, " +
        std::to_string(titles) +
        ") g; "
        "CREATE TEMP TABLE bench_titles AS SELECT id, (row_number() OVER (ORDER BY id))::int AS n FROM "
        "public.book_titles; "
        "INSERT INTO public.book_copies (accession_number, title_id, location, status, condition) SELECT "
        "'BX-' || lpad(g::text, 7, '0'), t.id, 'Shelf ' || (g % 40), 'AVAILABLE', 'GOOD' FROM "
        "generate_series(1, " +
        std::to_string(copies) + ") g JOIN bench_titles t ON t.n = 1 + g % " + std::to_string(titles) +
        "; "
        // Active loans on the first copies: students at most two each, the rest to faculty.
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, issue_date, due_date, "
        "status) SELECT 'BX-' || lpad(g::text, 7, '0'), md5('bench' || CASE WHEN g <= 2 * " +
        std::to_string(students) + " THEN 1 + (g - 1) / 2 ELSE " + std::to_string(students) + " + 1 + g % " +
        std::to_string(faculty) +
        " END)::uuid, (SELECT id FROM public.profiles WHERE role = 'ADMIN' LIMIT 1), now() - "
        "make_interval(days "
        "=> g % 14), now() + make_interval(days => 14 - g % 14), 'ACTIVE' FROM generate_series(1, " +
        std::to_string(active) +
        ") g; "
        "UPDATE public.book_copies SET status = 'ISSUED' WHERE accession_number IN (SELECT accession_number "
        "FROM public.loans WHERE status = 'ACTIVE'); "
        // Returned history over every copy and member.
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, returned_to_admin_id, "
        "issue_date, due_date, return_date, status) SELECT 'BX-' || lpad((1 + g % " +
        std::to_string(copies) + ")::text, 7, '0'), md5('bench' || (1 + g % " + std::to_string(members) +
        "))::uuid, a.id, a.id, now() - make_interval(days => 30 + g % 700), now() - make_interval(days => 16 "
        "+ "
        "g % 700), now() - make_interval(days => 20 + g % 700), 'RETURNED' FROM generate_series(1, " +
        std::to_string(std::max(0, loans - active)) +
        ") g, (SELECT id FROM public.profiles WHERE role = 'ADMIN' LIMIT 1) a; "
        // Pending requests, one per member and title.
        "INSERT INTO public.reservations (title_id, user_id, request_date) SELECT t.id, md5('bench' || (1 + "
        "g % " +
        std::to_string(members) + "))::uuid, now() - make_interval(mins => g) FROM generate_series(1, " +
        std::to_string(reservations) + ") g JOIN bench_titles t ON t.n = 1 + (g * 7) % " +
        std::to_string(titles) + "; END $$");
    // VACUUM cannot run inside a transaction, so it stays out of the block above. It also marks
    // pages as all-visible, which index-only scans rely on, and ANALYZE gives the planner the new
    // sizes.
    b.sql("VACUUM ANALYZE");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int copies = std::stoi(arg(argc, argv, "--copies", "100000"));
    const int members = std::stoi(arg(argc, argv, "--members", "5000"));
    const int loans = std::stoi(arg(argc, argv, "--loans", "200000"));
    const int active = std::stoi(arg(argc, argv, "--active", "20000"));
    const int reservations = std::stoi(arg(argc, argv, "--reservations", "3000"));
    // At least one timed run keeps the sample lists from being empty when they are reported.
    const int runs = std::max(1, std::stoi(arg(argc, argv, "--runs", "200")));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir prefs;
    // The cache works on a file in the temporary directory instead of the user's own preferences.
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    try {
        std::printf("Starting a throwaway local backend...\n");
        LocalBackend &b = LocalBackend::instance();
        // The admin has to exist before seeding, because both loan inserts look up a profile with
        // the ADMIN role. Without one the returned history would join to no row and stay empty.
        const LocalBackend::User admin = b.createUser("circbenchadmin", "ADMIN");
        // Untimed warm-up runs and the screen runs each need copies no one holds.
        if (copies < active + 3 * (runs + 10) || members < 2)
            throw std::runtime_error("too few copies or members for the active loans and the runs");
        std::printf("Seeding %d copies, %d members, %d loans (%d active), %d reservations...\n", copies,
                    members, loans, active, reservations);
        QElapsedTimer seeding;
        seeding.start();
        // Seeding has its own clock and is no part of any figure below.
        seed(b, copies, members, loans, active, reservations);
        std::printf("Seeded in %.1f s.\n", seeding.elapsed() / 1000.0);

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(b.url()),
                                               QString::fromStdString(b.anonKey()), options);
        // The lambda takes the client as a parameter instead of capturing it, so the reference is
        // held in the coroutine's own frame.
        wait([](pagora::backend::SupabaseClient &c) -> QCoro::Task<bool> {
            co_await c.start();
            co_return true;
        }(client));
        // The repository calls below run in this session, so the sign-in comes before all of them.
        wait(client.auth().signInWithPassword(QString::fromStdString(admin.email),
                                              QString::fromStdString(admin.password)));
        // The repository keeps working through this pointer, so client is declared first and
        // destroyed after it.
        auto repo = std::make_shared<SupabaseCirculationRepository>(&client, AppCacheService::instance());

        // Free copies past the active loans, faculty borrowers (no limit).
        int nextCopy = active + 1;
        // Numbers are padded to seven digits to match the seeded accession numbers: with 20,000
        // active loans the first is BX-0020001. The counter is shared by the issue runs and the
        // screen runs and only goes up, so no copy is handed out twice. Each of the two takes runs
        // + 10 copies, which the check on the copy count above allows for.
        const auto freeCopy = [&] {
            return QStringLiteral("BX-%1").arg(nextCopy++, 7, 10, QLatin1Char('0'));
        };
        // Borrowers are taken in rotation from at most 50 faculty members, so with 210 runs each
        // of them gets four or five of these loans.
        const std::vector<std::string> facultyIds =
            b.sql("SELECT id FROM public.profiles WHERE role = 'FACULTY' ORDER BY library_id LIMIT 50");

        std::printf("\n%d runs per figure (after 10 untimed)\n", runs);
        std::printf("%-44s %9s %9s %11s\n", "figure", "p50 ms", "p95 ms", "target p95");

        // Warm-up copies are kept as well, so the return loop has as many runs as the issue loop
        // and can skip its own first ten.
        std::vector<QString> issued;
        std::vector<double> issueMs;
        for (int i = 0; i < runs + 10; ++i) {
            const QString copy = freeCopy();
            const QString user = QString::fromStdString(facultyIds[i % facultyIds.size()]);
            QElapsedTimer t;
            t.start();
            // The clock covers the whole wait for the call, from starting the task to having its
            // result, and not only the backend's share.
            wait(done(repo->issueBook(copy, user)));
            if (i >= 10)
                issueMs.push_back(t.nsecsElapsed() / 1e6);
            issued.push_back(copy);
        }
        report("issueBook", issueMs, 40);

        std::vector<double> returnMs;
        // Copies go back in the order they were issued. When the loop ends, the loans added by the
        // issue runs are closed and the active count is back at its seeded value.
        for (int i = 0; i < static_cast<int>(issued.size()); ++i) {
            QElapsedTimer t;
            t.start();
            wait(repo->returnBook(issued[i]));
            if (i >= 10)
                returnMs.push_back(t.nsecsElapsed() / 1e6);
        }
        report("returnBook", returnMs, 50);

        // The desk on its loans tab, wired to the holders, and the issue dialog on it.
        {
            // The override hands the desk the same signed-in repository that was timed above.
            pagora::state::Container c({circulationRepositoryProvider.overrideWithValue(
                std::shared_ptr<CirculationRepository>(repo))});
            QWidget window;
            window.resize(1440, 900);
            // The page comes from the route's own builder, so it is put together as it is when the
            // route is opened.
            auto *page = qobject_cast<AdminCirculationScreen *>(
                circulationRoute(c, QStringLiteral("/admin/circulation"), 0, QStringLiteral("bench"))
                    .builder(pagora::router::RouteState{}));
            // As a child of the window, the page and what it opens under that window can be found
            // with findChild.
            page->setParent(&window);
            page->resize(window.size());
            window.show();
            // These read the holders anew on every call, so the conditions below see the current
            // state and not a copy taken earlier.
            const auto loansNow = [&c] { return c.read(loansListProvider); };
            const auto summaryNow = [&c] { return c.read(circulationSummaryProvider); };
            // Both holders need a value before the first run, since the count before the click is
            // read from the summary with value().
            spinUntil([&] { return loansNow().hasValue() && summaryNow().hasValue(); });
            // The three columns come back as one string split at the bars. Seeded names hold only
            // words, a space and a number, so they cannot add a fourth part.
            const std::vector<std::string> facultyRows =
                b.sql("SELECT id || '|' || library_id || '|' || full_name FROM public.profiles WHERE role = "
                      "'FACULTY' "
                      "ORDER BY library_id LIMIT 50");
            std::vector<double> screenMs;
            for (int i = 0; i < runs + 10; ++i) {
                const QStringList parts =
                    QString::fromStdString(facultyRows[i % facultyRows.size()]).split('|');
                // The borrower is filled in by hand and given straight to the dialog, which keeps
                // the dialog's own searching out of the run.
                Profile borrower;
                borrower.id = parts[0];
                borrower.libraryId = parts[1];
                borrower.fullName = parts[2];
                borrower.role = UserRole::faculty;
                borrower.isActive = true;
                const QString accession = freeCopy();
                page->actionButton(QStringLiteral("Issue Book"))->click();
                IssueBookDialog *dialog = nullptr;
                // The condition also stores what it finds, through the reference to dialog, so the
                // pointer is ready once the wait ends.
                spinUntil([&] { return (dialog = window.findChild<IssueBookDialog *>()) != nullptr; });
                dialog->selectBorrower(borrower);
                BookCopy copy;
                copy.accessionNumber = accession;
                copy.status = CopyStatus::available;
                dialog->selectCopy(copy, std::nullopt);
                // The click must wait until the dialog accepts it. This happens before the clock
                // starts, so the preparation is not timed.
                if (!spinUntil([&] { return dialog->canSubmit(); }))
                    throw std::runtime_error("the issue dialog never allowed the issue");
                // Read just before the click, so that before + 1 stands for this loan alone.
                const int before = summaryNow().value().activeLoans;
                // Holds only when both holders have caught up: the summary counts one more loan
                // and the loans list contains this copy. With 20,000 active before the click,
                // 20,001 without the new row is not enough, nor is the row with the old count.
                const auto shown = [&] {
                    const auto l = loansNow();
                    const auto s = summaryNow();
                    if (!l.hasValue() || !s.hasValue() || s.value().activeLoans != before + 1)
                        return false;
                    for (const Loan &loan : l.value().loans)
                        if (loan.accessionNumber == accession)
                            return true;
                    return false;
                };
                QElapsedTimer t;
                t.start();
                // click() runs the button's handlers before it returns, and the clock is already
                // running, so their work is counted.
                dialog->confirmButton()->click();
                if (!spinUntil(shown))
                    throw std::runtime_error("the desk never showed the issued loan");
                // One more round of events takes in work that the new state has queued, such as
                // repaints, before the time is read.
                QCoreApplication::processEvents();
                if (i >= 10)
                    screenMs.push_back(t.nsecsElapsed() / 1e6);
                // The next run looks for a dialog by type, so this one has to be gone first or it
                // could be found again.
                spinUntil([&] { return window.findChild<IssueBookDialog *>() == nullptr; });
            }
            report("\"Confirm Issue\" to the desk showing it", screenMs, 300);
            // The page is removed while the container it reads from still exists.
            delete page;
        }

        // Searches run after the issue and screen loops, so they read the seeded loans together
        // with those the loops added.
        std::vector<double> searchMs;
        for (int i = 0; i < runs + 10; ++i) {
            LoanFilter filter;
            // The words come round every 20 runs, so the ten untimed runs cover half of them, and
            // later runs repeat searches made before. Member names and titles are both built from
            // this list, so each word has seeded rows to match when there are enough of them.
            filter.searchQuery = QString::fromLatin1(words[i % 20]);
            QElapsedTimer t;
            t.start();
            wait(repo->fetchLoans(filter));
            if (i >= 10)
                searchMs.push_back(t.nsecsElapsed() / 1e6);
        }
        report("fetchLoans by a name", searchMs, 120);

        std::vector<double> summaryMs;
        for (int i = 0; i < runs + 10; ++i) {
            QElapsedTimer t;
            t.start();
            // Nothing is written between these calls, so the runs count the same rows each time.
            wait(repo->fetchCirculationSummary());
            if (i >= 10)
                summaryMs.push_back(t.nsecsElapsed() / 1e6);
        }
        report("fetchCirculationSummary", summaryMs, 80);
        std::printf(
            "\nTimes are the repository calls as the module makes them (procedures with their cache "
            "drops; list reads with their exact counts); the screen figure runs from the click on "
            "\"Confirm Issue\" until the desk's loans list holds the new loan and its summary the new "
            "count.\n");
    } catch (const std::exception &e) {
        // A failure anywhere in the run ends here with its message on stderr and exit code 1,
        // after the backend is shut down. A figure over its target does not count as a failure.
        std::fprintf(stderr, "pagora-circulation-bench: %s\n", e.what());
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
