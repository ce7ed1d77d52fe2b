#pragma once

#include "backend_client/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The explorer's date presets, in the order of its chips.
enum class AuditTimePreset { allTime, today, last7Days, last30Days, thisMonth, custom };

// "AuditTimePreset.today" and so on.
QString auditTimePresetName(AuditTimePreset preset);

// A range of local instants; an absent bound is no limit on that side.
struct AuditDateFilter {
    AuditTimePreset preset = AuditTimePreset::allTime;
    std::optional<QDateTime> customStart = std::nullopt;
    std::optional<QDateTime> customEnd = std::nullopt;

    // The range of a preset from `now` (local). Presets subtract exact durations; custom keeps
    // the given instants as they are (defaults: midnight 30 x 24 h ago, end of today).
    static AuditDateFilter fromPreset(AuditTimePreset preset, std::optional<QDateTime> customStart = {},
                                      std::optional<QDateTime> customEnd = {},
                                      const QDateTime &now = QDateTime::currentDateTime());

    // "All Time", "Today", ...; custom: "dd/MM/yyyy – dd/MM/yyyy", or "Custom" without both bounds.
    QString label() const;

    bool operator==(const AuditDateFilter &) const = default;
};

// The fields of AuditLogFilter::copyWith; a clear flag wins over a value beside it.
struct AuditLogFilterChange {
    std::optional<QString> searchQuery = std::nullopt;
    std::optional<QString> action = std::nullopt;
    std::optional<QString> adminId = std::nullopt;
    std::optional<AuditDateFilter> dateFilter = std::nullopt;
    bool clearAction = false;
    bool clearAdminId = false;
};

struct AuditLogFilter {
    QString searchQuery = {};
    std::optional<QString> action = std::nullopt;
    std::optional<QString> adminId = std::nullopt;
    AuditDateFilter dateFilter = {};

    static AuditLogFilter initial() { return {}; }
    AuditLogFilter copyWith(const AuditLogFilterChange &change = {}) const;
    // A trimmed search, an action, an actor or a preset other than all time.
    bool hasActiveFilters() const;

    bool operator==(const AuditLogFilter &) const = default;
};

// One row of "audit_logs" with its actor. details keeps the keys in the server's order.
struct AuditLogEntry {
    QString id;
    QString adminId;
    std::optional<QString> adminName;
    std::optional<QString> adminLibraryId;
    QString action = QStringLiteral("UNKNOWN");
    QString entityType = QStringLiteral("UNKNOWN");
    QString entityId;
    QDateTime timestamp;     // local time, to the millisecond
    int timestampMicros = 0; // the microseconds past that millisecond (0 to 999)
    pagora::backend::OrderedJson details = pagora::backend::OrderedJson::object();

    // Raises pagora::Exception when "id", "admin_id", "action", "entity_type", "entity_id" or
    // "timestamp" holds a value that is not text; other irregularities give the defaults.
    static AuditLogEntry fromJson(const pagora::backend::OrderedJson &row);
    // The same from a Qt object (whose details keys are already sorted).
    static AuditLogEntry fromJson(const QJsonObject &row);

    QString actorDisplayName() const;
    QString targetDisplayName() const;
    QString targetTypeLabel() const;
    QString actionLabel() const;
    QString summaryText() const;

    // UTC, milliseconds, microseconds when not zero, "Z": 2025-06-10T04:40:00.123456Z.
    QString timestampUtcText() const;
    QString detailsCompactJson() const;
    // Two spaces a level; empty details give the three-line placeholder.
    QString detailsIndentedJson() const;
};

// One page of the explorer.
struct AuditLogQueryResult {
    QList<AuditLogEntry> entries;
    int totalCount = 0;
    int page = 1;
    int pageSize = 20;

    int totalPages() const;
};

struct AuditMetricsSummary {
    int totalMatching = 0;
    int lastDayCount = 0;                     // the whole table's last 24 hours
    std::optional<QDateTime> latestTimestamp; // the whole table's newest row
};

// An actor of the pick list.
struct AuditActor {
    QString id;
    QString name = QStringLiteral("Admin");
    QString libraryId;

    bool operator==(const AuditActor &) const = default;
};

namespace audit_texts {

// An ISO-8601 instant of the server (any number of fraction digits) in local time; none when
// it does not parse.
std::optional<QDateTime> parseInstant(const QString &text);

// Entity type label: the table, else the words of the type capitalised.
QString targetTypeLabel(const QString &entityType);
// dd/MM/yyyy HH:mm
QString shortDateTime(const QDateTime &local);
// dd/MM/yyyy at HH:mm:ss
QString fullDate(const QDateTime &local);
// "Just now", "5m ago", "3h ago", "2d ago".
QString relativeTime(const QDateTime &then, const QDateTime &now = QDateTime::currentDateTime());
// "Showing 21–40 of 41 records (Page 2 of 3)"
QString footerText(int page, int pageSize, int totalCount, int totalPages);

enum class BadgeTone { danger, success, warning, primary };
// By what the stored code contains (exact case).
BadgeTone badgeTone(const QString &action);
// The code with spaces in place of "_".
QString spacedCode(const QString &action);

} // namespace audit_texts
