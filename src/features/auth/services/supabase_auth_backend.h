/*
 * Declares the AuthBackend implementation that works through a SupabaseClient. Callers either
 * construct it over a client of their own or take the shared instance from forProcess, which they
 * must check for null.
 */
#pragma once

#include "features/auth/services/auth_backend.h"

namespace pagora::backend {
class SupabaseClient;
}

// AuthBackend over the backend client: auth service, "profiles", the password procedure
// and "audit_logs".
class SupabaseAuthBackend : public AuthBackend {
public:
    // The pointer is stored unchecked and every call goes through it, so it must not be null.
    explicit SupabaseAuthBackend(pagora::backend::SupabaseClient *client);

    // Over the process's client once SupabaseService is initialised, else null.
    static AuthBackend *forProcess();

    std::optional<pagora::backend::Session> currentSession() const override;
    std::optional<pagora::backend::User> currentUser() const override;
    QCoro::Task<std::optional<pagora::backend::User>> signInWithPassword(QString email,
                                                                         QString password) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<std::optional<pagora::backend::User>>
    updateUser(pagora::backend::UserAttributes attributes) override;
    std::function<void()> onAuthStateChange(Listener listener) override;
    QCoro::Task<std::optional<QJsonObject>> fetchProfile(QString userId) override;
    QCoro::Task<void> completePasswordChange() override;
    QCoro::Task<void> insertAuditLog(QJsonObject row) override;

private:
    // Not owned. The client must outlive this object and its calls still in progress.
    pagora::backend::SupabaseClient *m_client;
};
