#pragma once

#include "features/admin/repositories/sessions_repository.h"

#include <memory>
#include <state/state.h>

// Holds the staff session list's query; every set stores a new filter and so notifies.
class SessionFilterNotifier : public pagora::state::Notifier<SessionFilter> {
public:
    SessionFilter build() override { return {}; }
    void setStatus(std::optional<SessionStatus> status);
    void setIsRegular(std::optional<bool> isRegular);
};

// All kept for the run.
extern const pagora::state::Provider<std::shared_ptr<SessionsRepository>> sessionsRepositoryProvider;
extern const pagora::state::NotifierProvider<SessionFilterNotifier> sessionFilterProvider;
// fetchSessions of the current filter.
extern const pagora::state::FutureProvider<QList<LibrarySessionItem>> librarySessionsListProvider;
extern const pagora::state::FutureProvider<SessionsMetrics> sessionsMetricsProvider;
extern const pagora::state::FutureProvider<QList<LibraryOpeningSchedule>> openingSchedulesProvider;
