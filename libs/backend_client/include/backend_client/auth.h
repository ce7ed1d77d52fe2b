#pragma once

#include "backend_client/session.h"

#include <QCoroTask>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace pagora::backend {

class SupabaseClient;
class SessionStore;

// Handle of an auth-event subscription. The listener stays registered until
// unsubscribe() or until the last copy of the handle is destroyed.
class [[nodiscard]] AuthSubscription {
public:
    AuthSubscription() = default;
    void unsubscribe();
    bool isActive() const;

private:
    friend class AuthClient;
    struct State;
    std::shared_ptr<State> m_state;
};

// Answer of a sign-in: the new session and its user (either may be missing).
struct AuthResponse {
    std::optional<Session> session;
    std::optional<User> user;
};

// The auth service: password sign-in, sign-out, user update, the current session, its
// automatic refresh and the stream of auth state events.
//   co_await client.auth().signInWithPassword(email, pw);
//   auto sub = client.auth().onAuthStateChange([](AuthChangeEvent e, const std::optional<Session> &s) { ...
//   });
class AuthClient : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(AuthChangeEvent, const std::optional<Session> &)>;

    ~AuthClient() override;

    std::optional<Session> currentSession() const { return m_session; }
    std::optional<User> currentUser() const;

    // Signs in; the new session becomes current and is stored; emits signedIn.
    // Refusal: AuthException ("Invalid login credentials", code invalid_credentials).
    QCoro::Task<AuthResponse> signInWithPassword(QString email, QString password);

    // Revokes the session at the backend, then forgets it; emits signedOut. A refusal
    // because the session is already gone (401/403/404) still signs out locally; no
    // answer (NetworkException) keeps the session and raises.
    QCoro::Task<void> signOut();

    // PUT /user; the answer's user replaces the session's user; emits userUpdated.
    // Returns nullopt when the answer holds no user. Without a session: AuthException.
    QCoro::Task<std::optional<User>> updateUser(UserAttributes attributes);

    // GET /user with the current access token (or `accessToken`).
    QCoro::Task<User> getUser(QString accessToken = {});

    // Uses the refresh token now; emits tokenRefreshed. Concurrent callers share one
    // request. A refusal (token spent or revoked) ends the session: signedOut.
    QCoro::Task<Session> refreshSession();

    // A live access token: refreshes first when the session expires within the margin.
    // Empty when nobody is signed in.
    QCoro::Task<QString> accessToken();

    // Every later event, on the UI thread. Each listener also gets one initialSession
    // event (queued) once the stored session has been read.
    AuthSubscription onAuthStateChange(Listener listener);

    // Refresh policy (defaults: tick 30 s, margin 90 s).
    void setRefreshPolicy(int tickMs, int marginSeconds);
    bool autoRefreshRunning() const { return m_tick.isActive(); }
    bool isStarted() const { return m_started; }

    // The store's key for the session of this project.
    QString storageKey() const;

signals:
    void authStateChanged(pagora::backend::AuthChangeEvent event);

private:
    friend class SupabaseClient;
    AuthClient(SupabaseClient *client, std::shared_ptr<SessionStore> store, bool autoRefresh);

    QCoro::Task<void> start();
    QCoro::Task<void> onTick();
    QCoro::Task<Session> runRefresh(QString refreshToken, quint64 generation);
    QCoro::Task<QJsonObject> call(QByteArray method, QString path, QByteArray query, QJsonObject body,
                                  QString bearer);
    void setSession(std::optional<Session> session, std::optional<AuthChangeEvent> event);
    void persist();
    void emitEvent(AuthChangeEvent event);
    void deliverInitial(std::weak_ptr<AuthSubscription::State> state);

    SupabaseClient *m_client;
    std::shared_ptr<SessionStore> m_store;
    bool m_autoRefresh;
    std::optional<Session> m_session;
    bool m_started = false;
    QTimer m_tick;
    int m_marginSeconds = 90;
    quint64 m_generation = 0; // changes whenever the session is replaced from outside a refresh
    std::optional<QFuture<Session>> m_pendingRefresh;
    QList<std::weak_ptr<AuthSubscription::State>> m_listeners;
    QList<std::weak_ptr<AuthSubscription::State>> m_awaitingInitial;
};

} // namespace pagora::backend
