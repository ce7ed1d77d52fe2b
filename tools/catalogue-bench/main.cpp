// Times the staff catalogue's page queries as the module sends them (SupabaseBooksRepository over
// the backend client) against a throwaway local backend seeded with a large catalogue, and prints
// p50/p95 per query.
//
//   pagora-catalogue-bench [--copies N] [--titles N] [--runs N] [--explain 1]
//
// Defaults: 100,000 copies over 20,000 titles, 200 timed runs per query after 10 untimed ones.
// The screen-side figure (the last key of a typed search to its page drawn) is not measured here:
// it needs the catalogue screen, which can reuse this seed and SupabaseBooksRepository.
#include "backend_client/supabase.h"
#include "bench_support.h"
#include "core/services/app_cache_service.h"
#include "features/admin/repositories/books_repository.h"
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

// The times are in milliseconds. rows and count describe the last timed run only, as a check that
// the query found something, and are not averages.
struct Figures {
    double p50 = 0;
    double p95 = 0;
    int rows = 0;
    int count = 0;
};

// filterOf gets the number of the run, so a case can vary its query from run to run. The ten
// untimed runs use numbers 0 to 9, and the timed ones start again at 0. runs must be at least 1,
// since a percentile of an empty list has no element to return; main sees to that.
Figures measure(int runs, const std::function<BooksFilter(int)> &filterOf, BooksRepository &repo)
{
    for (int i = 0; i < 10; ++i)
        wait(repo.fetchCatalogue(filterOf(i)));
    std::vector<double> ms;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const BookCatalogueResult r = wait(repo.fetchCatalogue(filterOf(i)));
        ms.push_back(t.nsecsElapsed() / 1e6);
        f.rows = static_cast<int>(r.entries.size());
        f.count = r.count;
    }
    // With 200 runs percentile() rounds 0.5 * 199 to index 100 and 0.95 * 199 to index 189,
    // counted from the fastest run.
    f.p50 = percentile(ms, 0.50);
    f.p95 = percentile(ms, 0.95);
    return f;
}

// Used twice: as the vocabulary of the seeded titles and as the search words. The remainder 20 in
// the seed SQL and in the searches is the length of this list, so the two have to change together.
const char *const words[] = {"garden", "harbor",  "winter", "silver",  "forest", "canyon", "marble",
                             "violet", "lantern", "meadow", "copper",  "falcon", "ribbon", "thunder",
                             "willow", "ember",   "orchid", "prairie", "quartz", "saddle"};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int copies = std::stoi(arg(argc, argv, "--copies", "100000"));
    // Five copies per title unless told otherwise: 100,000 copies give 20,000 titles. The lower
    // limit of 1 keeps the default usable as a divisor in the seed when there are fewer than five
    // copies. arg() returns its own string, so the temporary behind c_str() lives long enough.
    const int titles =
        std::stoi(arg(argc, argv, "--titles", std::to_string(std::max(1, copies / 5)).c_str()));
    const int runs = std::max(1, std::stoi(arg(argc, argv, "--runs", "200")));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir prefs;
    // Done before the repository is built on the same cache instance, so the run works with a
    // preferences file in a temporary directory and not with the user's own.
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    try {
        std::printf("Starting a throwaway local backend...\n");
        LocalBackend &b = LocalBackend::instance();
        std::printf("Seeding %d copies over %d titles...\n", copies, titles);
        QElapsedTimer seeding;
        seeding.start();
        const LocalBackend::User admin = b.createUser("catbenchadmin", "ADMIN");
        // Makes eight categories, CA to CH. The title seed picks among them with g % 8, so all
        // eight must exist first.
        b.sql("INSERT INTO public.categories (code, name) SELECT 'C' || chr(65 + g), 'Bench ' || g FROM "
              "generate_series(0, 7) g");
        // Builds the text ARRAY['garden','harbor',...] for use inside the seed SQL. The words are
        // constants of this file without quotes in them, so they can be joined in directly.
        std::string vocabulary = "ARRAY[";
        for (std::size_t i = 0; i < std::size(words); ++i)
            vocabulary += std::string(i ? "," : "") + "'" + words[i] + "'";
        vocabulary += "]";
        // SQL arrays count from 1. Title 45 takes word 1 + 45 % 20 = 6 and word 1 + (45 / 20) % 20
        // = 3, which makes "Canyon winter 45", and 45 % 8 = 5 puts it in category CF. With 20,000
        // titles each word is in about 1,950 of them, far more than the 100 ids that the title
        // pre-search below asks for.
        b.sql("INSERT INTO public.book_titles (title, author, publisher, price, category_id, language, "
              "subject, "
              "isbn) SELECT initcap((" +
                  vocabulary + ")[1 + g % 20]) || ' ' || (" + vocabulary +
                  ")[1 + (g / 20) % 20] || ' ' || g, 'Author ' || (g % 997), 'Press ' || (g % 31), 100 + g % "
                  "50, "
                  "(SELECT id FROM public.categories WHERE code = 'C' || chr(65 + g % 8)), 'English', "
                  "'Subject ' || (g % 53), lpad(g::text, 13, '9') FROM generate_series(1, $1::int) g",
              {std::to_string(titles)});
        // Codes C?-NNNNNN never repeat (the serial is part of them); about one in five copies is off
        // the shelf.
        b.sql("INSERT INTO public.book_copies (accession_number, title_id, location, status, condition) "
              "SELECT 'C' || chr(65 + t.n % 8) || '-' || lpad(g::text, greatest(6, length(g::text)), '0'), "
              "t.id, "
              "'Shelf ' || (g % 40), (ARRAY['AVAILABLE','AVAILABLE','AVAILABLE','AVAILABLE','AVAILABLE',"
              "'AVAILABLE','AVAILABLE','AVAILABLE','ISSUED','ISSUED','ISSUED','RESERVED','DAMAGED','LOST'])"
              "[1 + g % 14], 'GOOD' FROM generate_series(1, $1::int) g JOIN (SELECT id, (row_number() OVER "
              "(ORDER BY id))::int AS n FROM public.book_titles) t ON t.n = 1 + g % $2::int",
              {std::to_string(copies), std::to_string(titles)});
        // As autovacuum leaves a loaded table (visibility map set): without it the figures depend
        // on whether autovacuum reached the copies during the run.
        b.sql("VACUUM ANALYZE");
        // The clock was started before the user was created, so this covers the inserts and the
        // VACUUM as well.
        std::printf("Seeded in %.1f s.\n", seeding.elapsed() / 1000.0);
        // Ordered by code, so index 0 is CA. The filter case walks this list and the direct SQL
        // uses its first entry.
        const std::vector<std::string> categories = b.sql("SELECT id FROM public.categories ORDER BY code");

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(b.url()),
                                               QString::fromStdString(b.anonKey()), options);
        // start() gives no value and wait() needs one, so the call is wrapped in a task that
        // returns true. Start and sign-in must both be done before the first repository call,
        // which then runs as the ADMIN user.
        wait([](pagora::backend::SupabaseClient &c) -> QCoro::Task<bool> {
            co_await c.start();
            co_return true;
        }(client));
        wait(client.auth().signInWithPassword(QString::fromStdString(admin.email),
                                              QString::fromStdString(admin.password)));
        SupabaseBooksRepository repo(&client, &AppCacheService::instance());

        // The unfiltered count gives the position of the last page, here and in the direct SQL. It
        // is taken after seeding and nothing adds copies later, so it stays right for the whole
        // run.
        const int total = wait(repo.fetchCatalogue(BooksFilter{})).count;
        // targetMs is compared with p95 and only adds a remark to the line; the exit code doesn't
        // depend on it. filter is called with the run number before each fetch.
        struct Case {
            const char *name;
            double targetMs;
            std::function<BooksFilter(int)> filter;
        };
        const Case cases[] = {
            {"first page", 50, [](int) { return BooksFilter{}; }},
            {"searched page (six letters)", 100,
             [](int i) {
                 BooksFilter f;
                 // Cycles through the words, so consecutive runs search for different text.
                 // left(6) shortens "lantern" to "lanter", while "ember" stays at its five
                 // letters.
                 f.searchQuery = QString::fromLatin1(words[i % 20]).left(6);
                 return f;
             }},
            {"category + availability", 60,
             [&](int i) {
                 BooksFilter f;
                 // Moves on to the next category with each run, so the figure is a mix of all
                 // eight and not the cost of a single one.
                 f.categoryId = QString::fromStdString(categories[i % categories.size()]);
                 f.availability = QStringLiteral("AVAILABLE");
                 return f;
             }},
            {"last page", 150,
             [&](int) {
                 BooksFilter f;
                 // Pages count from 0 here. The division rounds up, so a part-filled page counts
                 // too: 100,000 copies at a page size of 20 give 5000 pages and the index 4999.
                 // With no copies the result is held at 0.
                 f.page = std::max(0, (total + f.pageSize - 1) / f.pageSize - 1);
                 return f;
             }},
        };
        std::printf("\n%d copies, %d titles, %d runs per query (after 10 untimed)\n", copies, titles, runs);
        std::printf("%-30s %9s %9s %11s %7s %9s\n", "query", "p50 ms", "p95 ms", "target p95", "rows",
                    "count");
        for (const Case &c : cases) {
            // The cases run one after another on the same repository and database, each with its
            // own untimed runs first.
            const Figures f = measure(runs, c.filter, repo);
            std::printf("%-30s %9.1f %9.1f %8.0f ms %7d %9d%s\n", c.name, f.p50, f.p95, c.targetMs, f.rows,
                        f.count, f.p95 > c.targetMs ? "  (over target)" : "");
        }
        // What the searched page spends before its page query: the title pre-search alone.
        {
            std::vector<double> ms;
            for (int i = 0; i < runs; ++i) {
                // Wraps the word in % on both sides so that it matches anywhere in a column. The
                // value is quoted because it becomes part of a longer filter text in which commas
                // separate the terms.
                const QString contains = pagora::backend::quoteFilterValue(
                    QStringLiteral("%") + QString::fromLatin1(words[i % 20]).left(6) + QStringLiteral("%"));
                QStringList terms;
                // Makes one term per column, such as title.ilike. followed by the quoted pattern;
                // or_ then takes all five joined by commas, so a match in any column is enough.
                for (const char *column : {"title", "author", "isbn", "subject", "publisher"})
                    terms << QLatin1String(column) + QStringLiteral(".ilike.") + contains;
                // Sent straight through the client and not through the repository. A change to the
                // columns or the limit of the repository's own pre-search has to be repeated here
                // for the figure to stay comparable.
                pagora::backend::QueryBuilder titlesQuery = client.from(QStringLiteral("book_titles"));
                titlesQuery.select(QStringLiteral("id")).or_(terms.join(QLatin1Char(','))).limit(100);
                // Started after the query is built, so only sending it and receiving the answer
                // are timed.
                QElapsedTimer t;
                t.start();
                wait(titlesQuery.execute());
                ms.push_back(t.nsecsElapsed() / 1e6);
            }
            std::printf("%-30s %9.1f %9.1f\n", "  of which title pre-search", percentile(ms, 0.5),
                        percentile(ms, 0.95));
        }
        // The same conditions as plain SQL run by the cluster's superuser (no gateway, no row
        // security): the exact count and the page apart, to show which of the two dominates.
        {
            // One fixed word for the direct queries, the first in the vocabulary, where the
            // repository case above cycles through all of them.
            const std::string pattern = "%garden%";
            // As the module sends it: the pre-searched title ids as a list.
            std::string ids;
            for (const std::string &id : b.sql("SELECT id FROM public.book_titles WHERE title ILIKE $1 OR "
                                               "author ILIKE $1 OR isbn ILIKE $1 "
                                               "OR subject ILIKE $1 OR publisher ILIKE $1 LIMIT 100",
                                               {pattern}))
                ids += (ids.empty() ? "'" : ",'") + id + "'";
            // The IN part is left out when no title matched, because an empty list in IN () is a
            // syntax error in PostgreSQL. The other two conditions use $1 in either case, so the
            // bound pattern always has its place.
            const std::string searched = "c.accession_number ILIKE $1 OR c.location ILIKE $1" +
                                         (ids.empty() ? std::string() : " OR c.title_id IN (" + ids + ")");
            const std::string byCategory = "c.status = 'AVAILABLE' AND c.title_id IN (SELECT id FROM "
                                           "public.book_titles WHERE category_id = $1::uuid)";
            // Each condition must use $1 and nothing beyond it, because timed() binds exactly one
            // value. A case without a condition of its own therefore carries "$1 = $1" with a
            // dummy value, which is true for every row.
            struct Direct {
                const char *name;
                std::string where;
                std::string param;
                int offset;
            };
            // The page size is written as 20 here, so the last page of 100,000 copies starts at
            // (5000 - 1) * 20 = 99,980.
            const Direct direct[] = {{"first page", "$1 = $1", "x", 0},
                                     {"searched page (six letters)", searched, pattern, 0},
                                     {"category + availability", byCategory, categories[0], 0},
                                     {"last page", "$1 = $1", "x", std::max(0, (total + 19) / 20 - 1) * 20}};
            // Returns the median only: of 25 runs that is index 12, the exact middle. The first
            // run counts as well, since there are no untimed ones here, and the median keeps it
            // from deciding the figure.
            auto timed = [&](const std::string &sql, const std::string &param) {
                std::vector<double> ms;
                for (int i = 0; i < 25; ++i) {
                    QElapsedTimer t;
                    t.start();
                    b.sql(sql, {param});
                    ms.push_back(t.nsecsElapsed() / 1e6);
                }
                return percentile(ms, 0.5);
            };
            std::printf("\nDirect SQL, p50 of 25 (superuser: no gateway, no row security)\n");
            std::printf("%-30s %12s %12s\n", "query", "count ms", "page ms");
            for (const Direct &d : direct) {
                // The count has to visit every matching row, while the page query can stop after
                // the offset plus 20 rows. Timing them apart shows which part of the repository's
                // single call weighs more.
                const double count =
                    timed("SELECT count(*) FROM public.book_copies c WHERE " + d.where, d.param);
                const double pageMs =
                    timed("SELECT c.accession_number FROM public.book_copies c WHERE " + d.where +
                              " ORDER BY c.accession_number DESC LIMIT 20 OFFSET " + std::to_string(d.offset),
                          d.param);
                std::printf("%-30s %12.1f %12.1f\n", d.name, count, pageMs);
            }
            // Prints the plan of the count queries alone, not of the page queries. ANALYZE really
            // runs each statement, so this adds time to the run but touches no figure printed
            // above.
            if (arg(argc, argv, "--explain", "0") == "1")
                for (const Direct &d : direct)
                    for (const std::string &line : b.sql(
                             "EXPLAIN (ANALYZE, COSTS OFF) SELECT count(*) FROM public.book_copies c WHERE " +
                                 d.where,
                             {d.param}))
                        std::printf("  %s\n", line.c_str());
        }
        std::printf("\nTimes are the repository call as the module makes it: the title pre-search (searched "
                    "page only), the page with its exact count, and decoding.\n");
    } catch (const std::exception &e) {
        // The client and the repository are gone once the try block is left, so on both paths the
        // backend is shut down last.
        std::fprintf(stderr, "pagora-catalogue-bench: %s\n", e.what());
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
