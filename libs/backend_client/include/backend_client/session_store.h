#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace pagora::backend {

// Where the signed-in session (it holds a refresh token) is kept between runs.
// Never a plain file: the OS credential store, or memory when there is none.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QString>> load(QString key) = 0;
    virtual QCoro::Task<void> save(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Keeps values for the life of the object only.
class MemorySessionStore : public SessionStore {
public:
    QCoro::Task<std::optional<QString>> load(QString key) override;
    QCoro::Task<void> save(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QHash<QString, QString> m_values;
};

// The OS credential store through QtKeychain, under `service`. When a call finds no
// usable store (no secret service, locked, denied), it switches to memory for the rest
// of the run, so a session is never lost within a run and never written to a file. A store
// that does not answer in time counts as unavailable.
class KeychainSessionStore : public SessionStore {
public:
    explicit KeychainSessionStore(QString service = QStringLiteral("Pagora"));
    QCoro::Task<std::optional<QString>> load(QString key) override;
    QCoro::Task<void> save(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // True once the store has fallen back to memory.
    bool usingFallback() const { return m_fallback; }
    // A store that does not answer within this time counts as unavailable (default 5 s).
    void setTimeout(int ms) { m_timeoutMs = ms; }

private:
    QString m_service;
    int m_timeoutMs = 5000;
    bool m_fallback = false;
    MemorySessionStore m_memory;
};

} // namespace pagora::backend
