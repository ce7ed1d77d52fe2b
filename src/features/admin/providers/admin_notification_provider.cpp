/*
 * Turns each input of the notifications page into a set of changes on the current filter, which
 * the feed provider watches.
 */
#include "features/admin/providers/admin_notification_provider.h"

void AdminNotificationFilterNotifier::updateSearch(const QString &text)
{
    AdminNotificationFilterChanges changes;
    changes.searchQuery = text;
    setState(state().copyWith(0, changes));
}

void AdminNotificationFilterNotifier::updateType(std::optional<QString> type)
{
    AdminNotificationFilterChanges changes;
    changes.typeFilter = type;
    // An empty typeFilter alone cannot be told from "not changed", so removing the type needs its
    // own flag: no type gives clearType true, a chosen one gives false.
    changes.clearType = !type;
    setState(state().copyWith(0, changes));
}

void AdminNotificationFilterNotifier::updateRole(std::optional<QString> role)
{
    AdminNotificationFilterChanges changes;
    changes.roleFilter = role;
    changes.clearRole = !role;
    setState(state().copyWith(0, changes));
}

void AdminNotificationFilterNotifier::updateReadFilter(std::optional<bool> isRead)
{
    AdminNotificationFilterChanges changes;
    changes.isReadFilter = isRead;
    changes.clearIsRead = !isRead;
    setState(state().copyWith(0, changes));
}

void AdminNotificationFilterNotifier::setPage(int page)
{
    setState(state().copyWith(page));
}
