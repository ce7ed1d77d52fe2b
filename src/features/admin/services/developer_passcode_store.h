#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

// Where the developer console's passcode is kept. Failures raise with the store's text.
class DeveloperPasscodeStore {
public:
    virtual ~DeveloperPasscodeStore() = default;
    // None when nothing is stored.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    virtual QCoro::Task<void> write(QString passcode) = 0;
};

// QtKeychain (service "Pagora", key "vesko_developer_mode_password"). A store that does not
// answer within the time-out is not asked again during the run.
class KeychainDeveloperPasscodeStore : public DeveloperPasscodeStore {
public:
    static inline const QString passcodeKey = QStringLiteral("vesko_developer_mode_password");

    explicit KeychainDeveloperPasscodeStore(QString service = QStringLiteral("Pagora"),
                                            std::chrono::milliseconds timeout = std::chrono::seconds(5));

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString passcode) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
    bool m_unavailable = false;
};

// The passcode the console compares with: the stored one, else the deployment's initial one.
// A failed read counts as nothing stored (logged, without the passcode). None: stay locked.
QCoro::Task<std::optional<QString>> currentDeveloperPasscode(DeveloperPasscodeStore &store,
                                                             std::optional<QString> initial);
