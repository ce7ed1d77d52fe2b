/*
 * Sends method calls to host plug-ins through one process-wide messenger and turns the callback
 * reply into something a coroutine can await. setMessenger stores a plain pointer, so the
 * messenger must outlive its use here. invoke reads that pointer when called and suspends until
 * the reply comes back through the application's event loop.
 */
#include "core/platform/module_channels.h"

#include <QCoreApplication>
#include <QPointer>
#include <coroutine>
#include <memory>

namespace {

embedding::Messenger *&current()
{
    static embedding::Messenger *messenger = nullptr;
    return messenger;
}

// Resumes the waiting coroutine on the next turn after the reply, even when the plug-in
// answers inside invokeMethod.
struct ReplyAwaiter {
    embedding::Messenger *messenger;
    QString channel;
    QString method;
    QVariant arguments;
    std::shared_ptr<embedding::MethodResult> result = std::make_shared<embedding::MethodResult>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Resuming directly here could finish the coroutine and destroy this awaiter while
        // invokeMethod is still using its members. The lambda owns a share of result and must be
        // called exactly once, because each call queues a resume of the same handle.
        auto reply = [result = result, handle](embedding::MethodResult r) {
            *result = std::move(r);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        };
        if (messenger)
            messenger->invokeMethod(channel, method, arguments, reply);
        else
            reply(embedding::MethodResult::notImplemented());
    }
    embedding::MethodResult await_resume() { return *result; }
};

} // namespace

namespace ModuleChannels {

void setMessenger(embedding::Messenger *messenger)
{
    current() = messenger;
}

embedding::Messenger *messenger()
{
    return current();
}

QCoro::Task<embedding::MethodResult> invoke(QString channel, QString method, QVariant arguments)
{
    ReplyAwaiter awaiter{current(), std::move(channel), std::move(method), std::move(arguments)};
    embedding::MethodResult result = co_await awaiter;
    co_return result;
}

} // namespace ModuleChannels
