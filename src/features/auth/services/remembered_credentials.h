#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace QKeychain {
class Job;
}

// The remembered sign-in: the Library ID in the preferences ("saved_library_id") and the
// password in the OS credential store ("saved_password"). Failures raise.
class RememberedCredentials {
public:
    virtual ~RememberedCredentials() = default;
    virtual QCoro::Task<std::optional<QString>> readLibraryId() = 0;
    virtual QCoro::Task<std::optional<QString>> readPassword() = 0;
    virtual QCoro::Task<void> writeLibraryId(QString libraryId) = 0;
    virtual QCoro::Task<void> writePassword(QString password) = 0;
    virtual QCoro::Task<void> removeLibraryId() = 0;
    virtual QCoro::Task<void> removePassword() = 0;
};

// QSettings for the Library ID, QtKeychain (service "Pagora") for the password. Without a
// usable credential store the password calls raise, and nothing is remembered; a store that
// does not answer within the time-out is not asked again during the run.
class SystemRememberedCredentials : public RememberedCredentials {
public:
    static inline const QString libraryIdKey = QStringLiteral("saved_library_id");
    static inline const QString passwordKey = QStringLiteral("saved_password");

    explicit SystemRememberedCredentials(QString keychainService = QStringLiteral("Pagora"),
                                         std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> readLibraryId() override;
    QCoro::Task<std::optional<QString>> readPassword() override;
    QCoro::Task<void> writeLibraryId(QString libraryId) override;
    QCoro::Task<void> writePassword(QString password) override;
    QCoro::Task<void> removeLibraryId() override;
    QCoro::Task<void> removePassword() override;

private:
    QCoro::Task<bool> runJob(std::unique_ptr<QKeychain::Job> &job, bool missingIsOk);

    QString m_service;
    std::chrono::milliseconds m_timeout;
    bool m_unavailable = false;
};
