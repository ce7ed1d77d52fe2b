/*
 * Decides from the sign-in state, the path, the onboarding flag and the workspace mode where
 * navigation must go. getAuthRedirect strips the query, then picks a rule by status; signed-in
 * users are passed on by role to memberRedirect or adminRedirect. An empty result means the user
 * may stay.
 */
#include "app/auth_redirect.h"

#include <QRegularExpression>

namespace {

const QString kSplash = QStringLiteral("/splash");
const QString kOnboarding = QStringLiteral("/onboarding");
const QString kLogin = QStringLiteral("/login");
const QString kChangePassword = QStringLiteral("/change-password");
const QString kStudent = QStringLiteral("/student");
const QString kFaculty = QStringLiteral("/faculty");

bool isEntryPage(const QString &path)
{
    return path == kSplash || path == kOnboarding || path == kLogin || path == kChangePassword;
}

bool isProtected(const QString &path)
{
    return path.startsWith(QLatin1String("/admin")) || path.startsWith(kStudent) || path.startsWith(kFaculty);
}

// Cuts at the first '?' or '#', so "/login?next=1" still equals "/login" in the exact comparisons.
QString withoutQuery(const QString &location)
{
    const qsizetype cut = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? location : location.left(cut);
}

// Keeps a member inside the home area: with home "/student", "/student/books" stays, while
// "/login" and "/faculty" both lead to "/student".
std::optional<QString> memberRedirect(const QString &path, const QString &home)
{
    if (isEntryPage(path) || !path.startsWith(home))
        return home;
    return std::nullopt;
}

std::optional<QString> adminRedirect(const QString &path, AdminWorkspaceMode mode)
{
    if (path.startsWith(QLatin1String("/admin"))) {
        // Each mode has its own dashboard, so the other mode's dashboard is swapped for it before
        // the general permission test.
        if (mode == AdminWorkspaceMode::librarian && path == QLatin1String("/admin"))
            return AdminWorkspaceModes::homeRoute(AdminWorkspaceMode::librarian);
        if (mode == AdminWorkspaceMode::admin && path == QLatin1String("/admin/librarian-dashboard"))
            return AdminWorkspaceModes::homeRoute(AdminWorkspaceMode::admin);
        if (isRouteAllowedInMode(path, mode))
            return std::nullopt;
    }
    return AdminWorkspaceModes::homeRoute(mode);
}

} // namespace

std::optional<QString> getAuthRedirect(const AuthState &state, const QString &location,
                                       bool onboardingCompleted, AdminWorkspaceMode mode)
{
    const QString path = withoutQuery(location);
    // The password page is guarded too, though isProtected does not list it: outside
    // passwordChangeRequired it is no place to stay.
    const bool guarded = isProtected(path) || path == kChangePassword;

    switch (state.status) {
    case AuthStatus::initializing:
    case AuthStatus::authenticating:
        // While the state is unsettled, guarded pages wait on the splash page and open pages are
        // left alone.
        return guarded ? std::optional<QString>(kSplash) : std::nullopt;

    case AuthStatus::passwordChangeRequired:
        return path == kChangePassword ? std::nullopt : std::optional<QString>(kChangePassword);

    case AuthStatus::authenticated:
        if (!state.profile)
            return kLogin;
        switch (state.profile->role) {
        case UserRole::admin:
            return adminRedirect(path, mode);
        case UserRole::student:
            return memberRedirect(path, kStudent);
        case UserRole::faculty:
            return memberRedirect(path, kFaculty);
        case UserRole::unknown:
            return kLogin;
        }
        return kLogin;

    case AuthStatus::unauthenticated:
    case AuthStatus::profileMissing:
    case AuthStatus::unknownRole:
    case AuthStatus::inactive: {
        // Exactly one of login and onboarding is open to a signed-out user. With onboarding
        // unfinished, "/login" leads to "/onboarding", and "/onboarding" itself stays, so the
        // redirect does not loop.
        const QString target = onboardingCompleted ? kLogin : kOnboarding;
        const QString other = onboardingCompleted ? kOnboarding : kLogin;
        if (path == kSplash || guarded || path == other)
            return target;
        return std::nullopt;
    }

    case AuthStatus::error:
        return guarded ? std::optional<QString>(kLogin) : std::nullopt;
    }
    return std::nullopt;
}
