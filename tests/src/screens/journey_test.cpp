// A new workstation's first session against the local backend: onboarding, sign-in
// with the temporary password, the forced change, the staff shell, a workspace
// switch and sign-out, all through the screens.
#include "app/vesko_app.h"
#include "async/testing.h"
#include "core/config/app_preferences.h"
#include "core/services/connectivity_service.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/confirm_overlay.h"

#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/widgets/header_mode_switcher.h"
#include "features/auth/providers/auth_notifier.h"
#include "features/auth/screens/change_password_screen.h"
#include "features/auth/screens/login_screen.h"
#include "features/onboarding/onboarding_screen.h"
#include "local_backend.h"
#include "services/supabase/supabase_service.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using pagora::testing::LoopOptions;
using pagora::testing::runUntil;

// QApplication keeps referring to argc and argv for as long as it exists, so they are static and
// not locals that vanish on return. An application object that already exists is left in place.
void ensureWidgets()
{
    static int argc = 1;
    static char name[] = "screens_journey_test";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

// Returns the displayed page itself if it is a W, otherwise the first W found below it, and null
// when there is no page or no match. The answer holds only for the current page, so the steps
// below ask again after each navigation.
template <class W> W *shown(VeskoApp &app)
{
    QWidget *p = app.routerView()->currentPage();
    if (auto *w = qobject_cast<W *>(p))
        return w;
    return p ? p->findChild<W *>() : nullptr;
}

TEST(Journey, FirstSessionOfTheBootstrapAdministrator)
{
    // The configuration, data and preference paths all lead into this temporary directory, so the
    // session starts without earlier settings and leaves the user's own alone. The variables are
    // set before the application object exists, so nothing created later sees the real paths.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    // runTask and the widgets below need an application object, so this has to come before them.
    ensureWidgets();
    auto &backend = pagora::test::LocalBackend::instance();
    qputenv("PAGORA_TEMPORARY_PASSWORD", backend.temporaryPassword().c_str());
    qputenv("PAGORA_MAIL_DOMAIN", backend.mailDomain().c_str());
    backend.createUser("lib-admin", "ADMIN", true, true, backend.temporaryPassword());
    AppPreferences::setFileForTesting(home.filePath(QStringLiteral("prefs.ini")));
    // Initialisation is asynchronous; runTask turns the event loop until it has finished, so the
    // app is built only afterwards.
    pagora::testing::runTask(SupabaseService::initialize(QString::fromStdString(backend.url()),
                                                         QString::fromStdString(backend.anonKey())));

    const LoopOptions slow{std::chrono::seconds(30), std::chrono::seconds(5)};
    // Everything is real but the internet probes, which would leave the machine.
    pagora::state::Container container({connectivityProvider.overrideWithState(ConnectivityState::online)});
    {
        // The inner block ends the app's life before the preference file is reset below, so
        // whatever the app does while closing still happens with the temporary file in place. The
        // container is declared outside the block and outlives the app that refers to it.
        VeskoApp app(container);
        app.resize(1280, 720);
        app.show();
        auto path = [&] { return app.router()->currentState().path; };
        // Waits for a step; a timeout names the step and the page it got stuck on.
        auto waitFor = [&](const char *step, const std::function<bool()> &done) {
            // A timeout becomes a recorded failure and a false result, so the ASSERT_TRUE around
            // each call stops the journey at the first stuck step, before a later line uses a page
            // that never appeared.
            try {
                runUntil(done, slow);
                return true;
            } catch (const pagora::testing::LoopFailure &e) {
                ADD_FAILURE() << step << ": " << e.what() << " on " << path().toStdString();
                return false;
            }
        };

        // The path alone is not enough: the next step calls a method on the page, so the page has
        // to exist as well.
        ASSERT_TRUE(waitFor("onboarding shown", [&] {
            return path() == QStringLiteral("/onboarding") && shown<OnboardingScreen>(app);
        }));
        shown<OnboardingScreen>(app)->goToNextPage();
        ASSERT_TRUE(waitFor("second onboarding page",
                            [&] { return shown<OnboardingScreen>(app)->currentPage() == 1; }));
        shown<OnboardingScreen>(app)->completeAndGoToLogin();
        ASSERT_TRUE(waitFor("login shown", [&] { return shown<LoginScreen>(app) != nullptr; }));
        EXPECT_EQ(path(), QStringLiteral("/login"));

        LoginScreen *login = shown<LoginScreen>(app);
        login->libraryIdField()->setText(QStringLiteral("lib-admin"));
        login->passwordField()->setText(QString::fromStdString(backend.temporaryPassword()));
        login->signInButton()->click();
        ASSERT_TRUE(
            waitFor("password change shown", [&] { return shown<ChangePasswordScreen>(app) != nullptr; }));
        EXPECT_EQ(path(), QStringLiteral("/change-password"));

        ChangePasswordScreen *change = shown<ChangePasswordScreen>(app);
        change->currentField()->setText(QString::fromStdString(backend.temporaryPassword()));
        change->newField()->setText(QStringLiteral("Shelves2026"));
        change->confirmField()->setText(QStringLiteral("Shelves2026"));
        change->submit();
        ASSERT_TRUE(waitFor("staff shell shown", [&] {
            // An error message ends the wait too. A rejected change then fails the next assertion
            // at once and prints its reason, instead of running into the timeout.
            return shown<AdminShell>(app) != nullptr || (change && change->errorMessage());
        }));
        ASSERT_NE(shown<AdminShell>(app), nullptr)
            << change->errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(path(), QStringLiteral("/admin"));
        // The ID was typed in lower case and is displayed in upper case.
        EXPECT_EQ(shown<AdminShell>(app)->accountCard().value(2), QStringLiteral("ID: LIB-ADMIN"));

        shown<AdminShell>(app)->modeSwitcher()->onSelectMode(AdminWorkspaceMode::librarian);
        // The path is checked without waiting, since the router has moved by the time onSelectMode
        // returns. The header title may follow later, so that is waited for.
        EXPECT_EQ(path(), QStringLiteral("/admin/librarian-dashboard"));
        runUntil([&] {
            return shown<AdminShell>(app) &&
                   shown<AdminShell>(app)->headerTitle() == QStringLiteral("Dashboard");
        });

        // Answers the confirmation through its own button, so the sign-out takes the same route as
        // a user's click.
        shown<AdminShell>(app)->confirmLogout()->confirmButton()->click();
        ASSERT_TRUE(waitFor("signed out", [&] { return shown<LoginScreen>(app) != nullptr; }));
        EXPECT_EQ(path(), QStringLiteral("/login"));

        // The new password holds; the workspace is remembered on the workstation.
        login = shown<LoginScreen>(app);
        // Signs in with the upper-case form of the ID this time; both spellings must reach the
        // same account.
        login->libraryIdField()->setText(QStringLiteral("LIB-ADMIN"));
        login->passwordField()->setText(QStringLiteral("Shelves2026"));
        // Submits directly, where the first sign-in clicked the button, so both ways into the form
        // are covered.
        login->submit();
        ASSERT_TRUE(waitFor("signed in again", [&] { return shown<AdminShell>(app) != nullptr; }));
        // The first session landed on /admin; arriving at the librarian dashboard without touching
        // the switcher shows that the choice survived the sign-out.
        EXPECT_EQ(path(), QStringLiteral("/admin/librarian-dashboard"));
        shown<AdminShell>(app)->confirmLogout()->confirmButton()->click();
        ASSERT_TRUE(waitFor("signed out again", [&] { return shown<LoginScreen>(app) != nullptr; }));
    }
    // The override applies to the whole process, while the file's directory disappears with home
    // when the test returns, so it is cleared here.
    AppPreferences::setFileForTesting({});
}

} // namespace
