#pragma once

// Helpers for tests that drive coroutines on the Qt event loop.

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace pagora::testing {

struct LoopOptions {
    std::chrono::milliseconds timeout{10000};   // give up after this long
    std::chrono::milliseconds blockLimit{2000}; // longest allowed gap between loop turns
};

// The loop timed out, or something blocked it longer than the block limit.
class LoopFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creates a QCoreApplication when the process has none.
void ensureApplication();

// Runs the event loop until done() holds (checked on every loop turn).
// Throws LoopFailure on timeout or when the loop was blocked.
void runUntil(const std::function<bool()> &done, LoopOptions options = {});

namespace detail {
struct TaskOutcome {
    bool finished = false;
    std::exception_ptr error;
};

template <class T> struct TypedOutcome : TaskOutcome {
    std::optional<T> value;
};

template <> struct TypedOutcome<void> : TaskOutcome {
};

template <class T> QCoro::Task<> awaitInto(QCoro::Task<T> task, std::shared_ptr<TypedOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            outcome->value.emplace(co_await task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}
} // namespace detail

// Runs the event loop until the task completes and returns its result (or
// rethrows its exception). No sleeps: the loop turns until the task is done.
template <class T> T runTask(QCoro::Task<T> task, LoopOptions options = {})
{
    ensureApplication();
    auto outcome = std::make_shared<detail::TypedOutcome<T>>();
    auto driver = detail::awaitInto<T>(std::move(task), outcome);
    runUntil([&outcome] { return outcome->finished; }, options);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace pagora::testing
