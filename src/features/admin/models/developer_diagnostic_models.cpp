/*
 * Names the health states and folds four subsystem checks into one verdict, where the worst known
 * state wins.
 */
#include "features/admin/models/developer_diagnostic_models.h"

#include <array>

QString diagnosticHealthStatusName(DiagnosticHealthStatus status)
{
    switch (status) {
    case DiagnosticHealthStatus::healthy:
        return QStringLiteral("HEALTHY");
    case DiagnosticHealthStatus::degraded:
        return QStringLiteral("DEGRADED");
    case DiagnosticHealthStatus::unavailable:
        return QStringLiteral("UNAVAILABLE");
    case DiagnosticHealthStatus::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// Order matters: unavailable is looked for before degraded, and healthy needs all four. Three
// healthy checks and one unknown give unknown, but with one degraded and one unknown the answer is
// degraded, because a known problem outranks a missing result.
DiagnosticHealthStatus SystemHealthSnapshot::overallStatus() const
{
    const std::array<DiagnosticHealthStatus, 4> counted{internet.status, supabaseApi.status,
                                                        authSession.status, databaseRead.status};
    auto any = [&](DiagnosticHealthStatus s) {
        return std::find(counted.begin(), counted.end(), s) != counted.end();
    };
    if (any(DiagnosticHealthStatus::unavailable))
        return DiagnosticHealthStatus::unavailable;
    if (any(DiagnosticHealthStatus::degraded))
        return DiagnosticHealthStatus::degraded;
    if (std::all_of(counted.begin(), counted.end(),
                    [](DiagnosticHealthStatus s) { return s == DiagnosticHealthStatus::healthy; }))
        return DiagnosticHealthStatus::healthy;
    return DiagnosticHealthStatus::unknown;
}
