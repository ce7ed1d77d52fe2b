#pragma once

#include "features/admin/models/book_models.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Declared in this order.
enum class BulkImportType { books, users };
enum class BulkJobStatus {
    pending,
    validating,
    validated,
    processing,
    completed,
    completedWithErrors,
    failed
};
enum class BulkRowStatus { valid, invalid, duplicate, success, failed };

namespace BulkImportTypes {
QString name(BulkImportType type); // "books", "users"
}

namespace BulkJobStatuses {
QString name(BulkJobStatus status); // the member's name
// Lower-cased: "completed", "completed_with_errors"/"completedwitherrors", "failed", "processing",
// "validating", "validated"; anything else (or none) is pending.
BulkJobStatus parse(const std::optional<QString> &text);
} // namespace BulkJobStatuses

namespace BulkRowStatuses {
QString label(BulkRowStatus status); // "Valid", "Invalid", "Duplicate", "Success", "Failed"
}

// One import run. Changed in place while it runs; the executions hand out the same object.
struct BulkImportJob {
    QString id;
    BulkImportType type = BulkImportType::books;
    QString fileName;
    QString adminId;
    std::optional<QString> adminName;
    QDateTime startTime;
    std::optional<QDateTime> completionTime;
    BulkJobStatus status = BulkJobStatus::pending;
    int totalRecords = 0;
    int successfulRecords = 0;
    int failedRecords = 0;
    int skippedDuplicates = 0;
    int totalCopiesCreated = 0;
    QStringList errorLogs;

    // All 14 keys ("admin_name" and "completion_time" may be null).
    QJsonObject toJson() const;
    // Lenient: defaults for missing members; raises pagora::Exception when "id" or "type" is not text.
    static BulkImportJob fromJson(const QJsonObject &map);
};

using BulkImportJobPtr = std::shared_ptr<BulkImportJob>;

struct BookImportRow {
    int rowNumber = 0;
    QString title;
    QString author;
    QString categoryCode;
    double price = 0;
    int quantity = 1;
    std::optional<QString> location;
    std::optional<QString> publisher;
    std::optional<QString> language;
    std::optional<QString> subject;
    std::optional<QString> isbn;
    std::optional<QString> imageUrl;
    BulkRowStatus status = BulkRowStatus::valid;
    std::optional<QString> message;
    std::optional<Category> category;
    bool isExistingTitle = false;
    std::optional<QString> existingTitleId;
    QStringList createdAccessionNumbers;
};

struct UserImportRow {
    int rowNumber = 0;
    QString fullName;
    QString role; // "STUDENT" or "FACULTY"
    std::optional<QString> libraryId;
    std::optional<QString> department;
    std::optional<QString> batchYear;
    BulkRowStatus status = BulkRowStatus::valid;
    std::optional<QString> message;
    std::optional<QString> assignedLibraryId;
    std::optional<QString> temporaryPassword; // held only here, for the credentials report
};

// The rows are shared with the running import, which updates them in place.
using BookImportRows = std::shared_ptr<QList<BookImportRow>>;
using UserImportRows = std::shared_ptr<QList<UserImportRow>>;

struct BulkValidationSummary {
    int total = 0;
    int valid = 0;
    int invalid = 0;
    int duplicate = 0;
    int existingTitles = 0;
    int toCreate = 0;

    static BulkValidationSummary ofBooks(const QList<BookImportRow> &rows);
    static BulkValidationSummary ofUsers(const QList<UserImportRow> &rows);
    friend bool operator==(const BulkValidationSummary &, const BulkValidationSummary &) = default;
};

struct BulkUserCredentialExport {
    int rowNumber = 0;
    QString fullName;
    QString libraryId;
    QString temporaryPassword;
    QString role;
    QString status;
    std::optional<QString> notes;

    // The line of the report for a row after its run: "N/A" without an ID, "—" without a password.
    static BulkUserCredentialExport fromRow(const UserImportRow &row);
};

// What the import tabs show; every change makes a new state. The rows and the job are the objects
// a running import updates in place.
struct BookImportState {
    std::optional<QString> fileName;
    std::optional<QByteArray> fileBytes;
    bool isValidating = false;
    bool isImporting = false;
    BookImportRows parsedRows = std::make_shared<QList<BookImportRow>>();
    BulkImportJobPtr currentJob;
    std::optional<QString> errorMessage;

    BulkValidationSummary summary() const { return BulkValidationSummary::ofBooks(*parsedRows); }
};

struct UserImportState {
    std::optional<QString> fileName;
    std::optional<QByteArray> fileBytes;
    bool isValidating = false;
    bool isImporting = false;
    UserImportRows parsedRows = std::make_shared<QList<UserImportRow>>();
    BulkImportJobPtr currentJob;
    std::optional<QString> errorMessage;
    QList<BulkUserCredentialExport> generatedCredentials;

    BulkValidationSummary summary() const { return BulkValidationSummary::ofUsers(*parsedRows); }
};
