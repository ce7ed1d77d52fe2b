#pragma once

#include "backend_client/session.h"
#include "features/auth/models/profile.h"

#include <QString>
#include <cstddef>
#include <optional>

enum class AuthStatus {
    initializing,
    unauthenticated,
    authenticating,
    authenticated,
    passwordChangeRequired,
    profileMissing,
    unknownRole,
    inactive,
    error,
};

QString authStatusName(AuthStatus status); // "initializing", ... (for logs and tests)

// The signed-in state held by authProvider; changed only by AuthNotifier.
struct AuthState {
    AuthStatus status = AuthStatus::initializing;
    std::optional<pagora::backend::User> user;
    std::optional<Profile> profile;
    std::optional<QString> errorMessage;

    static AuthState initial() { return {}; }
    static AuthState signedOut()
    {
        return {AuthStatus::unauthenticated, std::nullopt, std::nullopt, std::nullopt};
    }

    struct Changes {
        std::optional<AuthStatus> status = {};
        std::optional<pagora::backend::User> user = {};
        std::optional<Profile> profile = {};
        std::optional<QString> errorMessage = {};
        bool clearProfile = false;
        bool clearError = false;
    };
    // A copy never carries the message over and never removes the user.
    AuthState copyWith(const Changes &changes) const;

    // Status, user id, profile id and message.
    bool operator==(const AuthState &other) const;
    std::size_t hash() const;
};
