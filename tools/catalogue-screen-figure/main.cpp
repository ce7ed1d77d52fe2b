// On an offscreen staff catalogue page, wired to the catalogue holders over the module's own
// repository and a throwaway local backend seeded with a large catalogue: the time from the last
// key of a six-letter search, typed without pause, to its page drawn. Prints p50/p95.
//
//   QT_QPA_PLATFORM=offscreen pagora-catalogue-screen-figure [--copies N] [--titles N] [--runs N]
//
// Defaults: 100,000 copies over 20,000 titles, 200 timed runs after 5 untimed ones.
#include "backend_client/supabase.h"
#include "bench_support.h"
#include "core/services/app_cache_service.h"
#include "core/widgets/app_text_field.h"
#include "features/admin/books_dialogs.h"
#include "features/admin/providers/books_provider.h"
#include "features/admin/repositories/books_repository.h"
#include "features/admin/screens/admin_books_screen.h"
#include "local_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <state/container.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using pagora::test::LocalBackend;

namespace {

using bench::arg;
using bench::percentile;
using bench::wait;

// The seeding SQL picks from this list with % 16 and the search loop cycles through it, so that
// literal and the list's length must change together. With fewer words some subscripts would be
// out of range, which PostgreSQL reads as NULL, and a NULL joined with || makes the whole title
// NULL.
const char *const words[] = {"garden", "harbor", "winter", "silver", "forest", "canyon", "marble", "violet",
                             "meadow", "copper", "falcon", "ribbon", "willow", "orchid", "quartz", "saddle"};

// Spins the event loop until the page shows a result (not the loading placeholders).
bool waitForPage(AdminBooksScreen *screen, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    // Any view other than loading ends the wait, so a page that has already settled returns true
    // without running an event.
    while (screen->catalogueView() == AdminBooksScreen::CatalogueView::loading) {
        if (t.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// sendEvent returns once the field has handled the event, so successive calls type without an
// event loop turn in between. The key code is 0; the letter travels only as the event's text.
void typeKey(QWidget *field, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int copies = std::stoi(arg(argc, argv, "--copies", "100000"));
    // The default gives five copies to a title, and its floor of 1 keeps the % $2 of the copies
    // insert from dividing by zero when fewer than five copies are asked for.
    const int titles =
        std::stoi(arg(argc, argv, "--titles", std::to_string(std::max(1, copies / 5)).c_str()));
    const int runs = std::max(1, std::stoi(arg(argc, argv, "--runs", "200")));
    // Line buffering lets the progress lines appear as they are printed, even into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir prefs;
    AppCacheService::instance().resetForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    try {
        std::printf("Starting a throwaway local backend...\n");
        LocalBackend &b = LocalBackend::instance();
        std::printf("Seeding %d copies over %d titles...\n", copies, titles);
        const LocalBackend::User admin = b.createUser("catfigureadmin", "ADMIN");
        // The codes run from CA to CH. The titles insert looks them up by g % 8, so these rows
        // have to exist first.
        b.sql("INSERT INTO public.categories (code, name) SELECT 'C' || chr(65 + g), 'Figure ' || g FROM "
              "generate_series(0, 7) g");
        std::string vocabulary = "ARRAY[";
        for (std::size_t i = 0; i < std::size(words); ++i)
            vocabulary += std::string(i ? "," : "") + "'" + words[i] + "'";
        vocabulary += "]";
        // SQL arrays count from 1, hence the 1 + in the subscripts. Title 35 takes words 4 and 3
        // and becomes "Silver winter 35", in category CD, with 35 padded on the left with nines to
        // a 13-digit isbn.
        b.sql("INSERT INTO public.book_titles (title, author, publisher, price, category_id, language, "
              "subject, "
              "isbn) SELECT initcap((" +
                  vocabulary + ")[1 + g % 16]) || ' ' || (" + vocabulary +
                  ")[1 + (g / 16) % 16] || ' ' || g, 'Author ' || (g % 997), 'Press ' || (g % 31), 100 + g % "
                  "50, "
                  "(SELECT id FROM public.categories WHERE code = 'C' || chr(65 + g % 8)), 'English', "
                  "'Subject ' || (g % 53), lpad(g::text, 13, '9') FROM generate_series(1, $1::int) g",
              {std::to_string(titles)});
        // Copies are joined to titles by row number, so the title ids need not be contiguous. Copy
        // 7 of the default seed goes to title row 8 as CA-000007, on shelf 7, AVAILABLE.
        // greatest() widens the padding for numbers over six digits, which lpad would otherwise
        // cut short.
        b.sql("INSERT INTO public.book_copies (accession_number, title_id, location, status, condition) "
              "SELECT 'C' || chr(65 + t.n % 8) || '-' || lpad(g::text, greatest(6, length(g::text)), '0'), "
              "t.id, "
              "'Shelf ' || (g % 40), (ARRAY['AVAILABLE','AVAILABLE','AVAILABLE','ISSUED','DAMAGED'])[1 + g % "
              "5], "
              "'GOOD' FROM generate_series(1, $1::int) g JOIN (SELECT id, (row_number() OVER (ORDER BY "
              "id))::int "
              "AS n FROM public.book_titles) t ON t.n = 1 + g % $2::int",
              {std::to_string(copies), std::to_string(titles)});
        // Fresh statistics let the planner work from the real table sizes after the bulk inserts.
        b.sql("ANALYZE");

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        auto client = std::make_shared<pagora::backend::SupabaseClient>(
            QString::fromStdString(b.url()), QString::fromStdString(b.anonKey()), options);
        wait([](pagora::backend::SupabaseClient &c) -> QCoro::Task<bool> {
            co_await c.start();
            co_return true;
        }(*client));
        // Signing in comes before the screen is built, so that its first page query already runs
        // as the admin.
        wait(client->auth().signInWithPassword(QString::fromStdString(admin.email),
                                               QString::fromStdString(admin.password)));
        // The repository gets a bare pointer, so client has to outlive it; being declared earlier,
        // it is destroyed later.
        auto repo = std::make_shared<SupabaseBooksRepository>(client.get(), &AppCacheService::instance());

        pagora::state::Container c(
            {booksRepositoryProvider.overrideWithValue(std::shared_ptr<BooksRepository>(repo))});
        AdminBooksScreen *screen = buildBooksScreen(c);
        screen->resize(1280, 900);
        screen->show();
        if (!waitForPage(screen))
            throw std::runtime_error("the first page did not arrive");
        AppTextField *field = screen->searchField();
        // Superseded pages never reach the watchers: the first page after the last key is its own.
        int pagesArrived = 0;
        QElapsedTimer sinceArrival;
        // Only the first settled state after a reset starts the clock, because pagesArrived is
        // compared before it is incremented. A state that is not loading counts even if it carries
        // an error.
        auto arrivals = c.listen(bookCatalogueProvider, [&](const auto &, const auto &next) {
            if (!next.isLoading() && pagesArrived++ == 0)
                sinceArrival.start();
        });

        std::vector<double> ms;
        std::vector<double> drawMs; // from the page's arrival in the holder to drawn
        for (int i = 0; i < runs + 5; ++i) {
            // Emptying the box makes the next word a search of its own instead of an addition to
            // the last one.
            field->clear();
            waitForPage(screen);
            const QString word = QString::fromLatin1(words[i % std::size(words)]).left(6);
            field->setFocus();
            QElapsedTimer t;
            for (int k = 0; k < word.size(); ++k) {
                // The count is reset and the clock started before the key is sent, so whatever the
                // field does while handling that key is part of the figure.
                if (k == word.size() - 1) {
                    pagesArrived = 0;
                    t.start();
                }
                typeKey(field, word[k]);
            }
            QElapsedTimer limit;
            limit.start();
            // Arrival in the holder is checked first, since the screen may still show its former
            // page just after the key. Only then is the screen's own view waited for.
            while (pagesArrived == 0 || !waitForPage(screen)) {
                if (limit.elapsed() > 30000)
                    throw std::runtime_error("a searched page did not arrive");
                QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
            }
            // repaint() paints before it returns, whereas update() would only queue the painting
            // and leave it out of the time.
            screen->repaint(); // drawn, not only laid out
            if (i >= 5) {
                // Both samples end at the same moment, so the drawing time is a part of the total
                // and not an addition to it.
                ms.push_back(t.nsecsElapsed() / 1e6);
                drawMs.push_back(sinceArrival.nsecsElapsed() / 1e6);
            }
        }
        std::printf("\n%d copies, %d titles, %d runs (after 5 untimed)\n", copies, titles, runs);
        std::printf("%-44s %9s %9s %11s\n", "figure", "p50 ms", "p95 ms", "target p95");
        // A p95 over 200 ms only marks the printed line; the exit code stays 0.
        const double p95 = percentile(ms, 0.95);
        std::printf("%-44s %9.1f %9.1f %8.0f ms%s\n", "last key of a six-letter search to page drawn",
                    percentile(ms, 0.5), p95, 200.0, p95 > 200 ? "  (over target)" : "");
        std::printf("%-44s %9.1f %9.1f\n", "  of which building and drawing the page",
                    percentile(drawMs, 0.5), percentile(drawMs, 0.95));
        std::printf(
            "\nEvery key starts its own page query (no delay, as the page asks); the backend runs all "
            "six, and only the last one's page is shown.\n");
        // The screen is deleted while the container it was built on still exists.
        delete screen;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "pagora-catalogue-screen-figure: %s\n", e.what());
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
