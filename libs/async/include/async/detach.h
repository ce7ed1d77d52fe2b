#pragma once

// Starting a coroutine without awaiting it. A bare discarded QCoro::Task runs
// on, but an exception it throws is lost; detach() hands it to a callback.

#include "async/exception.h"

#include <QCoroTask>
#include <QDebug>

#include <exception>
#include <functional>
#include <utility>

namespace pagora {

using DetachedErrorHandler = std::function<void(const QString &errorText)>;

namespace detail {
template <class T> QCoro::Task<> runDetached(QCoro::Task<T> task, DetachedErrorHandler onError)
{
    QString failure;
    try {
        co_await task;
        co_return;
    } catch (const std::exception &e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (onError)
        onError(failure);
    else
        qWarning().noquote() << "Detached task failed:" << failure;
}
} // namespace detail

// Runs `task` to its end on its own. Its failure's display text goes to
// onError (or to the warning log when none is given).
template <class T> void detach(QCoro::Task<T> task, DetachedErrorHandler onError = {})
{
    auto runner = detail::runDetached<T>(std::move(task), std::move(onError));
    Q_UNUSED(runner); // keeps running after this handle is dropped
}

} // namespace pagora
