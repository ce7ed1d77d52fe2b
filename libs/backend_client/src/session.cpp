/*
 * Converts sessions, users and user changes between their C++ types and the JSON exchanged with
 * the auth service. Session::toJson() writes the same keys that Session::fromJson() reads, so a
 * stored session can be restored. Parsing reports unusable input as nullopt instead of throwing.
 */
#include "backend_client/session.h"

namespace pagora::backend {

std::optional<User> User::fromJson(const QJsonObject &o)
{
    // The id is the one required field; the whole object is kept as it came.
    if (o.value(QLatin1String("id")).toString().isEmpty())
        return std::nullopt;
    return User{o};
}

QJsonObject Session::toJson() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},   {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("expires_in"), expiresIn},       {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("refresh_token"), refreshToken}, {QStringLiteral("user"), user.json},
    };
}

std::optional<Session> Session::fromJson(const QJsonObject &o, qint64 nowSecs)
{
    Session s;
    s.accessToken = o.value(QLatin1String("access_token")).toString();
    s.refreshToken = o.value(QLatin1String("refresh_token")).toString();
    // Both tokens are required, as a session without a refresh token could not be renewed.
    if (s.accessToken.isEmpty() || s.refreshToken.isEmpty())
        return std::nullopt;
    s.tokenType = o.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    s.expiresIn = static_cast<qint64>(o.value(QLatin1String("expires_in")).toDouble(0));
    const QJsonValue at = o.value(QLatin1String("expires_at"));
    // An absolute expiry wins over a relative one. Without it, nowSecs 1000 and expires_in 3600
    // give 4600.
    s.expiresAt = at.isDouble() ? static_cast<qint64>(at.toDouble()) : nowSecs + s.expiresIn;
    // Not checked by User::fromJson(), so a missing user gives an empty one and does not reject
    // the session.
    s.user = User{o.value(QLatin1String("user")).toObject()};
    return s;
}

QString authChangeEventName(AuthChangeEvent e)
{
    switch (e) {
    case AuthChangeEvent::initialSession:
        return QStringLiteral("INITIAL_SESSION");
    case AuthChangeEvent::signedIn:
        return QStringLiteral("SIGNED_IN");
    case AuthChangeEvent::signedOut:
        return QStringLiteral("SIGNED_OUT");
    case AuthChangeEvent::tokenRefreshed:
        return QStringLiteral("TOKEN_REFRESHED");
    case AuthChangeEvent::userUpdated:
        return QStringLiteral("USER_UPDATED");
    case AuthChangeEvent::passwordRecovery:
        return QStringLiteral("PASSWORD_RECOVERY");
    }
    return {};
}

// Unset fields are left out, while a field set to an empty value is still sent.
QJsonObject UserAttributes::toJson() const
{
    QJsonObject o;
    if (email)
        o.insert(QStringLiteral("email"), *email);
    if (password)
        o.insert(QStringLiteral("password"), *password);
    if (data)
        o.insert(QStringLiteral("data"), *data);
    return o;
}

} // namespace pagora::backend
