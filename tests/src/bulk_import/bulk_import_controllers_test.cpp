// The import controllers over a scripted repository: snapshots, states, credentials, and a run
// that outlives the screen that started it.
#include "async/testing.h"
#include "core/services/vesko_notification.h"
#include "features/admin/bulk_operations_routes.h"
#include "features/admin/providers/bulk_operations_provider.h"
#include "features/admin/screens/admin_bulk_operations_screen.h"
#include "features/admin/widgets/bulk_import_widgets.h"
#include "qt_print.h"

#include "core/widgets/app_button.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using pagora::state::Container;

namespace {

// Rows turn success one by one on later event-loop turns; history saves are counted.
class ScriptedRepository : public BulkOperationsRepository {
public:
    // Tests fill these lists before loadFile. The parse calls copy them out, so a run that changes
    // its rows leaves the scripted lists as they were.
    QList<BookImportRow> books;
    QList<UserImportRow> users;
    // While set, both parse calls fail with this text; otherwise they hand out the scripted rows,
    // and the bytes and file name play no part.
    std::optional<QString> loadError;
    int saves = 0;
    // Read only by executeBookImport, which throws after its last row. saveImportJob and the user
    // run ignore it.
    bool failSave = false;

    // The co_return makes this a coroutine, so the throw is stored in the task and surfaces where
    // the task is awaited, not at the call.
    QCoro::Task<QList<BookImportRow>> parseAndValidateBooks(QByteArray, QString) override
    {
        if (loadError)
            throw SheetFormatError(*loadError);
        co_return books;
    }
    QCoro::Task<QList<Category>> fetchCategories() override { co_return QList<Category>(); }
    QCoro::Task<QList<UserImportRow>> parseAndValidateUsers(QByteArray, QString) override
    {
        if (loadError)
            throw SheetFormatError(*loadError);
        co_return users;
    }
    // Yields once before the first row, once after each valid row and once at the end, so n valid
    // rows give n + 2 snapshots. Every snapshot is the same job pointer, changed in place, so a
    // consumer that keeps one sees later counts through it.
    QCoro::AsyncGenerator<BulkImportJobPtr> executeBookImport(BulkImportJobPtr job,
                                                              BookImportRows rows) override
    {
        co_yield job;
        // The reference matters: the new status has to land in the list behind rows, which the
        // controller's state reads afterwards.
        for (BookImportRow &row : *rows) {
            if (row.status != BulkRowStatus::valid)
                continue;
            // Waiting on a timer hands control back to the event loop between rows. Without it the
            // run could reach its end before a test had a chance to act in the middle.
            QTimer turn;
            turn.start(1);
            co_await qCoro(turn).waitForTimeout();
            row.status = BulkRowStatus::success;
            ++job->successfulRecords;
            job->totalCopiesCreated += row.quantity;
            co_yield job;
        }
        // Thrown with every row already counted and the status not yet completed, so the consumer
        // gets the error after correct progress snapshots.
        if (failSave)
            throw pagora::Exception(QStringLiteral("disk full"));
        job->status = BulkJobStatus::completed;
        co_yield job;
    }
    // Same rhythm as the book run, with the two values a credential line needs filled in before
    // the row turns success.
    QCoro::AsyncGenerator<BulkImportJobPtr> executeUserImport(BulkImportJobPtr job,
                                                              UserImportRows rows) override
    {
        co_yield job;
        int n = 0;
        for (UserImportRow &row : *rows) {
            if (row.status != BulkRowStatus::valid)
                continue;
            QTimer turn;
            turn.start(1);
            co_await qCoro(turn).waitForTimeout();
            // An ID from the sheet is kept. The counter moves only for generated ones, so the
            // first of them is FAC01 whatever its position in the sheet.
            if (!row.assignedLibraryId)
                row.assignedLibraryId = QStringLiteral("FAC%1").arg(++n, 2, 10, QLatin1Char('0'));
            // Built from the row number so a test can predict it: row 3 gets pw3.
            row.temporaryPassword = QStringLiteral("pw%1").arg(row.rowNumber);
            row.status = BulkRowStatus::success;
            ++job->successfulRecords;
            co_yield job;
        }
        job->status = BulkJobStatus::completed;
        co_yield job;
    }
    QCoro::Task<void> saveImportJob(BulkImportJob) override
    {
        ++saves;
        co_return;
    }
    QCoro::Task<QList<BulkImportJob>> fetchImportHistory() override
    {
        ++historyReads;
        co_return QList<BulkImportJob>();
    }
    // Counted so a test can tell that the history was fetched again, as the list itself is empty
    // each time.
    int historyReads = 0;
};

// Valid rows come first, then the invalid ones. Numbers start at 2 because the header takes row 1
// of a sheet, and each row asks for 2 copies.
QList<BookImportRow> bookRows(int valid, int invalid)
{
    QList<BookImportRow> rows;
    for (int i = 0; i < valid + invalid; ++i) {
        BookImportRow r;
        r.rowNumber = i + 2;
        r.title = QStringLiteral("T%1").arg(i);
        r.quantity = 2;
        r.status = i < valid ? BulkRowStatus::valid : BulkRowStatus::invalid;
        rows.append(r);
    }
    return rows;
}

// Runs a stream to its end and gives the number of snapshots. Taking the generator by value keeps
// it alive in this coroutine's frame across the suspensions.
QCoro::Task<int> drain(QCoro::AsyncGenerator<BulkImportJobPtr> stream)
{
    int n = 0;
    QCORO_FOREACH(const BulkImportJobPtr &job, stream)
    {
        Q_UNUSED(job);
        ++n;
    }
    co_return n;
}

// Each test gets its own container and repository. The container is declared last, so it is
// destroyed first, while the fixture still holds the repository.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        // The notification service is one instance for the whole process, so what an earlier test
        // left in it has to go before the next one listens.
        VeskoNotificationService::instance().resetForTesting();
        repo = std::make_shared<ScriptedRepository>();
        // The override wants the interface type, while the fixture keeps the concrete one. Both
        // pointers share one object, so a script changed halfway through a test takes effect on
        // the next call.
        c = std::make_unique<Container>(
            std::vector<pagora::state::Override>{bulkOperationsRepositoryProvider.overrideWithValue(
                std::shared_ptr<BulkOperationsRepository>(repo))});
    }
    std::shared_ptr<ScriptedRepository> repo;
    std::unique_ptr<Container> c;
};

TEST_F(Controllers, BookCommitPassesEverySnapshotAndEndsIdle)
{
    repo->books = bookRows(25, 2);
    pagora::testing::runTask(c->notifier(bookImportProvider).loadFile("x", "b.csv"));
    EXPECT_EQ(c->read(bookImportProvider).parsedRows->size(), 27);

    // isImporting is false again once the run ends, so only a listener can show that it was ever
    // true. The subscription has to stay in scope until then.
    bool sawImporting = false;
    auto sub = c->listen(bookImportProvider, [&](const BookImportState &, const BookImportState &next) {
        sawImporting = sawImporting || next.isImporting;
    });
    const int snapshots = pagora::testing::runTask(
        drain(c->notifier(bookImportProvider).commitImport("admin-1", QStringLiteral("A"))));
    // One opening snapshot, 25 valid rows and one closing snapshot. The two invalid rows add none;
    // that 27 is also the number of parsed rows is chance.
    EXPECT_EQ(snapshots, 27);
    EXPECT_TRUE(sawImporting);
    const BookImportState after = c->read(bookImportProvider);
    EXPECT_FALSE(after.isImporting);
    ASSERT_TRUE(after.currentJob);
    EXPECT_TRUE(after.currentJob->id.startsWith("job_"));
    // The user prefix also begins with "job_", so the check above could not tell the two kinds of
    // job apart.
    EXPECT_FALSE(after.currentJob->id.startsWith("job_user_"));
    // Only valid rows count towards the total: 25 of the 27.
    EXPECT_EQ(after.currentJob->totalRecords, 25);
    EXPECT_EQ(after.currentJob->fileName, QStringLiteral("b.csv"));
    EXPECT_EQ(after.currentJob->adminName, QStringLiteral("A"));
    EXPECT_EQ(after.summary().valid, 0); // the rows changed in place
}

TEST_F(Controllers, CommitWithoutRowsEmitsNothing)
{
    EXPECT_EQ(pagora::testing::runTask(drain(c->notifier(bookImportProvider).commitImport({}, {}))), 0);
    EXPECT_FALSE(c->read(bookImportProvider).currentJob);
}

TEST_F(Controllers, FailedLoadKeepsEarlierRows)
{
    repo->books = bookRows(2, 0);
    pagora::testing::runTask(c->notifier(bookImportProvider).loadFile("x", "a.csv"));
    repo->loadError = QStringLiteral("The uploaded file is empty.");
    pagora::testing::runTask(c->notifier(bookImportProvider).loadFile("", "b.csv"));
    const BookImportState s = c->read(bookImportProvider);
    // The name and the error belong to the new file while the rows still come from a.csv.
    EXPECT_EQ(s.fileName, QStringLiteral("b.csv"));
    EXPECT_EQ(s.errorMessage, QStringLiteral("FormatException: The uploaded file is empty."));
    EXPECT_EQ(s.parsedRows->size(), 2);
    EXPECT_FALSE(s.isValidating);
}

TEST_F(Controllers, UserRunGivesOneCredentialLinePerRow)
{
    // This row and the next set no status and rely on the default being valid; the run skips the
    // other two.
    UserImportRow given;
    given.rowNumber = 2;
    given.fullName = "Given";
    given.role = "STUDENT";
    given.libraryId = given.assignedLibraryId = QStringLiteral("2026X01");
    UserImportRow generated = given;
    generated.rowNumber = 3;
    generated.libraryId.reset();
    generated.assignedLibraryId.reset();
    generated.role = "FACULTY";
    UserImportRow duplicate = given;
    duplicate.rowNumber = 4;
    duplicate.assignedLibraryId.reset();
    duplicate.status = BulkRowStatus::duplicate;
    duplicate.message = QStringLiteral("Duplicate Library ID \"2026X01\" within spreadsheet");
    UserImportRow invalid;
    invalid.rowNumber = 5;
    invalid.role = "STUDENT";
    invalid.status = BulkRowStatus::invalid;
    repo->users = {given, generated, duplicate, invalid};
    pagora::testing::runTask(c->notifier(userImportProvider).loadFile("x", "u.csv"));
    pagora::testing::runTask(c->notifier(userImportProvider).runImport("admin-1", std::nullopt));

    const UserImportState s = c->read(userImportProvider);
    EXPECT_TRUE(s.currentJob->id.startsWith("job_user_"));
    // Rows that were not imported get a line too. The assertion stops the test before line() could
    // index past the end.
    ASSERT_EQ(s.generatedCredentials.size(), 4);
    const auto line = [&](int i) {
        const BulkUserCredentialExport &e = s.generatedCredentials.at(i);
        return QStringList{e.libraryId, e.temporaryPassword, e.role, e.status}.join('|');
    };
    EXPECT_EQ(line(0), QStringLiteral("2026X01|pw2|STUDENT|Success"));
    EXPECT_EQ(line(1), QStringLiteral("FAC01|pw3|FACULTY|Success"));
    // With no assigned ID the line falls back to the one in the sheet, and a dash stands where no
    // password was made.
    EXPECT_EQ(line(2), QStringLiteral("2026X01|—|STUDENT|Duplicate"));
    EXPECT_EQ(line(3), QStringLiteral("N/A|—|STUDENT|Invalid"));

    c->notifier(userImportProvider).clearCredentials();
    EXPECT_TRUE(c->read(userImportProvider).generatedCredentials.isEmpty());
    // Clearing the credentials leaves the loaded rows alone; reset below drops the file as well.
    EXPECT_EQ(c->read(userImportProvider).parsedRows->size(), 4);
    c->notifier(userImportProvider).reset();
    EXPECT_FALSE(c->read(userImportProvider).fileName.has_value());
}

TEST_F(Controllers, RunOutlivesTheScreenAndStillAnnounces)
{
    repo->books = bookRows(6, 0);
    pagora::testing::runTask(c->notifier(bookImportProvider).loadFile("x", "b.csv"));
    QStringList notices;
    // Context object for the connection. Declared after notices, it is destroyed first, which cuts
    // the connection before the captured list goes away.
    QObject listening;
    QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                     &listening, [&](const VeskoNotificationItem &item) { notices << item.message; });
    auto sub = c->watch(bulkImportHistoryProvider, [](const auto &) {});
    // Taken once the history is being watched, so the last wait looks for a read beyond those
    // already made.
    const int readsBefore = repo->historyReads;

    QPointer<QWidget> page = buildBulkOperationsPage(*c);
    auto *screen = qobject_cast<AdminBulkOperationsScreen *>(page.data());
    ASSERT_TRUE(screen);
    // Emitted directly, standing in for the user's confirmation; the page builder has to have
    // wired it to the controller.
    emit screen->bookCommitConfirmed();
    // Two of six rows are done here, so the page is deleted with work still to come.
    pagora::testing::runUntil([&] { return c->read(bookImportProvider).currentJob->successfulRecords >= 2; });
    delete page; // leave the screen mid-run
    pagora::testing::runUntil([&] { return !c->read(bookImportProvider).isImporting; });

    EXPECT_EQ(c->read(bookImportProvider).currentJob->successfulRecords, 6);
    // Six titles at 2 copies each make 12. The notice and the history read are awaited separately,
    // since neither has to be there when isImporting drops.
    pagora::testing::runUntil(
        [&] { return notices.contains("Import finished: 6 titles, 12 copies created."); });
    pagora::testing::runUntil([&] { return repo->historyReads > readsBefore; });
}

TEST_F(Controllers, BrokenStreamEndsImportingWithTheError)
{
    repo->books = bookRows(1, 0);
    repo->failSave = true;
    pagora::testing::runTask(c->notifier(bookImportProvider).loadFile("x", "b.csv"));
    // The stream's error is expected in the state, not thrown out of runImport, and the row
    // finished before it still counts.
    pagora::testing::runTask(c->notifier(bookImportProvider).runImport({}, {}));
    const BookImportState s = c->read(bookImportProvider);
    EXPECT_FALSE(s.isImporting);
    EXPECT_EQ(s.errorMessage, QStringLiteral("Exception: disk full"));
    EXPECT_EQ(s.currentJob->successfulRecords, 1);
}

TEST(ScreenParts, CountersPreviewAndNotes)
{
    pagora::testing::ensureApplication();
    ValidationSummaryBar bar(QStringLiteral("Physical Copies to Generate"));
    // The values are total, valid, invalid, duplicate, existing titles and copies. The counters
    // leave out the fifth.
    bar.setSummary(BulkValidationSummary{3, 0, 2, 1, 0, 0}, false);
    EXPECT_EQ(bar.counters(), (QList<QPair<QString, int>>{{"Total Rows", 3},
                                                          {"Valid", 0},
                                                          {"Invalid", 2},
                                                          {"Duplicate", 1},
                                                          {"Physical Copies to Generate", 0}}));
    // Nothing valid means nothing to commit. In the next summary one row is valid, so there the
    // running import alone disables the button.
    EXPECT_FALSE(bar.commitButton()->isEnabled());
    bar.setSummary(BulkValidationSummary{1, 1, 0, 0, 0, 5}, true);
    EXPECT_FALSE(bar.commitButton()->isEnabled());
    EXPECT_EQ(bar.commitButton()->text(), QStringLiteral("Processing Import..."));

    BookPreviewTable table;
    table.setRows(bookRows(250, 0));
    // The preview stops at 100 rows however many were loaded.
    EXPECT_EQ(table.table()->rowCount(), 100);
    // Prices are shown in whole rupees, rounded: 385.5 becomes 386.
    EXPECT_EQ(BookPreviewTable::priceText(385.5), QStringLiteral("₹386"));
    EXPECT_EQ(BookPreviewTable::priceText(0), QStringLiteral("₹0"));
    BookImportRow done;
    done.createdAccessionNumbers = {"A-1", "A-2"};
    EXPECT_EQ(BookPreviewTable::notesText(done), QStringLiteral("Generated: A-1, A-2"));
    EXPECT_EQ(BookPreviewTable::notesText(BookImportRow{}), QStringLiteral("Ready for import"));
    EXPECT_EQ(UserPreviewTable::libraryIdText(UserImportRow{}), QStringLiteral("(Auto-assign)"));
    EXPECT_EQ(ImportHistoryCard::timeText(QDateTime(QDate(2026, 3, 7), QTime(14, 5))),
              QStringLiteral("Mar 7, 2026 • 2:05 PM"));
}

} // namespace
