#pragma once

#include "features/admin/repositories/admin_notification_repository.h"

#include <state/state.h>

// The feed query while the notifications page shows; every change but setPage returns to page 0.
class AdminNotificationFilterNotifier : public pagora::state::Notifier<AdminNotificationFilter> {
public:
    AdminNotificationFilter build() override { return AdminNotificationFilter{}; }

    // Stored as typed (blanks too).
    void updateSearch(const QString &text);
    void updateType(std::optional<QString> type);
    void updateRole(std::optional<QString> role);
    void updateReadFilter(std::optional<bool> isRead);
    void setPage(int page);
};

inline const auto adminNotificationFilterProvider =
    pagora::state::NotifierProvider<AdminNotificationFilterNotifier>(pagora::state::Lifetime::AutoDispose);

// One feed page for the current filter; a page that arrives after a newer filter is dropped.
inline const auto adminNotificationsFeedProvider =
    pagora::state::FutureProvider<QList<AdminNotificationFeedItem>>(
        [](const pagora::state::Ref &ref) -> QCoro::Task<QList<AdminNotificationFeedItem>> {
            const AdminNotificationFilter filter = ref.watch(adminNotificationFilterProvider);
            const std::shared_ptr<IAdminNotificationRepository> repository =
                ref.watch(adminNotificationRepositoryProvider);
            QList<AdminNotificationFeedItem> page = co_await repository->fetchNotificationsFeed(filter);
            co_return page;
        },
        pagora::state::Lifetime::AutoDispose);

// The four counters; read again only when invalidated.
inline const auto adminNotificationMetricsProvider = pagora::state::FutureProvider<AdminNotificationMetrics>(
    [](const pagora::state::Ref &ref) -> QCoro::Task<AdminNotificationMetrics> {
        const std::shared_ptr<IAdminNotificationRepository> repository =
            ref.watch(adminNotificationRepositoryProvider);
        AdminNotificationMetrics metrics = co_await repository->fetchNotificationMetrics();
        co_return metrics;
    },
    pagora::state::Lifetime::AutoDispose);
