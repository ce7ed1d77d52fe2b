/*
 * Carries out the AuthBackend calls by forwarding them to one SupabaseClient: sign-in state goes
 * through its auth service, table rows and the procedure through query builders. forProcess keeps
 * one shared instance and ties it to the client currently in use.
 */
#include "features/auth/services/supabase_auth_backend.h"

#include "backend_client/supabase.h"
#include "services/supabase/supabase_service.h"

#include <memory>

using namespace pagora::backend;

SupabaseAuthBackend::SupabaseAuthBackend(SupabaseClient *client) : m_client(client) {}

AuthBackend *SupabaseAuthBackend::forProcess()
{
    // The holder itself is never deleted, so no destructor runs for it during static destruction
    // at exit.
    static auto *held = new std::unique_ptr<SupabaseAuthBackend>; // lives for the process
    if (!SupabaseService::isInitialized())
        return nullptr;
    SupabaseClient *client = SupabaseService::client();
    // A changed client replaces the backend and destroys the previous one. A pointer returned
    // earlier is therefore valid only until that happens; ask again instead of storing it.
    if (!*held || (*held)->m_client != client)
        *held = std::make_unique<SupabaseAuthBackend>(client);
    return held->get();
}

std::optional<Session> SupabaseAuthBackend::currentSession() const
{
    return m_client->auth().currentSession();
}

std::optional<User> SupabaseAuthBackend::currentUser() const
{
    return m_client->auth().currentUser();
}

QCoro::Task<std::optional<User>> SupabaseAuthBackend::signInWithPassword(QString email, QString password)
{
    const AuthResponse response = co_await m_client->auth().signInWithPassword(email, password);
    std::optional<User> user = response.user;
    // An answer may carry its user only inside the session, so that one is used before reporting
    // none.
    if (!user && response.session)
        user = response.session->user;
    co_return user;
}

QCoro::Task<void> SupabaseAuthBackend::signOut()
{
    co_await m_client->auth().signOut();
}

QCoro::Task<std::optional<User>> SupabaseAuthBackend::updateUser(UserAttributes attributes)
{
    std::optional<User> user = co_await m_client->auth().updateUser(attributes);
    co_return user;
}

std::function<void()> SupabaseAuthBackend::onAuthStateChange(Listener listener)
{
    // std::function needs a copyable callable; through the shared pointer all copies of the
    // returned function end the same subscription.
    auto subscription =
        std::make_shared<AuthSubscription>(m_client->auth().onAuthStateChange(std::move(listener)));
    return [subscription] { subscription->unsubscribe(); };
}

QCoro::Task<std::optional<QJsonObject>> SupabaseAuthBackend::fetchProfile(QString userId)
{
    QueryBuilder query = m_client->from(QStringLiteral("profiles"));
    // The chained calls change query in place, which is why their result can be dropped and query
    // executed afterwards.
    query
        .select(QStringLiteral(
            "id, library_id, full_name, role, department, batch_year, is_active, requires_password_change"))
        .eq(QStringLiteral("id"), userId)
        .maybeSingle();
    const QueryResult result = co_await query.execute();
    std::optional<QJsonObject> row;
    // Data that is not a JSON object, such as null when no row matches, gives none.
    if (result.data.isObject())
        row = result.data.toObject();
    co_return row;
}

QCoro::Task<void> SupabaseAuthBackend::completePasswordChange()
{
    QueryBuilder call = m_client->rpc(QStringLiteral("complete_password_change"));
    co_await call.execute();
}

QCoro::Task<void> SupabaseAuthBackend::insertAuditLog(QJsonObject row)
{
    QueryBuilder insert = m_client->from(QStringLiteral("audit_logs"));
    insert.insert(row);
    co_await insert.execute();
}
