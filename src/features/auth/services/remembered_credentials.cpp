#include "features/auth/services/remembered_credentials.h"

#include "async/exception.h"

#include <QCoroSignal>
#include <QSettings>
#include <qt6keychain/keychain.h>

namespace {

QSettings preferences()
{
    return QSettings(QStringLiteral("Pagora"), QStringLiteral("Pagora"));
}

void checkSettings(const QSettings &settings)
{
    if (settings.status() != QSettings::NoError)
        throw pagora::Exception(QStringLiteral("Preferences store could not be written"));
}

} // namespace

// Runs a keychain job and raises when it failed (an absent entry is not a failure for reads).
// A store that does not answer in time (no secret service behind the session bus) counts as
// unavailable for the rest of the run, so later calls raise at once instead of stalling again.
QCoro::Task<bool> SystemRememberedCredentials::runJob(std::unique_ptr<QKeychain::Job> &job, bool missingIsOk)
{
    if (m_unavailable)
        throw pagora::Exception(QStringLiteral("Credential store: not available"));
    job->setAutoDelete(false);
    auto finished = qCoro(job.get(), &QKeychain::Job::finished, m_timeout); // connected before start()
    job->start();
    const auto done = co_await finished;
    if (!done) {
        job->setAutoDelete(true); // deletes itself whenever it finishes
        job.release();
        m_unavailable = true;
        throw pagora::Exception(QStringLiteral("Credential store: no answer"));
    }
    const QKeychain::Error error = job->error();
    const QString text = job->errorString();
    if (error == QKeychain::NoError)
        co_return true;
    if (missingIsOk && error == QKeychain::EntryNotFound)
        co_return false;
    throw pagora::Exception(QStringLiteral("Credential store: ") + text);
}

SystemRememberedCredentials::SystemRememberedCredentials(QString keychainService,
                                                         std::chrono::milliseconds timeout)
    : m_service(std::move(keychainService)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> SystemRememberedCredentials::readLibraryId()
{
    const QVariant v = preferences().value(libraryIdKey);
    std::optional<QString> result;
    if (v.isValid())
        result = v.toString();
    co_return result;
}

QCoro::Task<std::optional<QString>> SystemRememberedCredentials::readPassword()
{
    auto *read = new QKeychain::ReadPasswordJob(m_service);
    read->setKey(passwordKey);
    std::unique_ptr<QKeychain::Job> job(read);
    std::optional<QString> result;
    if (co_await runJob(job, true))
        result = read->textData();
    co_return result; // built in a local: a converting co_return loses the value with this compiler
}

QCoro::Task<void> SystemRememberedCredentials::writeLibraryId(QString libraryId)
{
    QSettings settings = preferences();
    settings.setValue(libraryIdKey, libraryId);
    settings.sync();
    checkSettings(settings);
    co_return;
}

QCoro::Task<void> SystemRememberedCredentials::writePassword(QString password)
{
    auto *write = new QKeychain::WritePasswordJob(m_service);
    write->setKey(passwordKey);
    write->setTextData(password);
    std::unique_ptr<QKeychain::Job> job(write);
    co_await runJob(job, false);
}

QCoro::Task<void> SystemRememberedCredentials::removeLibraryId()
{
    QSettings settings = preferences();
    settings.remove(libraryIdKey);
    settings.sync();
    checkSettings(settings);
    co_return;
}

QCoro::Task<void> SystemRememberedCredentials::removePassword()
{
    auto *remove = new QKeychain::DeletePasswordJob(m_service);
    remove->setKey(passwordKey);
    std::unique_ptr<QKeychain::Job> job(remove);
    co_await runJob(job, true);
}
