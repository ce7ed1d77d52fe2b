// The developer console (lock screen, every tab, its dialogs) and the staff settings page.
#include "core/maintenance/maintenance_providers.h"
#include "core/services/connectivity_service.h"
#include "core/services/diagnostic_log.h"
#include "core/widgets/app_button.h"
#include "features/admin/developer_routes.h"
#include "features/admin/models/book_models.h"
#include "features/admin/providers/developer_console_provider.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_developer_screen.h"
#include "features/admin/screens/admin_settings_screen.h"
#include "features/admin/widgets/developer_admin_accounts_tab.h"
#include "features/admin/widgets/developer_deletion_tab.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

using shots::Shot;
using namespace std::chrono;

namespace {

// Fixed results for the health page, handed to systemHealthProvider by base(). Four checks are
// healthy and the database read is degraded, so one picture shows both kinds of row. The loading
// and error shots of tab 0 put another value in place of this one.
SystemHealthSnapshot sampleHealth()
{
    SystemHealthSnapshot s;
    // Latencies are given in microseconds: 182000 is 182 ms and 41000 is 41 ms, while the 35 of
    // the session check stays below one millisecond and so covers the very small case.
    s.internet = {"Internet Reachability", DiagnosticHealthStatus::healthy, microseconds(182000),
                  "External HTTPS endpoints responded promptly."};
    s.supabaseApi = {"Supabase API", DiagnosticHealthStatus::healthy, microseconds(41000),
                     "API gateway reachable (HTTP 200)."};
    s.authSession = {"Auth Session", DiagnosticHealthStatus::healthy, microseconds(35),
                     "Valid session (User ID: 4f2a9c1e...)."};
    s.databaseRead = {"Database Read Access", DiagnosticHealthStatus::degraded, microseconds(96000),
                      "Database query failed: JWT expired, code: PGRST301"};
    // This check alone has no latency. An empty optional is not the same as a duration of zero,
    // and the page has to cope with it.
    s.pushNotification = {"Push Notification Service", DiagnosticHealthStatus::healthy, std::nullopt,
                          "Platform (linux) uses local in-app messaging (Remote FCM not natively bound)."};
    // Taken at the moment of the call, so this value differs from run to run while the rest of the
    // sample stays the same.
    s.completedAt = QDateTime::currentDateTime();
    return s;
}

// The values are matched to the fields by position. Nearly all are strings, so two swapped entries
// would still compile and only show up as wrong text in the picture.
EnvironmentMetadata sampleEnvironment()
{
    return {"Pagora", "org.pagora.library", "1.5.2", "8", "linux", "Debian GNU/Linux 12 (bookworm)",
            "ADMIN",  "127.0.0.1",          false};
}

// A maintenance window that is switched on but has not begun: it starts two days after the run and
// is counted from the current time, so the shot never drifts into a running or past window.
MaintenanceConfig scheduledWindow()
{
    MaintenanceConfig c;
    c.isEnabled = true;
    c.title = "Planned catalogue upgrade";
    c.message = "The member app is offline while we move the catalogue to new servers.";
    c.startTime = QDateTime::currentDateTime().addDays(2);
    // Derived from the start just set, so startTime must be assigned first. 4 * 3600 is 14400
    // seconds, a window of four hours.
    c.endTime = c.startTime->addSecs(4 * 3600);
    return c;
}

// Finds the console whether the route page is the console itself or only contains it. The result
// is null when it is neither.
AdminDeveloperScreen *consoleIn(QWidget *page)
{
    // The page itself has to be tested first, because findChild looks only at descendants and
    // never at the object it is called on.
    if (auto *s = qobject_cast<AdminDeveloperScreen *>(page))
        return s;
    return page->findChild<AdminDeveloperScreen *>();
}

// Common start of the shots here: a signed-in admin in the admin workspace, online, with fixed
// health, environment and maintenance data. It returns a fresh Shot by value, so a caller can
// append overrides, replace build or set prepare without touching the other shots.
Shot base(QSize size = {1280, 860})
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = size;
    // Callers append to this list. The loading and error shots add a second entry for
    // systemHealthProvider behind this one and count on the later entry taking effect, so keep the
    // order when changing how overrides are combined.
    s.overrides = {authProvider.overrideWithState(auth),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::admin),
                   connectivityProvider.overrideWithState(ConnectivityState::online),
                   systemHealthProvider.overrideWithData(sampleHealth()),
                   environmentMetadataProvider.overrideWithData(sampleEnvironment()),
                   maintenanceConfigProvider.overrideWithState(
                       pagora::state::AsyncValue<MaintenanceConfig>::data(scheduledWindow()))};
    // Only stored here. The page is made later by the render loop in main, with the container that
    // was built from the overrides above.
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/developer"));
    };
    return s;
}

// Three copies that differ where the deletion table can differ: the middle one is issued, the last
// one has no category.
QList<BookCatalogueEntry> sampleCopies()
{
    QList<BookCatalogueEntry> list;
    const char *titles[] = {"Principles of Optics", "Foundations of Databases", "A History of Indian Art"};
    for (int i = 0; i < 3; ++i) {
        BookCatalogueEntry e;
        // Counts down and pads to two digits: i = 0 gives PH-12, i = 1 gives PH-11 and i = 2 gives
        // PH-10.
        e.accessionNumber = QStringLiteral("PH-%1").arg(12 - i, 2, 10, QLatin1Char('0'));
        // The last group needs twelve digits, so the number starts at 100000000000, which does not
        // fit in 32 bits; i = 2 ends in 100000000002.
        e.titleId = QStringLiteral("7c1e2d4a-0b5f-4c77-9a1e-%1").arg(100000000000 + i);
        e.title = QString::fromLatin1(titles[i]);
        e.author = QStringLiteral("R. Iyer");
        e.status = i == 1 ? CopyStatus::issued : CopyStatus::available;
        // The third copy leaves the optional category unset, to show a row without one.
        if (i != 2) {
            Category cat;
            cat.name = QStringLiteral("Physics");
            e.category = cat;
        }
        e.location = QStringLiteral("Shelf B2");
        e.isbn = QStringLiteral("978-81-203-1234-%1").arg(i);
        list << e;
    }
    return list;
}

// Three students with one gap each at most: the second has no department and the third is
// inactive. The order matters, since the deletion shot selects the row at index 1.
QList<Profile> sampleMembers()
{
    QList<Profile> list;
    const char *names[] = {"Asha Rao", "Ravi Sharma", "Meera Iyer"};
    for (int i = 0; i < 3; ++i) {
        Profile p;
        p.id = QStringLiteral("9b0c%1-2f3e-4d5c-8b7a-6e5d4c3b2a19").arg(i);
        // Padded to two digits and counted from one, giving 2025lib01 to 2025lib03.
        p.libraryId = QStringLiteral("2025lib%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        p.fullName = QString::fromLatin1(names[i]);
        p.role = UserRole::student;
        p.isActive = i != 2;
        if (i != 1)
            p.department = QStringLiteral("Physics");
        p.batchYear = QStringLiteral("2025");
        list << p;
    }
    return list;
}

// The signed-in admin, a second admin with all the details, and a third without name or
// department. The reset dialog shot takes the entry at index 1, so keep the complete one there.
QList<Profile> sampleAdmins()
{
    Profile other;
    other.id = QStringLiteral("u2");
    other.libraryId = QStringLiteral("admin02");
    other.fullName = QStringLiteral("Lakshmi Menon");
    other.role = UserRole::admin;
    other.isActive = true;
    other.department = QStringLiteral("Library Administration");
    // fullName and department stay at their defaults on purpose of the sample: the list must also
    // lay out an account that has only its ids and role.
    Profile blank;
    blank.id = QStringLiteral("u3");
    blank.libraryId = QStringLiteral("admin03");
    blank.role = UserRole::admin;
    return {sample::admin(), other, blank};
}

// Gets the console past its lock and then to the wanted tab, in that order. The page must contain
// a console, as the pointer is used without a test. The lock shot is the one console shot that
// does not go through here.
void unlockOn(QWidget *page, int tab)
{
    AdminDeveloperScreen *s = consoleIn(page);
    s->finishGate(true);
    s->selectTab(tab);
}

// Writes one set of entries covering the debug, info, warning and error levels. The store is a
// single shared instance, so the entries stay there for later shots of the same run.
void fillLogs()
{
    DiagnosticLogStore &log = DiagnosticLogStore::instance();
    // Emptied first, so that entries logged earlier do not mix with the sample.
    log.clear();
    log.log("Cache", "Warm start from 412 cached rows", DiagnosticSeverity::debug);
    log.info("Auth", "Signed in as admin01");
    log.warning("Connectivity", "Probe www.gstatic.com timed out after 3000 ms");
    // The only entry with a third text, a stack trace, so the page has one entry with details to
    // show.
    log.error("Catalogue", "Failed to load categories: Exception: connection reset",
              QStringLiteral("at fetch()"));
    log.info("Diagnostics", "System health check finished. Overall: DEGRADED");
}

// Registers the shots by name. The key is also what the command line accepts and what the PNG file
// is called, so renaming a key renames the picture. The lambda only describes shots; pages come
// into being when main runs build.
const shots::ShotGroup group([](shots::Shots &m) {
    // No prepare step, so the console is caught as it opens, still locked.
    m["developer_lock"] = base();
    // One shot per tab, named by index from developer_tab_0 on. The bound follows tabCount, so an
    // added tab gets its picture by itself, but the numbers compared below are positions and must
    // be adapted when tabs are reordered.
    for (int tab = 0; tab < AdminDeveloperScreen::tabCount; ++tab) {
        Shot s = base();
        // Filled while the shots are being registered, not in prepare, so it happens once whether
        // or not this tab is rendered.
        if (tab == 2)
            fillLogs();
        // The index is captured by value, because prepare runs long after this loop has ended.
        s.prepare = [tab](QWidget *page) {
            unlockOn(page, tab);
            AdminDeveloperScreen *console = consoleIn(page);
            if (tab == 1) {
                ConnectivityDiagnosticReport r;
                r.reachable = false;
                // About 3004 ms, just beyond the 3000 ms timeout that the sample log entry names.
                r.latency = microseconds(3004123);
                r.host = QStringLiteral("www.gstatic.com");
                r.failureReason = QStringLiteral("Operation canceled");
                r.completedAt = QDateTime::currentDateTime();
                console->setProbeReport(r);
            }
            if (tab == 4)
                if (auto *t = console->findChild<DeveloperAdminAccountsTab *>()) {
                    t->setOwnAccountIds({QStringLiteral("u1")});
                    t->showResult(sampleAdmins(), std::nullopt);
                }
            // Tabs 7 and 8 use the same widget class, so the object name is needed to tell them
            // apart; a search by type alone could return the wrong one.
            if (tab == 7)
                if (auto *t = console->findChild<DeveloperDeletionTab *>(
                        QStringLiteral("admin_dev_book_deletion"))) {
                    QList<DeletionRow> rows;
                    for (const BookCatalogueEntry &e : sampleCopies())
                        rows << bookDeletionRow(e);
                    t->showRows(rows);
                    // The permitted case, with no reason given. The user tab below shows the
                    // opposite, a refusal with its reason.
                    t->showSelection(rows[0], DeletionVerdict{true, std::nullopt, 3});
                }
            if (tab == 8)
                if (auto *t = console->findChild<DeveloperDeletionTab *>(
                        QStringLiteral("admin_dev_user_deletion"))) {
                    QList<DeletionRow> rows;
                    for (const Profile &p : sampleMembers())
                        rows << userDeletionRow(p);
                    t->showRows(rows);
                    // The verdict is handed in ready-made, so no loans have to exist for this
                    // member, the one without a department.
                    t->showSelection(rows[1],
                                     DeletionVerdict{false, QStringLiteral("User has 2 active loan(s)."), 0});
                }
        };
        m[QStringLiteral("developer_tab_%1").arg(tab)] = s;
    }
    // Keeps everything from base() and appends a health value that stays in the loading state, so
    // the placeholder can be caught at any moment.
    Shot loading = base();
    loading.overrides.push_back(
        systemHealthProvider.overrideWithValue(pagora::state::AsyncValue<SystemHealthSnapshot>::loading()));
    loading.prepare = [](QWidget *page) { unlockOn(page, 0); };
    m["developer_tab_0_loading"] = loading;
    Shot failed = base();
    // The error state carries an exception pointer, so the exception is wrapped without being
    // thrown.
    failed.overrides.push_back(
        systemHealthProvider.overrideWithValue(pagora::state::AsyncValue<SystemHealthSnapshot>::error(
            std::make_exception_ptr(pagora::Exception(QStringLiteral("Diagnostics service unavailable."))))));
    failed.prepare = [](QWidget *page) { unlockOn(page, 0); };
    m["developer_tab_0_error"] = failed;

    Shot passcode = base();
    // Emits the screen's own signal instead of clicking through the page. main takes the picture
    // after prepare returns, so whatever answers the signal must open its dialog without blocking.
    passcode.prepare = [](QWidget *page) {
        unlockOn(page, 0);
        emit consoleIn(page)->changePasscodeRequested();
    };
    m["developer_passcode_dialog"] = passcode;
    Shot reset = base();
    reset.prepare = [](QWidget *page) {
        unlockOn(page, 4);
        auto *t = consoleIn(page)->findChild<DeveloperAdminAccountsTab *>();
        // The list is filled first so that the dialog appears over a populated tab. The request
        // below names the second admin, not the signed-in one.
        t->showResult(sampleAdmins(), std::nullopt);
        emit t->passwordRequested(sampleAdmins()[1]);
    };
    m["developer_reset_dialog"] = reset;
    Shot own = base();
    // Same signal as in the reset shot, but for the signed-in admin, with the own ids set
    // beforehand. The account passed along is what makes the difference between the two pictures.
    own.prepare = [](QWidget *page) {
        unlockOn(page, 4);
        auto *t = consoleIn(page)->findChild<DeveloperAdminAccountsTab *>();
        t->setOwnAccountIds({QStringLiteral("u1")});
        emit t->passwordRequested(sample::admin());
    };
    m["developer_password_dialog"] = own;
    Shot confirm = base();
    // requestDeletion comes last because it needs a selection to work on: the row is shown, then
    // selected with a permitting verdict, then the request opens the confirmation.
    confirm.prepare = [](QWidget *page) {
        unlockOn(page, 7);
        auto *t =
            consoleIn(page)->findChild<DeveloperDeletionTab *>(QStringLiteral("admin_dev_book_deletion"));
        const DeletionRow row = bookDeletionRow(sampleCopies()[0]);
        t->showRows({row});
        t->showSelection(row, DeletionVerdict{true, std::nullopt, 0});
        t->requestDeletion();
    };
    m["developer_delete_dialog"] = confirm;
    Shot preview = base();
    preview.prepare = [](QWidget *page) {
        unlockOn(page, 6);
        // A real click on the button, so the shot depends on its object name and on the button
        // being enabled; click() does nothing on a disabled one.
        if (auto *b =
                consoleIn(page)->findChild<AppButton *>(QStringLiteral("admin_dev_maintenance_preview")))
            b->click();
    };
    m["developer_preview_dialog"] = preview;

    // The same page at two widths, 1280 and 900, to show both the wide and the narrow layout.
    for (const auto &[name, width] : {std::pair{"settings_wide", 1280}, std::pair{"settings_narrow", 900}}) {
        Shot s = base({width, 1000});
        // The rows cover the special cases: two separate periods on day 3, an entry whose last
        // flag is false, and a day number of 8, beyond the seven days of a week.
        s.overrides.push_back(openingSchedulesProvider.overrideWithData(
            QList<LibraryOpeningSchedule>{{"h1", 1, "08:30:00", "16:45:00", true},
                                          {"h2", 3, "09:00:00", "12:00:00", true},
                                          {"h3", 3, "13:00:00", "17:00:00", true},
                                          {"h4", 6, "10:00:00", "14:00:00", false},
                                          {"h5", 8, "09:00:00", "11:00:00", true}}));
        // Replaces the console page set by base(); the sign-in and the other overrides stay in
        // force.
        s.build = [](pagora::state::Container &c) {
            return shots::routePage(c, QStringLiteral("/admin/settings"));
        };
        m[QString::fromLatin1(name)] = s;
    }
    Shot pw = base({1280, 1000});
    // An empty list here, so the page behind the dialog is drawn without any opening hours.
    pw.overrides.push_back(openingSchedulesProvider.overrideWithData(QList<LibraryOpeningSchedule>{}));
    pw.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/settings"));
    };
    pw.prepare = [](QWidget *page) {
        if (auto *s = page->findChild<AdminSettingsScreen *>())
            emit s->changePasswordRequested();
    };
    m["settings_password_dialog"] = pw;
});

} // namespace
