// Times the member portal's library reads as the module sends them (SupabaseMemberHomeRepository
// and SupabaseBooksRepository over the backend client, every read forced past the response cache)
// against a throwaway local backend seeded with a large catalogue, and prints p50/p95 per read.
//
//   pagora-member-explore-bench [--copies N] [--titles N] [--runs N]
//
// Defaults: 100,000 copies over 20,000 titles, 100 timed runs per read after 5 untimed ones.
#include "backend_client/supabase.h"
#include "bench_support.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/books_repository.h"
#include "features/member/repositories/member_home_repository.h"
#include "local_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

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

// Runs `read` (returning the number of rows) 5 times untimed, then `runs` times timed.
std::pair<double, double> measure(int runs, const std::function<int(int)> &read, int *rows)
{
    // The warm-up passes 0 to 4 and the timed loop starts again at 0, so the first timed runs
    // repeat inputs that were just read.
    for (int i = 0; i < 5; ++i)
        read(i);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        *rows = read(i);
        // Dividing nanoseconds keeps the fraction: 2,500,000 ns is stored as 2.5 ms.
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    // The list needs at least one entry here, which main ensures by raising the run count to 1 or
    // more. `*rows` keeps the count of the last timed run.
    return {percentile(ms, 0.5), percentile(ms, 0.95)};
}

// Starts the three reads before the first co_await. QCoro tasks run eagerly up to their first
// suspension, so the requests can overlap and the total is not simply the sum of three round
// trips. Awaiting each call where it is made would turn this into a sequence. `repo` must outlive
// the task.
QCoro::Task<int> homeLoad(MemberHomeRepository *repo)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The window opens at local midnight, so a session that began earlier today still counts, and
    // closes 365 days from the current time.
    const std::optional<QDateTime> from = QDateTime(now.date(), QTime(0, 0)), to = now.addDays(365);
    auto sessions = repo->fetchUpcomingAndRecentSessions(from, to, true);
    auto arrivals = repo->fetchNewArrivals(5, true);
    auto ranked = repo->fetchMostBorrowedBooks(5, true);
    const int a = static_cast<int>((co_await sessions).size());
    const int b = static_cast<int>((co_await arrivals).size());
    const int c = static_cast<int>((co_await ranked).size());
    co_return a + b + c;
}

// The number 20 is repeated as a literal in the seeding SQL and in the read cases, so a change in
// length has to be made there too. The words are pasted into SQL between single quotes without
// escaping and must not contain a quote.
const char *const words[] = {"garden", "harbor",  "winter", "silver",  "forest", "canyon", "marble",
                             "violet", "lantern", "meadow", "copper",  "falcon", "ribbon", "thunder",
                             "willow", "ember",   "orchid", "prairie", "quartz", "saddle"};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int copies = std::stoi(arg(argc, argv, "--copies", "100000"));
    // Five copies per title unless told otherwise: 100,000 copies give 20,000 titles, and 3 copies
    // give 0, raised to 1. The temporary string behind c_str() lives until the whole expression
    // ends, which covers both calls.
    const int titles =
        std::stoi(arg(argc, argv, "--titles", std::to_string(std::max(1, copies / 5)).c_str()));
    const int runs = std::max(1, std::stoi(arg(argc, argv, "--runs", "100")));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir prefs;
    // Done before the repositories receive this same cache instance. `prefs` sits outside the try
    // block, so its directory outlives them.
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    try {
        std::printf("Starting a throwaway local backend...\n");
        LocalBackend &b = LocalBackend::instance();
        std::printf("Seeding %d copies over %d titles...\n", copies, titles);
        const LocalBackend::User admin = b.createUser("memberbenchadmin", "ADMIN");
        const LocalBackend::User member = b.createUser("2025lib9001", "STUDENT");
        // chr(65 + g) for 0 to 7 gives the codes CA to CH, which the title insert looks up again.
        b.sql("INSERT INTO public.categories (code, name) SELECT 'C' || chr(65 + g), 'Bench ' || g FROM "
              "generate_series(0, 7) g");
        // Builds the text ARRAY['garden','harbor',...], with a comma before every word but the
        // first.
        std::string vocabulary = "ARRAY[";
        for (std::size_t i = 0; i < std::size(words); ++i)
            vocabulary += std::string(i ? "," : "") + "'" + words[i] + "'";
        vocabulary += "]";
        // SQL arrays count from 1, hence the 1 + in both subscripts. Title 45 takes entry 6 and
        // entry 3, giving "Canyon winter 45" in category CF (45 % 8 = 5) at price 145. The two
        // words repeat after 400 titles; the number keeps titles distinct.
        b.sql("INSERT INTO public.book_titles (title, author, publisher, price, category_id, language, "
              "subject, "
              "isbn) SELECT initcap((" +
                  vocabulary + ")[1 + g % 20]) || ' ' || (" + vocabulary +
                  ")[1 + (g / 20) % 20] || ' ' || g, 'Author ' || (g % 997), 'Press ' || (g % 31), 100 + g % "
                  "50, "
                  "(SELECT id FROM public.categories WHERE code = 'C' || chr(65 + g % 8)), 'English', "
                  "'Subject ' || (g % 53), lpad(g::text, 13, '9') FROM generate_series(1, $1::int) g",
              {std::to_string(titles)});
        // Copy g goes to title number 1 + g % titles, which spreads copies evenly. lpad cuts text
        // longer than its width, so greatest() widens it for numbers beyond six digits. Five of
        // the eight statuses are AVAILABLE, two ISSUED and one RESERVED: copy 45 takes entry 6,
        // ISSUED.
        b.sql("INSERT INTO public.book_copies (accession_number, title_id, location, status, condition) "
              "SELECT 'C' || chr(65 + t.n % 8) || '-' || lpad(g::text, greatest(6, length(g::text)), '0'), "
              "t.id, "
              "'Shelf ' || (g % 40), (ARRAY['AVAILABLE','AVAILABLE','AVAILABLE','AVAILABLE','AVAILABLE',"
              "'ISSUED','ISSUED','RESERVED'])[1 + g % 8], 'GOOD' FROM generate_series(1, $1::int) g JOIN "
              "(SELECT id, (row_number() OVER (ORDER BY id))::int AS n FROM public.book_titles) t "
              "ON t.n = 1 + g % $2::int",
              {std::to_string(copies), std::to_string(titles)});
        // One session a day from 09:00 to 17:00, today through day 120, all inside the window that
        // homeLoad asks for.
        b.sql("INSERT INTO public.library_sessions (starts_at, ends_at, created_by_admin_id) SELECT "
              "date_trunc('day', now()) + make_interval(days => g, hours => 9), date_trunc('day', now()) + "
              "make_interval(days => g, hours => 17), $1::uuid FROM generate_series(0, 120) g",
              {admin.id});
        // Refreshes planner statistics after the bulk inserts, so the timed queries are not
        // planned from stale row estimates.
        b.sql("VACUUM ANALYZE");
        const std::vector<std::string> categories = b.sql("SELECT id FROM public.categories ORDER BY code");

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(b.url()),
                                               QString::fromStdString(b.anonKey()), options);
        // The client comes in as a parameter, so the coroutine does not depend on captures of the
        // lambda object.
        wait([](pagora::backend::SupabaseClient &c) -> QCoro::Task<bool> {
            co_await c.start();
            co_return true;
        }(client));
        wait(client.auth().signInWithPassword(QString::fromStdString(member.email),
                                              QString::fromStdString(member.password)));
        SupabaseMemberHomeRepository repo(&client, &AppCacheService::instance());
        SupabaseBooksRepository books(&client, &AppCacheService::instance());

        // `read` gets the run index so that it can vary its input. `targetMs` is compared with p95
        // and affects the printed mark, not the exit code.
        struct Case {
            const char *name;
            double targetMs;
            std::function<int(int)> read;
        };
        // A page holds 20 rows, so page 200 has 4,000 titles ahead of it; a smaller seed leaves
        // that case nothing to return.
        auto explore = [&](QString text, std::optional<QString> category, int page) {
            return static_cast<int>(wait(repo.fetchExploreCatalogue(text, category, page, 20, true)).size());
        };
        const Case cases[] = {
            {"explore page 0", 60,
             [&](int i) {
                 return explore({}, QString::fromStdString(categories[i % categories.size()]), 0);
             }},
            {"explore page 200", 60, [&](int) { return explore({}, std::nullopt, 200); }},
            {"explore, 3-letter search", 120,
             [&](int i) { return explore(QString::fromLatin1(words[i % 20]).left(3), std::nullopt, 0); }},
            {"member search per keystroke", 150,
             [&](int i) {
                 // Imitates typing with prefixes of one to six letters: run 0 searches "g", run 1
                 // "ha", run 5 "canyon". The pairs of word and length repeat after 60 runs.
                 BooksFilter f;
                 f.searchQuery = QString::fromLatin1(words[i % 20]).left(1 + i % 6);
                 f.pageSize = 30;
                 return static_cast<int>(wait(books.fetchCatalogue(f)).entries.size());
             }},
            {"forced home load", 100, [&](int) { return wait(homeLoad(&repo)); }},
        };
        std::printf("\n%d copies, %d titles, %d runs per read (after 5 untimed)\n", copies, titles, runs);
        std::printf("%-30s %9s %9s %11s %7s\n", "read", "p50 ms", "p95 ms", "target p95", "rows");
        for (const Case &c : cases) {
            int rows = 0;
            const auto [p50, p95] = measure(runs, c.read, &rows);
            std::printf("%-30s %9.1f %9.1f %8.0f ms %7d%s\n", c.name, p50, p95, c.targetMs, rows,
                        p95 > c.targetMs ? "  (over target)" : "");
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pagora-member-explore-bench: %s\n", e.what());
        // The client and repositories belong to the try block, so they are already destroyed when
        // the backend stops, here as on the normal path.
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
