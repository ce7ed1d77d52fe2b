/*
 * Runs the whole application frame with a real router and a state container in which sign-in,
 * maintenance and connectivity are replaced by fixed states. Tests push a new AuthState or
 * workspace mode into the container and check where the router ends up, which page is shown and
 * what was stored. The path changes at once, but the page widget may follow later, so widget
 * checks often wait with runUntil. Preferences must be written and their file chosen before the
 * container and the app are built.
 */
#include "app/router_provider.h"
#include "app/vesko_app.h"
#include "async/testing.h"
#include "core/config/app_preferences.h"
#include "core/maintenance/maintenance_providers.h"
#include "core/services/connectivity_service.h"
#include "core/services/vesko_notification.h"
#include "core/startup/startup_diagnostics.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_dashboard_screen.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/widgets/header_mode_switcher.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/auth/screens/splash_screen.h"
#include "features/onboarding/onboarding_provider.h"
#include "features/onboarding/onboarding_screen.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <router/router.h>

namespace {

using pagora::testing::runUntil;
using Mode = AdminWorkspaceMode;

// The same person is returned for each role, with the profile filled in whatever the status, so a
// forced password change can still greet "Ada Obi" by name.
AuthState signedIn(UserRole role, AuthStatus status = AuthStatus::authenticated)
{
    AuthState s;
    s.status = status;
    Profile p;
    p.id = QStringLiteral("p-") + UserRoles::toString(role);
    p.libraryId = QStringLiteral("admin01");
    p.fullName = QStringLiteral("Ada Obi");
    p.role = role;
    p.isActive = true;
    s.profile = p;
    return s;
}

// A frame over a container whose sign-in holder starts from a given state and
// never talks to a backend; preferences live in a file of the test's own.
struct Frame : ::testing::Test {
    void start(AuthState initial, QVariantMap prefs = {})
    {
        // storedPref() opens this same file name, so the two must be changed together.
        const QString file = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // The inner scope matters: QSettings writes pending values when it is destroyed, so
            // the file is complete before the application opens it.
            QSettings s(file, QSettings::IniFormat);
            for (auto it = prefs.begin(); it != prefs.end(); ++it)
                s.setValue(it.key(), it.value());
        }
        // This has to come before the container and app exist, or they could load the stored mode
        // and flag from the user's own settings.
        AppPreferences::setFileForTesting(file);
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(std::move(initial)),
            effectiveMaintenanceStatusProvider.overrideWithState(
                pagora::state::AsyncValue<MaintenanceStatusPtr>::loading()),
            // No probes of public endpoints from a test.
            connectivityProvider.overrideWithState(ConnectivityState::online)});
        app = std::make_unique<VeskoApp>(*container);
        app->resize(1280, 720);
        app->show();
        // Let the stored mode and flag load.
        runUntil([] { return true; });
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The app is built over *container, so it has to go first. The test file is cleared last,
        // once nothing is left that might still use it.
        app.reset();
        container.reset();
        AppPreferences::setFileForTesting({});
    }
    // The router reacts inside this call, which is why tests can read path() on the next line
    // without running the event loop.
    void setAuth(AuthState s) { container->notifier(authProvider).setState(std::move(s)); }
    QString path() const { return app->router()->currentState().path; }
    QWidget *page() const { return app->routerView()->currentPage(); }
    // The page itself may be a W, or W may sit deeper, as the dashboard does inside the admin
    // shell. The result is null when there is no page or no match, so callers wait or assert
    // before using it.
    template <class W> W *shown() const
    {
        QWidget *p = page();
        if (auto *w = qobject_cast<W *>(p))
            return w;
        return p ? p->findChild<W *>() : nullptr;
    }
    // A missing key reads as an empty string, and a stored boolean true comes back as "true".
    QString storedPref(const QString &key)
    {
        return QSettings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat)
            .value(key)
            .toString();
    }

    // Members are destroyed in reverse order, so the directory outlives the app and container even
    // when TearDown has not reset them.
    QTemporaryDir dir;
    std::unique_ptr<pagora::state::Container> container;
    std::unique_ptr<VeskoApp> app;
};

TEST_F(Frame, FirstRunPassesOnboardingToLogin)
{
    // No preferences are passed, so the onboarding flag is absent, as on a machine where the
    // program has not run yet.
    start(AuthState::initial());
    EXPECT_EQ(path(), QStringLiteral("/splash"));
    EXPECT_NE(shown<SplashScreen>(), nullptr);
    setAuth(AuthState::signedOut());
    EXPECT_EQ(path(), QStringLiteral("/onboarding"));
    app->router()->go(QStringLiteral("/login")); // unreachable before onboarding completes
    EXPECT_EQ(path(), QStringLiteral("/onboarding"));
    ASSERT_NE(shown<OnboardingScreen>(), nullptr);
    shown<OnboardingScreen>()->completeAndGoToLogin();
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_EQ(storedPref(OnboardingCompletedNotifier::prefKey), QStringLiteral("true"));
    // The path is already /login here, but the login widget may replace the onboarding page a
    // little later.
    runUntil([&] { return shown<LoginScreen>() != nullptr; });
}

TEST_F(Frame, ReturningUserGoesStraightToLogin)
{
    start(AuthState::signedOut(), {{OnboardingCompletedNotifier::prefKey, true}});
    EXPECT_EQ(path(), QStringLiteral("/login"));
}

// The workstation's own store (no test file): what one run stores, the next run reads.
TEST_F(Frame, OnboardingStoredInTheSystemStoreHoldsForTheNextRun)
{
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // On Unix, QSettings finds its per-user files through this variable, so the ordinary store
    // lands in the temporary directory and not in the developer's own settings.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    // Repeats the setup of start() without choosing a test file, since that choice would bypass
    // the system store being tested.
    auto run = [&] {
        container = std::make_unique<pagora::state::Container>(std::vector<pagora::state::Override>{
            authProvider.overrideWithState(AuthState::signedOut()),
            effectiveMaintenanceStatusProvider.overrideWithState(
                pagora::state::AsyncValue<MaintenanceStatusPtr>::loading()),
            connectivityProvider.overrideWithState(ConnectivityState::online)});
        app = std::make_unique<VeskoApp>(*container);
        app->show();
        runUntil([] { return true; });
        QCoreApplication::processEvents();
    };
    run();
    ASSERT_EQ(path(), QStringLiteral("/onboarding"));
    shown<OnboardingScreen>()->completeAndGoToLogin();
    // Both objects are torn down so that no in-memory state can carry the flag over; the second
    // run can reach /login just by reading what the first one stored.
    app.reset();
    container.reset();

    run();
    EXPECT_EQ(path(), QStringLiteral("/login"));
    EXPECT_EQ(AppPreferences::open()->status(), QSettings::NoError);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

TEST_F(Frame, SignInForcedChangeModeSwitchAndSignOut)
{
    start(AuthState::signedOut(), {{OnboardingCompletedNotifier::prefKey, true}});
    // The profile is an administrator's, yet the status takes precedence and holds the user on the
    // password page until it becomes authenticated.
    setAuth(signedIn(UserRole::admin, AuthStatus::passwordChangeRequired));
    EXPECT_EQ(path(), QStringLiteral("/change-password"));
    runUntil([&] { return shown<ChangePasswordScreen>() != nullptr; });
    EXPECT_EQ(shown<ChangePasswordScreen>()->greeting(), QStringLiteral("Welcome, Ada Obi!"));

    setAuth(signedIn(UserRole::admin));
    EXPECT_EQ(path(), QStringLiteral("/admin"));
    runUntil([&] { return shown<AdminShell>() != nullptr; });
    // The dashboard is nested in the shell, so this match comes from the child search in shown().
    EXPECT_NE(shown<AdminDashboardScreen>(), nullptr);

    // Switch from the header on a page the other workspace does not allow.
    app->router()->go(QStringLiteral("/admin/users"));
    // Testing for a shell alone is not enough, because the one from /admin may still be shown. Its
    // path tells the new shell from the old one.
    runUntil([&] {
        return shown<AdminShell>() && shown<AdminShell>()->currentPath() == QStringLiteral("/admin/users");
    });
    QList<VeskoNotificationItem> notices;
    // The service is one shared instance, so leftovers from earlier tests are dropped before the
    // notices are counted.
    VeskoNotificationService::instance().resetForTesting();
    auto conn =
        QObject::connect(&VeskoNotificationService::instance(), &VeskoNotificationService::itemEmitted,
                         [&](const VeskoNotificationItem &i) { notices << i; });
    // One choice in the header has four results: a new route, a new mode in the container, the
    // stored preference and a notice. The first three are there on return, while the notice is
    // waited for.
    shown<AdminShell>()->modeSwitcher()->onSelectMode(Mode::librarian);
    EXPECT_EQ(path(), QStringLiteral("/admin/librarian-dashboard"));
    EXPECT_EQ(container->read(workspaceModeProvider), Mode::librarian);
    EXPECT_EQ(storedPref(WorkspaceModeNotifier::prefKey), QStringLiteral("librarian"));
    runUntil([&] { return !notices.isEmpty(); });
    EXPECT_EQ(notices[0].message, QStringLiteral("Switched to Librarian Mode"));
    EXPECT_EQ(notices[0].type, VeskoNotificationType::info);
    // The lambda holds a reference to the local list, and the service outlives this test, so a
    // connection left in place would later write to a dead object.
    QObject::disconnect(conn);

    // A mode change from elsewhere moves an administrator off a page the mode forbids.
    app->router()->go(QStringLiteral("/admin/books"));
    EXPECT_EQ(path(), QStringLiteral("/admin/books"));
    // Here the mode is set in the container and not through the header, so the router itself has
    // to notice that /admin/books is a librarian page and move to the admin dashboard.
    container->notifier(workspaceModeProvider).setMode(Mode::admin);
    EXPECT_EQ(path(), QStringLiteral("/admin"));
    app->router()->go(QStringLiteral("/admin/sessions"));
    container->notifier(workspaceModeProvider).setMode(Mode::librarian);
    EXPECT_EQ(path(), QStringLiteral("/admin/sessions")); // shared page stays

    setAuth(AuthState::signedOut());
    EXPECT_EQ(path(), QStringLiteral("/login"));
}

TEST_F(Frame, StoredLibrarianModeMovesTheDashboard)
{
    start(signedIn(UserRole::admin), {{WorkspaceModeNotifier::prefKey, QStringLiteral("librarian")},
                                      {OnboardingCompletedNotifier::prefKey, true}});
    // The stored mode is loaded after the app starts, so the first route can be /admin, and the
    // move to the librarian dashboard has to be waited for.
    runUntil([&] { return path() == QStringLiteral("/admin/librarian-dashboard"); });
}

TEST_F(Frame, UnknownStoredModeIsIgnored)
{
    // Matching is case-sensitive: the stored form is "librarian", so "Librarian" is not recognised
    // and the default admin mode stays. The onboarding flag is also absent, which does not hold
    // back a user who is already signed in.
    start(signedIn(UserRole::admin), {{WorkspaceModeNotifier::prefKey, QStringLiteral("Librarian")}});
    EXPECT_EQ(container->read(workspaceModeProvider), Mode::admin);
    EXPECT_EQ(path(), QStringLiteral("/admin"));
    container->notifier(workspaceModeProvider).setMode(Mode::admin); // the current mode: nothing written
    EXPECT_EQ(storedPref(WorkspaceModeNotifier::prefKey), QStringLiteral("Librarian"));
}

TEST_F(Frame, MembersLandOnTheirPortal)
{
    start(signedIn(UserRole::student), {{OnboardingCompletedNotifier::prefKey, true}});
    EXPECT_EQ(path(), QStringLiteral("/student"));
    // A member who asks for an admin page is sent back to their own portal, not to login or an
    // error page.
    app->router()->go(QStringLiteral("/admin/books"));
    EXPECT_EQ(path(), QStringLiteral("/student"));
    // Changing the role without signing out must also move the user, from /student to /faculty.
    setAuth(signedIn(UserRole::faculty));
    EXPECT_EQ(path(), QStringLiteral("/faculty"));
}

TEST_F(Frame, CirculationRoutesBuildFreshDesks)
{
    start(signedIn(UserRole::admin), {{OnboardingCompletedNotifier::prefKey, true}});
    app->router()->go(QStringLiteral("/admin/circulation"));
    EXPECT_EQ(app->router()->currentState().identityKey, QStringLiteral("admin_circulation_screen"));
    // The count is taken after the first desk has opened, so a rise of exactly one means the move
    // to reservations was a single navigation with no extra redirect.
    const quint64 before = app->router()->navigationCount();
    app->router()->go(QStringLiteral("/admin/reservations"));
    EXPECT_EQ(app->router()->currentState().identityKey, QStringLiteral("admin_reservations_screen"));
    EXPECT_EQ(app->router()->navigationCount(), before + 1);
}

TEST_F(Frame, UnknownPathShowsNotFound)
{
    start(AuthState::signedOut(), {{OnboardingCompletedNotifier::prefKey, true}});
    app->router()->go(QStringLiteral("/nowhere"));
    // An unmatched path gives a router error even when signed out, instead of a redirect to
    // /login. The assertion guards the dereference below.
    ASSERT_TRUE(app->router()->currentError().has_value());
    EXPECT_EQ(app->router()->currentError()->kind, pagora::router::RouterError::Kind::NotFound);
}

TEST_F(Frame, StepsNineAndTenAreLoggedOnceInOrder)
{
    QTemporaryDir logs;
    // The log location is taken from this variable, so it must be set before init() for the file
    // to land in the temporary directory.
    qputenv("LOCALAPPDATA", logs.path().toUtf8());
    StartupDiagnostics::init();
    ASSERT_FALSE(StartupDiagnostics::logFilePath().isEmpty());
    // The file is read again on each call because the log grows while the test waits.
    auto logText = [] {
        QFile f(StartupDiagnostics::logFilePath());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    const QString step9 = QStringLiteral("Step 9: VeskoApp.build() executing");
    const QString step10 = QStringLiteral("Step 10: First UI frame rendered successfully!");
    start(AuthState::initial());
    // Step 10 depends on a frame being drawn, so the test polls the log instead of assuming that
    // start() has got that far.
    runUntil([&] { return logText().contains(step10); });
    // Later frames log nothing more.
    setAuth(AuthState::signedOut());
    app->repaint();
    QCoreApplication::processEvents();
    const QString text = logText();
    // A second sign-in state and a repaint have happened by now, so a count of 1 shows that
    // neither step is logged per build or per frame.
    EXPECT_EQ(text.count(step9), 1);
    EXPECT_EQ(text.count(step10), 1);
    EXPECT_LT(text.indexOf(step9), text.indexOf(step10));
    qunsetenv("LOCALAPPDATA");
}

} // namespace
