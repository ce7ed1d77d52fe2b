// The accounts screen as the program wires it, against the local backend: an administrator
// registers a student through the dialog and the directory shows the new member.
#include "app/vesko_app.h"
#include "async/testing.h"
#include "core/config/app_preferences.h"
#include "core/services/connectivity_service.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/admin/screens/admin_shell.h"
#include "features/admin/screens/admin_users_screen.h"
#include "features/admin/widgets/register_user_dialog.h"
#include "features/auth/providers/app_auth.h"
#include "local_backend.h"
#include "services/supabase/supabase_service.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <router/router.h>

namespace {

using pagora::testing::LoopOptions;
using pagora::testing::runUntil;

TEST(AccountsDesk, RegisterAStudentThroughTheScreen)
{
    // Declared first, so the directory outlives the window and the container that may write into
    // it.
    QTemporaryDir home;
    // Set before the application object and the services exist, so whatever looks up these folders
    // lands in the temporary home.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    // QApplication keeps references to these, so they must outlive this function.
    static int argc = 1;
    static char name[] = "accounts_desk_test";
    static char *argv[] = {name, nullptr};
    static QApplication *qapp = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)qapp;
    auto &backend = pagora::test::LocalBackend::instance();
    qputenv("PAGORA_TEMPORARY_PASSWORD", backend.temporaryPassword().c_str());
    qputenv("PAGORA_MAIL_DOMAIN", backend.mailDomain().c_str());
    backend.createUser("desk-admin", "ADMIN", true, false, "Shelves2026");
    // Takes number 04 of the 2026 series, so the ID generated later in that year has to be 05.
    backend.createUser("2026lib04", "STUDENT");
    AppPreferences::setFileForTesting(home.filePath(QStringLiteral("prefs.ini")));
    pagora::testing::runTask(SupabaseService::initialize(QString::fromStdString(backend.url()),
                                                         QString::fromStdString(backend.anonKey())));
    const LoopOptions slow{std::chrono::seconds(30), std::chrono::seconds(5)};
    // Connectivity is fixed to online, so the result does not depend on the network state of the
    // machine.
    pagora::state::Container container({connectivityProvider.overrideWithState(ConnectivityState::online)});
    {
        // The inner block destroys the window before the container it refers to.
        VeskoApp app(container);
        app.resize(1400, 900);
        app.show();
        // The sign-in goes on in the event loop; the admin shell turning up below is the sign that
        // it worked.
        AppAuth::signIn(container, QStringLiteral("desk-admin"), QStringLiteral("Shelves2026"));
        runUntil([&] { return app.findChild<AdminShell *>() != nullptr; }, slow);
        app.router()->go(QStringLiteral("/admin/users"));
        AdminUsersScreen *screen = nullptr;
        // The screen can exist before its rows do, so the wait also asks for the "data" view. The
        // pointer is looked up anew on each pass.
        runUntil(
            [&] {
                screen = app.findChild<AdminUsersScreen *>();
                return screen && screen->directoryView() == QStringLiteral("data");
            },
            slow);
        emit screen->registerRequested();
        RegisterUserDialog *dialog = nullptr;
        // The ID is filled in after the dialog opens. Submitting earlier would send an empty or
        // unfinished one.
        runUntil(
            [&] {
                dialog = app.findChild<RegisterUserDialog *>();
                return dialog && !dialog->isGeneratingId() && !dialog->libraryIdField()->text().isEmpty();
            },
            slow);
        // The number counts within the year: in 2026 the member 2026lib04 exists, giving
        // 2026LIB05, while in another year, say 2027, the series starts at 2027LIB01.
        const int year = QDate::currentDate().year();
        const QString expected =
            year == 2026 ? QStringLiteral("2026LIB05") : QStringLiteral("%1LIB01").arg(year);
        EXPECT_EQ(dialog->libraryIdField()->text(), expected);
        dialog->fullNameField()->setText(QStringLiteral("Zara Desk"));
        dialog->submit();
        // The dialog goes away once the registration is through, so the query below finds the new
        // row.
        runUntil([&] { return app.findChild<RegisterUserDialog *>() == nullptr; }, slow);
        // The dialog's write refreshed the directory the screen shows.
        const std::string id =
            backend.sql("SELECT id::text FROM public.profiles WHERE full_name = 'Zara Desk'").at(0);
        runUntil(
            [&] {
                // A row is recognised by its "userId" property and must be visible; a hidden
                // widget with the right ID does not count.
                for (QWidget *w : screen->findChildren<QWidget *>())
                    if (w->property("userId").toString() == QString::fromStdString(id) && w->isVisible())
                        return true;
                return false;
            },
            slow);
        // Proves that a usable account was made, not just a profile row: the lower-case library ID
        // is the mail name and the temporary password opens it.
        EXPECT_NO_THROW(backend.signIn(expected.toLower().toStdString() + "@" + backend.mailDomain(),
                                       backend.temporaryPassword()));
    }
    // The temporary home is deleted on return, so the preferences must not keep pointing into it.
    AppPreferences::setFileForTesting({});
}

} // namespace
