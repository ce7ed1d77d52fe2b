#pragma once

#include "features/auth/models/profile.h"
#include "features/auth/models/user_role.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// What UsersFilter::copyWith replaces besides the page.
struct UsersFilterChanges {
    std::optional<QString> searchQuery;
    std::optional<UserRole> roleFilter;
    std::optional<bool> isActiveFilter;
    bool clearRole = false;
    bool clearActive = false;
};

// The member directory's query.
struct UsersFilter {
    QString searchQuery;                // trimmed before use; blank: no search
    std::optional<UserRole> roleFilter; // none and unknown: every role
    std::optional<bool> isActiveFilter; // none: every status
    int page = 0;                       // zero-based
    int pageSize = 15;

    // The page is always given; pageSize never changes.
    UsersFilter copyWith(int newPage, const UsersFilterChanges &changes) const;
    UsersFilter copyWith(int newPage) const;

    bool operator==(const UsersFilter &) const = default;
};

// One page of the directory and how many members match the filter in all.
struct UserDirectoryResult {
    QList<Profile> users;
    int total = 0;

    bool operator==(const UserDirectoryResult &) const = default;
};

// "total", "students", "faculty", "admins", "active".
using UserSummaryCounts = QMap<QString, int>;
UserSummaryCounts emptyUserSummary();

struct AccountActionResult {
    bool success = false;
    std::optional<QString> message; // on success
    std::optional<QString> error;   // on failure

    static AccountActionResult ok(const QString &message) { return {true, message, std::nullopt}; }
    static AccountActionResult failed(const QString &error) { return {false, std::nullopt, error}; }
    bool operator==(const AccountActionResult &) const = default;
};

struct DeletionEligibilityResult {
    bool canDelete = false;
    std::optional<QString> reason;

    // Throws pagora::Exception when a known key holds a value of the wrong type.
    static DeletionEligibilityResult fromJson(const QJsonObject &json);
    bool operator==(const DeletionEligibilityResult &) const = default;
};

struct UserCreationResult {
    std::optional<Profile> user;
    bool success = false;
    std::optional<QString> error;

    bool operator==(const UserCreationResult &) const = default;
};

// The batch-year rule of the account forms, on the trimmed text: none when valid (empty is).
std::optional<QString> batchYearError(const QString &text, int currentYear);

// What the register form sends.
struct RegistrationRequest {
    QString libraryId; // trimmed, lower case
    QString fullName;
    UserRole role = UserRole::student;
    std::optional<QString> department;
    std::optional<QString> batchYear;
    QString initialPassword;

    bool operator==(const RegistrationRequest &) const = default;
};

// Removes every "Exception: " that is not the end of a longer name from a message.
QString withoutExceptionPrefixes(QString text);
