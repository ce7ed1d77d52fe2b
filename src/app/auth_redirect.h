#pragma once

#include "features/admin/models/admin_workspace_mode.h"
#include "features/auth/models/auth_state.h"

#include <QString>
#include <optional>

// Where a user in this sign-in state must go instead of path; none to stay.
// Pure: reads only its arguments. Anything after '?' or '#' in path is ignored.
std::optional<QString> getAuthRedirect(const AuthState &state, const QString &path, bool onboardingCompleted,
                                       AdminWorkspaceMode mode);
