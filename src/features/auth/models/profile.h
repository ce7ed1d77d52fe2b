#pragma once

#include "features/auth/models/user_role.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// One account's row of the backend table "profiles".
struct Profile {
    QString id;
    QString libraryId; // stored lower case
    QString fullName;
    UserRole role = UserRole::unknown;
    std::optional<QString> department;
    std::optional<QString> batchYear;
    bool isActive = false;
    bool requiresPasswordChange = false;
    std::optional<QDateTime> createdAt; // local time

    // Throws pagora::Exception when a text column holds no text or a flag no boolean.
    // The row's "requires_password_change" wins over the fallback; without both, false.
    static Profile fromJson(const QJsonObject &row,
                            std::optional<bool> requiresPasswordChange = std::nullopt);
    QJsonObject toJson() const;

    bool operator==(const Profile &) const = default;
};
