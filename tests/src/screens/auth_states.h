#pragma once

#include "features/auth/models/auth_state.h"

#include <optional>

// A signed-in state with only its status and message set.
inline AuthState withStatus(AuthStatus status, std::optional<QString> message = std::nullopt)
{
    AuthState s;
    s.status = status;
    s.errorMessage = std::move(message);
    return s;
}
