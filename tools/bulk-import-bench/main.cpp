// Figures of the bulk import as the module runs it (BulkFileParser and SupabaseBulkOperationsRepository
// over the backend client) against a throwaway local backend:
//   reading a rows x 11 sheet as CSV and XLSX; validating it against as many stored titles;
//   importing book rows (one copy each) and user rows; a run in which every row fails; and the
//   longest event-loop stall seen during each step.
//
//   pagora-bulk-import-bench [--rows 10000] [--book-rows 10000] [--user-rows 2000] [--fail-rows 10000]
//   pagora-bulk-import-bench --write-samples DIR
#include "backend_client/supabase.h"
#include "bench_support.h"
#include "core/config/app_preferences.h"
#include "features/admin/repositories/bulk_operations_repository.h"
#include "local_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>

using pagora::test::LocalBackend;

namespace {

using bench::arg;
using bench::wait;

// Consumes the import's progress stream to its end. The generator is lazy, so the import advances
// only while something keeps asking for the next item; without this loop the rows would not all be
// processed. It returns a count because wait() keeps the result in an optional and so needs a task
// with a value.
QCoro::Task<int> drain(QCoro::AsyncGenerator<BulkImportJobPtr> stream)
{
    int n = 0;
    QCORO_FOREACH(const BulkImportJobPtr &job, stream)
    {
        // The yielded job isn't needed here: the callers hold the job they passed in and read its
        // totals after the stream has ended.
        Q_UNUSED(job);
        ++n;
    }
    co_return n;
}

// The longest gap between 10 ms ticks while it is alive.
class StallWatch {
public:
    // Each tick restarts the clock, and restart() gives the time since the tick before. On an idle
    // loop that is about 10 ms; if some work holds the loop for 180 ms, the next tick comes late
    // and records roughly that. Ticks are delivered only while an event loop runs, here the one
    // inside wait(), so the watch must be created before the step it measures and on the same
    // thread.
    StallWatch()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_clock.restart()); });
        m_timer.start(10);
    }
    // Covers gaps that a tick has closed; the time since the latest tick isn't part of it. The
    // idle interval of about 10 ms is included, so a value near 10 means no noticeable stall.
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Builds rows whose 11 cells follow the order of bookHeader; a column added to one must be added
// to the other.
QList<QVariantList> bookSheetRows(int rows, const QString &code, const QString &prefix)
{
    QList<QVariantList> out;
    out.reserve(rows);
    // Row 1000 with the prefix "Stored " becomes title "Stored 1000", "Author 3" (1000 % 997),
    // "Rack 0", "Subject 46" and ISBN 9780000001000. The ISBN is built from i alone, whatever the
    // prefix. Quantity is 1, so a row stands for one copy.
    for (int i = 0; i < rows; ++i)
        out.append({prefix + QString::number(i), QStringLiteral("Author %1").arg(i % 997), code, 1.0, 250.0,
                    QStringLiteral("Rack %1").arg(i % 40), QStringLiteral("Press"), QStringLiteral("English"),
                    QStringLiteral("Subject %1").arg(i % 53),
                    QStringLiteral("978%1").arg(i, 10, 10, QLatin1Char('0')), QString()});
    return out;
}

// Used for the CSV and the XLSX sheet alike, so both readers get the same columns in the same
// order.
const QStringList bookHeader = {
    "Title",     "Author",   "Category Code", "Quantity", "Price",          "Shelf / Location",
    "Publisher", "Language", "Subject",       "ISBN",     "Cover Image URL"};

// Joins cells with plain commas and adds no quoting, so it suits only cells without commas, quotes
// or line breaks, which holds for what bookSheetRows makes. The numbers 1.0 and 250.0 come out as
// "1" and "250". The header adds one line to the row count.
QByteArray csvOf(const QList<QVariantList> &rows)
{
    QStringList lines{bookHeader.join(',')};
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        lines << cells.join(',');
    }
    return lines.join('\n').toUtf8();
}

// Needs no backend: the templates come from static functions, and the two categories here are made
// up to fill the book templates.
int writeSamples(const QString &dir)
{
    QDir().mkpath(dir);
    const QList<Category> cats{{"c1", "SCI", "Science", 0}, {"c2", "LAW", "Law", 0}};
    auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir + '/' + name);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        std::printf("wrote %s\n", qPrintable(f.fileName()));
    };
    write("vesko_book_import_template.csv", BulkOperationsRepository::generateBookCsvTemplate(cats).toUtf8());
    write("vesko_book_import_template.xlsx", BulkOperationsRepository::generateBookExcelTemplate(cats));
    write("vesko_user_import_template.csv", BulkOperationsRepository::generateUserCsvTemplate().toUtf8());
    write("vesko_user_import_template.xlsx", BulkOperationsRepository::generateUserExcelTemplate());
    QList<BulkUserCredentialExport> lines;
    // The sample cells are awkward on purpose of format: quotes inside a name, a value that starts
    // with an equals sign, and commas inside values. The written file shows how
    // generateCredentialsCsv renders each of them.
    lines.append(
        {2, "Aisha \"Ash\" Rahman", "2026LIB01", generateTemporaryPassword(), "STUDENT", "Success", {}});
    lines.append({3, "=cmd|' /C calc'!A0", "x,y", "—", "STUDENT", "Duplicate",
                  QStringLiteral("Library ID \"x,y\" already exists in database")});
    write("vesko_user_credentials_sample.csv",
          BulkOperationsRepository::generateCredentialsCsv(lines).toUtf8());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering makes each printed line appear at once even when the output goes to a pipe or
    // a file, which matters because some steps run for a long time.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // An absent option gives an empty string, and then the benchmark runs. With a directory the
    // program writes the samples and ends before any backend is needed.
    const std::string samples = arg(argc, argv, "--write-samples", "");
    if (!samples.empty())
        return writeSamples(QString::fromStdString(samples));
    const int rows = std::stoi(arg(argc, argv, "--rows", "10000"));
    const int bookRows = std::stoi(arg(argc, argv, "--book-rows", "10000"));
    const int userRows = std::stoi(arg(argc, argv, "--user-rows", "2000"));
    const int failRows = std::stoi(arg(argc, argv, "--fail-rows", "10000"));
    // Preferences are pointed at a file in a temporary directory before the module code runs, so a
    // run neither depends on the user's settings nor changes them. The directory is deleted when
    // main returns.
    QTemporaryDir prefs;
    AppPreferences::setFileForTesting(prefs.filePath(QStringLiteral("prefs.ini")));
    try {
        // Reading.
        const QList<QVariantList> sheet =
            bookSheetRows(rows, QStringLiteral("BN"), QStringLiteral("Stored "));
        const QByteArray csv = csvOf(sheet);
        const QByteArray xlsx =
            BulkFileParser::createXlsxTemplate(bookHeader, sheet, QStringLiteral("Books"));
        QElapsedTimer t;
        t.start();
        const qsizetype csvRows = BulkFileParser::parseCsv(csv).size();
        // restart() returns the CSV time and begins the XLSX timing in one call, so the building
        // of both inputs above stays out of either figure.
        const qint64 csvMs = t.restart();
        const qsizetype xlsxRows = BulkFileParser::parseXlsx(xlsx).size();
        const qint64 xlsxMs = t.elapsed();
        // The parsers return the header as a row too, so 10,000 data rows give a size of 10,001
        // and one is taken off for printing.
        std::printf("read %lld x 11 CSV (%lld bytes): %lld ms (target 250)\n", qlonglong(csvRows - 1),
                    qlonglong(csv.size()), csvMs);
        std::printf("read %lld x 11 XLSX (%lld bytes): %lld ms (target 250)\n", qlonglong(xlsxRows - 1),
                    qlonglong(xlsx.size()), xlsxMs);

        // The option takes a value like the others, so it is given as --read-only 1. It stops
        // after the parser figures, before the backend is asked for.
        if (arg(argc, argv, "--read-only", "0") == "1")
            return 0;
        std::printf("Starting a throwaway local backend...\n");
        LocalBackend &b = LocalBackend::instance();
        const LocalBackend::User admin = b.createUser("bulkbenchadmin", "ADMIN");
        // The code BN must exist before validation, because the sheet's Category Code column names
        // it. The returned id links the seeded titles to the same category.
        const std::string category =
            b.sql("INSERT INTO public.categories (code, name) VALUES ('BN', 'Bench') RETURNING id").at(0);
        // Runs from 0 to rows - 1, as bookSheetRows does, so sheet row 5 meets a stored "Stored 5"
        // with the same author and ISBN. The validation below thus has a stored counterpart for
        // every row, which is its heaviest lookup case.
        b.sql("INSERT INTO public.book_titles (title, author, category_id, isbn) SELECT 'Stored ' || g, "
              "'Author ' || "
              "(g % 997), $1, '978' || lpad(g::text, 10, '0') FROM generate_series(0, $2::int - 1) g",
              {category, std::to_string(rows)});
        b.sql("VACUUM ANALYZE");

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(b.url()),
                                               QString::fromStdString(b.anonKey()), options);
        // start() gives no value, while wait() needs one to know that the task has ended, so the
        // call is wrapped in a small task that returns true. The client is passed by reference,
        // which holds because wait() doesn't return before the task is done.
        wait([](pagora::backend::SupabaseClient &c) -> QCoro::Task<bool> {
            co_await c.start();
            co_return true;
        }(client));
        wait(client.auth().signInWithPassword(QString::fromStdString(admin.email),
                                              QString::fromStdString(admin.password)));
        SupabaseBulkOperationsRepository repo(&client);

        {
            // Each measured step has a block and a watch of its own, so a stall in one step can't
            // show up in the figure of the next.
            StallWatch stall;
            t.restart();
            // Takes the raw XLSX bytes, so the time includes parsing the sheet again as well as
            // checking its rows against the stored titles.
            const QList<BookImportRow> validated = wait(repo.parseAndValidateBooks(xlsx, "books.xlsx"));
            int existing = 0;
            for (const BookImportRow &r : validated)
                existing += r.isExistingTitle ? 1 : 0;
            std::printf(
                "validate %lld rows against %d stored titles (XLSX, pick to preview): %lld ms (target "
                "1500), %d existing, longest stall %lld ms\n",
                qlonglong(validated.size()), rows, t.elapsed(), existing, stall.longestMs());
        }
        {
            const QByteArray fresh =
                csvOf(bookSheetRows(bookRows, QStringLiteral("BN"), QStringLiteral("New ")));
            // Validated before the clock starts, so only the import itself is timed. The shared
            // pointers keep the rows and the job alive for the whole run of the generator, and the
            // job carries the totals back.
            auto parsed =
                std::make_shared<QList<BookImportRow>>(wait(repo.parseAndValidateBooks(fresh, "n.csv")));
            auto job = std::make_shared<BulkImportJob>();
            job->id = QStringLiteral("job_bench_books");
            job->startTime = QDateTime::currentDateTime();
            StallWatch stall;
            t.restart();
            wait(drain(repo.executeBookImport(job, parsed)));
            // Dividing by 1000.0 keeps the fraction. The rate uses the requested number of rows,
            // not the successful ones: 10,000 rows in 250 s print as 40.0 rows/s, so it should be
            // read together with the ok count.
            const double s = t.elapsed() / 1000.0;
            std::printf(
                "import %d book rows (one copy each): %.1f s, %.1f rows/s (target 40), %d ok, longest stall "
                "%lld ms\n",
                bookRows, s, bookRows / s, job->successfulRecords, stall.longestMs());
        }
        {
            QStringList lines{"Full Name,Role,Library ID,Department,Batch Year"};
            // The two commas in a row leave the Library ID cell empty, so the import gets no ID
            // from the file. The names differ by number, while role, department and batch year are
            // the same for all rows.
            for (int i = 0; i < userRows; ++i)
                lines << QStringLiteral("Bench Member %1,STUDENT,,Physics,2030").arg(i);
            auto parsed = std::make_shared<QList<UserImportRow>>(
                wait(repo.parseAndValidateUsers(lines.join('\n').toUtf8(), "u.csv")));
            auto job = std::make_shared<BulkImportJob>();
            job->id = QStringLiteral("job_user_bench");
            // The book runs leave the type at its default; a user run has to set it.
            job->type = BulkImportType::users;
            job->startTime = QDateTime::currentDateTime();
            StallWatch stall;
            t.restart();
            wait(drain(repo.executeUserImport(job, parsed)));
            const double s = t.elapsed() / 1000.0;
            std::printf("import %d users: %.1f s, %.1f accounts/s (target 8), %d ok, longest stall %lld ms\n",
                        userRows, s, userRows / s, job->successfulRecords, stall.longestMs());
        }
        {
            // Every row fails: its category is gone by the time the run starts.
            const std::string doomed =
                b.sql("INSERT INTO public.categories (code, name) VALUES ('BX', 'Doomed') RETURNING id")
                    .at(0);
            // BX still exists at this point, so the rows are validated against a category that is
            // really there.
            auto parsed = std::make_shared<QList<BookImportRow>>(wait(repo.parseAndValidateBooks(
                csvOf(bookSheetRows(failRows, QStringLiteral("BX"), QStringLiteral("Fail "))), "f.csv")));
            // Must stay between the validation and the run. Deleted earlier, the category would be
            // unknown to the validation already; deleted later, the rows would have nothing to
            // fail on.
            b.sql("DELETE FROM public.categories WHERE id = $1", {doomed});
            auto job = std::make_shared<BulkImportJob>();
            job->id = QStringLiteral("job_bench_fail");
            job->startTime = QDateTime::currentDateTime();
            StallWatch stall;
            t.restart();
            wait(drain(repo.executeBookImport(job, parsed)));
            std::printf(
                "run of %d failing rows: %.1f s, %d failed, %lld error lines saved per batch, longest "
                "stall %lld ms\n",
                failRows, t.elapsed() / 1000.0, job->failedRecords, qlonglong(job->errorLogs.size()),
                stall.longestMs());
        }
    } catch (const std::exception &e) {
        // The client and the repository ended with the try block, so the backend is shut down
        // after its users are gone. A missed target doesn't lead here: the targets are only
        // printed, and the exit code reports errors alone.
        std::fprintf(stderr, "bench failed: %s\n", e.what());
        LocalBackend::shutdown();
        return 1;
    }
    LocalBackend::shutdown();
    return 0;
}
