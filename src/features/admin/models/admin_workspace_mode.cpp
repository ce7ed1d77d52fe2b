/*
 * Defines the two staff workspaces: their stored names, home routes, labels and menu destinations,
 * and the rule for which paths each may show. The destination lists serve both as menu data and as
 * the basis of the route check, so adding an entry to a mode's list also opens its route in that
 * mode. Paths allowed without an entry in the mode's own list are named in the check itself.
 */
#include "features/admin/models/admin_workspace_mode.h"

namespace {
const QString kAdminHome = QStringLiteral("/admin");
const QString kLibrarianHome = QStringLiteral("/admin/librarian-dashboard");
} // namespace

QString AdminWorkspaceModes::name(AdminWorkspaceMode mode)
{
    return mode == AdminWorkspaceMode::librarian ? QStringLiteral("librarian") : QStringLiteral("admin");
}

// Reads back what name() writes. Text such as "Admin" gives none, leaving the choice of a default
// to the caller.
std::optional<AdminWorkspaceMode> AdminWorkspaceModes::fromName(const QString &text)
{
    if (text == QLatin1String("admin"))
        return AdminWorkspaceMode::admin;
    if (text == QLatin1String("librarian"))
        return AdminWorkspaceMode::librarian;
    return std::nullopt;
}

QString AdminWorkspaceModes::homeRoute(AdminWorkspaceMode mode)
{
    return mode == AdminWorkspaceMode::librarian ? kLibrarianHome : kAdminHome;
}

QString AdminWorkspaceModes::label(AdminWorkspaceMode mode)
{
    return mode == AdminWorkspaceMode::librarian ? QStringLiteral("Librarian Mode")
                                                 : QStringLiteral("Admin Mode");
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<AdminDestination> &kAdminModeDestinations()
{
    static const QList<AdminDestination> list = {
        {QStringLiteral("Dashboard"), QStringLiteral("dashboard"), kAdminHome, AdminWorkspaceMode::admin},
        {QStringLiteral("Users"), QStringLiteral("group"), QStringLiteral("/admin/users"),
         AdminWorkspaceMode::admin},
        {QStringLiteral("Library Sessions"), QStringLiteral("schedule"), QStringLiteral("/admin/sessions"),
         AdminWorkspaceMode::admin},
        {QStringLiteral("Reports"), QStringLiteral("bar_chart"), QStringLiteral("/admin/reports"),
         AdminWorkspaceMode::admin},
        {QStringLiteral("Notifications"), QStringLiteral("campaign"), QStringLiteral("/admin/notifications"),
         AdminWorkspaceMode::admin},
        {QStringLiteral("Settings"), QStringLiteral("settings"), QStringLiteral("/admin/settings"),
         AdminWorkspaceMode::admin},
        {QStringLiteral("Bulk Operations"), QStringLiteral("upload_file"),
         QStringLiteral("/admin/bulk-operations"), AdminWorkspaceMode::admin},
        {QStringLiteral("Developer"), QStringLiteral("terminal"), QStringLiteral("/admin/developer"),
         AdminWorkspaceMode::admin},
    };
    return list;
}

const QList<AdminDestination> &kLibrarianModeDestinations()
{
    static const QList<AdminDestination> list = {
        {QStringLiteral("Dashboard"), QStringLiteral("dashboard"), kLibrarianHome,
         AdminWorkspaceMode::librarian},
        {QStringLiteral("Books"), QStringLiteral("menu_book"), QStringLiteral("/admin/books"),
         AdminWorkspaceMode::librarian},
        {QStringLiteral("Circulation"), QStringLiteral("swap_horiz"), QStringLiteral("/admin/circulation"),
         AdminWorkspaceMode::librarian},
        {QStringLiteral("Charges"), QStringLiteral("payments"), QStringLiteral("/admin/charges"),
         AdminWorkspaceMode::librarian},
        {QStringLiteral("Clearance"), QStringLiteral("verified_user"), QStringLiteral("/admin/clearance"),
         AdminWorkspaceMode::librarian},
    };
    return list;
}

// Joined once from the two lists. "Dashboard" appears twice, so a label alone does not identify an
// entry; the route or mode does.
const QList<AdminDestination> &kAllAdminDestinations()
{
    static const QList<AdminDestination> list = kAdminModeDestinations() + kLibrarianModeDestinations();
    return list;
}

const QList<AdminDestination> &destinationsForMode(AdminWorkspaceMode mode)
{
    return mode == AdminWorkspaceMode::librarian ? kLibrarianModeDestinations() : kAdminModeDestinations();
}

bool isDashboardRoute(const QString &route)
{
    return route == kAdminHome || route == kLibrarianHome;
}

// Tries the shared routes first, then the audit log, then the mode's own destinations.
// "/admin/books/12" passes in librarian mode through the "/admin/books" entry; in admin mode
// nothing matches and it is refused.
bool isRouteAllowedInMode(const QString &path, AdminWorkspaceMode mode)
{
    // Open in both modes, whichever list holds them. The added "/" admits subpages such as
    // "/admin/circulation/5" but not a longer name that merely starts the same.
    for (const char *shared : {"/admin/circulation", "/admin/reservations", "/admin/sessions"}) {
        const QString route = QString::fromLatin1(shared);
        if (path == route || path.startsWith(route + QLatin1Char('/')))
            return true;
    }
    // The audit log has no menu entry, so the loop below would refuse it. Only this exact path is
    // allowed.
    if (mode == AdminWorkspaceMode::admin && path == QLatin1String("/admin/audit-logs"))
        return true;
    for (const AdminDestination &d : destinationsForMode(mode)) {
        // Dashboards need a whole-path match: "/admin" is the start of every other route, so a
        // prefix test would let admin mode open all of them.
        if (isDashboardRoute(d.route)) {
            if (path == d.route || path == d.route + QLatin1Char('/'))
                return true;
        } else if (path.startsWith(d.route)) {
            return true;
        }
    }
    return false;
}
