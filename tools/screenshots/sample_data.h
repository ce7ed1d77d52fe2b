/*
 * Builds the signed-in administrator profile that the notifications and sessions shots place in
 * their auth state.
 */
#pragma once

#include "features/auth/models/profile.h"

// Records the shots show.
namespace sample {

inline Profile admin()
{
    Profile p;
    p.id = QStringLiteral("u1");
    p.libraryId = QStringLiteral("admin01");
    p.fullName = QStringLiteral("Amara Okafor");
    p.role = UserRole::admin;
    p.isActive = true;
    return p;
}

} // namespace sample
