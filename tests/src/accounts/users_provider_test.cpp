/*
 * Checks when the user providers load and when they are released, with a repository that counts
 * calls instead of reaching a server. The container's repository is overridden, two providers are
 * watched, and the filter's page is changed to trigger a reload. Once the subscriptions end,
 * disposeUnused must drop the directory and the summary but keep the filter.
 */
#include "async/testing.h"
#include "features/admin/providers/users_provider.h"
#include "qt_print.h"

#include <gtest/gtest.h>

namespace {

class CountingRepository : public UsersRepository {
public:
    QCoro::Task<UserDirectoryResult> fetchUsers(UsersFilter filter) override
    {
        seen.append(filter);
        UserDirectoryResult r;
        // The total echoes the requested page, so a test can tell which filter produced the value
        // it sees.
        r.total = filter.page;
        co_return r;
    }
    QCoro::Task<UserSummaryCounts> fetchUserSummary() override
    {
        ++summaries;
        UserSummaryCounts c = emptyUserSummary();
        co_return c;
    }
    QCoro::Task<QString> getNextLibraryId(UserRole, std::optional<QString>) override { co_return QString(); }
    QCoro::Task<UserCreationResult> createAccount(QString, QString, UserRole, std::optional<QString>,
                                                  std::optional<QString>, QString) override
    {
        co_return UserCreationResult{};
    }
    QCoro::Task<void> updateUserProfile(QString, QString, std::optional<QString>,
                                        std::optional<QString>) override
    {
        co_return;
    }
    QCoro::Task<void> updateUserStatus(QString, bool) override { co_return; }
    QCoro::Task<AccountActionResult> resetPassword(QString) override { co_return AccountActionResult{}; }
    QCoro::Task<AccountActionResult> deleteUser(QString) override { co_return AccountActionResult{}; }
    QCoro::Task<DeletionEligibilityResult> checkDeletionEligibility(QString) override
    {
        co_return DeletionEligibilityResult{};
    }

    QList<UsersFilter> seen;
    int summaries = 0;
};

TEST(UserHolders, DirectoryFollowsTheFilterAndGoesWhenUnwatched)
{
    auto repo = std::make_shared<CountingRepository>();
    pagora::state::Container c({usersRepositoryProvider.overrideWithValue(repo)});
    {
        // The subscriptions live until the end of this block. Without them disposeUnused would
        // have nothing to prove.
        auto sub = c.watch(userDirectoryProvider, [](const auto &) {});
        auto summary = c.watch(userSummaryProvider, [](const auto &) {});
        pagora::testing::runUntil([&] { return c.read(userDirectoryProvider).hasValue(); });
        c.notifier(usersFilterProvider).setPage(2);
        // Repeating the same page must not load again: one load for the initial filter and one for
        // page 2 make the two entries in seen.
        c.notifier(usersFilterProvider).setPage(2);
        pagora::testing::runUntil([&] {
            const auto v = c.read(userDirectoryProvider);
            // Waiting for the value alone is not enough, as the earlier result could still be held
            // during the reload.
            return v.hasValue() && !v.isLoading() && v.value().total == 2;
        });
        ASSERT_EQ(repo->seen.size(), 2) << "one load per real change";
        EXPECT_EQ(repo->seen.back().page, 2);
        EXPECT_EQ(repo->summaries, 1);
    }
    c.disposeUnused();
    EXPECT_FALSE(c.exists(userDirectoryProvider));
    EXPECT_FALSE(c.exists(userSummaryProvider));
    EXPECT_EQ(c.read(usersFilterProvider).page, 2) << "the filter lives for the run";
}

} // namespace
