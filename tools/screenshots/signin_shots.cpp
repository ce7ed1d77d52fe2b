// Splash, sign-in and password change, built through their routes with the sign-in holder fixed.
#include "core/maintenance/maintenance_providers.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/member_change_password_screen.h"
#include "sample_data.h"
#include "shots.h"

namespace {

using shots::Shot;

AuthState withStatus(AuthStatus status, std::optional<Profile> profile = std::nullopt, QString error = {})
{
    AuthState s;
    s.status = status;
    s.profile = std::move(profile);
    s.errorMessage = std::move(error);
    return s;
}

// The page at `location` with the sign-in state fixed; the maintenance status the splash starts
// stays loading, so nothing reaches for the backend.
Shot routed(const QString &location, AuthState auth, std::function<void(QWidget *)> prepare = {})
{
    Shot s;
    s.overrides = {authProvider.overrideWithState(std::move(auth)),
                   effectiveMaintenanceStatusProvider.overrideWithState(
                       pagora::state::AsyncValue<MaintenanceStatusPtr>::loading())};
    s.build = [location](pagora::state::Container &c) { return shots::routePage(c, location); };
    s.prepare = std::move(prepare);
    return s;
}

const shots::ShotGroup group([](shots::Shots &m) {
    m["splash"] = routed(QStringLiteral("/splash"), AuthState::initial());
    m["splash_error"] =
        routed(QStringLiteral("/splash"),
               withStatus(AuthStatus::error, std::nullopt,
                          QStringLiteral("Library backend service is not initialized. Please check "
                                         "network/configuration and retry.")));
    m["login"] = routed(QStringLiteral("/login"), AuthState::signedOut());
    m["login_error"] = routed(QStringLiteral("/login"), withStatus(AuthStatus::inactive));
    m["login_forgot_sheet"] = routed(QStringLiteral("/login"), AuthState::signedOut(), [](QWidget *w) {
        static_cast<LoginScreen *>(w)->openForgotPasswordSheet();
    });
    m["change_password"] = routed(QStringLiteral("/change-password"),
                                  withStatus(AuthStatus::passwordChangeRequired, sample::admin()));
    // Opened over the member profile, not a route of its own.
    m["member_change_password"] = {
        {1280, 720}, {}, [](pagora::state::Container &) { return new MemberChangePasswordScreen; }};
});

} // namespace
