#include "features/admin/utils/developer_console_rules.h"
#include "qt_print.h"

#include <gtest/gtest.h>

using namespace DeveloperConsoleRules;

namespace {

using Opt = std::optional<QString>;

TEST(DeveloperRules, GatePasscode)
{
    EXPECT_EQ(gatePasscodeError(""), Opt("Please enter the developer passcode."));
    EXPECT_EQ(gatePasscodeError("   "), Opt("Please enter the developer passcode."));
    EXPECT_EQ(gatePasscodeError(" x "), std::nullopt);
}

TEST(DeveloperRules, PasscodeChange)
{
    struct Case {
        const char *name;
        QString current, next, confirmation;
        Opt currentError, nextError, confirmationError;
    } cases[] = {
        {"accepted", "old", "abcd", "abcd", {}, {}, {}},
        {"empty current", "", "abcd", "abcd", "Required", {}, {}},
        {"blank current is not empty", " ", "abcd", "abcd", {}, {}, {}},
        {"three and a blank", "old", "abc ", "abc ", {}, "Must be at least 4 characters", {}},
        {"trailing blank in new only", "old", "abcd ", "abcd", {}, {}, "Passcodes do not match"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PasscodeChangeErrors e = validatePasscodeChange(c.current, c.next, c.confirmation);
        EXPECT_EQ(e.current, c.currentError);
        EXPECT_EQ(e.next, c.nextError);
        EXPECT_EQ(e.confirmation, c.confirmationError);
    }
}

TEST(DeveloperRules, MaintenanceTexts)
{
    EXPECT_EQ(maintenanceTitleError("  "), Opt("Maintenance title is required."));
    EXPECT_EQ(maintenanceTitleError(" " + QString(100, 'a') + " "), std::nullopt);
    EXPECT_EQ(maintenanceTitleError(QString(101, 'a')), Opt("Title must be 100 characters or fewer."));
    EXPECT_EQ(maintenanceMessageError(""), Opt("Maintenance message is required."));
    EXPECT_EQ(maintenanceMessageError(QString(500, 'm') + "  "), std::nullopt);
    EXPECT_EQ(maintenanceMessageError(QString(501, 'm')), Opt("Message must be 500 characters or fewer."));
}

TEST(DeveloperRules, AdminPasswordDialog)
{
    struct Case {
        const char *name;
        QString next, confirmation;
        Opt nextError, confirmationError;
    } cases[] = {
        {"accepted", "secret1", "secret1", {}, {}},
        {"empty", "  ", "  ", "Please enter a new password.", {}},
        {"five characters", "abcde", "abcde", "Password must be at least 6 characters.", {}},
        {"confirmation with a trailing blank", "secret1", "secret1 ", {}, "Passwords do not match."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PasswordErrors e = validateAdminPassword(c.next, c.confirmation);
        EXPECT_EQ(e.next, c.nextError);
        EXPECT_EQ(e.confirmation, c.confirmationError);
    }
}

TEST(DeveloperRules, OwnPasswordDialog)
{
    struct Case {
        const char *name;
        QString current, next, confirmation;
        Opt currentError, nextError, confirmationError;
    } cases[] = {
        {"accepted (six passes here)", "old-pass1", "abc123", "abc123", {}, {}, {}},
        {"no current", " ", "abc123", "abc123", "Current password is required.", {}, {}},
        {"no new", "old", "", "x", {}, "Please enter a new password.", "Passwords do not match."},
        {"short", "old", "abc12", "abc12", {}, "Password must be at least 6 characters.", {}},
        {"same after trimming",
         "samepass1",
         " samepass1 ",
         " samepass1 ",
         {},
         "New password must be different from current password.",
         {}},
        {"no confirmation", "old", "abc123", "  ", {}, {}, "Please confirm your new password."},
        {"confirmation differs", "old", "abc123", "abc124", {}, {}, "Passwords do not match."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PasswordErrors e = validateOwnPassword(c.current, c.next, c.confirmation);
        EXPECT_EQ(e.current, c.currentError);
        EXPECT_EQ(e.next, c.nextError);
        EXPECT_EQ(e.confirmation, c.confirmationError);
    }
}

TEST(DeveloperRules, LogFilters)
{
    const QDateTime t = QDateTime::currentDateTime();
    const std::vector<DiagnosticLogEntry> log{
        {t, DiagnosticSeverity::error, "Auth", "Sign-in FAILED", {}},
        {t, DiagnosticSeverity::debug, "Cache", "warm start", {}},
        {t, DiagnosticSeverity::info, "AUTHORITY", "ok", {}},
        {t, DiagnosticSeverity::error, "Network", "timeout", {}},
    };
    auto modules = [](const std::vector<DiagnosticLogEntry> &v) {
        QStringList out;
        for (const auto &e : v)
            out << e.module;
        return out;
    };
    struct Case {
        const char *name;
        QString query;
        std::optional<DiagnosticSeverity> severity;
        QStringList expected;
    } cases[] = {
        {"all", "", {}, {"Auth", "Cache", "AUTHORITY", "Network"}},
        {"blanks are no search", "   ", {}, {"Auth", "Cache", "AUTHORITY", "Network"}},
        {"lower case finds module and message in any case", "auth", {}, {"Auth", "AUTHORITY"}},
        {"message", "failed", {}, {"Auth"}},
        {"debug only", "", DiagnosticSeverity::debug, {"Cache"}},
        {"error and search must both match", "net", DiagnosticSeverity::error, {"Network"}},
        {"nothing", "zzz", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(modules(filterLogs(log, c.query, c.severity)), c.expected);
    }
    EXPECT_EQ(diagnosticSeverityName(DiagnosticSeverity::debug), "DEBUG");
}

} // namespace
