#pragma once

#include "core/services/diagnostic_log.h"

#include <QString>
#include <optional>
#include <vector>

// Form rules of the developer console and the staff settings page; each gives the message shown
// under a field, or none.
namespace DeveloperConsoleRules {

std::optional<QString> gatePasscodeError(const QString &passcode);

struct PasscodeChangeErrors {
    std::optional<QString> current;
    std::optional<QString> next;
    std::optional<QString> confirmation;
    bool ok() const { return !current && !next && !confirmation; }
};
PasscodeChangeErrors validatePasscodeChange(const QString &current, const QString &next,
                                            const QString &confirmation);

std::optional<QString> maintenanceTitleError(const QString &title);
std::optional<QString> maintenanceMessageError(const QString &message);

struct PasswordErrors {
    std::optional<QString> current;
    std::optional<QString> next;
    std::optional<QString> confirmation;
    bool ok() const { return !current && !next && !confirmation; }
};
// The administrator accounts dialog: new and confirmation.
PasswordErrors validateAdminPassword(const QString &next, const QString &confirmation);
// The settings page's dialog: current, new and confirmation.
PasswordErrors validateOwnPassword(const QString &current, const QString &next, const QString &confirmation);

// The log entries that pass the severity filter and the (trimmed) search text, in order.
std::vector<DiagnosticLogEntry> filterLogs(const std::vector<DiagnosticLogEntry> &entries,
                                           const QString &query, std::optional<DiagnosticSeverity> severity);

// The error text with a leading "Exception:" and the blanks after it removed.
QString withoutExceptionPrefix(const QString &text);

} // namespace DeveloperConsoleRules
