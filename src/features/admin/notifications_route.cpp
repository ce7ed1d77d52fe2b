/*
 * Builds the admin notifications page and connects it to the state container in both directions.
 * Filter, counters and feed flow from their holders into the page through watches, while the
 * page's signals change the filter, open a dialog or start a coroutine. After a delete or an
 * accepted announcement the counters and the feed are invalidated, and the same watches carry the
 * new results back. The container is captured by reference or pointer, so it has to outlive the
 * page and the coroutines still running.
 */
#include "features/admin/notifications_route.h"

#include "async/detach.h"
#include "async/exception.h"
#include "core/services/vesko_notification.h"
#include "core/state/subscriptions.h"
#include "features/admin/providers/admin_notification_provider.h"
#include "features/admin/repositories/users_repository.h"
#include "features/admin/screens/admin_notifications_screen.h"
#include "features/admin/widgets/compose_announcement_dialog.h"
#include "features/admin/widgets/notification_detail_dialog.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTimer>

using pagora::state::AsyncValue;
using pagora::state::Container;

namespace {

// A first read and a read under a new filter show the placeholder; an invalidated area keeps
// what it showed until the new result comes.
template <class T> NotificationsAreaState<T> areaOf(const AsyncValue<T> &v, bool stripPrefix)
{
    // An invalidated holder reports loading and refreshing together, so it must pass this test to
    // reach its earlier error or value below.
    if (v.isLoading() && !v.isRefreshing())
        return NotificationsAreaState<T>::loading();
    if (v.hasError())
        return NotificationsAreaState<T>::failed(stripPrefix ? pagora::stripExceptionPrefix(v.errorText())
                                                             : v.errorText());
    if (const T *value = v.valueOrNull())
        return NotificationsAreaState<T>::of(*value);
    // Reached when there is neither an error nor a value to show.
    return NotificationsAreaState<T>::loading();
}

// Waits until the holder has finished reading; true when it ended in an error.
template <class P> QCoro::Task<bool> settled(Container &c, const P &p)
{
    // A finished holder is answered at once; a listener added now could wait the whole minute for
    // a change that does not come.
    if (!c.read(p).isLoading())
        co_return c.read(p).hasError();
    QTimer done;
    done.setSingleShot(true);
    done.start(std::chrono::minutes(1)); // bounds a read that never ends
    // Restarting the timer at 0 ends the wait from the event loop, not from inside the listener. A
    // read that finishes after 3 seconds cuts the minute short, and the coroutine resumes on a
    // later pass, outside the callback.
    pagora::state::Subscription sub = c.listen(p, [&done](const auto &, const auto &next) {
        if (!next.isLoading())
            done.start(0);
    });
    co_await done;
    // Asked again because the minute may have run out with the read still going; the answer is
    // then the holder's error state at that moment.
    co_return c.read(p).hasError();
}

QCoro::Task<void> refreshPage(Container *c, QPointer<AdminNotificationsScreen> screen)
{
    // The task runs up to its first suspension as soon as it is called, so the flag below is set
    // before a second request can arrive; that request ends here.
    if (!screen || screen->isRefreshing())
        co_return;
    screen->setRefreshing(true);
    co_await refreshNotificationsData(*c);
    // The page can be destroyed during the wait, so the pointer is tested again.
    if (screen)
        screen->setRefreshing(false);
}

// Takes the id by value, because the signal's item need not exist any more once the first await
// suspends.
QCoro::Task<void> deleteItem(Container *c, QPointer<AdminNotificationsScreen> screen, QString id)
{
    std::optional<QString> failure;
    try {
        const std::shared_ptr<IAdminNotificationRepository> repository =
            c->read(adminNotificationRepositoryProvider);
        co_await repository->deleteNotification(id);
    } catch (const std::exception &e) {
        failure = pagora::displayErrorText(e);
    }
    // One test covers both outcomes: with the page gone, neither a message nor an invalidation
    // follows, though the repository call has already run.
    if (!screen)
        co_return;
    if (failure) {
        VeskoNotification::error(*failure);
        co_return;
    }
    VeskoNotification::success(QStringLiteral("Notification deleted permanently"));
    c->invalidate(adminNotificationMetricsProvider);
    c->invalidate(adminNotificationsFeedProvider);
}

// Loads the accounts for the compose dialog with no search, role or status filter. It asks for
// page 0 at 100 per page and no further page, so with 250 members the request covers the first
// 100.
QCoro::Task<QList<Profile>> fetchRecipients(std::shared_ptr<UsersRepository> repository)
{
    if (!repository)
        throw pagora::Exception(QStringLiteral("The account directory is not available."));
    UsersFilter filter;
    filter.page = 0;
    filter.pageSize = 100;
    const UserDirectoryResult result = co_await repository->fetchUsers(filter);
    QList<Profile> users = result.users;
    co_return users;
}

// A free function and not a coroutine lambda: its parameters are moved or copied into the
// coroutine frame, so the repository lives until the send ends, while a lambda's captures live
// only as long as the lambda object.
QCoro::Task<QJsonObject> sendThrough(std::shared_ptr<IAdminNotificationRepository> repository,
                                     AnnouncementAudience audience, AnnouncementChannel channel, QString key,
                                     QString title, QString message, std::optional<QString> userId)
{
    QJsonObject result = co_await repository->sendAnnouncement(
        audience, channel, std::move(key), std::move(title), std::move(message), std::move(userId));
    co_return result;
}

// Resolves both repositories before the dialog exists, so a failure shows an error and opens
// nothing. The dialog's callbacks then hold them by shared pointer and do not go back to the
// container.
void openCompose(Container &c, AdminNotificationsScreen *page)
{
    std::shared_ptr<UsersRepository> users;
    std::shared_ptr<IAdminNotificationRepository> notifications;
    try {
        users = c.read(usersRepositoryProvider);
        notifications = c.read(adminNotificationRepositoryProvider);
    } catch (const std::exception &e) {
        VeskoNotification::error(pagora::displayErrorText(e));
        return;
    }
    auto *dialog = new ComposeAnnouncementDialog(
        page, [users] { return fetchRecipients(users); },
        [notifications](AnnouncementAudience audience, AnnouncementChannel channel, QString key,
                        QString title, QString message, std::optional<QString> userId) {
            return sendThrough(notifications, audience, channel, std::move(key), std::move(title),
                               std::move(message), std::move(userId));
        });
    // The page is the context object, so the connection ends with it. A result other than Accepted
    // leaves both holders alone.
    QObject::connect(dialog, &ModalOverlay::finished, page, [&c](int result) {
        if (result == ModalOverlay::Accepted) {
            c.invalidate(adminNotificationMetricsProvider);
            c.invalidate(adminNotificationsFeedProvider);
        }
    });
    dialog->open();
}

} // namespace

QCoro::Task<void> refreshNotificationsData(Container &c)
{
    c.invalidate(adminNotificationMetricsProvider);
    c.invalidate(adminNotificationsFeedProvider);
    // Both results are stored before they are combined; calling settled inside the || would skip
    // the wait for the feed whenever the counters failed. The waits run in turn, each bounded by a
    // minute, so together they take about two at most.
    const bool metricsFailed = co_await settled(c, adminNotificationMetricsProvider);
    const bool feedFailed = co_await settled(c, adminNotificationsFeedProvider);
    if (metricsFailed || feedFailed) {
        c.invalidate(adminNotificationMetricsProvider);
        c.invalidate(adminNotificationsFeedProvider);
    }
}

// The page is created without a parent, so the caller has to take ownership of it.
AdminNotificationsScreen *buildAdminNotificationsPage(Container &c)
{
    auto *page = new AdminNotificationsScreen;
    auto &subs = Subscriptions::of(page);
    subs.add(c.watch(adminNotificationFilterProvider,
                     [page](const AdminNotificationFilter &f) { page->setFilter(f); }));
    subs.add(c.watch(adminNotificationMetricsProvider, [page](const AsyncValue<AdminNotificationMetrics> &v) {
        page->setMetrics(areaOf(v, false));
    }));
    subs.add(c.watch(
        adminNotificationsFeedProvider,
        [page](const AsyncValue<QList<AdminNotificationFeedItem>> &v) { page->setFeed(areaOf(v, true)); }));

    // The coroutines get this guarded pointer because they can go on after the page is deleted;
    // the plain handlers use the page as context object and are disconnected with it.
    QPointer<AdminNotificationsScreen> guard(page);
    QObject::connect(page, &AdminNotificationsScreen::refreshRequested, page,
                     [&c, guard] { pagora::detach(refreshPage(&c, guard)); });
    QObject::connect(page, &AdminNotificationsScreen::searchChanged, page, [&c](const QString &text) {
        c.notifier(adminNotificationFilterProvider).updateSearch(text);
    });
    QObject::connect(page, &AdminNotificationsScreen::typeChosen, page, [&c](std::optional<QString> type) {
        c.notifier(adminNotificationFilterProvider).updateType(std::move(type));
    });
    QObject::connect(page, &AdminNotificationsScreen::roleChosen, page, [&c](std::optional<QString> role) {
        c.notifier(adminNotificationFilterProvider).updateRole(std::move(role));
    });
    QObject::connect(page, &AdminNotificationsScreen::readFilterChosen, page,
                     [&c](std::optional<bool> isRead) {
                         c.notifier(adminNotificationFilterProvider).updateReadFilter(isRead);
                     });
    QObject::connect(page, &AdminNotificationsScreen::pageRequested, page,
                     [&c](int p) { c.notifier(adminNotificationFilterProvider).setPage(p); });
    QObject::connect(page, &AdminNotificationsScreen::deleteConfirmed, page,
                     [&c, guard](const AdminNotificationFeedItem &item) {
                         pagora::detach(deleteItem(&c, guard, item.id));
                     });
    QObject::connect(page, &AdminNotificationsScreen::detailsRequested, page,
                     [page](const AdminNotificationFeedItem &item, bool withDelete) {
                         // Stays empty when the details are opened without delete. Otherwise the
                         // dialog's delete goes back to the page's confirmDelete instead of to the
                         // repository, and does nothing once the page is gone.
                         std::function<void()> onDelete;
                         if (withDelete) {
                             QPointer<AdminNotificationsScreen> target(page);
                             onDelete = [target, item] {
                                 if (target)
                                     target->confirmDelete(item);
                             };
                         }
                         (new NotificationDetailDialog(page, item, onDelete))->open();
                     });
    QObject::connect(page, &AdminNotificationsScreen::composeRequested, page,
                     [&c, page] { openCompose(c, page); });
    return page;
}

pagora::router::Route notificationsRoute(Container &c)
{
    return pagora::router::Route{
        QStringLiteral("/admin/notifications"),
        [&c](const pagora::router::RouteState &) -> QWidget * { return buildAdminNotificationsPage(c); }};
}
