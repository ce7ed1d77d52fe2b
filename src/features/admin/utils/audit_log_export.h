#pragma once

#include "features/admin/models/audit_log_models.h"

#include <QDate>
#include <QStringList>

// The audit trail's CSV export: its columns, one row's fields and the file name.
namespace audit_export {

constexpr int rowLimit = 2000;

QStringList headers();
// Raw fields: UTC time, stored code, actor name, Library ID and id, entity, details as compact
// JSON in the server's order.
QStringList fields(const AuditLogEntry &entry);
// "vesko_audit_logs_2025-06-10.csv"
QString fileName(const QDate &localDate);

} // namespace audit_export
