/*
 * Gives each sign-in status a name and defines how states are copied, compared and hashed.
 * Comparison and hash use the same four parts and look at users and profiles by id alone, so two
 * states whose profiles differ only in, say, the active flag count as equal.
 */
#include "features/auth/models/auth_state.h"

#include <QHash>

QString authStatusName(AuthStatus status)
{
    switch (status) {
    case AuthStatus::initializing:
        return QStringLiteral("initializing");
    case AuthStatus::unauthenticated:
        return QStringLiteral("unauthenticated");
    case AuthStatus::authenticating:
        return QStringLiteral("authenticating");
    case AuthStatus::authenticated:
        return QStringLiteral("authenticated");
    case AuthStatus::passwordChangeRequired:
        return QStringLiteral("passwordChangeRequired");
    case AuthStatus::profileMissing:
        return QStringLiteral("profileMissing");
    case AuthStatus::unknownRole:
        return QStringLiteral("unknownRole");
    case AuthStatus::inactive:
        return QStringLiteral("inactive");
    case AuthStatus::error:
        return QStringLiteral("error");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn when a
    // new status has no name.
    return QStringLiteral("error");
}

// Unset fields keep their old value, except the message: copying an error state with only a new
// status gives a state without a message. clearProfile and clearError win over a value passed
// alongside them.
AuthState AuthState::copyWith(const Changes &c) const
{
    AuthState s;
    s.status = c.status.value_or(status);
    s.user = c.user ? c.user : user;
    if (!c.clearProfile)
        s.profile = c.profile ? c.profile : profile;
    if (!c.clearError)
        s.errorMessage = c.errorMessage;
    return s;
}

bool AuthState::operator==(const AuthState &o) const
{
    auto userId = [](const AuthState &s) {
        return s.user ? std::optional<QString>(s.user->id()) : std::nullopt;
    };
    auto profileId = [](const AuthState &s) {
        return s.profile ? std::optional<QString>(s.profile->id) : std::nullopt;
    };
    return status == o.status && userId(*this) == userId(o) && profileId(*this) == profileId(o) &&
           errorMessage == o.errorMessage;
}

// An absent part adds 0 but still takes its place: authenticated (3) with nothing else set gives 3
// * 31 * 31 * 31 = 89373.
std::size_t AuthState::hash() const
{
    std::size_t h = static_cast<std::size_t>(status);
    auto mix = [&h](std::size_t v) { h = h * 31 + v; };
    mix(user ? qHash(user->id()) : 0);
    mix(profile ? qHash(profile->id) : 0);
    mix(errorMessage ? qHash(*errorMessage) : 0);
    return h;
}
