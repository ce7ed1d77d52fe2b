#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

namespace embedding {

// Reply of a method call over a named channel.
struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;       // Success
    QString errorCode;    // Error
    QString errorMessage; // Error

    static MethodResult success(QVariant v = {}) { return {Kind::Success, std::move(v), {}, {}}; }
    static MethodResult error(QString code, QString message)
    {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodResult notImplemented() { return {}; }
};

using MethodReply = std::function<void(MethodResult)>;
using MethodHandler =
    std::function<void(const QString &method, const QVariant &arguments, MethodReply reply)>;

// Named message channels between the module and the host's plug-ins. Both sides run on
// the GUI thread; a reply may come later (asynchronous plug-ins) but always exactly once.
class Messenger {
public:
    // Host side: a plug-in owns a channel. A second handler replaces the first;
    // an empty handler removes it.
    void setMethodHandler(const QString &channel, MethodHandler handler)
    {
        if (handler)
            m_handlers.insert(channel, std::move(handler));
        else
            m_handlers.remove(channel);
    }

    bool hasHandler(const QString &channel) const { return m_handlers.contains(channel); }
    // Host side: every plug-in goes (the engine ends); calls answer NotImplemented from here on.
    void clear() { m_handlers.clear(); }

    // Module side: a call on a channel nobody handles answers NotImplemented.
    void invokeMethod(const QString &channel, const QString &method, const QVariant &arguments,
                      MethodReply reply) const
    {
        auto it = m_handlers.constFind(channel);
        if (it == m_handlers.constEnd()) {
            if (reply)
                reply(MethodResult::notImplemented());
            return;
        }
        it.value()(method, arguments, reply ? std::move(reply) : MethodReply([](MethodResult) {}));
    }

private:
    QHash<QString, MethodHandler> m_handlers;
};

} // namespace embedding
