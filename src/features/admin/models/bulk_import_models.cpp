#include "features/admin/models/bulk_import_models.h"

#include "async/exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

QString localIso(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> parseTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toLocalTime();
}

int readCount(const QJsonObject &map, const QString &key)
{
    const QJsonValue v = map.value(key);
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0)
        return 0;
    return static_cast<int>(d);
}

QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isNull() || v.isUndefined())
        return QStringLiteral("null");
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    QJsonArray wrap{v};
    const QByteArray compact = QJsonDocument(wrap).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(compact.mid(1, compact.size() - 2));
}

} // namespace

QString BulkImportTypes::name(BulkImportType type)
{
    return type == BulkImportType::users ? QStringLiteral("users") : QStringLiteral("books");
}

QString BulkJobStatuses::name(BulkJobStatus status)
{
    switch (status) {
    case BulkJobStatus::pending:
        return QStringLiteral("pending");
    case BulkJobStatus::validating:
        return QStringLiteral("validating");
    case BulkJobStatus::validated:
        return QStringLiteral("validated");
    case BulkJobStatus::processing:
        return QStringLiteral("processing");
    case BulkJobStatus::completed:
        return QStringLiteral("completed");
    case BulkJobStatus::completedWithErrors:
        return QStringLiteral("completedWithErrors");
    case BulkJobStatus::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("pending");
}

BulkJobStatus BulkJobStatuses::parse(const std::optional<QString> &text)
{
    if (!text)
        return BulkJobStatus::pending;
    const QString lower = text->toLower();
    if (lower == QLatin1String("completed"))
        return BulkJobStatus::completed;
    if (lower == QLatin1String("completed_with_errors") || lower == QLatin1String("completedwitherrors"))
        return BulkJobStatus::completedWithErrors;
    if (lower == QLatin1String("failed"))
        return BulkJobStatus::failed;
    if (lower == QLatin1String("processing"))
        return BulkJobStatus::processing;
    if (lower == QLatin1String("validating"))
        return BulkJobStatus::validating;
    if (lower == QLatin1String("validated"))
        return BulkJobStatus::validated;
    return BulkJobStatus::pending;
}

QString BulkRowStatuses::label(BulkRowStatus status)
{
    switch (status) {
    case BulkRowStatus::valid:
        return QStringLiteral("Valid");
    case BulkRowStatus::invalid:
        return QStringLiteral("Invalid");
    case BulkRowStatus::duplicate:
        return QStringLiteral("Duplicate");
    case BulkRowStatus::success:
        return QStringLiteral("Success");
    case BulkRowStatus::failed:
        return QStringLiteral("Failed");
    }
    return QStringLiteral("Valid");
}

QJsonObject BulkImportJob::toJson() const
{
    QJsonArray logs;
    for (const QString &line : errorLogs)
        logs.append(line);
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), BulkImportTypes::name(type)},
        {QStringLiteral("file_name"), fileName},
        {QStringLiteral("admin_id"), adminId},
        {QStringLiteral("admin_name"), adminName ? QJsonValue(*adminName) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("start_time"), localIso(startTime)},
        {QStringLiteral("completion_time"),
         completionTime ? QJsonValue(localIso(*completionTime)) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("status"), BulkJobStatuses::name(status)},
        {QStringLiteral("total_records"), totalRecords},
        {QStringLiteral("successful_records"), successfulRecords},
        {QStringLiteral("failed_records"), failedRecords},
        {QStringLiteral("skipped_duplicates"), skippedDuplicates},
        {QStringLiteral("total_copies_created"), totalCopiesCreated},
        {QStringLiteral("error_logs"), logs},
    };
}

BulkImportJob BulkImportJob::fromJson(const QJsonObject &map)
{
    const QJsonValue id = map.value(QStringLiteral("id"));
    const QJsonValue type = map.value(QStringLiteral("type"));
    if (!id.isString() || !type.isString())
        throw pagora::Exception(QStringLiteral("Import job entry without id or type"));
    BulkImportJob job;
    job.id = id.toString();
    job.type = type.toString().toLower().contains(QLatin1String("user")) ? BulkImportType::users
                                                                         : BulkImportType::books;
    const QJsonValue file = map.value(QStringLiteral("file_name"));
    job.fileName = file.isString() ? file.toString() : QStringLiteral("import_file");
    const QJsonValue admin = map.value(QStringLiteral("admin_id"));
    job.adminId = admin.isString() ? admin.toString() : QString();
    const QJsonValue adminName = map.value(QStringLiteral("admin_name"));
    if (adminName.isString())
        job.adminName = adminName.toString();
    job.startTime = parseTime(map.value(QStringLiteral("start_time"))).value_or(QDateTime::currentDateTime());
    job.completionTime = parseTime(map.value(QStringLiteral("completion_time")));
    const QJsonValue status = map.value(QStringLiteral("status"));
    job.status =
        BulkJobStatuses::parse(status.isString() ? std::optional<QString>(status.toString()) : std::nullopt);
    job.totalRecords = readCount(map, QStringLiteral("total_records"));
    job.successfulRecords = readCount(map, QStringLiteral("successful_records"));
    job.failedRecords = readCount(map, QStringLiteral("failed_records"));
    job.skippedDuplicates = readCount(map, QStringLiteral("skipped_duplicates"));
    job.totalCopiesCreated = readCount(map, QStringLiteral("total_copies_created"));
    for (const QJsonValue &line : map.value(QStringLiteral("error_logs")).toArray())
        job.errorLogs.append(jsonText(line));
    return job;
}

BulkValidationSummary BulkValidationSummary::ofBooks(const QList<BookImportRow> &rows)
{
    BulkValidationSummary s;
    s.total = static_cast<int>(rows.size());
    for (const BookImportRow &row : rows) {
        if (row.status == BulkRowStatus::valid) {
            ++s.valid;
            s.toCreate += row.quantity;
        } else if (row.status == BulkRowStatus::invalid) {
            ++s.invalid;
        } else if (row.status == BulkRowStatus::duplicate) {
            ++s.duplicate;
        }
        if (row.isExistingTitle)
            ++s.existingTitles;
    }
    return s;
}

BulkValidationSummary BulkValidationSummary::ofUsers(const QList<UserImportRow> &rows)
{
    BulkValidationSummary s;
    s.total = static_cast<int>(rows.size());
    for (const UserImportRow &row : rows) {
        if (row.status == BulkRowStatus::valid)
            ++s.valid;
        else if (row.status == BulkRowStatus::invalid)
            ++s.invalid;
        else if (row.status == BulkRowStatus::duplicate)
            ++s.duplicate;
    }
    s.toCreate = s.valid;
    return s;
}

BulkUserCredentialExport BulkUserCredentialExport::fromRow(const UserImportRow &row)
{
    BulkUserCredentialExport line;
    line.rowNumber = row.rowNumber;
    line.fullName = row.fullName;
    if (row.assignedLibraryId && !row.assignedLibraryId->isEmpty())
        line.libraryId = *row.assignedLibraryId;
    else if (row.libraryId && !row.libraryId->isEmpty())
        line.libraryId = *row.libraryId;
    else
        line.libraryId = QStringLiteral("N/A");
    line.temporaryPassword = row.temporaryPassword.value_or(QStringLiteral("—"));
    line.role = row.role;
    line.status = BulkRowStatuses::label(row.status);
    line.notes = row.message;
    return line;
}
