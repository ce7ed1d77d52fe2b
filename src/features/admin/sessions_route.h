#pragma once

#include <QCoroTask>

class AdminSessionsScreen;
namespace pagora::state {
class Container;
}

// The staff sessions page over the holders of `c`: shows them and carries out its requests.
AdminSessionsScreen *buildAdminSessionsPage(pagora::state::Container &c);

// Invalidates the counters, schedules and session list and waits until all three have read
// again; when one of the reads fails, invalidates the three once more.
QCoro::Task<void> refreshSessionsData(pagora::state::Container &c);
