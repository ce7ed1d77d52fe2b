#pragma once

#include "features/admin/models/bulk_import_models.h"
#include "features/admin/utils/bulk_file_parser.h"

#include <QByteArray>
#include <QCoroAsyncGenerator>
#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <functional>
#include <memory>

namespace pagora::backend {
class SupabaseClient;
}

// The bulk import's backend and local operations.
class BulkOperationsRepository {
public:
    virtual ~BulkOperationsRepository() = default;

    // Raise SheetFormatError for unreadable sheets or missing columns; backend errors pass on.
    virtual QCoro::Task<QList<BookImportRow>> parseAndValidateBooks(QByteArray bytes, QString fileName) = 0;
    virtual QCoro::Task<QList<Category>> fetchCategories() = 0;
    virtual QCoro::Task<QList<UserImportRow>> parseAndValidateUsers(QByteArray bytes, QString fileName) = 0;

    // Lazy streams of the same job object; a listener that stops listening stops the run at the
    // next snapshot. A history save failure ends the stream with that error.
    virtual QCoro::AsyncGenerator<BulkImportJobPtr> executeBookImport(BulkImportJobPtr job,
                                                                      BookImportRows rows) = 0;
    virtual QCoro::AsyncGenerator<BulkImportJobPtr> executeUserImport(BulkImportJobPtr job,
                                                                      UserImportRows rows) = 0;

    // The local history under "vesko_bulk_import_history_v1" (newest first, at most 50).
    virtual QCoro::Task<void> saveImportJob(BulkImportJob job) = 0;
    virtual QCoro::Task<QList<BulkImportJob>> fetchImportHistory() = 0;

    // Pure builders.
    static QString generateBookCsvTemplate(const QList<Category> &categories);
    static QByteArray generateBookExcelTemplate(const QList<Category> &categories);
    static QString generateUserCsvTemplate();
    static QByteArray generateUserExcelTemplate();
    // Every field escaped (and guarded against spreadsheet formulas); name and notes always quoted.
    static QString generateCredentialsCsv(const QList<BulkUserCredentialExport> &credentials);
};

// The column of each field, -1 when the header lacks it.
struct BookSheetColumns {
    int title = -1, author = -1, category = -1, quantity = -1, price = -1, location = -1, publisher = -1,
        language = -1, subject = -1, isbn = -1, imageUrl = -1;
};
struct UserSheetColumns {
    int fullName = -1, role = -1, libraryId = -1, department = -1, batchYear = -1;
};

// A stored title as validation compares it.
struct StoredTitle {
    QString id;
    QString title;
    QString author;
    QString categoryId;
    QString isbn;
};

// The validation rules without the backend (the repository feeds them its reads).
namespace BulkSheetRules {
QString emptyFileMessage();
// Raise SheetFormatError when a required column is missing.
BookSheetColumns bookColumns(const QStringList &header);
UserSheetColumns userColumns(const QStringList &header);
QList<BookImportRow> validateBooks(const SheetRows &sheet, const BookSheetColumns &columns,
                                   const QList<Category> &categories, const QList<StoredTitle> &titles);
// existingIds: lower-cased Library IDs in use.
QList<UserImportRow> validateUsers(const SheetRows &sheet, const UserSheetColumns &columns,
                                   const QSet<QString> &existingIds);
// Digits and points kept; unreadable or negative gives 0.
double parsePrice(const QString &text);
int parseQuantity(const QString &text);
} // namespace BulkSheetRules

// A temporary password: 12 letters and digits, both kinds present, from the system's secure source.
QString generateTemporaryPassword();

class SupabaseBulkOperationsRepository : public BulkOperationsRepository {
public:
    static inline const QString historyKey = QStringLiteral("vesko_bulk_import_history_v1");
    static constexpr int historyLimit = 50;
    static constexpr int bookBatchSize = 10;
    static constexpr int userBatchSize = 5;

    explicit SupabaseBulkOperationsRepository(pagora::backend::SupabaseClient *client);

    QCoro::Task<QList<BookImportRow>> parseAndValidateBooks(QByteArray bytes, QString fileName) override;
    QCoro::Task<QList<Category>> fetchCategories() override;
    QCoro::Task<QList<UserImportRow>> parseAndValidateUsers(QByteArray bytes, QString fileName) override;
    QCoro::AsyncGenerator<BulkImportJobPtr> executeBookImport(BulkImportJobPtr job,
                                                              BookImportRows rows) override;
    QCoro::AsyncGenerator<BulkImportJobPtr> executeUserImport(BulkImportJobPtr job,
                                                              UserImportRows rows) override;
    QCoro::Task<void> saveImportJob(BulkImportJob job) override;
    QCoro::Task<QList<BulkImportJob>> fetchImportHistory() override;

    // The synchronous halves of the two history operations.
    static void saveJobNow(const BulkImportJob &job);
    static QList<BulkImportJob> readHistoryNow();

private:
    QCoro::Task<QList<StoredTitle>> fetchAllTitles();
    QCoro::Task<QSet<QString>> fetchAllLibraryIds();
    QCoro::Task<void> importBookRow(BulkImportJobPtr job, BookImportRow *row);
    QCoro::Task<QString> nextLibraryId(UserImportRow *row, QHash<QString, int> *counters);
    QCoro::Task<void> createAccount(BulkImportJobPtr job, UserImportRow *row, QHash<QString, int> *counters);

    pagora::backend::SupabaseClient *m_client;
};
