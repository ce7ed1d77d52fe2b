#pragma once

#include <QString>

enum class UserRole { admin, student, faculty, unknown };

namespace UserRoles {
// Upper-cases (no trimming) and compares exactly; anything else is unknown.
UserRole fromString(const QString &text);
// "ADMIN", "STUDENT", "FACULTY", "UNKNOWN".
QString toString(UserRole role);
} // namespace UserRoles
