/*
 * Builds the staff shell route and the page behind /admin/users with its account dialogs; the
 * remaining pages come from builders called in the route table. State lives in providers of the
 * container: watches push it into the widgets, and widget signals change it through notifiers. The
 * account dialogs get callbacks around a shared repository, and after an account is created,
 * edited, activated or deactivated the directory and its counters are invalidated. Lambdas and
 * coroutines hold the container by reference or raw pointer, so it has to outlive the pages, the
 * dialogs and any write still running.
 */
#include "features/admin/admin_routes.h"

#include "async/exception.h"
#include "core/config/deployment_settings.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/audit_log_routes.h"
#include "features/admin/books_dialogs.h"
#include "features/admin/bulk_operations_routes.h"
#include "features/admin/charges_clearance_routes.h"
#include "features/admin/circulation_routes.h"
#include "features/admin/dashboard_routes.h"
#include "features/admin/developer_routes.h"
#include "features/admin/id_card_flows.h"
#include "features/admin/notifications_route.h"
#include "features/admin/providers/users_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_books_screen.h"
#include "features/admin/screens/admin_sessions_screen.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/screens/admin_users_screen.h"
#include "features/admin/sessions_route.h"
#include "features/admin/widgets/edit_user_dialog.h"
#include "features/admin/widgets/register_user_dialog.h"
#include "features/admin/widgets/user_details_dialog.h"
#include "features/auth/providers/app_auth.h"
#include <QPointer>

using pagora::router::Route;
using pagora::router::RouteEntry;
using pagora::router::Router;
using pagora::router::RouteState;
using pagora::router::ShellRoute;
using pagora::state::Container;

namespace {

// Wraps `child` in the staff frame. `router` is a getter, not a pointer: it is called when a click
// needs it and may yield null, in which case that click does not navigate.
QWidget *shell(Container &c, const std::function<Router *()> &router, const RouteState &state, QWidget *child)
{
    // Sign-in state and mode are read once for the constructor; the two watches below carry later
    // changes into the page.
    const AuthState auth = AppAuth::read(c);
    auto *page = new AdminShell(child, state.path, c.read(workspaceModeProvider), auth.profile);
    // The callbacks hold `page` as a raw pointer, so these subscriptions must not outlive the
    // page.
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(workspaceModeProvider, [page](AdminWorkspaceMode mode) { page->setMode(mode); }));
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setProfile(s.profile); }));
    QObject::connect(page, &AdminShell::navigateRequested, page, [router](const QString &path) {
        if (Router *r = router())
            r->go(path);
    });
    QObject::connect(page, &AdminShell::modeChosen, page, [&c, router](AdminWorkspaceMode mode) {
        // The mode is stored before navigating, so whatever the home route builds already reads
        // the new mode from the container.
        c.notifier(workspaceModeProvider).setMode(mode);
        if (Router *r = router())
            r->go(AdminWorkspaceModes::homeRoute(mode));
        VeskoNotification::info(QStringLiteral("Switched to ") + AdminWorkspaceModes::label(mode));
    });
    QObject::connect(page, &AdminShell::signOutConfirmed, page, [&c] { AppAuth::signOut(c); });
    return page;
}

// The repository, or none with an error notice (the backend client was never set up).
std::shared_ptr<UsersRepository> readRepository(Container &c)
{
    // Reading a provider can throw while it sets up its value. The error is turned into a notice
    // here, so callers only test for null and return without a second message.
    try {
        return c.read(usersRepositoryProvider);
    } catch (const std::exception &e) {
        VeskoNotification::error(pagora::displayErrorText(e));
        return nullptr;
    }
}

// Writes of the account dialogs refresh the directory and its counters, also once the dialog is gone.
QCoro::Task<UserCreationResult> createAccount(Container *c, std::shared_ptr<UsersRepository> repository,
                                              RegistrationRequest r)
{
    // The parameters are copies held by the coroutine frame, and the shared pointer keeps the
    // repository alive, so the write depends neither on the dialog nor on the callback stored in
    // it. The container is a plain pointer and is not kept alive.
    UserCreationResult result = co_await repository->createAccount(
        r.libraryId, r.fullName, r.role, r.department, r.batchYear, r.initialPassword);
    // A refused creation comes back as a result without success and leaves the lists as they are.
    // An exception skips this step too and reaches the dialog that awaits the task.
    if (result.success) {
        c->invalidate(userDirectoryProvider);
        c->invalidate(userSummaryProvider);
    }
    co_return result;
}

// Unlike createAccount, this checks no result: a normal return of the awaited call counts as
// saved, and only an exception skips the two invalidations.
QCoro::Task<void> updateProfile(Container *c, std::shared_ptr<UsersRepository> repository, QString id,
                                QString name, std::optional<QString> department, std::optional<QString> year)
{
    co_await repository->updateUserProfile(id, name, department, year);
    c->invalidate(userDirectoryProvider);
    c->invalidate(userSummaryProvider);
}

// Reads the repository before building the dialog, so a failed setup shows only the notice and no
// form. The same instance then serves both the lookup of the next library id and the creation.
void openRegister(Container &c, QWidget *page)
{
    const std::shared_ptr<UsersRepository> repository = readRepository(c);
    if (!repository)
        return;
    // The callback below copies this pointer and hands it on to createAccount, whose frame may
    // live longer than the dialog.
    Container *container = &c;
    auto *dialog = new RegisterUserDialog(
        page,
        [repository](UserRole role, std::optional<QString> year) {
            return repository->getNextLibraryId(role, year);
        },
        [container, repository](RegistrationRequest r) { return createAccount(container, repository, r); },
        DeploymentSettings::temporaryPassword(), QDate::currentDate().year());
    // With the page as context object, the connection ends when either the dialog or the page is
    // destroyed.
    QObject::connect(dialog, &RegisterUserDialog::registered, page, [](const Profile &created) {
        VeskoNotification::success(
            QStringLiteral("Account for \"%1\" created successfully!").arg(created.fullName));
    });
    dialog->open();
}

// Returns the opened dialog so that a caller can react to its `saved` signal, as openDetails does,
// or null when the repository could not be read. In the null case the notice has already been
// shown.
EditUserDialog *openEdit(Container &c, QWidget *page, const Profile &profile)
{
    const std::shared_ptr<UsersRepository> repository = readRepository(c);
    if (!repository)
        return nullptr;
    Container *container = &c;
    auto *dialog = new EditUserDialog(
        page, profile,
        [container, repository](QString id, QString name, std::optional<QString> d,
                                std::optional<QString> y) {
            return updateProfile(container, repository, id, name, d, y);
        },
        QDate::currentDate().year());
    QObject::connect(dialog, &EditUserDialog::saved, page, [](const QString &name) {
        VeskoNotification::success(QStringLiteral("Profile for \"%1\" updated successfully.").arg(name));
    });
    // This must not block: openDetails connects to `saved` only after this function has returned.
    // A modal loop here would let the save happen before that connection exists.
    dialog->open();
    return dialog;
}

QCoro::Task<void> updateStatus(Container *c, std::shared_ptr<UsersRepository> repository, QString id,
                               bool active)
{
    co_await repository->updateUserStatus(id, active);
    // Invalidated only after the awaited write. Done earlier, the directory could load again with
    // the old status and keep showing it.
    c->invalidate(userDirectoryProvider);
    c->invalidate(userSummaryProvider);
}

// Opens the account details, from which the password can be reset, the status switched, the
// profile edited and the card previewed. Resetting the password goes straight to the repository
// and invalidates nothing, while a status change goes through updateStatus.
void openDetails(Container &c, QWidget *page, const Profile &profile)
{
    const std::shared_ptr<UsersRepository> repository = readRepository(c);
    if (!repository)
        return;
    Container *container = &c;
    auto *dialog = new UserDetailsDialog(
        page, profile, [repository](QString id) { return repository->resetPassword(id); },
        [container, repository](QString id, bool active) {
            return updateStatus(container, repository, id, active);
        },
        DeploymentSettings::temporaryPassword());
    QObject::connect(dialog, &UserDetailsDialog::passwordReset, dialog,
                     [](const QString &message) { VeskoNotification::success(message); });
    // The signal has to carry the profile as it is after the change: isActive true gives the
    // "activated" notice, false the "deactivated" warning.
    QObject::connect(dialog, &UserDetailsDialog::statusChanged, dialog, [](const Profile &p) {
        if (p.isActive)
            VeskoNotification::success(
                QStringLiteral("Account for \"%1\" activated successfully.").arg(p.fullName));
        else
            VeskoNotification::warning(
                QStringLiteral("Account for \"%1\" deactivated successfully.").arg(p.fullName));
    });
    // The edit dialog is created on the page, not on the details dialog, so the details may be
    // gone by the time the edit is saved. The guarded pointer then reads as null and nothing is
    // closed.
    QPointer<UserDetailsDialog> details(dialog);
    QObject::connect(dialog, &UserDetailsDialog::editRequested, dialog,
                     [&c, page, details](const Profile &p) {
                         EditUserDialog *edit = openEdit(c, page, p);
                         if (!edit)
                             return;
                         // The details were opened with the profile from before the edit, so a
                         // save closes them instead of leaving old values on screen. Cancelling
                         // the edit leaves them open.
                         QObject::connect(edit, &EditUserDialog::saved, edit, [details] {
                             if (details)
                                 details->accept();
                         });
                     });
    // The preview is handed the details dialog as its widget, where the directory page hands over
    // itself.
    QObject::connect(dialog, &UserDetailsDialog::idCardRequested, dialog,
                     [&c, dialog](const Profile &p) { IdCardFlows::openPreview(c, dialog, p); });
    dialog->open();
}

// Builds the directory page. A choice by the user makes a round trip: typing "ann" calls
// setSearchQuery("ann") on the filter notifier, and the changed filter comes back through the
// watch into setFilter.
QWidget *users(Container &c)
{
    auto *page = new AdminUsersScreen;
    auto &subs = Subscriptions::of(page);
    // The page is constructed without data; filter, rows and counters reach it solely through
    // these three watches.
    subs.add(c.watch(usersFilterProvider, [page](const UsersFilter &f) { page->setFilter(f); }));
    subs.add(c.watch(userDirectoryProvider, [page](const auto &v) { page->setDirectory(v); }));
    subs.add(c.watch(userSummaryProvider, [page](const auto &v) { page->setSummary(v); }));
    QObject::connect(page, &AdminUsersScreen::searchChanged, page,
                     [&c](const QString &text) { c.notifier(usersFilterProvider).setSearchQuery(text); });
    QObject::connect(page, &AdminUsersScreen::roleChosen, page,
                     [&c](std::optional<UserRole> role) { c.notifier(usersFilterProvider).setRole(role); });
    // Three cases pass through here: true, false and an empty optional. Empty means no status was
    // chosen and must not be folded into false.
    QObject::connect(page, &AdminUsersScreen::statusChosen, page, [&c](std::optional<bool> active) {
        c.notifier(usersFilterProvider).setIsActive(active);
    });
    QObject::connect(page, &AdminUsersScreen::pageRequested, page,
                     [&c](int p) { c.notifier(usersFilterProvider).setPage(p); });
    QObject::connect(page, &AdminUsersScreen::clearFiltersRequested, page,
                     [&c] { c.notifier(usersFilterProvider).reset(); });
    QObject::connect(page, &AdminUsersScreen::refreshRequested, page, [&c] {
        c.invalidate(userDirectoryProvider);
        c.invalidate(userSummaryProvider);
    });
    // Retry reloads the rows alone; the counters keep their state, unlike with the refresh above.
    QObject::connect(page, &AdminUsersScreen::retryRequested, page,
                     [&c] { c.invalidate(userDirectoryProvider); });
    QObject::connect(page, &AdminUsersScreen::registerRequested, page, [&c, page] { openRegister(c, page); });
    // The returned dialog is not needed here, since openEdit already shows the success notice and
    // updateProfile refreshes the lists.
    QObject::connect(page, &AdminUsersScreen::editRequested, page,
                     [&c, page](const Profile &p) { openEdit(c, page, p); });
    QObject::connect(page, &AdminUsersScreen::detailsRequested, page,
                     [&c, page](const Profile &p) { openDetails(c, page, p); });
    QObject::connect(page, &AdminUsersScreen::idCardRequested, page,
                     [&c, page](const Profile &p) { IdCardFlows::openPreview(c, page, p); });
    QObject::connect(
        page, &AdminUsersScreen::bulkCardsRequested, page,
        [&c, page](const QList<Profile> &profiles) { IdCardFlows::saveCombined(c, page, profiles); });
    return page;
}

} // namespace

std::vector<RouteEntry> adminRoutes(Container &c, std::function<Router *()> router)
{
    ShellRoute staff;
    // `router` is captured by copy because the parameter ends with this function, while the
    // builder runs later, when a page is shown. `c` is captured by reference and must outlive the
    // routes.
    staff.builder = [&c, router](const RouteState &s, QWidget *child) { return shell(c, router, s, child); };
    // The circulation builder is used twice; path, number and name tell the two entries apart, so
    // each pair has to stay together.
    staff.routes = {
        adminDashboardRoute(c, router),
        librarianDashboardRoute(c, router),
        Route{QStringLiteral("/admin/books"), [&c](const RouteState &) { return buildBooksScreen(c); }},
        Route{QStringLiteral("/admin/users"), [&c](const RouteState &) { return users(c); }},
        circulationRoute(c, QStringLiteral("/admin/circulation"), 0,
                         QStringLiteral("admin_circulation_screen")),
        circulationRoute(c, QStringLiteral("/admin/reservations"), 1,
                         QStringLiteral("admin_reservations_screen")),
        chargesRoute(c),
        Route{QStringLiteral("/admin/sessions"),
              [&c](const RouteState &) { return buildAdminSessionsPage(c); }},
        clearanceRoute(c),
        reportsRoute(c),
        auditLogsRoute(c),
        notificationsRoute(c),
        Route{QStringLiteral("/admin/settings"), [&c](const RouteState &) { return buildSettingsPage(c); }},
        bulkOperationsRoute(c),
        Route{QStringLiteral("/admin/developer"),
              [&c](const RouteState &) { return buildDeveloperConsolePage(c); }},
    };
    std::vector<RouteEntry> routes;
    // Moved in with emplace_back, since a braced initializer list would copy the shell together
    // with all its child routes.
    routes.emplace_back(std::move(staff));
    return routes;
}
