#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace pagora::backend {

// The auth service's user object, kept whole; accessors for the fields the module reads.
struct User {
    QJsonObject json;

    QString id() const { return json.value(QLatin1String("id")).toString(); }
    QString email() const { return json.value(QLatin1String("email")).toString(); }
    QString role() const { return json.value(QLatin1String("role")).toString(); }
    QJsonObject userMetadata() const { return json.value(QLatin1String("user_metadata")).toObject(); }
    QJsonObject appMetadata() const { return json.value(QLatin1String("app_metadata")).toObject(); }

    static std::optional<User> fromJson(const QJsonObject &o);
};

// A signed-in session as the token endpoint answers it (and as it is stored).
struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType;
    qint64 expiresIn = 0;
    qint64 expiresAt = 0; // unix seconds
    User user;

    // Expired or expiring within `marginSeconds` of `nowSecs` (unix seconds).
    bool expiresWithin(qint64 marginSeconds, qint64 nowSecs) const
    {
        return expiresAt - nowSecs <= marginSeconds;
    }

    QJsonObject toJson() const;
    // Reads a token answer; expires_at is computed from expires_in when absent.
    static std::optional<Session> fromJson(const QJsonObject &o, qint64 nowSecs);
};

enum class AuthChangeEvent {
    initialSession,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    passwordRecovery,
};

QString authChangeEventName(AuthChangeEvent e); // "INITIAL_SESSION", "SIGNED_IN", ...

// Fields of a user update; unset members are not sent.
struct UserAttributes {
    std::optional<QString> password;
    std::optional<QJsonObject> data; // merged into user_metadata
    std::optional<QString> email;

    QJsonObject toJson() const;
};

} // namespace pagora::backend
