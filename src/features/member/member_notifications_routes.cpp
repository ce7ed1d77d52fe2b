/*
 * Connects the member's notification widgets to the state container. Provider values reach the
 * widgets through watches, and widget signals start detached coroutines that write through a
 * repository, a notifier or the push service and then invalidate providers whose values may have
 * changed. Coroutine arguments are passed by value, and widgets are held as QPointer, because a
 * page can be destroyed while a call is awaited. The container is held as a plain pointer or
 * reference, so it must outlive the pages and the running coroutines.
 */
#include "features/member/member_notifications_routes.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/push_notification_service.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/auth/providers/app_auth.h"
#include "features/member/member_portal.h"
#include "features/member/providers/member_notifications_provider.h"
#include "features/member/screens/member_notifications_screen.h"
#include "features/member/widgets/member_notification_preferences_sheet.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>
#include <memory>

using pagora::state::AsyncValue;
using pagora::state::Container;
using Feed = QList<MemberNotification>;

namespace {

// The marking flag brackets the whole call: isMarking() turns away a second request while one is
// running, and the flag is cleared after the try block so that success and failure both reach it.
// The screen is tested again after the await because it may have been closed meanwhile.
QCoro::Task<void> markAll(Container *c, QPointer<MemberNotificationsScreen> screen, QString memberId)
{
    if (!screen || screen->isMarking())
        co_return;
    screen->setMarking(true);
    try {
        const std::shared_ptr<IMemberNotificationRepository> repo =
            c->read(memberNotificationRepositoryProvider);
        co_await repo->markAllAsRead(memberId);
        // Reached only when the write succeeded, and done even if the page is gone, because the
        // Quick Access badge watches the unread count too.
        c->invalidate(memberNotificationsFeedProvider);
        c->invalidate(memberUnreadNotificationCountProvider);
        if (screen)
            VeskoNotification::success(QStringLiteral("All notifications marked as read."));
    } catch (const std::exception &e) {
        if (screen) {
            const QString text = pagora::displayErrorText(e);
            VeskoNotification::error(text.isEmpty() ? QStringLiteral("Failed to mark all as read.") : text);
        }
    }
    if (screen)
        screen->setMarking(false);
}

// Marks an unread notification as read, then follows its route. A failed write is swallowed so
// that the tap still navigates; a notification without a route stops after the marking, and so
// does one whose page was closed during the await.
QCoro::Task<void> openNotification(Container *c, QPointer<MemberNotificationsScreen> screen,
                                   QPointer<MemberPortal> portal, MemberNotification n)
{
    if (!n.isRead) {
        try {
            const std::shared_ptr<IMemberNotificationRepository> repo =
                c->read(memberNotificationRepositoryProvider);
            co_await repo->markAsRead(n.id);
            c->invalidate(memberUnreadNotificationCountProvider);
        } catch (const std::exception &) {
        }
    }
    const std::optional<QString> target = n.targetRoute();
    if (!target || !screen || !portal)
        co_return;
    // The page is closed first so that it does not stay on top of what openRoute shows.
    portal->close(screen);
    portal->openRoute(*target);
}

// The stored preference is written before the token is touched, so an exception there leaves the
// token as it was. Switching on without a signed-in user stores the preference but registers
// nothing.
QCoro::Task<void> switchPush(Container *c, bool enabled)
{
    co_await c->notifier(memberNotificationPreferencesProvider).updatePushEnabled(enabled);
    const std::shared_ptr<IPushNotificationService> push = c->read(pushNotificationServiceProvider);
    if (!enabled) {
        co_await push->revokeToken();
    } else if (const AuthState auth = AppAuth::read(*c); auth.user) {
        // Copied before the permission request is awaited, so the token is registered for the user
        // who flipped the switch.
        const QString userId = auth.user->id();
        if (co_await push->requestPermissions())
            co_await push->registerToken(userId);
    }
    // The permission may have changed through the request above; the preferences sheet watches
    // this provider.
    c->invalidate(notificationPermissionGrantedProvider);
}

QCoro::Task<void> openSettings(Container *c)
{
    const std::shared_ptr<IPushNotificationService> push = c->read(pushNotificationServiceProvider);
    co_await push->openNotificationSettings();
    c->invalidate(notificationPermissionGrantedProvider);
}

// After the shell's first frame: the push service and one read of the preferences.
QCoro::Task<void> pushSetup(Container *c)
{
    const std::shared_ptr<IPushNotificationService> push = c->read(pushNotificationServiceProvider);
    co_await push->initialize();
    const AuthState auth = AppAuth::read(*c);
    if (!auth.user)
        co_return;
    const QString userId = auth.user->id();
    auto holder = std::make_shared<pagora::state::Subscription>();
    // Shared with the watch callback, which sets it on the first state that is no longer loading,
    // be it a value or an error.
    auto loaded = std::make_shared<bool>(false);
    *holder = c->watch(memberNotificationPreferencesProvider,
                       [loaded](const AsyncValue<MemberNotificationPreferences> &v) {
                           if (!v.isLoading())
                               *loaded = true;
                       });
    // Waits at most 200 times 50 ms, about 10 seconds, for the preferences. After a timeout the
    // read below may still be without a value, and the set-up then ends without asking for
    // permission.
    for (int i = 0; i < 200 && !*loaded; ++i)
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    const AsyncValue<MemberNotificationPreferences> prefs = c->read(memberNotificationPreferencesProvider);
    holder->close();
    if (!prefs.hasValue() || !prefs.value().pushEnabled)
        co_return;
    // Permission is asked for only when it is missing, and checked again afterwards, so a refusal
    // ends here without registering a token.
    if (!co_await push->isPermissionGranted())
        co_await push->requestPermissions();
    if (co_await push->isPermissionGranted())
        co_await push->registerToken(userId);
}

} // namespace

// The page comes back without a parent; the caller hands it to the portal's stack. The connections
// use the page as context, so Qt drops them when it is destroyed.
QWidget *buildMemberNotificationsPage(MemberPortal &portal)
{
    Container &c = portal.container();
    auto *page = new MemberNotificationsScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(
        c.watch(memberNotificationsFeedProvider, [page](const AsyncValue<Feed> &v) { page->setFeed(v); }));
    subs.add(AppAuth::watch(c, [page](const AuthState &s) { page->setSignedIn(s.profile.has_value()); }));
    QPointer<MemberPortal> p(&portal);
    QObject::connect(page, &MemberNotificationsScreen::backRequested, page, [p, page] {
        if (p)
            p->close(page);
    });
    QObject::connect(page, &MemberNotificationsScreen::retryRequested, page,
                     [&c] { c.refresh(memberNotificationsFeedProvider); });
    QObject::connect(page, &MemberNotificationsScreen::refreshRequested, page,
                     [&c] { c.invalidate(memberNotificationsFeedProvider); });
    // Without a loaded profile there is no member id to mark for, and the request is ignored.
    QObject::connect(page, &MemberNotificationsScreen::markAllRequested, page, [&c, page] {
        const AuthState auth = AppAuth::read(c);
        if (auth.profile)
            pagora::detach(markAll(&c, page, auth.profile->id));
    });
    QObject::connect(
        page, &MemberNotificationsScreen::notificationTapped, page,
        [&c, page, p](const MemberNotification &n) { pagora::detach(openNotification(&c, page, p, n)); });
    return page;
}

// Needs the page stack as the sheet's parent and does nothing once the stack is gone.
void openMemberNotificationPreferences(MemberPortal &portal)
{
    Container &c = portal.container();
    if (!portal.stack())
        return;
    auto *sheet = new MemberNotificationPreferencesSheet(portal.stack());
    auto &subs = Subscriptions::of(sheet);
    subs.add(c.watch(memberNotificationPreferencesProvider,
                     [sheet, &c](const AsyncValue<MemberNotificationPreferences> &v) {
                         if (const MemberNotificationPreferences *prefs = v.valueOrNull()) {
                             sheet->setPreferences(*prefs);
                         } else {
                             // While the preferences are loading or have failed without a value,
                             // the sheet shows the defaults of the struct under the current user's
                             // id, empty when nobody is signed in.
                             MemberNotificationPreferences defaults;
                             const AuthState auth = AppAuth::read(c);
                             defaults.userId = auth.user ? auth.user->id() : QString();
                             sheet->setPreferences(defaults);
                         }
                     }));
    subs.add(c.watch(notificationPermissionGrantedProvider,
                     [sheet](const AsyncValue<bool> &v) { sheet->setPermission(v); }));
    QObject::connect(sheet, &MemberNotificationPreferencesSheet::pushToggled, sheet,
                     [&c](bool enabled) { pagora::detach(switchPush(&c, enabled)); });
    QObject::connect(
        sheet, &MemberNotificationPreferencesSheet::topicToggled, sheet,
        [&c](MemberNotificationPreferencesSheet::Topic topic, bool value) {
            using T = MemberNotificationPreferencesSheet::Topic;
            // Yields the new value for the toggled topic and nullopt for the rest, so one call
            // changes one category. Turning dueDates off passes (nullopt, false, nullopt,
            // nullopt); the order of the arguments must match updateCategoryPreference.
            auto flag = [&](T t) { return topic == t ? std::optional<bool>(value) : std::nullopt; };
            pagora::detach(c.notifier(memberNotificationPreferencesProvider)
                               .updateCategoryPreference(flag(T::reservations), flag(T::dueDates),
                                                         flag(T::clearanceCharges), flag(T::announcements)));
        });
    QObject::connect(sheet, &MemberNotificationPreferencesSheet::openSettingsRequested, sheet,
                     [&c] { pagora::detach(openSettings(&c)); });
    sheet->open();
}

// The unread count is watched only while Quick Access is shown: hiding it closes the subscription,
// showing it again opens a new one. Loading and failure without a value count as 0.
void wireMemberNotificationBadge(MemberPortal &portal, MemberShell *shell)
{
    Container &c = portal.container();
    auto count = std::make_shared<pagora::state::Subscription>();
    QObject::connect(shell, &MemberShell::quickAccessShownChanged, shell, [&c, shell, count](bool shown) {
        if (!shown) {
            count->close();
            return;
        }
        *count = c.watch(memberUnreadNotificationCountProvider, [shell](const AsyncValue<int> &v) {
            shell->setUnreadCount(v.hasValue() ? v.value() : 0);
        });
    });
    // Connected without a context object, with the subscription kept alive by the lambda, so the
    // watch is closed when the shell goes and its callback cannot reach a deleted shell.
    QObject::connect(shell, &QObject::destroyed, [count] { count->close(); });
}

// The zero timer defers the set-up until control returns to the event loop. With the portal as
// context, it does not fire if the portal is destroyed first.
void startMemberPushSetup(MemberPortal &portal)
{
    Container *c = &portal.container();
    QTimer::singleShot(0, &portal, [c] { pagora::detach(pushSetup(c), [](const QString &) {}); });
}
