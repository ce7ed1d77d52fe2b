/*
 * Translates account roles between backend text and the enum; texts outside the three known names
 * collapse into unknown, so the original wording cannot be recovered.
 */
#include "features/auth/models/user_role.h"

namespace UserRoles {

UserRole fromString(const QString &text)
{
    // "student" and "Student" both match, while " ADMIN" with its leading blank ends as unknown.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("ADMIN"))
        return UserRole::admin;
    if (upper == QLatin1String("STUDENT"))
        return UserRole::student;
    if (upper == QLatin1String("FACULTY"))
        return UserRole::faculty;
    return UserRole::unknown;
}

QString toString(UserRole role)
{
    switch (role) {
    case UserRole::admin:
        return QStringLiteral("ADMIN");
    case UserRole::student:
        return QStringLiteral("STUDENT");
    case UserRole::faculty:
        return QStringLiteral("FACULTY");
    case UserRole::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

} // namespace UserRoles
