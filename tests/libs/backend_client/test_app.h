#pragma once

#include "async/testing.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <chrono>

namespace pagora::backend::test {

// One application object for the whole test binary (gtest_main creates none).
inline QCoreApplication *ensureApp()
{
    pagora::testing::ensureApplication();
    return QCoreApplication::instance();
}

// Runs a task to its end on the event loop and rethrows what it raised. Reconnects wait
// through back-off steps of up to 10 s, so the limit is longer than the helper's default.
template <typename T> T run(QCoro::Task<T> &&task)
{
    return pagora::testing::runTask(std::move(task), pagora::testing::LoopOptions{std::chrono::seconds(60)});
}

template <typename T> T run(QCoro::Task<T> &task)
{
    return run(std::move(task));
}

} // namespace pagora::backend::test
