/*
 * Reads and writes the passcode through QtKeychain jobs and picks the value the console compares
 * with. read and write each build a job and hand it to runJob, which waits for it with a time
 * limit and turns errors into exceptions. currentDeveloperPasscode sits on top of a store, logs a
 * failed read and falls back to the initial value.
 */
#include "features/admin/services/developer_passcode_store.h"

#include "async/exception.h"
#include "core/services/diagnostic_log.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// Runs a keychain job; false when the entry is absent and that is allowed. Raises otherwise.
QCoro::Task<bool> runJob(std::unique_ptr<QKeychain::Job> &job, std::chrono::milliseconds timeout,
                         bool *unavailable, bool missingIsOk)
{
    if (*unavailable)
        throw pagora::Exception(QStringLiteral("Credential store: not available"));
    // The unique_ptr owns the job, so self-deletion is off; otherwise the job could be gone before
    // its error and text are read.
    job->setAutoDelete(false);
    // The wait is set up before the start, so that the signal cannot be missed.
    auto finished = qCoro(job.get(), &QKeychain::Job::finished, timeout);
    job->start();
    const auto done = co_await finished;
    // An empty result means the time-out passed. The job may still be at work, so it is let go
    // instead of destroyed, and the flag makes later calls fail at once.
    if (!done) {
        job->setAutoDelete(true); // deletes itself whenever it finishes
        job.release();
        *unavailable = true;
        throw pagora::Exception(QStringLiteral("Credential store: no answer"));
    }
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError)
        co_return true;
    if (missingIsOk && error == QKeychain::EntryNotFound)
        co_return false;
    throw pagora::Exception(QStringLiteral("Credential store: ") + job->errorString());
}

} // namespace

KeychainDeveloperPasscodeStore::KeychainDeveloperPasscodeStore(QString service,
                                                               std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainDeveloperPasscodeStore::read()
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(passcodeKey);
    std::unique_ptr<QKeychain::Job> owned(job);
    std::optional<QString> result;
    // False means there is no entry and leaves the result empty.
    if (co_await runJob(owned, m_timeout, &m_unavailable, true))
        result = job->textData();
    co_return result;
}

QCoro::Task<void> KeychainDeveloperPasscodeStore::write(QString passcode)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(passcodeKey);
    job->setTextData(passcode);
    std::unique_ptr<QKeychain::Job> owned(job);
    co_await runJob(owned, m_timeout, &m_unavailable, false);
}

QCoro::Task<std::optional<QString>> currentDeveloperPasscode(DeveloperPasscodeStore &store,
                                                             std::optional<QString> initial)
{
    std::optional<QString> stored;
    try {
        stored = co_await store.read();
    } catch (const std::exception &e) {
        DiagnosticLogStore::instance().warning(QStringLiteral("Developer"),
                                               QStringLiteral("Passcode store unreadable: ") +
                                                   pagora::errorText(e));
    }
    // A stored empty text gives way to the initial passcode, just as an absent entry does.
    std::optional<QString> result = stored && !stored->isEmpty() ? stored : initial;
    co_return result;
}
