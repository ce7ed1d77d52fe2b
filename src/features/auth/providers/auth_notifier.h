#pragma once

#include "features/auth/models/auth_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <state/state.h>

class AuthBackend;
class RememberedCredentials;
class IPushNotificationService;

// The only code that changes the signed-in state (the state of authProvider). No
// operation raises except the two password changes, whose error message is the text to show.
class AuthNotifier : public pagora::state::Notifier<AuthState> {
public:
    struct Dependencies {
        // The backend when its client was initialised, else null. Asked afresh each time.
        std::function<AuthBackend *()> client;
        std::shared_ptr<RememberedCredentials> credentials;
        // Empty: the service of pushNotificationServiceProvider.
        std::function<IPushNotificationService *()> pushService;
        // Drops the member's response-cache keys.
        std::function<QCoro::Task<void>(QString)> clearUserScopedCaches;
        std::chrono::milliseconds autoLoginDelay{500};
    };

    static inline const QString notInitializedMessage = QStringLiteral(
        "Library backend service is not initialized. Please check network/configuration and retry.");
    static inline const QString unavailableMessage = QStringLiteral("Backend service is unavailable.");

    // The process's backend, credential store, push service and response cache.
    static Dependencies defaultDependencies();

    AuthNotifier();
    explicit AuthNotifier(Dependencies dependencies);
    ~AuthNotifier() override;

    // The initial state; initialize() runs on the next turn of the event loop.
    AuthState build() override;

    QCoro::Task<void> initialize();
    QCoro::Task<void> signIn(QString libraryId, QString password, bool remember = true);
    QCoro::Task<void> loadProfile(pagora::backend::User user);
    QCoro::Task<void> tryAutoLoginFromPrefs();
    QCoro::Task<void> signOut();
    QCoro::Task<void> retry();

    // Forced change while the account holds a temporary password.
    QCoro::Task<void> changePassword(QString newPassword,
                                     std::optional<QString> currentPassword = std::nullopt);
    // Voluntary change by a signed-in user who knows the current password.
    QCoro::Task<void> updateMemberPassword(QString currentPassword, QString newPassword);

    quint64 requestGeneration() const { return m_requestGeneration; }

private:
    void onAuthEvent(pagora::backend::AuthChangeEvent event,
                     const std::optional<pagora::backend::Session> &session);
    QCoro::Task<void> clearCaches(QString userId);
    QCoro::Task<void> rememberPassword(QString password);
    QCoro::Task<void> writeAudit(QJsonObject row);
    QCoro::Task<void> handleSignedOut();
    QCoro::Task<void> autoLoginAfterDelay();
    AuthBackend *client() const;

    IPushNotificationService *pushService();

    Dependencies m_deps;
    std::function<void()> m_unsubscribe;
    quint64 m_requestGeneration = 0;
};

inline const auto authProvider =
    pagora::state::NotifierProvider<AuthNotifier>([] { return std::make_shared<AuthNotifier>(); });
