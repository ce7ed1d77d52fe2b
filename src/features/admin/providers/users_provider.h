#pragma once

#include "features/admin/repositories/users_repository.h"

#include <state/state.h>

// The directory filter; kept for the run. Each operation publishes only a real change.
class UsersFilterNotifier : public pagora::state::Notifier<UsersFilter> {
public:
    UsersFilter build() override { return UsersFilter{}; }

    void setSearchQuery(const QString &text);
    void setRole(std::optional<UserRole> role);
    void setIsActive(std::optional<bool> isActive);
    void setPage(int page);
    void reset();
};

inline const auto usersFilterProvider = pagora::state::NotifierProvider<UsersFilterNotifier>();

// One page of the directory for the current filter; while watched.
inline const auto userDirectoryProvider = pagora::state::FutureProvider<UserDirectoryResult>(
    [](const pagora::state::Ref &ref) -> QCoro::Task<UserDirectoryResult> {
        const UsersFilter filter = ref.watch(usersFilterProvider);
        const std::shared_ptr<UsersRepository> repository = ref.watch(usersRepositoryProvider);
        UserDirectoryResult result = co_await repository->fetchUsers(filter);
        co_return result;
    },
    pagora::state::Lifetime::AutoDispose);

// The counter cards' counts; while watched.
inline const auto userSummaryProvider = pagora::state::FutureProvider<UserSummaryCounts>(
    [](const pagora::state::Ref &ref) -> QCoro::Task<UserSummaryCounts> {
        const std::shared_ptr<UsersRepository> repository = ref.watch(usersRepositoryProvider);
        UserSummaryCounts counts = co_await repository->fetchUserSummary();
        co_return counts;
    },
    pagora::state::Lifetime::AutoDispose);
