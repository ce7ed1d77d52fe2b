// The bulk import against a throwaway local backend: validation reads, book and user runs, the
// roll-back, the audit rows, local numbering and what the run leaves behind.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "core/config/app_preferences.h"
#include "core/services/diagnostic_log.h"
#include "features/admin/repositories/bulk_operations_repository.h"
#include "local_backend.h"
#include "qt_print.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using pagora::backend::SupabaseClient;
using pagora::test::LocalBackend;

namespace {

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}
std::string s(const QString &t)
{
    return t.toStdString();
}

// Lets plain test bodies call the coroutine API: the task is moved in, run to its end, and its
// result returned.
template <class T> T run(QCoro::Task<T> task)
{
    return pagora::testing::runTask(std::move(task), {std::chrono::seconds(120), std::chrono::seconds(5)});
}

// Pulls the stream to its end and counts the snapshots. The generator does its work only while it
// is being read, so an import that is not drained does not finish. The snapshots themselves are
// ignored, because the tests look at the shared job and rows afterwards.
QCoro::Task<int> drain(QCoro::AsyncGenerator<BulkImportJobPtr> stream)
{
    int snapshots = 0;
    QCORO_FOREACH(const BulkImportJobPtr &job, stream)
    {
        Q_UNUSED(job);
        ++snapshots;
    }
    co_return snapshots;
}

// Gives a job in the state the import expects at its start. An empty adminId means that no profile
// is known.
BulkImportJobPtr newJob(const QString &id, BulkImportType type, const QString &adminId)
{
    auto job = std::make_shared<BulkImportJob>();
    job->id = id;
    job->type = type;
    job->adminId = adminId;
    job->startTime = QDateTime::currentDateTime();
    job->status = BulkJobStatus::processing;
    return job;
}

// Counts the history saves of a run.
class CountingRepository : public SupabaseBulkOperationsRepository {
public:
    using SupabaseBulkOperationsRepository::SupabaseBulkOperationsRepository;
    // Notes the success count at the moment of the save, then saves for real, so the history is
    // still written.
    QCoro::Task<void> saveImportJob(BulkImportJob job) override
    {
        saved.append(job.successfulRecords);
        co_await SupabaseBulkOperationsRepository::saveImportJob(job);
    }
    QList<int> saved;
};

// The client, the signed-in administrator and the preferences directory are shared by the whole
// suite, while the preferences file and the log start empty for each test. Database rows are not
// cleared in between, so each test works with its own category codes or library IDs.
class BulkBackend : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt's event loop must exist before the client is made and the first coroutine is run.
        pagora::testing::ensureApplication();
        prefs = new QTemporaryDir;
        LocalBackend &b = LocalBackend::instance();
        admin = new LocalBackend::User(b.createUser("admin900", "ADMIN"));
        pagora::backend::ClientOptions o;
        o.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        o.autoRefreshToken = false;
        client = new SupabaseClient(q(b.url()), q(b.anonKey()), o);
        run(client->start());
        // Repository calls act as this administrator. That is why audit rows can name the caller
        // even when a job carries no profile id.
        run(client->auth().signInWithPassword(q(admin->email), q(admin->password)));
    }
    static void TearDownTestSuite()
    {
        delete client;
        delete admin;
        delete prefs;
    }
    void SetUp() override
    {
        // The directory outlives the single test, so the file left by the previous one is removed.
        // Without this, the check for exactly one history entry would depend on the order of the
        // tests.
        AppPreferences::setFileForTesting(prefs->filePath(QStringLiteral("prefs.ini")));
        QFile::remove(prefs->filePath(QStringLiteral("prefs.ini")));
        DiagnosticLogStore::instance().clear();
    }
    void TearDown() override { AppPreferences::setFileForTesting({}); }

    LocalBackend &db() { return LocalBackend::instance(); }
    // Creates a category and returns its id; the code goes out through the pointer, which must not
    // be null. The code is "B" and five random hex digits in upper case, such as B3F09A, so
    // repeated runs against the same database don't collide.
    std::string newCategory(std::string *code)
    {
        *code = "B" + QUuid::createUuid().toString(QUuid::Id128).left(5).toUpper().toStdString();
        return db()
            .sql("INSERT INTO public.categories (code, name) VALUES ($1, 'Bulk ' || $1) RETURNING id",
                 {*code})
            .at(0);
    }
    QByteArray csv(const QStringList &lines) { return lines.join('\n').toUtf8(); }

    // Created once in SetUpTestSuite and deleted in TearDownTestSuite, the client before the
    // others.
    static inline QTemporaryDir *prefs = nullptr;
    static inline LocalBackend::User *admin = nullptr;
    static inline SupabaseClient *client = nullptr;
};

TEST_F(BulkBackend, BookRunAddsCopiesRollsBackARefusedCopyAndWritesAudit)
{
    std::string code;
    const std::string category = newCategory(&code);
    // Stored beforehand so that the first sheet row has a title to match.
    const std::string existing =
        db().sql("INSERT INTO public.book_titles (title, author, category_id) VALUES "
                 "('Known Book', 'Old Author', $1) RETURNING id",
                 {category})
            .at(0);
    // Refuses the third copy of any title shelved at "REFUSE".
    db().sql(
        "CREATE OR REPLACE FUNCTION public.test_refuse_third() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.location = 'REFUSE' AND (SELECT count(*) FROM public.book_copies WHERE title_id = "
        "NEW.title_id) "
        ">= 2 THEN RAISE EXCEPTION 'third copy refused'; END IF; RETURN NEW; END $$");
    // Removes a trigger left by a run that stopped early; creating it again would fail.
    db().sql("DROP TRIGGER IF EXISTS test_refuse_third ON public.book_copies");
    db().sql(
        "CREATE TRIGGER test_refuse_third BEFORE INSERT ON public.book_copies FOR EACH ROW EXECUTE FUNCTION "
        "public.test_refuse_third()");

    const QString c = q(code);
    SupabaseBulkOperationsRepository repo(client);
    QStringList lines{"Title,Author,Category Code,Quantity,Shelf / Location"};
    // Title, author and category code all differ in case from the stored values and must still
    // find the existing title.
    lines << "known book,OLD AUTHOR," + c.toLower() + ",1,A1";
    lines << "Fresh Title,New Author," + c + ",2,A2";
    lines << "Refused Title,Someone," + c + ",3,REFUSE";
    // Nine fillers after the three rows above make 12 valid rows; the bad row below is the 13th,
    // at index 12.
    for (int i = 0; i < 9; ++i)
        lines << QStringLiteral("Filler %1,F,%2,1,A3").arg(i).arg(c);
    lines << "Bad Row,X,NOPE,1,A1";
    const QList<BookImportRow> rows = run(repo.parseAndValidateBooks(csv(lines), "books.csv"));
    ASSERT_EQ(rows.size(), 13);
    EXPECT_TRUE(rows.at(0).isExistingTitle);
    EXPECT_EQ(rows.at(0).existingTitleId, q(existing));
    EXPECT_EQ(rows.at(12).status, BulkRowStatus::invalid);

    // The import writes its results into this shared list, so the test can read each row's status,
    // accession numbers and message after the run.
    auto shared = std::make_shared<QList<BookImportRow>>(rows);
    auto job = newJob("job_books_1", BulkImportType::books, QString()); // no profile: null actor
    job->totalRecords = 12;
    const int snapshots = run(drain(repo.executeBookImport(job, shared)));
    EXPECT_EQ(snapshots, 14); // first, one per valid row, last

    EXPECT_EQ(job->status, BulkJobStatus::completedWithErrors);
    EXPECT_EQ(job->successfulRecords, 11);
    EXPECT_EQ(job->failedRecords, 1);
    // One copy for the known title, two for the fresh one and nine for the fillers. The two copies
    // of the refused title that were inserted before the third failed are not counted.
    EXPECT_EQ(job->totalCopiesCreated, 1 + 2 + 9);
    ASSERT_EQ(job->errorLogs.size(), 1);
    // Row numbers are those of the sheet, with the header as row 1, so the third data row is
    // reported as row 4.
    EXPECT_TRUE(job->errorLogs.at(0).startsWith("Row 4 (Refused Title): ")) << s(job->errorLogs.at(0));
    EXPECT_TRUE(job->errorLogs.at(0).contains("third copy refused"));

    const BookImportRow &refused = shared->at(2);
    EXPECT_EQ(refused.status, BulkRowStatus::failed);
    EXPECT_TRUE(refused.createdAccessionNumbers.isEmpty());
    // The copies made before the refusal are removed again, but the title stays, as the next check
    // shows: the roll-back covers the copies only.
    EXPECT_EQ(
        db().sql("SELECT count(*) FROM public.book_copies c JOIN public.book_titles t ON t.id = c.title_id "
                 "WHERE t.title = 'Refused Title'")
            .at(0),
        "0");
    EXPECT_EQ(db().sql("SELECT count(*) FROM public.book_titles WHERE title = 'Refused Title'").at(0), "1");
    // The stored title, the fresh one, the refused one and nine fillers make 12. A 13th would mean
    // that the known title had been added twice or the bad row imported.
    EXPECT_EQ(db().sql("SELECT count(*) FROM public.book_titles WHERE category_id = $1", {category}).at(0),
              "12");
    EXPECT_EQ(db().sql("SELECT count(*) FROM public.book_copies WHERE title_id = $1", {existing}).at(0), "1");
    EXPECT_EQ(shared->at(1).createdAccessionNumbers.size(), 2);
    EXPECT_EQ(shared->at(12).status, BulkRowStatus::invalid); // untouched

    // One audit row per imported row, naming the caller although the run had no profile id.
    EXPECT_EQ(db().sql("SELECT count(*) FROM public.audit_logs WHERE action = 'BULK_IMPORT_BOOK' AND "
                       "details->>'job_id' = 'job_books_1' AND admin_id = $1",
                       {admin->id})
                  .at(0),
              "11");
    EXPECT_EQ(db().sql("SELECT details->>'copies_created' FROM public.audit_logs WHERE details->>'job_id' = "
                       "'job_books_1' AND details->>'title' = 'Fresh Title'")
                  .at(0),
              "2");

    const QList<BulkImportJob> history = SupabaseBulkOperationsRepository::readHistoryNow();
    // A job is saved several times during a run, yet the history holds one entry for it, with the
    // final status.
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.at(0).status, BulkJobStatus::completedWithErrors);

    // A second commit of the same rows finds nothing to do.
    auto again = newJob("job_books_2", BulkImportType::books, QString());
    // Rows already marked as success, failed or invalid are not taken up again, so just the first
    // and last snapshots appear. The refused row is not retried either.
    EXPECT_EQ(run(drain(repo.executeBookImport(again, shared))), 2);
    EXPECT_EQ(again->status, BulkJobStatus::completed);
    // Removed so that the trigger doesn't stay active for later tests.
    db().sql("DROP TRIGGER test_refuse_third ON public.book_copies");
}

TEST_F(BulkBackend, TwentyFiveRowsRunInBatchesOfTen)
{
    std::string code;
    newCategory(&code);
    // There is no quantity column, so each row gets one copy, which gives the 25 copies checked
    // below.
    QStringList lines{"Title,Author,Category"};
    for (int i = 0; i < 25; ++i)
        lines << QStringLiteral("Batch %1,B,%2").arg(i).arg(q(code));
    CountingRepository repo(client);
    auto rows = std::make_shared<QList<BookImportRow>>(run(repo.parseAndValidateBooks(csv(lines), "b.csv")));
    auto job = newJob("job_batches", BulkImportType::books, q(admin->id));
    EXPECT_EQ(run(drain(repo.executeBookImport(job, rows))), 27);
    // One save after each batch, at 10, 20 and 25 rows, and a last one when the job is closed,
    // again with 25.
    EXPECT_EQ(repo.saved, (QList<int>{10, 20, 25, 25}));
    EXPECT_EQ(job->status, BulkJobStatus::completed);
    EXPECT_EQ(job->totalCopiesCreated, 25);
}

TEST_F(BulkBackend, FilledTemplatesValidateWithoutInvalidRows)
{
    std::string code;
    newCategory(&code);
    SupabaseBulkOperationsRepository repo(client);
    // Read from the database after a category was added, so the list is not empty and the sample
    // codes in the templates exist.
    const QList<Category> categories = run(repo.fetchCategories());
    ASSERT_FALSE(categories.isEmpty());
    // The same check runs for both formats: the file name selects the parser, and the two sample
    // rows must pass validation.
    for (const auto &[bytes, name] :
         {std::pair{BulkOperationsRepository::generateBookCsvTemplate(categories).toUtf8(), QString("t.csv")},
          std::pair{BulkOperationsRepository::generateBookExcelTemplate(categories), QString("t.xlsx")}}) {
        const QList<BookImportRow> rows = run(repo.parseAndValidateBooks(bytes, name));
        ASSERT_EQ(rows.size(), 2) << s(name);
        for (const BookImportRow &row : rows)
            EXPECT_NE(row.status, BulkRowStatus::invalid) << s(name) << " " << s(row.message.value_or(""));
    }
    // The user samples leave the library ID empty, which validation must accept.
    for (const auto &[bytes, name] :
         {std::pair{BulkOperationsRepository::generateUserCsvTemplate().toUtf8(), QString("u.csv")},
          std::pair{BulkOperationsRepository::generateUserExcelTemplate(), QString("u.xlsx")}}) {
        const QList<UserImportRow> rows = run(repo.parseAndValidateUsers(bytes, name));
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows.at(0).status, BulkRowStatus::valid);
        EXPECT_EQ(rows.at(1).role, QStringLiteral("FACULTY"));
    }
}

TEST_F(BulkBackend, ValidationSeesEveryStoredTitle)
{
    std::string code;
    const std::string category = newCategory(&code);
    // 1,500 titles are more than the 1,000 rows that Supabase returns per request by default, so a
    // single read would miss the last ones.
    db().sql("INSERT INTO public.book_titles (title, author, category_id, isbn) SELECT 'Stored ' || n, "
             "'Author', $1, "
             "'isbn-' || n FROM generate_series(1, 1500) n",
             {category});
    SupabaseBulkOperationsRepository repo(client);
    // The first row has no ISBN and can be matched by title and author alone. The second has a
    // different title and author and is matched by its ISBN, in spite of the capitals.
    const QList<BookImportRow> rows = run(
        repo.parseAndValidateBooks(csv({"Title,Author,Category,ISBN", "Stored 1500,Author," + q(code) + ",",
                                        "Whatever,Else," + q(code) + ",ISBN-1499"}),
                                   "t.csv"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).isExistingTitle);
    EXPECT_TRUE(rows.at(1).isExistingTitle);
    EXPECT_EQ(rows.at(1).existingTitleId,
              q(db().sql("SELECT id FROM public.book_titles WHERE isbn = 'isbn-1499'").at(0)));
}

TEST_F(BulkBackend, UserRunGivenGeneratedAndLocalIdsThenSignIn)
{
    // These two accounts fix the numbers in use: the next IDs are 2031LIB05 for students of 2031
    // and FAC10 for faculty.
    db().createUser("2031lib04", "STUDENT");
    db().createUser("fac09", "FACULTY");
    SupabaseBulkOperationsRepository repo(client);
    // "Taken" repeats a stored ID in another case and is caught here. "Clash" asks for 2031lib05,
    // which is still free during validation and is given to "Auto Student" during the run.
    const QList<UserImportRow> rows = run(repo.parseAndValidateUsers(
        csv({"Full Name,Role,Library ID,Department,Batch Year", "Given One,STUDENT,2031GIV01,Law,2031",
             "Auto Student,student,,Physics,2031", "Auto Faculty,FACULTY,,Ignored,1999",
             "Taken,STUDENT,FAC09,,", "Clash,STUDENT,2031lib05,,"}),
        "users.csv"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(3).status, BulkRowStatus::duplicate);
    EXPECT_EQ(rows.at(3).message, QStringLiteral("Library ID \"FAC09\" already exists in database"));

    auto shared = std::make_shared<QList<UserImportRow>>(rows);
    auto job = newJob("job_user_1", BulkImportType::users, q(admin->id));
    // The duplicate is left out, so four rows and the first and last snapshots make six.
    EXPECT_EQ(run(drain(repo.executeUserImport(job, shared))), 6);

    EXPECT_EQ(shared->at(0).status, BulkRowStatus::success);
    EXPECT_EQ(shared->at(0).assignedLibraryId, QStringLiteral("2031GIV01"));
    // IDs are shown in upper case but stored in lower case, which is why the queries below ask for
    // 'fac10' and '2031lib05'.
    EXPECT_EQ(shared->at(1).assignedLibraryId, QStringLiteral("2031LIB05"));
    EXPECT_EQ(shared->at(1).status, BulkRowStatus::success);
    EXPECT_EQ(shared->at(2).assignedLibraryId, QStringLiteral("FAC10"));
    // The sheet's own 2031lib05 came after the generated one: refused with the function's text.
    EXPECT_EQ(shared->at(4).status, BulkRowStatus::failed);
    EXPECT_TRUE(shared->at(4).message->contains("is already registered")) << s(*shared->at(4).message);
    // A refused row keeps the temporary password made for it, so the search for leaked passwords
    // at the end covers this one too.
    EXPECT_TRUE(shared->at(4).temporaryPassword.has_value());
    EXPECT_EQ(job->status, BulkJobStatus::completedWithErrors);
    // The sheet gave this faculty member a department and a batch year. Both must be stored as
    // null, which the query shows as "-/-".
    EXPECT_EQ(
        db().sql("SELECT coalesce(department, '-') || '/' || coalesce(batch_year, '-') FROM public.profiles "
                 "WHERE library_id = 'fac10'")
            .at(0),
        "-/-");

    // The new account signs in with its temporary password and must change it.
    const UserImportRow &made = shared->at(1);
    const std::string email = "2031lib05@" + db().mailDomain();
    EXPECT_NO_THROW(db().signIn(email, s(*made.temporaryPassword)));
    EXPECT_EQ(
        db().sql("SELECT requires_password_change::text FROM public.profiles WHERE library_id = '2031lib05'")
            .at(0),
        "true");

    // A second run of a taken ID is refused with the function's text.
    UserImportRow dup;
    // The row is built by hand and skips validation, so the refusal must come from the server.
    dup.rowNumber = 2;
    dup.fullName = "Again";
    dup.role = "STUDENT";
    dup.assignedLibraryId = "2031GIV01";
    auto second = std::make_shared<QList<UserImportRow>>(QList<UserImportRow>{dup});
    auto job2 = newJob("job_user_2", BulkImportType::users, q(admin->id));
    run(drain(repo.executeUserImport(job2, second)));
    // With no successful row the job counts as failed, not as completed with errors.
    EXPECT_EQ(job2->status, BulkJobStatus::failed);
    EXPECT_EQ(second->at(0).status, BulkRowStatus::failed);
    EXPECT_TRUE(second->at(0).message->contains("is already registered")) << s(*second->at(0).message);

    // No password in the history, the preferences or the log.
    QFile file(prefs->filePath(QStringLiteral("prefs.ini")));
    // The file must exist and open; otherwise the password checks below would pass on empty data.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QStringList logs;
    for (const DiagnosticLogEntry &e : DiagnosticLogStore::instance().entries())
        logs << e.message;
    // The duplicate row never got a password and is skipped.
    for (const UserImportRow &row : *shared) {
        if (!row.temporaryPassword)
            continue;
        EXPECT_FALSE(stored.contains(row.temporaryPassword->toUtf8()));
        EXPECT_FALSE(logs.join('\n').contains(*row.temporaryPassword));
    }
}

TEST_F(BulkBackend, LocalNumberingWhenTheProcedureIsRefused)
{
    // PostgreSQL lets PUBLIC execute new functions by default, so revoking the right from
    // authenticated alone would not block the call.
    db().sql(
        "REVOKE EXECUTE ON FUNCTION public.generate_next_library_id(text, text) FROM authenticated, PUBLIC");
    // The stored IDs mix upper and lower case, and numbering has to count both. Faculty numbers go
    // on from the highest, 21, not from the 3 that was added last.
    for (const char *id : {"2041lib04", "2042lib10", "fac21", "FAC3"})
        db().createUser(id, "STUDENT");
    SupabaseBulkOperationsRepository repo(client);
    QList<UserImportRow> rows;
    auto add = [&rows](const QString &name, const QString &role, std::optional<QString> batch) {
        UserImportRow r;
        // Read before the append, so the first row gets number 2, the line below the header.
        r.rowNumber = static_cast<int>(rows.size()) + 2;
        r.fullName = name;
        r.role = role;
        r.batchYear = std::move(batch);
        rows.append(r);
    };
    add("S1", "STUDENT", "2041");
    add("S2", "STUDENT", "2042");
    add("F1", "FACULTY", std::nullopt);
    add("F2", "FACULTY", std::nullopt);
    // A second student of 2041 after S1: the ID just given out must be counted, or both would get
    // 2041LIB05.
    add("S3", "STUDENT", "2041");
    auto shared = std::make_shared<QList<UserImportRow>>(rows);
    auto job = newJob("job_user_3", BulkImportType::users, q(admin->id));
    run(drain(repo.executeUserImport(job, shared)));
    // Granted again before the first check, so a failed expectation cannot leave the function
    // blocked for other tests.
    db().sql("GRANT EXECUTE ON FUNCTION public.generate_next_library_id(text, text) TO authenticated");

    QStringList ids;
    for (const UserImportRow &r : *shared)
        ids << r.assignedLibraryId.value_or("?");
    // Each prefix has its own sequence: 04 leads to 05 and 06 for 2041, 10 to 11 for 2042, and 21
    // to 22 and 23 for faculty.
    EXPECT_EQ(ids, (QStringList{"2041LIB05", "2042LIB11", "FAC22", "FAC23", "2041LIB06"}));
    EXPECT_EQ(job->successfulRecords, 5) << s(job->errorLogs.join('\n'));
}

} // namespace
