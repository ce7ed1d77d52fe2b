/*
 * Stores session text under a key, either in memory or in the system keychain. Keychain calls are
 * jobs awaited with a time limit. When a job times out or fails, m_fallback is set and later calls
 * use the in-memory store, so a session then lasts only as long as the store object.
 */
#include "backend_client/session_store.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace pagora::backend {

QCoro::Task<std::optional<QString>> MemorySessionStore::load(QString key)
{
    auto it = m_values.constFind(key);
    // Tells a missing key from a stored empty string.
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySessionStore::save(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySessionStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

KeychainSessionStore::KeychainSessionStore(QString service) : m_service(std::move(service)) {}

namespace {
// The job may still be inside its own finished() emission when the coroutine resumes.
struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};
template <typename J> std::unique_ptr<J, DeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<J, DeleteLater> job(new J(service));
    // The caller reads the error and text after finished(), so the job must not delete itself.
    // Without insecure fallback, it fails when no secure storage is available.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// A job that did not finish in time is left to delete itself whenever it does.
template <typename J> void abandon(std::unique_ptr<J, DeleteLater> job)
{
    // Ownership passes from the pointer to the job; deleting it here could destroy it while it is
    // still working.
    job->setAutoDelete(true);
    job.release();
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSessionStore::load(QString key)
{
    if (m_fallback) {
        auto fromMemory = m_memory.load(key); // named: GCC 12 mishandles awaited temporaries here
        co_return co_await fromMemory;
    }
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    auto finished = qCoro(job.get(), &QKeychain::Job::finished,
                          std::chrono::milliseconds(m_timeoutMs)); // connected before start()
    job->start();
    const auto done = co_await finished;
    // An empty result means no answer within m_timeoutMs.
    if (!done) {
        abandon(std::move(job));
        m_fallback = true;
        co_return std::nullopt;
    }
    const auto error = job->error();
    const QString value = job->textData();
    if (error == QKeychain::NoError)
        co_return value;
    // A missing entry is a normal answer and keeps the keychain in use.
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    m_fallback = true;
    auto fromMemory = m_memory.load(key);
    co_return co_await fromMemory;
}

QCoro::Task<void> KeychainSessionStore::save(QString key, QString value)
{
    if (!m_fallback) {
        auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
        job->setTextData(value);
        auto finished = qCoro(job.get(), &QKeychain::Job::finished, std::chrono::milliseconds(m_timeoutMs));
        job->start();
        const auto done = co_await finished;
        // Only a confirmed write ends here; a timeout or an error goes on to store the value in
        // memory.
        if (done && job->error() == QKeychain::NoError)
            co_return;
        if (!done)
            abandon(std::move(job));
        m_fallback = true;
    }
    co_await m_memory.save(key, value);
}

QCoro::Task<void> KeychainSessionStore::remove(QString key)
{
    // Memory is cleared first, whichever store is in use, so no copy remains there.
    co_await m_memory.remove(key);
    if (m_fallback)
        co_return;
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    auto finished = qCoro(job.get(), &QKeychain::Job::finished, std::chrono::milliseconds(m_timeoutMs));
    job->start();
    const auto done = co_await finished;
    if (!done) {
        abandon(std::move(job));
        m_fallback = true;
        co_return;
    }
    const auto error = job->error();
    // An entry that was already absent counts as removed.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        m_fallback = true;
}

} // namespace pagora::backend
