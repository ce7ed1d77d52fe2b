#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace AuthUtils {

inline const QString invalidCredentialsMessage = QStringLiteral("Invalid Library ID or password.");

// "<library id trimmed, lower case>@<institution mail domain>".
QString libraryIdToEmail(const QString &libraryId);

// True when the lower-cased text names bad credentials.
bool mentionsInvalidCredentials(const QString &text);

// The message shown for a failed sign-in.
QString mapAuthError(const std::exception &error);

// The first broken password rule's message, or none. The temporary password is the
// deployment's (PAGORA_TEMPORARY_PASSWORD); without one, rule 2 is skipped.
std::optional<QString> validatePassword(const QString &newPassword,
                                        const std::optional<QString> &currentPassword,
                                        bool currentIsTemporary);
std::optional<QString> validatePassword(const QString &newPassword,
                                        const std::optional<QString> &currentPassword,
                                        bool currentIsTemporary,
                                        const std::optional<QString> &temporaryPassword);

} // namespace AuthUtils
