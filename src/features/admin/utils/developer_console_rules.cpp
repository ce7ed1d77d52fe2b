/*
 * Checks form input and gives a message per field, or none when the input is accepted; two helpers
 * filter log entries and tidy error text. Each function works on its arguments alone and keeps no
 * state. Length limits count trimmed text, while a confirmation is compared with the new value
 * exactly as typed. Checks with several fields fill them independently, so one call can report
 * more than one problem.
 */
#include "features/admin/utils/developer_console_rules.h"

namespace DeveloperConsoleRules {

std::optional<QString> gatePasscodeError(const QString &passcode)
{
    if (passcode.trimmed().isEmpty())
        return QStringLiteral("Please enter the developer passcode.");
    return std::nullopt;
}

PasscodeChangeErrors validatePasscodeChange(const QString &current, const QString &next,
                                            const QString &confirmation)
{
    PasscodeChangeErrors e;
    if (current.isEmpty())
        e.current = QStringLiteral("Required");
    // Blanks at the ends do not count: " abc " has three characters here and is refused.
    if (next.trimmed().size() < 4)
        e.next = QStringLiteral("Must be at least 4 characters");
    if (confirmation != next)
        e.confirmation = QStringLiteral("Passcodes do not match");
    return e;
}

std::optional<QString> maintenanceTitleError(const QString &title)
{
    const QString t = title.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Maintenance title is required.");
    // The limit applies after trimming, so 100 characters with blanks around them still pass.
    if (t.size() > 100)
        return QStringLiteral("Title must be 100 characters or fewer.");
    return std::nullopt;
}

std::optional<QString> maintenanceMessageError(const QString &message)
{
    const QString t = message.trimmed();
    if (t.isEmpty())
        return QStringLiteral("Maintenance message is required.");
    if (t.size() > 500)
        return QStringLiteral("Message must be 500 characters or fewer.");
    return std::nullopt;
}

PasswordErrors validateAdminPassword(const QString &next, const QString &confirmation)
{
    PasswordErrors e;
    const QString n = next.trimmed();
    if (n.isEmpty())
        e.next = QStringLiteral("Please enter a new password.");
    else if (n.size() < 6)
        e.next = QStringLiteral("Password must be at least 6 characters.");
    // With both fields empty the two are equal, so only the new password gets a message.
    if (confirmation != next)
        e.confirmation = QStringLiteral("Passwords do not match.");
    return e;
}

PasswordErrors validateOwnPassword(const QString &current, const QString &next, const QString &confirmation)
{
    PasswordErrors e;
    // The current and new passwords are compared trimmed, so adding a blank at the end does not
    // make a different password.
    const QString c = current.trimmed();
    const QString n = next.trimmed();
    if (c.isEmpty())
        e.current = QStringLiteral("Current password is required.");
    if (n.isEmpty())
        e.next = QStringLiteral("Please enter a new password.");
    else if (n.size() < 6)
        e.next = QStringLiteral("Password must be at least 6 characters.");
    else if (n == c)
        e.next = QStringLiteral("New password must be different from current password.");
    // A blank confirmation gets its own message and is not compared, so an untouched field does
    // not read as a mismatch.
    if (confirmation.trimmed().isEmpty())
        e.confirmation = QStringLiteral("Please confirm your new password.");
    else if (confirmation != next)
        e.confirmation = QStringLiteral("Passwords do not match.");
    return e;
}

std::vector<DiagnosticLogEntry> filterLogs(const std::vector<DiagnosticLogEntry> &entries,
                                           const QString &query, std::optional<DiagnosticSeverity> severity)
{
    // Lowering the query once here and each entry below makes the search ignore case. A blank
    // query lets every entry through to the severity test alone.
    const QString q = query.trimmed().toLower();
    std::vector<DiagnosticLogEntry> out;
    for (const DiagnosticLogEntry &e : entries) {
        if (severity && e.severity != *severity)
            continue;
        // A match in either the message or the module is enough; the entry is dropped only when
        // both miss.
        if (!q.isEmpty() && !e.message.toLower().contains(q) && !e.module.toLower().contains(q))
            continue;
        out.push_back(e);
    }
    return out;
}

QString withoutExceptionPrefix(const QString &text)
{
    // The prefix is 10 characters long, matched with its exact case and removed once: "Exception:
    // Exception: x" becomes "Exception: x". Text without it is returned untrimmed.
    if (text.startsWith(QStringLiteral("Exception:")))
        return text.mid(10).trimmed();
    return text;
}

} // namespace DeveloperConsoleRules
