#pragma once

#include "core/services/backend_client_provider.h"
#include "features/admin/models/admin_notification_models.h"

#include <QCoroTask>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <state/state.h>

namespace pagora::backend {
class SupabaseClient;
}

// Every member notification for administrators: the feed, its counters, deletion and
// announcements. Each operation tries its procedure first and falls back to the table.
class IAdminNotificationRepository {
public:
    virtual ~IAdminNotificationRepository() = default;

    // Raises "Failed to load notifications: " + cause.
    virtual QCoro::Task<QList<AdminNotificationFeedItem>>
    fetchNotificationsFeed(AdminNotificationFilter filter) = 0;
    // Never raises: four zeros when nothing can be counted.
    virtual QCoro::Task<AdminNotificationMetrics> fetchNotificationMetrics() = 0;
    // Raises "Failed to delete notification: " + cause.
    virtual QCoro::Task<void> deleteNotification(QString id) = 0;
    // Raises "Failed to send announcement: " + cause. `singleUserId` only with singleUser.
    virtual QCoro::Task<QJsonObject> sendAnnouncement(AnnouncementAudience audience,
                                                      AnnouncementChannel channel, QString idempotencyKey,
                                                      QString title, QString message,
                                                      std::optional<QString> singleUserId) = 0;
    // Never raises.
    virtual QCoro::Task<void> triggerPushDispatch(QString userId, QString title, QString body) = 0;
};

class AdminNotificationRepository : public IAdminNotificationRepository {
public:
    // Invokes a backend function with a JSON body; raises when the call fails.
    using FunctionInvoker = std::function<QCoro::Task<void>(QString name, QJsonObject body)>;

    static inline const QString pushFunction = QStringLiteral("send-push-notification");

    // Without `invoker`, functions go through the client.
    explicit AdminNotificationRepository(pagora::backend::SupabaseClient *client,
                                         FunctionInvoker invoker = {});

    QCoro::Task<QList<AdminNotificationFeedItem>>
    fetchNotificationsFeed(AdminNotificationFilter filter) override;
    QCoro::Task<AdminNotificationMetrics> fetchNotificationMetrics() override;
    QCoro::Task<void> deleteNotification(QString id) override;
    QCoro::Task<QJsonObject> sendAnnouncement(AnnouncementAudience audience, AnnouncementChannel channel,
                                              QString idempotencyKey, QString title, QString message,
                                              std::optional<QString> singleUserId) override;
    QCoro::Task<void> triggerPushDispatch(QString userId, QString title, QString body) override;

    // The failing call's text without a leading "Exception:" and the blanks after it.
    static QString causeOf(const std::exception &e);

private:
    QCoro::Task<std::optional<QList<AdminNotificationFeedItem>>>
    feedFromProcedure(AdminNotificationFilter filter);
    QCoro::Task<QList<AdminNotificationFeedItem>> feedFromTable(AdminNotificationFilter filter);
    QCoro::Task<AdminNotificationMetrics> metricsFromTable();
    QCoro::Task<QJsonObject> sendFromTable(AnnouncementAudience audience, AnnouncementChannel channel,
                                           QString title, QString message,
                                           std::optional<QString> singleUserId);

    pagora::backend::SupabaseClient *m_client;
    FunctionInvoker m_invoke;
};

inline const auto adminNotificationRepositoryProvider =
    pagora::state::Provider<std::shared_ptr<IAdminNotificationRepository>>(
        [](const pagora::state::Ref &ref) -> std::shared_ptr<IAdminNotificationRepository> {
            return std::make_shared<AdminNotificationRepository>(ref.watch(supabaseClientProvider));
        });
