// The staff shell around a page, built through the route table with the sign-in state and the
// workspace mode fixed.
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_shell.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

namespace {

using shots::Shot;

// Builds a shot of an authenticated user. Both holders are overridden in the shot itself, so they
// are already fixed when routePage runs.
Shot shell(const QString &location, AdminWorkspaceMode mode, std::optional<Profile> profile,
           QSize size = {1280, 720}, std::function<void(QWidget *)> prepare = {})
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = std::move(profile);
    Shot s;
    s.size = size;
    s.overrides = {authProvider.overrideWithState(auth), workspaceModeProvider.overrideWithState(mode)};
    // Captures the location by value, because the function runs long after this call has returned.
    s.build = [location](pagora::state::Container &c) { return shots::routePage(c, location); };
    s.prepare = std::move(prepare);
    return s;
}

const shots::ShotGroup group([](shots::Shots &m) {
    m["admin_shell_wide"] =
        shell(QStringLiteral("/admin/reports"), AdminWorkspaceMode::admin, sample::admin());
    // Signed in but without a profile, which covers the shell when the status is authenticated and
    // no profile is there.
    m["admin_shell_librarian"] =
        shell(QStringLiteral("/admin/librarian-dashboard"), AdminWorkspaceMode::librarian, std::nullopt);
    m["admin_shell_narrow"] = shell(QStringLiteral("/admin/librarian-dashboard"),
                                    AdminWorkspaceMode::librarian, sample::admin(), {760, 720});
    // The cast is unchecked: it relies on the route table building an AdminShell as the outer
    // widget for /admin.
    m["admin_shell_signout"] =
        shell(QStringLiteral("/admin"), AdminWorkspaceMode::admin, sample::admin(), {1280, 720},
              [](QWidget *w) { static_cast<AdminShell *>(w)->confirmLogout(); });
});

} // namespace
