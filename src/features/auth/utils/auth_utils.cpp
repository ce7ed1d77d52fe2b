/*
 * Turns a Library ID into the sign-in address, turns sign-in failures into messages for the user,
 * and checks new passwords against an ordered list of rules where the first broken one decides the
 * message.
 */
#include "features/auth/utils/auth_utils.h"

#include "async/exception.h"
#include "backend_client/errors.h"
#include "core/config/deployment_settings.h"

namespace AuthUtils {

QString libraryIdToEmail(const QString &libraryId)
{
    // " AB-12 " becomes "ab-12@" plus the mail domain, so case and outer spaces typed by the user
    // make no difference.
    return libraryId.trimmed().toLower() + QLatin1Char('@') + DeploymentSettings::mailDomain();
}

bool mentionsInvalidCredentials(const QString &text)
{
    const QString lower = text.toLower();
    return lower.contains(QLatin1String("invalid login credentials")) ||
           lower.contains(QLatin1String("invalid credentials")) ||
           lower.contains(QLatin1String("invalid_grant"));
}

QString mapAuthError(const std::exception &error)
{
    if (const auto *auth = dynamic_cast<const pagora::backend::AuthException *>(&error)) {
        const QString &message = auth->message();
        if (mentionsInvalidCredentials(message))
            return invalidCredentialsMessage;
        if (message.toLower().contains(QLatin1String("email not confirmed")))
            return QStringLiteral("Your library account email is not confirmed.");
        return QStringLiteral("Authentication failed: ") + message;
    }
    // Other exception types may still name bad credentials in their text. Whatever is left is
    // shown as a connection problem, whatever its cause.
    if (mentionsInvalidCredentials(pagora::errorText(error)))
        return invalidCredentialsMessage;
    return QStringLiteral("Unable to connect. Please check your internet connection.");
}

std::optional<QString> validatePassword(const QString &newPassword,
                                        const std::optional<QString> &currentPassword,
                                        bool currentIsTemporary)
{
    return validatePassword(newPassword, currentPassword, currentIsTemporary,
                            DeploymentSettings::temporaryPassword());
}

std::optional<QString> validatePassword(const QString &newPassword,
                                        const std::optional<QString> &currentPassword,
                                        bool currentIsTemporary,
                                        const std::optional<QString> &temporaryPassword)
{
    // The rules judge the trimmed text, so spaces at the ends do not count towards the length.
    const QString password = newPassword.trimmed();
    if (password.isEmpty())
        return QStringLiteral("Please enter a new password.");
    // This rule ignores case, while the next one compares exactly. A temporary password "Welcome1"
    // also rules out "WELCOME1"; a current password "Welcome1" does not.
    if (temporaryPassword && !temporaryPassword->isEmpty() &&
        password.compare(*temporaryPassword, Qt::CaseInsensitive) == 0)
        return QStringLiteral("New password cannot be \"%1\". Please choose a different password.")
            .arg(*temporaryPassword);
    if (currentPassword && !currentPassword->isEmpty() && password == *currentPassword)
        return currentIsTemporary
                   ? QStringLiteral("New password cannot be the same as your current temporary password.")
                   : QStringLiteral("New password cannot be the same as your current password.");
    // Tested after the two comparisons, so a short password equal to the temporary one gets the
    // more specific message.
    if (password.size() < 8)
        return QStringLiteral("New password must be at least 8 characters long.");
    bool letter = false;
    bool digit = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        // Only a to z and A to Z count as letters. Other characters are allowed but satisfy
        // neither condition: "abcdefg1" passes, "abcdefgh" and "1234567!" do not.
        letter = letter || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        digit = digit || (u >= u'0' && u <= u'9');
    }
    if (!letter || !digit)
        return QStringLiteral("New password must contain both letters and numbers.");
    return std::nullopt;
}

} // namespace AuthUtils
