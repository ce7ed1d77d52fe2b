// The Bulk Operations Centre inside the staff shell: each tab empty, loaded, importing and finished,
// both confirmations, the credentials panel and an opened history card.
#include "features/admin/providers/bulk_operations_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_bulk_operations_screen.h"
#include "features/admin/widgets/bulk_import_widgets.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <QCoreApplication>

namespace {

using pagora::state::AsyncValue;
using shots::Shot;

// Builds screenshots of the bulk operations page by writing provider states by hand instead of
// running an import. Small builders make book rows, user rows and jobs, and bookState() and
// userState() move those rows to the loaded, importing or finished stage. page() turns the states
// into a shot that opens a chosen tab and may then run one more action. The group registers a shot
// per stage, and leaves the history or category provider free where addAsyncStates is to drive it.
// Row positions, job totals and messages refer to each other, so a change to one usually means
// changing the others.
template <class T> T *find(QWidget *page)
{
    if (auto *self = qobject_cast<T *>(page))
        return self;
    return page->findChild<T *>();
}

// Must stay above the group, since objects in one source file are initialised in order of
// definition. The codes are the ones listed in the CHM row's message, and the accession numbers
// used later continue these sequences: SCI stands at 12, so its first new copy is SCI-0013.
const QList<Category> categories = {
    {"c1", "SCI", "Science", 12}, {"c2", "LAW", "Law", 4}, {"c3", "ENG", "English", 9}};

// Leaves the existing-title flag and the created accession numbers at their defaults. The callers
// set those afterwards, by row position.
BookImportRow book(int n, const QString &title, const QString &author, const QString &code, int qty,
                   double price, BulkRowStatus status, std::optional<QString> message = std::nullopt)
{
    BookImportRow r;
    r.rowNumber = n;
    r.title = title;
    r.author = author;
    r.categoryCode = code;
    r.quantity = qty;
    r.price = price;
    r.status = status;
    r.message = std::move(message);
    return r;
}

// Row numbers start at 2, so a row's number is its index plus two: index 2 is row 4, which is how
// the history's error log names it. Four rows are valid (indexes 0, 1, 2 and 6), and that is the
// total of 4 given to the book jobs.
QList<BookImportRow> bookRows()
{
    QList<BookImportRow> rows{
        book(2, "Atomic Habits", "James Clear", "SCI", 5, 499, BulkRowStatus::valid),
        book(3, "Clean Code", "Robert C. Martin", "ENG", 3, 650, BulkRowStatus::valid,
             "Existing bibliographic title found. Will add 3 new physical copy(ies)."),
        book(4, "The Rule of Law", "Tom Bingham", "LAW", 2, 385.5, BulkRowStatus::valid),
        book(5, "", "Unknown", "SCI", 1, 0, BulkRowStatus::invalid, "Missing book title"),
        book(6, "Organic Chemistry", "Clayden", "CHM", 4, 1200, BulkRowStatus::invalid,
             "Invalid category code \"CHM\". Must be one of: SCI, LAW, ENG"),
        book(7, "Atomic Habits", "James Clear", "SCI", 2, 499, BulkRowStatus::duplicate,
             "Duplicate title in spreadsheet. Multiple copies should be specified in the Quantity column."),
        book(8, "Sapiens", "Yuval Noah Harari", "SCI", 1, 550, BulkRowStatus::valid),
    };
    // Goes with this row's message, which says that its three copies will be added to a title
    // already held.
    rows[1].isExistingTitle = true;
    return rows;
}

// The id fills both the requested and the assigned library ID, which is why it is copied and not
// moved. Rows without one get their assigned ID in userState().
UserImportRow user(int n, const QString &name, const QString &role, std::optional<QString> id,
                   std::optional<QString> dept, std::optional<QString> batch, BulkRowStatus status,
                   std::optional<QString> message = std::nullopt)
{
    UserImportRow r;
    r.rowNumber = n;
    r.fullName = name;
    r.role = role;
    r.libraryId = id;
    r.assignedLibraryId = id;
    r.department = std::move(dept);
    r.batchYear = std::move(batch);
    r.status = status;
    r.message = std::move(message);
    return r;
}

// Three rows are valid: indexes 0, 1 and 4. userState() changes just these, so the duplicate and
// the invalid row look the same at every stage.
QList<UserImportRow> userRows()
{
    return {
        user(2, "Aisha Rahman", "STUDENT", std::nullopt, "Islamic Studies", "2026", BulkRowStatus::valid),
        user(3, "Dr. Imran Qureshi", "FACULTY", std::nullopt, std::nullopt, std::nullopt,
             BulkRowStatus::valid),
        user(4, "Meera Nair", "STUDENT", "2025LIB31", "Physics", "2025", BulkRowStatus::duplicate,
             "Library ID \"2025LIB31\" already exists in database"),
        user(5, "", "STUDENT", std::nullopt, std::nullopt, std::nullopt, BulkRowStatus::invalid,
             "Missing user full name"),
        user(6, "Kabir Mehta", "STUDENT", "2026LIB40", "Economics", "2026", BulkRowStatus::valid),
    };
}

// The counts are stored as given and not checked against each other or against any rows.
// Completion time and error logs are left for the caller to fill in.
BulkImportJobPtr job(BulkImportType type, BulkJobStatus status, int total, int ok, int failed, int copies)
{
    auto j = std::make_shared<BulkImportJob>();
    j->id = type == BulkImportType::books ? QStringLiteral("job_1767173520000")
                                          : QStringLiteral("job_user_1767173520000");
    j->type = type;
    j->fileName = type == BulkImportType::books ? QStringLiteral("spring_acquisitions.xlsx")
                                                : QStringLiteral("freshers_2026.csv");
    j->adminId = sample::admin().id;
    j->adminName = sample::admin().fullName;
    j->startTime = QDateTime::currentDateTime().addSecs(-95);
    j->status = status;
    j->totalRecords = total;
    j->successfulRecords = ok;
    j->failedRecords = failed;
    j->totalCopiesCreated = copies;
    return j;
}

// With both flags false the rows stay as parsed and no job is set. The callers pass at most one
// flag as true.
BookImportState bookState(bool importing, bool finished)
{
    BookImportState s;
    s.fileName = QStringLiteral("spring_acquisitions.xlsx");
    s.fileBytes = QByteArray("x");
    auto rows = bookRows();
    // Both later stages share these two finished rows. Their 5 and 3 copies make the 8 in the
    // processing job, which counts 2 of 4 records done.
    if (importing || finished) {
        rows[0].status = BulkRowStatus::success;
        rows[0].createdAccessionNumbers = {"SCI-0013", "SCI-0014", "SCI-0015", "SCI-0016", "SCI-0017"};
        rows[1].status = BulkRowStatus::success;
        rows[1].createdAccessionNumbers = {"ENG-0010", "ENG-0011", "ENG-0012"};
    }
    // Adds the two remaining valid rows, one failed and one with a single copy. That gives 3
    // successes, 1 failure and 9 copies, as in the finished job below. SCI-0018 follows on from
    // the five SCI numbers of the first row.
    if (finished) {
        rows[2].status = BulkRowStatus::failed;
        rows[2].message =
            QStringLiteral("duplicate key value violates unique constraint \"book_copies_pkey\"");
        rows[6].status = BulkRowStatus::success;
        rows[6].createdAccessionNumbers = {"SCI-0018"};
    }
    // The list is copied here, so any edit to rows has to come before this line to be seen.
    s.parsedRows = std::make_shared<QList<BookImportRow>>(rows);
    s.isImporting = importing;
    if (importing)
        s.currentJob = job(BulkImportType::books, BulkJobStatus::processing, 4, 2, 0, 8);
    if (finished)
        s.currentJob = job(BulkImportType::books, BulkJobStatus::completedWithErrors, 4, 3, 1, 9);
    return s;
}

// Works like bookState() but sets no current job. Credentials are filled in for the finished stage
// only.
UserImportState userState(bool importing, bool finished)
{
    UserImportState s;
    s.fileName = QStringLiteral("freshers_2026.csv");
    s.fileBytes = QByteArray("x");
    auto rows = userRows();
    if (importing || finished) {
        rows[0].status = BulkRowStatus::success;
        // Only the assigned ID is set. The requested one stays empty, because this row came
        // without an ID.
        rows[0].assignedLibraryId = QStringLiteral("2026LIB41");
        rows[0].temporaryPassword = QStringLiteral("xxxxxxxxxxxx");
    }
    if (finished) {
        rows[1].status = BulkRowStatus::success;
        rows[1].assignedLibraryId = QStringLiteral("FAC12");
        rows[1].temporaryPassword = QStringLiteral("xxxxxxxxxxxx");
        // This row fails even though it already has an ID and a temporary password, so the
        // finished shot mixes successes with a failure.
        rows[4].status = BulkRowStatus::failed;
        rows[4].temporaryPassword = QStringLiteral("xxxxxxxxxxxx");
        rows[4].message = QStringLiteral("Library ID \"2026LIB40\" is already registered.");
        // Has to follow the edits above so that the exports are made from the final rows. It runs
        // over all five rows, including the duplicate, the invalid and the failed one.
        for (const UserImportRow &r : rows)
            s.generatedCredentials.append(BulkUserCredentialExport::fromRow(r));
    }
    s.parsedRows = std::make_shared<QList<UserImportRow>>(rows);
    s.isImporting = importing;
    return s;
}

// Lists four jobs from newest to oldest. Each is a copy of the object job() points to, so it can
// be changed freely. The first two keep the ids job() gives for their types, and the last two get
// their own so that no id repeats.
QList<BulkImportJob> history()
{
    BulkImportJob books = *job(BulkImportType::books, BulkJobStatus::completedWithErrors, 4, 3, 1, 9);
    books.completionTime = books.startTime.addSecs(12);
    books.errorLogs = {
        QStringLiteral("Row 4 (The Rule of Law): duplicate key value violates unique constraint "
                       "\"book_copies_pkey\"")};
    BulkImportJob users = *job(BulkImportType::users, BulkJobStatus::completed, 3, 3, 0, 0);
    // The start is moved back before the completion time is worked out from it. In the other order
    // the job would seem to end a day after it began.
    users.startTime = users.startTime.addDays(-1);
    users.completionTime = users.startTime.addSecs(4);
    BulkImportJob failed = *job(BulkImportType::books, BulkJobStatus::failed, 2, 0, 2, 0);
    failed.id = QStringLiteral("job_1767000000000");
    failed.fileName = QStringLiteral("catalogue_draft.csv");
    // Covers a job with no admin name recorded.
    failed.adminName.reset();
    failed.startTime = failed.startTime.addDays(-3);
    failed.completionTime = failed.startTime.addSecs(2);
    failed.errorLogs = {QStringLiteral("Row 2 (Dune): permission denied for table book_titles"),
                        QStringLiteral("Row 3 (Emma): permission denied for table book_titles")};
    // Still marked as processing after four days, with 5 of 10 records done and no completion
    // time.
    BulkImportJob old = *job(BulkImportType::users, BulkJobStatus::processing, 10, 5, 0, 0);
    old.id = QStringLiteral("job_user_1766900000000");
    old.startTime = old.startTime.addDays(-4);
    return {books, users, failed, old};
}

// Pass false for fixHistory or fixCategories when addAsyncStates is to supply that provider's
// states. Otherwise the provider is fixed to the sample list.
Shot page(int tab, BookImportState books = {}, UserImportState users = {},
          std::function<void(QWidget *)> then = {}, bool fixHistory = true, bool fixCategories = true)
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = {1280, 860};
    s.overrides = {authProvider.overrideWithState(auth),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::admin),
                   bookImportProvider.overrideWithState(std::move(books)),
                   userImportProvider.overrideWithState(std::move(users))};
    if (fixHistory)
        s.overrides.push_back(
            bulkImportHistoryProvider.overrideWithValue(AsyncValue<QList<BulkImportJob>>::data(history())));
    if (fixCategories)
        s.overrides.push_back(
            bulkCategoriesProvider.overrideWithValue(AsyncValue<QList<Category>>::data(categories)));
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/bulk-operations"));
    };
    // Captures by value because the shot is used after this function returns. The tab is selected
    // first so that the extra action finds its widgets on show, and pending events are handled
    // last so that the changes take effect. An empty std::function throws when called, hence the
    // check.
    s.prepare = [tab, then](QWidget *p) {
        find<AdminBulkOperationsScreen>(p)->selectTab(tab);
        if (then)
            then(p);
        QCoreApplication::processEvents();
    };
    return s;
}

const shots::ShotGroup group([](shots::Shots &m) {
    m["bulk_books_empty"] = page(0);
    // Has a file but no parsed rows, the stage between choosing a file and seeing its contents.
    BookImportState validating;
    validating.fileName = QStringLiteral("spring_acquisitions.xlsx");
    validating.fileBytes = QByteArray("x");
    validating.isValidating = true;
    m["bulk_books_validating"] = page(0, validating);
    m["bulk_books_loaded"] = page(0, bookState(false, false));
    // Keeps the seven parsed rows, so the error message appears in a state that also has a loaded
    // table.
    BookImportState failed = bookState(false, false);
    failed.fileName = QStringLiteral("notes.xlsx");
    failed.errorMessage =
        QStringLiteral("FormatException: Failed to parse Excel (.xlsx) file: FormatException: No "
                       "worksheet found in XLSX archive.");
    m["bulk_books_error"] = page(0, failed);
    m["bulk_books_importing"] = page(0, bookState(true, false));
    m["bulk_books_finished"] = page(0, bookState(false, true));
    m["bulk_books_confirm"] = page(0, bookState(false, false), {}, [](QWidget *p) {
        find<AdminBulkOperationsScreen>(p)->openBookConfirmation();
    });

    m["bulk_users_empty"] = page(1);
    m["bulk_users_loaded"] = page(1, {}, userState(false, false));
    m["bulk_users_importing"] = page(1, {}, userState(true, false));
    m["bulk_users_finished"] = page(1, {}, userState(false, true));
    m["bulk_users_confirm"] = page(1, {}, userState(false, false), [](QWidget *p) {
        find<AdminBulkOperationsScreen>(p)->openUserConfirmation();
    });

    shots::addAsyncStates(m, "bulk_history", bulkImportHistoryProvider, page(2, {}, {}, {}, false),
                          QList<BulkImportJob>(), history());
    // The check matters because first() must not be called on an empty list. With no cards the
    // shot simply shows the tab.
    m["bulk_history_opened"] = page(2, {}, {}, [](QWidget *p) {
        const auto cards = p->findChildren<ImportHistoryCard *>();
        if (!cards.isEmpty())
            cards.first()->setDetailsOpen(true);
    });
    shots::addAsyncStates(m, "bulk_templates", bulkCategoriesProvider, page(3, {}, {}, {}, true, false),
                          QList<Category>(), categories);
});

} // namespace
