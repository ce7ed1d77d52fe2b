/*
 * Looks up each setting afresh on every call, so a changed environment variable shows at the next
 * call. Blank values count as absent for the single settings, while the endpoint list stops at the
 * first source that exists, even if it yields no entries.
 */
#include "core/config/deployment_settings.h"

#include <QSettings>

namespace DeploymentSettings {

std::optional<QString> temporaryPassword()
{
    // Not trimmed, unlike the other settings: spaces are part of the password.
    const QString value = qEnvironmentVariable("PAGORA_TEMPORARY_PASSWORD");
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> developerPasscode()
{
    const QString value = qEnvironmentVariable("PAGORA_DEVELOPER_PASSCODE").trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString mailDomain()
{
    const QString value = qEnvironmentVariable("PAGORA_MAIL_DOMAIN").trimmed();
    return value.isEmpty() ? QStringLiteral("library.pagora.test") : value;
}

QStringList reachabilityEndpoints()
{
    auto clean = [](const QStringList &list) {
        QStringList out;
        for (const QString &s : list)
            if (!s.trimmed().isEmpty())
                out << s.trimmed();
        return out;
    };
    // Tests for presence, not content: a variable set to an empty string gives an empty list and
    // skips both the stored value and the built-in addresses.
    if (qEnvironmentVariableIsSet("PAGORA_REACHABILITY_ENDPOINTS"))
        return clean(qEnvironmentVariable("PAGORA_REACHABILITY_ENDPOINTS").split(QLatin1Char(',')));
    QSettings settings(QStringLiteral("Pagora"), QStringLiteral("Pagora"));
    const QVariant stored = settings.value(QStringLiteral("connectivity/endpoints"));
    if (stored.isValid()) {
        // The stored value may be a real list or one comma-separated string; both end up in the
        // same cleaning step.
        const QStringList list = stored.typeId() == QMetaType::QStringList
                                     ? stored.toStringList()
                                     : stored.toString().split(QLatin1Char(','));
        return clean(list);
    }
    return {
        QStringLiteral("https://www.gstatic.com/generate_204"),
        QStringLiteral("https://www.cloudflare.com/cdn-cgi/trace"),
        QStringLiteral("https://dns.google/resolve?name=example.com&type=A"),
    };
}

} // namespace DeploymentSettings
