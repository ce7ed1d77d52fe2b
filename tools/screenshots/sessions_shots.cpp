// The staff sessions page (both tabs, as table and as cards, in every state of its lists) and
// its dialogs with their error banners.
#include "features/admin/models/admin_workspace_mode.h"
#include "features/admin/providers/sessions_provider.h"
#include "features/admin/providers/workspace_mode_provider.h"
#include "features/admin/screens/admin_sessions_screen.h"
#include "features/admin/widgets/expire_reservations_dialog.h"
#include "features/admin/widgets/generate_sessions_dialog.h"
#include "features/admin/widgets/schedule_dialog.h"
#include "features/admin/widgets/session_dialog.h"
#include "features/auth/providers/auth_notifier.h"
#include "sample_data.h"
#include "shots.h"

#include <memory>

namespace {

using shots::Shot;

// Sessions are placed around today, latest first, and cover each status used here. Dialogs pick by
// index, 2 for the active session and 4 for the one with unknown status, so keep the order.
QList<LibrarySessionItem> sampleSessions()
{
    const QDate today = QDate::currentDate();
    auto at = [](QDate d, int h, int m) { return QDateTime(d, QTime(h, m), Qt::LocalTime); };
    return {
        {"s1", at(today.addDays(2), 9, 0), at(today.addDays(2), 17, 0), true, SessionStatus::planned, {}},
        {"s2", at(today.addDays(1), 14, 0), at(today.addDays(1), 18, 30), false, SessionStatus::planned,
         QStringLiteral("Amara Okafor")},
        {"s3", at(today, 9, 0), at(today, 17, 0), true, SessionStatus::active, {}},
        {"s4", at(today.addDays(-1), 9, 0), at(today.addDays(-1), 17, 0), true, SessionStatus::completed, {}},
        {"s5", at(today.addDays(-2), 10, 0), at(today.addDays(-2), 13, 0), true, SessionStatus::unknown, {}},
    };
}

// h2 and h3 share day number 3 with a gap from 12:00 to 13:00, so one day has two entries, and h4
// alone has its flag off. The schedule dialog opens index 1, which is h2.
QList<LibraryOpeningSchedule> sampleSchedules()
{
    return {{"h1", 1, "09:00:00", "17:00:00", true},
            {"h2", 3, "08:30:00", "12:00:00", true},
            {"h3", 3, "13:00:00", "18:00:00", true},
            {"h4", 6, "10:00:00", "14:00:00", false},
            {"h5", 8, "09:00:00", "11:00:00", true}};
}

// Accepts the page being the screen or holding it, since findChild does not look at the object it
// is called on. Gives null if there is no screen.
AdminSessionsScreen *screenIn(QWidget *page)
{
    if (auto *s = qobject_cast<AdminSessionsScreen *>(page))
        return s;
    return page->findChild<AdminSessionsScreen *>();
}

// Tab 0 shows the sessions and any other value the schedules. The metrics override must stay
// third, because the metrics loading shot replaces overrides[2].
Shot base(QSize size, int tab)
{
    AuthState auth;
    auth.status = AuthStatus::authenticated;
    auth.profile = sample::admin();
    Shot s;
    s.size = size;
    s.overrides = {authProvider.overrideWithState(auth),
                   workspaceModeProvider.overrideWithState(AdminWorkspaceMode::admin),
                   sessionsMetricsProvider.overrideWithData(SessionsMetrics{1, 1, 12, 48})};
    // Fills the list of the tab that is not on show. The visible tab's list is left out on purpose
    // for the caller: addAsyncStates varies it, or the caller appends rows. With tab 0, the
    // schedules get data and the sessions stay open.
    if (tab == 0)
        s.overrides.push_back(openingSchedulesProvider.overrideWithData(sampleSchedules()));
    else
        s.overrides.push_back(librarySessionsListProvider.overrideWithData(sampleSessions()));
    s.build = [](pagora::state::Container &c) {
        return shots::routePage(c, QStringLiteral("/admin/sessions"));
    };
    // The tab can be chosen only on a built page, so it waits for prepare.
    s.prepare = [tab](QWidget *w) {
        if (AdminSessionsScreen *screen = screenIn(w))
            screen->setCurrentTab(tab);
    };
    return s;
}

// A page with a dialog opened over it by `open`, given the page and the shot's container.
Shot dialog(std::function<void(AdminSessionsScreen *, pagora::state::Container &)> open)
{
    Shot s = base({1280, 800}, 0);
    // base() with tab 0 supplied only the schedules; adding the sessions gives both lists their
    // rows behind the dialog.
    s.overrides.push_back(librarySessionsListProvider.overrideWithData(sampleSessions()));
    // A shared cell that passes the container from build to prepare. Both functions are copied
    // along with the shot, so a plain captured pointer would not carry the value across. Build
    // must run first: until then the cell holds null, and prepare dereferences it.
    auto container = std::make_shared<pagora::state::Container *>(nullptr);
    s.build = [container](pagora::state::Container &c) {
        *container = &c;
        return shots::routePage(c, QStringLiteral("/admin/sessions"));
    };
    // Replaces the prepare step from base(), so no tab is selected here and the page stays on the
    // one it opens with.
    s.prepare = [container, open](QWidget *w) {
        if (AdminSessionsScreen *screen = screenIn(w))
            open(screen, **container);
    };
    return s;
}

const shots::ShotGroup group([](shots::Shots &m) {
    const QString error = QStringLiteral("Failed to load library sessions: Could not reach the library "
                                         "server.");
    shots::addAsyncStates(m, "sessions_table", librarySessionsListProvider, base({1280, 900}, 0),
                          QList<LibrarySessionItem>{}, sampleSessions(), error);
    // Same provider, rows and message as the table shots; only the width drops from 1280 to 820,
    // and that is what brings up the cards.
    shots::addAsyncStates(m, "sessions_cards", librarySessionsListProvider, base({820, 1100}, 0),
                          QList<LibrarySessionItem>{}, sampleSessions(), error);
    const QString scheduleError =
        QStringLiteral("Failed to load opening schedules: Could not reach the library server.");
    shots::addAsyncStates(m, "schedules_table", openingSchedulesProvider, base({1280, 900}, 1),
                          QList<LibraryOpeningSchedule>{}, sampleSchedules(), scheduleError);
    shots::addAsyncStates(m, "schedules_cards", openingSchedulesProvider, base({820, 1000}, 1),
                          QList<LibraryOpeningSchedule>{}, sampleSchedules(), scheduleError);
    Shot metricsLoading = base({1280, 900}, 0);
    metricsLoading.overrides[2] =
        sessionsMetricsProvider.overrideWithValue(pagora::state::AsyncValue<SessionsMetrics>::loading());
    // The sessions still need rows, as base() leaves the visible tab's list open. The counters
    // then wait above a loaded table.
    metricsLoading.overrides.push_back(librarySessionsListProvider.overrideWithData(sampleSessions()));
    m["sessions_metrics_loading"] = metricsLoading;

    m["sessions_delete_confirmation"] = dialog([](AdminSessionsScreen *s, pagora::state::Container &) {
        s->confirmDeleteSession(sampleSessions()[2]);
    });
    // The error is set by hand on the dialog that show() returns. The schedule itself, 08:30 to
    // 12:00, is in order, so the banner does not come from a check on it. The other banners below
    // are set the same way.
    m["sessions_schedule_dialog"] = dialog([](AdminSessionsScreen *s, pagora::state::Container &c) {
        ScheduleDialog::show(s, c, sampleSchedules()[1])
            ->setError(QStringLiteral("Closing time must be strictly after opening time."));
    });
    // No session is passed, so the dialog opens for a new one; the status dialog below passes an
    // existing session.
    m["sessions_session_dialog"] = dialog([](AdminSessionsScreen *s, pagora::state::Container &c) {
        SessionDialog::show(s, c)->setError(
            QStringLiteral("Failed to create manual session: Exception: User not authenticated"));
    });
    // Opens s5, whose status is unknown, so the dialog has to cope with a value outside planned,
    // active and completed.
    m["sessions_status_dialog"] = dialog([](AdminSessionsScreen *s, pagora::state::Container &c) {
        SessionDialog::show(s, c, sampleSessions()[4]);
    });
    m["sessions_generate_dialog"] = dialog([](AdminSessionsScreen *s, pagora::state::Container &c) {
        GenerateSessionsDialog::show(s, c)->setError(
            QStringLiteral("Please enter a valid number of days between 1 and 90."));
    });
    m["sessions_expire_dialog"] = dialog([](AdminSessionsScreen *s, pagora::state::Container &c) {
        ExpireReservationsDialog::show(s, c)->setError(QStringLiteral(
            "Failed to execute reservation expiry: PostgrestException(message: Only desk staff may "
            "run the expiry., code: 42501)"));
    });
});

} // namespace
