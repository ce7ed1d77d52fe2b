#pragma once

#include <QList>
#include <QString>
#include <optional>

// The two staff workspaces over one administrator account.
enum class AdminWorkspaceMode { admin, librarian };

namespace AdminWorkspaceModes {
// Persisted form: "admin" or "librarian".
QString name(AdminWorkspaceMode mode);
// Exact, case-sensitive; anything else is none.
std::optional<AdminWorkspaceMode> fromName(const QString &text);
// "/admin" or "/admin/librarian-dashboard".
QString homeRoute(AdminWorkspaceMode mode);
// "Admin Mode" or "Librarian Mode".
QString label(AdminWorkspaceMode mode);
} // namespace AdminWorkspaceModes

struct AdminDestination {
    QString label;
    QString icon; // Material icon name
    QString route;
    AdminWorkspaceMode mode;

    bool operator==(const AdminDestination &) const = default;
};

const QList<AdminDestination> &kAdminModeDestinations();
const QList<AdminDestination> &kLibrarianModeDestinations();
// The admin destinations followed by the librarian ones.
const QList<AdminDestination> &kAllAdminDestinations();
const QList<AdminDestination> &destinationsForMode(AdminWorkspaceMode mode);

// "/admin" and "/admin/librarian-dashboard" match exactly (or with one trailing "/").
bool isDashboardRoute(const QString &route);

// Whether an administrator in the mode may stay on the path.
bool isRouteAllowedInMode(const QString &path, AdminWorkspaceMode mode);
