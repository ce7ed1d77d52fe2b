/*
 * Lets tests decide when and how the admin notification repository answers. Feed, metrics, delete
 * and send calls are logged before any wait or failure, so even a failed call leaves its entry.
 * Reads pick up their canned value after the delay, so a test can still change it while a read is
 * pending.
 */
#pragma once
// Records the calls of the notification screen and dialogs and answers from canned values.

#include "async/exception.h"
#include "features/admin/repositories/admin_notification_repository.h"

#include <QCoroTimer>
#include <functional>

class FakeNotificationRepository : public IAdminNotificationRepository {
public:
    QCoro::Task<QList<AdminNotificationFeedItem>>
    fetchNotificationsFeed(AdminNotificationFilter filter) override
    {
        calls << QStringLiteral("feed %1").arg(filter.page);
        // With feedDelays {50, 0} and a readDelay of 10, the first read waits 50 ms, the second
        // does not wait and the third waits 10. An earlier read can thus finish after a later one.
        const std::chrono::milliseconds delay = feedDelays.isEmpty() ? readDelay : feedDelays.takeFirst();
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        QList<AdminNotificationFeedItem> page = feed;
        if (feedFor)
            page = feedFor(filter);
        co_return page;
    }
    QCoro::Task<AdminNotificationMetrics> fetchNotificationMetrics() override
    {
        calls << QStringLiteral("metrics");
        if (readDelay.count() > 0)
            co_await QCoro::sleepFor(readDelay);
        AdminNotificationMetrics m = metrics;
        co_return m;
    }
    QCoro::Task<void> deleteNotification(QString id) override
    {
        calls << QStringLiteral("delete ") + id;
        if (deleteFailure)
            throw pagora::Exception(*deleteFailure);
        co_return;
    }
    QCoro::Task<QJsonObject> sendAnnouncement(AnnouncementAudience audience, AnnouncementChannel channel,
                                              QString key, QString title, QString message,
                                              std::optional<QString> userId) override
    {
        // An entry looks like "send ALL_MEMBERS BOTH 1a2b|Title|Text|-", where the dash means no
        // user id. Only four characters of the key appear here; the whole key goes into keys.
        calls << QStringLiteral("send %1 %2 %3|%4|%5|%6")
                     .arg(wireValue(audience), wireValue(channel), key.left(4), title, message,
                          userId.value_or(QStringLiteral("-")));
        keys << key;
        // Always suspends, so the caller can be observed while the send is in progress.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (sendFailure)
            throw pagora::Exception(*sendFailure);
        QJsonObject r = sendResult;
        co_return r;
    }
    // Leaves no entry in calls.
    QCoro::Task<void> triggerPushDispatch(QString, QString, QString) override { co_return; }

    QList<AdminNotificationFeedItem> feed;
    // In order: total, today's, unread, announcements.
    AdminNotificationMetrics metrics{5, 1, 2, 3};
    std::optional<QString> deleteFailure;
    std::optional<QString> sendFailure;
    QJsonObject sendResult{{"created_count", 1}};
    QStringList calls;
    QStringList keys;
    std::chrono::milliseconds readDelay{0};      // reads answer later, as over a network
    QList<std::chrono::milliseconds> feedDelays; // per feed read, in order, before readDelay
    // When set, it replaces feed and can answer by page or filter.
    std::function<QList<AdminNotificationFeedItem>(const AdminNotificationFilter &)> feedFor;
};
