// The sessions holders over a fake repository: the filter notifies on every set, the list follows
// it, failures carry the repository's text and values outlive their watchers.
#include "async/testing.h"
#include "fake_sessions_repository.h"
#include "features/admin/providers/sessions_provider.h"
#include "qt_print.h"

#include <gtest/gtest.h>

using pagora::state::AsyncValue;
using pagora::state::Container;
using pagora::testing::runUntil;

namespace {

// Each test gets a fresh fake and a fresh container. The tests steer the fake through repo while
// the providers reach the same object through the override.
class SessionsProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pagora::testing::ensureApplication();
        repo = std::make_shared<FakeSessionsRepository>();
        // The cast to the base pointer shares ownership with repo, so a failure or metrics value
        // set on the fake later in a test is seen by the next read.
        container = std::make_unique<Container>(std::vector<pagora::state::Override>{
            sessionsRepositoryProvider.overrideWithValue(std::shared_ptr<SessionsRepository>(repo))});
    }
    std::shared_ptr<FakeSessionsRepository> repo;
    std::unique_ptr<Container> container;
};

TEST_F(SessionsProviderTest, EverySetOfTheFilterNotifiesAndKeepsTheOtherField)
{
    int changes = 0;
    auto sub = container->listen(sessionFilterProvider,
                                 [&](const SessionFilter &, const SessionFilter &) { ++changes; });
    auto &filter = container->notifier(sessionFilterProvider);
    filter.setStatus(SessionStatus::active);
    filter.setIsRegular(false);
    // The count goes 1 for the status, 2 for the flag and 3 for this repeat, so an equal value is
    // announced as well.
    filter.setIsRegular(false); // the same value again
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(container->read(sessionFilterProvider).status, SessionStatus::active);
    // Setting no status clears that field, while the flag set earlier stays false.
    filter.setStatus(std::nullopt);
    EXPECT_EQ(container->read(sessionFilterProvider).status, std::nullopt);
    EXPECT_EQ(container->read(sessionFilterProvider).isRegular, false);
}

TEST_F(SessionsProviderTest, TheListReadsAgainUnderEachNewFilter)
{
    auto sub = container->watch(librarySessionsListProvider, [](const auto &) {});
    runUntil([&] { return container->read(librarySessionsListProvider).hasValue(); });
    container->notifier(sessionFilterProvider).setIsRegular(false);
    // Waiting for a value alone could end at once on the old list. The second recorded filter
    // proves that the new read has begun.
    runUntil(
        [&] { return repo->filters.size() == 2 && container->read(librarySessionsListProvider).hasValue(); });
    EXPECT_EQ(repo->filters.back().isRegular, false);
    EXPECT_EQ(repo->filters.back().status, std::nullopt);
    // The metrics do not follow the filter.
    container->read(sessionsMetricsProvider);
    runUntil([&] { return container->read(sessionsMetricsProvider).hasValue(); });
    container->notifier(sessionFilterProvider).setStatus(SessionStatus::planned);
    // The third list read shows that the filter change was processed, so the single metrics fetch
    // checked next is no matter of timing.
    runUntil(
        [&] { return repo->filters.size() == 3 && container->read(librarySessionsListProvider).hasValue(); });
    EXPECT_EQ(repo->count("fetchSessionsMetrics"), 1);
}

TEST_F(SessionsProviderTest, FailuresCarryTheRepositoryTextAndValuesOutliveTheirWatchers)
{
    // The failure is set before the first watch because watching starts the read.
    repo->failure = QStringLiteral("Failed to load opening schedules: boom");
    {
        auto sub = container->watch(openingSchedulesProvider, [](const auto &) {});
        runUntil([&] { return container->read(openingSchedulesProvider).hasError(); });
    }
    EXPECT_EQ(container->read(openingSchedulesProvider).errorText(),
              QStringLiteral("Exception: Failed to load opening schedules: boom"));
    repo->failure.reset();
    repo->metrics = {1, 2, 3, 4};
    {
        auto sub = container->watch(sessionsMetricsProvider, [](const auto &) {});
        runUntil([&] { return container->read(sessionsMetricsProvider).hasValue(); });
    }
    // The watcher above went out of scope, so this gives the container a chance to drop the value.
    // The fetch count of 1 at the end proves that the new watcher got the kept one.
    container->disposeUnused();
    auto again = container->watch(sessionsMetricsProvider, [](const auto &) {});
    EXPECT_EQ(container->read(sessionsMetricsProvider).value(), (SessionsMetrics{1, 2, 3, 4}));
    EXPECT_EQ(repo->count("fetchSessionsMetrics"), 1);
}

} // namespace
