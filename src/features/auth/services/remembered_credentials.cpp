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

// Runs a keychain job and raises when it failed (an absent entry is not a failure for reads).
QCoro::Task<bool> runJob(QKeychain::Job *job, bool missingIsOk)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    const QString text = job->errorString();
    if (error == QKeychain::NoError)
        co_return true;
    if (missingIsOk && error == QKeychain::EntryNotFound)
        co_return false;
    throw pagora::Exception(QStringLiteral("Credential store: ") + text);
}

void checkSettings(const QSettings &settings)
{
    if (settings.status() != QSettings::NoError)
        throw pagora::Exception(QStringLiteral("Preferences store could not be written"));
}

} // namespace

SystemRememberedCredentials::SystemRememberedCredentials(QString keychainService) : m_service(std::move(keychainService)) {}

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
    std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(passwordKey);
    std::optional<QString> result;
    if (co_await runJob(job.get(), true))
        result = job->textData();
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
    std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(m_service));
    job->setKey(passwordKey);
    job->setTextData(password);
    co_await runJob(job.get(), false);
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
    std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(passwordKey);
    co_await runJob(job.get(), true);
}
