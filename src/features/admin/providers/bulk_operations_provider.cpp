/*
 * Runs the bulk imports of books and users in two phases, each with its own notifier state. First
 * a file is parsed and validated into rows; then those rows are handed to the repository, which
 * reports progress as a stream of job snapshots. Each snapshot is stored in the state before it is
 * passed on, and the outer run method consumes the stream, shows the success message and records a
 * failure. State is read afresh after every suspension, because other calls may have changed it
 * meanwhile.
 */
#include "features/admin/providers/bulk_operations_provider.h"

#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "services/supabase/supabase_service.h"

#include <QDateTime>

using pagora::state::Ref;

const pagora::state::Provider<std::shared_ptr<BulkOperationsRepository>>
    bulkOperationsRepositoryProvider([](const Ref &) -> std::shared_ptr<BulkOperationsRepository> {
        return std::make_shared<SupabaseBulkOperationsRepository>(SupabaseService::client());
    });

// Uses read and not watch, so the history is fetched again only on invalidation, which the import
// runs below do after a finished job.
const pagora::state::FutureProvider<QList<BulkImportJob>>
    bulkImportHistoryProvider([](const Ref &ref) -> QCoro::Task<QList<BulkImportJob>> {
        const std::shared_ptr<BulkOperationsRepository> repository =
            ref.read(bulkOperationsRepositoryProvider);
        QList<BulkImportJob> jobs = co_await repository->fetchImportHistory();
        co_return jobs;
    });

const pagora::state::FutureProvider<QList<Category>>
    bulkCategoriesProvider([](const Ref &ref) -> QCoro::Task<QList<Category>> {
        const std::shared_ptr<BulkOperationsRepository> repository =
            ref.read(bulkOperationsRepositoryProvider);
        QList<Category> categories = co_await repository->fetchCategories();
        co_return categories;
    });

namespace {

// Creates the job in the processing state before the repository sees it. The id is a prefix plus
// the local clock in milliseconds, such as "job_user_1700000000000" for users and
// "job_1700000000000" for books. The total counts valid rows only: a file of 10 rows with 3 that
// are not valid gives 7.
BulkImportJobPtr newJob(BulkImportType type, const std::optional<QString> &fileName, QString adminId,
                        std::optional<QString> adminName, int validRows)
{
    auto job = std::make_shared<BulkImportJob>();
    const QDateTime now = QDateTime::currentDateTime();
    const bool users = type == BulkImportType::users;
    job->id = (users ? QStringLiteral("job_user_") : QStringLiteral("job_")) +
              QString::number(now.toMSecsSinceEpoch());
    job->type = type;
    job->fileName =
        fileName.value_or(users ? QStringLiteral("users_import") : QStringLiteral("books_import"));
    job->adminId = std::move(adminId);
    job->adminName = std::move(adminName);
    job->startTime = now;
    job->status = BulkJobStatus::processing;
    job->totalRecords = validRows;
    return job;
}

template <class Rows> int countValid(const Rows &rows)
{
    int n = 0;
    for (const auto &row : rows)
        n += row.status == BulkRowStatus::valid ? 1 : 0;
    return n;
}

// A job that ended with some errors still counts as finished, so it refreshes the history and
// shows the success message too.
bool finishedWell(const BulkImportJob &job)
{
    return job.status == BulkJobStatus::completed || job.status == BulkJobStatus::completedWithErrors;
}

} // namespace

// --- books ---------------------------------------------------------------------------------------

QCoro::Task<void> BookImportNotifier::loadFile(QByteArray bytes, QString fileName)
{
    // Published before the first await, so the page shows the file name and the validating mark
    // while the parser works.
    BookImportState next = state();
    next.fileName = fileName;
    next.fileBytes = bytes;
    next.isValidating = true;
    next.errorMessage.reset();
    setState(next);
    std::optional<QString> failure;
    QList<BookImportRow> rows;
    try {
        rows = co_await ref().read(bulkOperationsRepositoryProvider)->parseAndValidateBooks(bytes, fileName);
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    // Starts from the current state and not from next, so changes made during the parse are not
    // overwritten.
    BookImportState done = state();
    done.isValidating = false;
    if (failure)
        done.errorMessage = failure;
    else
        done.parsedRows = std::make_shared<QList<BookImportRow>>(std::move(rows));
    setState(done);
}

QCoro::AsyncGenerator<BulkImportJobPtr> BookImportNotifier::commitImport(QString adminId,
                                                                         std::optional<QString> adminName)
{
    // The body does not start until the caller asks for the first snapshot. Without file bytes or
    // rows it ends there, with no snapshot and no change of state. The caller has to iterate to
    // the end, because isImporting is cleared only after the last snapshot or on an exception.
    BookImportState start = state();
    if (!start.fileBytes || start.parsedRows->isEmpty())
        co_return;
    start.isImporting = true;
    start.errorMessage.reset();
    // Holds the row list by shared pointer, so a file loaded later, which stores a new list, does
    // not alter the rows of this run.
    const BookImportRows rows = start.parsedRows;
    start.currentJob = newJob(BulkImportType::books, start.fileName, std::move(adminId), std::move(adminName),
                              countValid(*rows));
    setState(start);
    const BulkImportJobPtr job = start.currentJob;
    auto run = ref().read(bulkOperationsRepositoryProvider)->executeBookImport(job, rows);
    bool broken = true;
    try {
        auto it = co_await run.begin();
        while (it != run.end()) {
            BulkImportJobPtr snapshot = *it;
            // Read again for each snapshot, since the consumer and other calls can change the
            // state between two of them.
            BookImportState next = state();
            next.currentJob = snapshot;
            setState(next);
            co_yield snapshot;
            co_await ++it;
        }
        broken = false;
    } catch (...) {
        // Clears the importing mark before passing the exception on; runImport then turns it into
        // the error message.
        BookImportState next = state();
        next.isImporting = false;
        setState(next);
        throw;
    }
    if (!broken) {
        BookImportState next = state();
        next.isImporting = false;
        setState(next);
    }
}

QCoro::Task<void> BookImportNotifier::runImport(QString adminId, std::optional<QString> adminName)
{
    std::optional<QString> failure;
    try {
        auto run = commitImport(std::move(adminId), std::move(adminName));
        QCORO_FOREACH(const BulkImportJobPtr &job, run)
        {
            // The message takes its numbers from the snapshot: 12 successful records and 30 copies
            // give "Import finished: 12 titles, 30 copies created."
            if (finishedWell(*job)) {
                ref().invalidate(bulkImportHistoryProvider);
                VeskoNotificationService::instance().showSuccess(
                    QStringLiteral("Import finished: %1 titles, %2 copies created.")
                        .arg(job->successfulRecords)
                        .arg(job->totalCopiesCreated));
            }
        }
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    // By now commitImport has cleared isImporting, so this adds the message to a state that is
    // already idle.
    if (failure) {
        BookImportState next = state();
        next.errorMessage = failure;
        setState(next);
    }
}

// --- users ---------------------------------------------------------------------------------------

QCoro::Task<void> UserImportNotifier::loadFile(QByteArray bytes, QString fileName)
{
    // Follows the same steps as the book import, on the separate user state, so the two loads do
    // not disturb each other's file or rows.
    UserImportState next = state();
    next.fileName = fileName;
    next.fileBytes = bytes;
    next.isValidating = true;
    next.errorMessage.reset();
    setState(next);
    std::optional<QString> failure;
    QList<UserImportRow> rows;
    try {
        rows = co_await ref().read(bulkOperationsRepositoryProvider)->parseAndValidateUsers(bytes, fileName);
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    UserImportState done = state();
    done.isValidating = false;
    if (failure)
        done.errorMessage = failure;
    else
        done.parsedRows = std::make_shared<QList<UserImportRow>>(std::move(rows));
    setState(done);
}

QCoro::AsyncGenerator<BulkImportJobPtr> UserImportNotifier::commitImport(QString adminId,
                                                                         std::optional<QString> adminName)
{
    // Same contract as the book import: started by the first request for a snapshot, and to be
    // iterated to the end.
    UserImportState start = state();
    if (!start.fileBytes || start.parsedRows->isEmpty())
        co_return;
    start.isImporting = true;
    start.errorMessage.reset();
    const UserImportRows rows = start.parsedRows;
    start.currentJob = newJob(BulkImportType::users, start.fileName, std::move(adminId), std::move(adminName),
                              countValid(*rows));
    setState(start);
    const BulkImportJobPtr job = start.currentJob;
    auto run = ref().read(bulkOperationsRepositoryProvider)->executeUserImport(job, rows);
    bool broken = true;
    try {
        auto it = co_await run.begin();
        while (it != run.end()) {
            BulkImportJobPtr snapshot = *it;
            UserImportState next = state();
            next.currentJob = snapshot;
            setState(next);
            co_yield snapshot;
            co_await ++it;
        }
        broken = false;
    } catch (...) {
        UserImportState next = state();
        next.isImporting = false;
        setState(next);
        throw;
    }
    if (!broken) {
        // Only a run that reached its end gets here. The credentials are rebuilt from the list
        // that was handed to the repository, and the old entries are cleared first so a second
        // import does not add to those of the first. They are published in the same setState that
        // ends the import, so a listener sees both together.
        UserImportState next = state();
        next.isImporting = false;
        next.generatedCredentials.clear();
        for (const UserImportRow &row : *rows)
            next.generatedCredentials.append(BulkUserCredentialExport::fromRow(row));
        setState(next);
    }
}

QCoro::Task<void> UserImportNotifier::runImport(QString adminId, std::optional<QString> adminName)
{
    std::optional<QString> failure;
    try {
        auto run = commitImport(std::move(adminId), std::move(adminName));
        QCORO_FOREACH(const BulkImportJobPtr &job, run)
        {
            // Progress snapshots fail this test and pass by silently; they have already reached
            // the state inside commitImport.
            if (finishedWell(*job)) {
                ref().invalidate(bulkImportHistoryProvider);
                VeskoNotificationService::instance().showSuccess(
                    QStringLiteral("User import finished: %1 accounts provisioned.")
                        .arg(job->successfulRecords));
            }
        }
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    }
    if (failure) {
        UserImportState next = state();
        next.errorMessage = failure;
        setState(next);
    }
}
