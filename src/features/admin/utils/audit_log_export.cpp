/*
 * Defines the CSV form of the audit trail: column titles, the fields of one entry and the dated
 * file name. Titles and fields match by position alone, eight of each, so a column has to be added
 * or moved in both lists.
 */
#include "features/admin/utils/audit_log_export.h"

namespace audit_export {

QStringList headers()
{
    return {QStringLiteral("Timestamp (UTC)"), QStringLiteral("Action"),
            QStringLiteral("Actor Name"),      QStringLiteral("Actor Library ID"),
            QStringLiteral("Actor UUID"),      QStringLiteral("Entity Type"),
            QStringLiteral("Entity ID"),       QStringLiteral("Details (JSON)")};
}

QStringList fields(const AuditLogEntry &entry)
{
    // An absent name or Library ID becomes an empty field, so that the later columns keep their
    // places.
    return {entry.timestampUtcText(),
            entry.action,
            entry.adminName.value_or(QString()),
            entry.adminLibraryId.value_or(QString()),
            entry.adminId,
            entry.entityType,
            entry.entityId,
            entry.detailsCompactJson()};
}

QString fileName(const QDate &localDate)
{
    return QStringLiteral("vesko_audit_logs_") + localDate.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".csv");
}

} // namespace audit_export
