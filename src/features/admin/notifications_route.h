#pragma once

#include <QCoroTask>
#include <router/router.h>
#include <state/state.h>

class AdminNotificationsScreen;

// "/admin/notifications": the notification feed wired to its holders and dialogs.
pagora::router::Route notificationsRoute(pagora::state::Container &c);
AdminNotificationsScreen *buildAdminNotificationsPage(pagora::state::Container &c);

// Invalidates the counters and the feed and waits until both have read again; when one of the
// reads fails, invalidates both once more.
QCoro::Task<void> refreshNotificationsData(pagora::state::Container &c);
