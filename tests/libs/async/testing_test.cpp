/*
 * Exercises the helpers that drive coroutines from synchronous tests, and detach(), which starts a
 * task nobody awaits. Small coroutines supply the behaviours needed: finishing after some loop
 * turns, throwing, never resuming, and blocking the thread. The tests then check that results and
 * errors come through and that a stuck or blocked loop ends in LoopFailure.
 */
#include "async/exception.h"
#include "async/testing.h"

#include <QCoroTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using pagora::testing::LoopFailure;
using pagora::testing::LoopOptions;
using pagora::testing::runTask;
using pagora::testing::runUntil;

namespace {

// Completes after `turns` trips through the event loop.
QCoro::Task<int> afterTurns(int turns, int value)
{
    // With turns = 0 the body is skipped, so the task is finished before the caller gets it back.
    for (int i = 0; i < turns; ++i) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0);
        co_await timer;
    }
    co_return value;
}

// The message is taken by value, so it lives in the coroutine frame and outlasts the suspension
// below.
QCoro::Task<> failAfterATurn(QString message)
{
    co_await afterTurns(1, 0);
    throw pagora::Exception(message);
}

QCoro::Task<int> never()
{
    // An awaiter that drops the handle it is given, so nothing can resume the coroutine.
    struct Never {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    Never n;
    co_await n;
    co_return 0;
}

QCoro::Task<int> blockingAfterATurn(std::chrono::milliseconds block)
{
    // Tasks start eagerly; without this suspension the sleep would run while the task is being
    // created, before runTask could observe the loop.
    co_await afterTurns(1, 0);
    QThread::msleep(static_cast<unsigned long>(block.count())); // a blocking call inside a coroutine
    co_return 1;
}

// Tasks start at once, so the application must exist before they are created.
class RunTaskTest : public ::testing::Test {
protected:
    void SetUp() override { pagora::testing::ensureApplication(); }
};
using RunUntilTest = RunTaskTest;

TEST_F(RunTaskTest, ReturnsTheResultOfACoroutineThatNeedsTheLoop)
{
    EXPECT_EQ(runTask(afterTurns(3, 42)), 42);
    EXPECT_EQ(runTask(afterTurns(0, 7)), 7); // already done: no loop needed
}

TEST_F(RunTaskTest, RethrowsTheTasksOwnError)
{
    try {
        runTask(failAfterATurn("Copy is not available"));
        FAIL() << "expected the task's exception";
    } catch (const pagora::Exception &e) {
        EXPECT_EQ(e.toString(), "Exception: Copy is not available");
    }
}

TEST_F(RunTaskTest, FailsInsteadOfHangingWhenTheTaskNeverEnds)
{
    EXPECT_THROW(runTask(never(), LoopOptions{50ms, 2000ms}), LoopFailure);
}

TEST_F(RunTaskTest, FailsWhenTheLoopWasBlocked)
{
    try {
        // The 300 ms sleep exceeds the second limit of 100 ms, while the first, 10 s, is too far
        // off to be the cause.
        runTask(blockingAfterATurn(300ms), LoopOptions{10000ms, 100ms});
        FAIL() << "expected a blocked-loop failure";
    } catch (const LoopFailure &e) {
        EXPECT_NE(std::string(e.what()).find("blocked"), std::string::npos) << e.what();
    }
}

TEST_F(RunUntilTest, TurnsTheLoopUntilTheConditionHolds)
{
    int fired = 0;
    QTimer::singleShot(0, [&] { ++fired; });
    QTimer::singleShot(0, [&] { ++fired; });
    runUntil([&] { return fired == 2; });
    EXPECT_EQ(fired, 2);
    EXPECT_THROW(runUntil([] { return false; }, LoopOptions{30ms, 2000ms}), LoopFailure);
}

} // namespace

#include "async/detach.h"

namespace {

TEST_F(RunTaskTest, DetachedTaskRunsToItsEndAndReportsItsFailure)
{
    struct Case {
        const char *name;
        bool fails;
    };
    for (const Case k : {Case{"success", false}, Case{"failure", true}}) {
        bool done = false;
        QStringList errors;
        // Everything the coroutine needs comes in as parameters, which are copied into its frame;
        // captures would stay in the lambda object instead.
        auto work = [](bool fails, bool *doneFlag) -> QCoro::Task<int> {
            co_await afterTurns(2, 0);
            *doneFlag = true;
            if (fails)
                throw pagora::Exception("Sign out failed");
            co_return 1;
        };
        pagora::detach(work(k.fails, &done), [&errors](const QString &text) { errors << text; });
        EXPECT_FALSE(done) << k.name; // not awaited: still running
        runUntil([&] { return done; });
        // The flag is set before the throw, so one more pass lets a report that is still queued
        // arrive.
        QCoreApplication::processEvents();
        EXPECT_EQ(errors, k.fails ? QStringList{"Exception: Sign out failed"} : QStringList{}) << k.name;
    }
}

} // namespace
