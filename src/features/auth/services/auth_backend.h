#pragma once

#include "backend_client/session.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

// What the sign-in state holder needs of the backend, so that it can be driven by a
// stand-in in tests. SupabaseAuthBackend is the real one.
class AuthBackend {
public:
    using Listener = std::function<void(pagora::backend::AuthChangeEvent,
                                        const std::optional<pagora::backend::Session> &)>;

    virtual ~AuthBackend() = default;

    virtual std::optional<pagora::backend::Session> currentSession() const = 0;
    virtual std::optional<pagora::backend::User> currentUser() const = 0;

    // The answer's user, or none when the answer has no user. Refusals raise
    // pagora::backend::AuthException, no answer NetworkException.
    virtual QCoro::Task<std::optional<pagora::backend::User>> signInWithPassword(QString email,
                                                                                 QString password) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    virtual QCoro::Task<std::optional<pagora::backend::User>>
    updateUser(pagora::backend::UserAttributes attributes) = 0;

    // Returns the function that ends the subscription.
    virtual std::function<void()> onAuthStateChange(Listener listener) = 0;

    // The "profiles" row of the user (the columns the holder reads), or none.
    virtual QCoro::Task<std::optional<QJsonObject>> fetchProfile(QString userId) = 0;
    // Procedure complete_password_change.
    virtual QCoro::Task<void> completePasswordChange() = 0;
    // One row into "audit_logs".
    virtual QCoro::Task<void> insertAuditLog(QJsonObject row) = 0;
};
