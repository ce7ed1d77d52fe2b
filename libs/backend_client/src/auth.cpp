#include "backend_client/auth.h"

#include "backend_client/client.h"
#include "backend_client/errors.h"
#include "backend_client/session_store.h"
#include "json_decode.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

namespace pagora::backend {

Q_LOGGING_CATEGORY(lcAuth, "pagora.backend.auth")

struct AuthSubscription::State {
    AuthClient::Listener listener;
    bool active = true;
};

void AuthSubscription::unsubscribe()
{
    if (m_state)
        m_state->active = false;
    m_state.reset();
}

bool AuthSubscription::isActive() const
{
    return m_state && m_state->active;
}

namespace {
const QByteArray kApiVersion = "2024-01-01";

AuthException sessionMissing()
{
    return AuthException(QStringLiteral("Auth session missing!"), 400, QStringLiteral("session_not_found"));
}

// Writes or removes the stored session; a store failure only costs the memory of the session.
QCoro::Task<void> writeStore(std::shared_ptr<SessionStore> store, QString key, std::optional<QString> value)
{
    try {
        if (value)
            co_await store->save(key, *value);
        else
            co_await store->remove(key);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "session store:" << e.what();
    }
}
} // namespace

AuthClient::AuthClient(SupabaseClient *client, std::shared_ptr<SessionStore> store, bool autoRefresh)
    : m_client(client), m_store(std::move(store)), m_autoRefresh(autoRefresh)
{
    m_tick.setInterval(30000);
    connect(&m_tick, &QTimer::timeout, this, [this] { onTick(); });
}

AuthClient::~AuthClient() = default;

std::optional<User> AuthClient::currentUser() const
{
    if (!m_session || m_session->user.id().isEmpty())
        return std::nullopt;
    return m_session->user;
}

QString AuthClient::storageKey() const
{
    const QUrl &u = m_client->url();
    return QStringLiteral("session:%1:%2%3")
        .arg(u.host())
        .arg(u.port(u.scheme() == QLatin1String("https") ? 443 : 80))
        .arg(u.path());
}

void AuthClient::setRefreshPolicy(int tickMs, int marginSeconds)
{
    m_tick.setInterval(tickMs);
    m_marginSeconds = marginSeconds;
}

QCoro::Task<QJsonObject> AuthClient::call(QByteArray method, QString path, QByteArray query, QJsonObject body,
                                          QString bearer)
{
    HttpRequest req;
    req.method = method;
    req.url = m_client->endpoint(path, query);
    req.headers = {
        {"Authorization", "Bearer " + (bearer.isEmpty() ? m_client->anonKey() : bearer).toUtf8()},
        {"X-Supabase-Api-Version", kApiVersion},
        {"Accept", "application/json"},
    };
    if (method != "GET") {
        req.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    const HttpResponse resp = co_await m_client->send(std::move(req));
    const detail::DecodedJson decoded = co_await QtConcurrent::run(&detail::decodeJson, resp.body);
    const QJsonObject o = decoded.value.toObject();
    if (resp.status < 200 || resp.status >= 300) {
        QString message;
        for (const char *key : {"message", "msg", "error_description", "error"}) {
            message = o.value(QLatin1String(key)).toString();
            if (!message.isEmpty())
                break;
        }
        if (message.isEmpty())
            message = QString::fromUtf8(resp.body).trimmed();
        if (message.isEmpty())
            message = resp.reasonPhrase.isEmpty()
                          ? QStringLiteral("Request failed with status %1").arg(resp.status)
                          : resp.reasonPhrase;
        QString code = o.value(QLatin1String("code")).toString();
        if (code.isEmpty())
            code = o.value(QLatin1String("error_code")).toString();
        if (code.isEmpty())
            code = QString::fromUtf8(resp.header("x-sb-error-code"));
        if (code.isEmpty())
            code = o.value(QLatin1String("error")).toString();
        throw AuthException(message, resp.status, code);
    }
    if (!resp.body.trimmed().isEmpty() && !decoded.ok)
        throw FormatException(QStringLiteral("The auth service's answer is not JSON."), resp.status);
    co_return o;
}

QCoro::Task<void> AuthClient::start()
{
    if (m_started)
        co_return;
    try {
        const std::optional<QString> text = co_await m_store->load(storageKey());
        if (text) {
            const QJsonObject o = QJsonDocument::fromJson(text->toUtf8()).object();
            m_session = Session::fromJson(o, m_client->now());
            if (!m_session)
                co_await writeStore(m_store, storageKey(), std::nullopt);
        }
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "reading the stored session failed:" << e.what();
    }
    if (m_session && m_session->expiresWithin(m_marginSeconds, m_client->now())) {
        try {
            co_await refreshSession();
        } catch (const std::exception &e) {
            // A refused refresh has already dropped the session; without an answer it is
            // kept and the next tick tries again.
            qCInfo(lcAuth) << "refresh of the stored session failed:" << e.what();
        }
    }
    m_started = true;
    if (m_autoRefresh)
        m_tick.start();
    const auto waiting = std::exchange(m_awaitingInitial, {});
    for (const auto &w : waiting)
        deliverInitial(w);
}

QCoro::Task<void> AuthClient::onTick()
{
    if (!m_session || m_pendingRefresh || !m_session->expiresWithin(m_marginSeconds, m_client->now()))
        co_return;
    try {
        co_await refreshSession();
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "automatic refresh failed:" << e.what();
    }
}

QCoro::Task<AuthResponse> AuthClient::signInWithPassword(QString email, QString password)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    const QJsonObject o = co_await call(QByteArray("POST"), QStringLiteral("/auth/v1/token"),
                                        QByteArray("grant_type=password"), body, {});
    AuthResponse r;
    r.user = User::fromJson(o.value(QLatin1String("user")).toObject());
    if (r.user)
        r.session = Session::fromJson(o, m_client->now());
    if (r.session)
        setSession(r.session, AuthChangeEvent::signedIn);
    co_return r;
}

QCoro::Task<void> AuthClient::signOut()
{
    if (m_session) {
        const QString token = m_session->accessToken;
        try {
            co_await call(QByteArray("POST"), QStringLiteral("/auth/v1/logout"), {}, {}, token);
        } catch (const AuthException &e) {
            // The session is already gone at the backend: finish locally.
            if (e.status() != 401 && e.status() != 403 && e.status() != 404)
                throw;
        }
    }
    setSession(std::nullopt, AuthChangeEvent::signedOut);
}

QCoro::Task<std::optional<User>> AuthClient::updateUser(UserAttributes attributes)
{
    if (!m_session)
        throw sessionMissing();
    const quint64 generation = m_generation;
    const QString token = co_await accessToken();
    if (token.isEmpty())
        throw sessionMissing();
    const QJsonObject o =
        co_await call(QByteArray("PUT"), QStringLiteral("/auth/v1/user"), {}, attributes.toJson(), token);
    std::optional<User> user = User::fromJson(o);
    if (!user)
        user = User::fromJson(o.value(QLatin1String("user")).toObject());
    if (!user)
        co_return std::nullopt;
    if (m_session && generation == m_generation) {
        Session s = *m_session;
        s.user = *user;
        setSession(s, AuthChangeEvent::userUpdated);
    }
    co_return user;
}

QCoro::Task<User> AuthClient::getUser(QString accessToken)
{
    QString token = accessToken;
    if (token.isEmpty())
        token = co_await this->accessToken();
    if (token.isEmpty())
        throw sessionMissing();
    const QJsonObject o = co_await call(QByteArray("GET"), QStringLiteral("/auth/v1/user"), {}, {}, token);
    std::optional<User> user = User::fromJson(o);
    if (!user)
        throw AuthException(QStringLiteral("User not found"), 404, QStringLiteral("user_not_found"));
    co_return *user;
}

QCoro::Task<QString> AuthClient::accessToken()
{
    if (!m_session)
        co_return QString();
    if (m_session->expiresWithin(m_marginSeconds, m_client->now())) {
        const Session s = co_await refreshSession();
        co_return s.accessToken;
    }
    // A copy: QCoro moves from any lvalue given to co_return.
    const QString token = m_session->accessToken;
    co_return token;
}

QCoro::Task<Session> AuthClient::refreshSession()
{
    if (m_pendingRefresh) {
        const QFuture<Session> shared = *m_pendingRefresh;
        co_return co_await shared;
    }
    if (!m_session)
        throw sessionMissing();

    auto promise = std::make_shared<QPromise<Session>>();
    promise->start();
    m_pendingRefresh = promise->future();
    const quint64 generation = m_generation;
    std::exception_ptr failure;
    Session result;
    try {
        result = co_await runRefresh(m_session->refreshToken, generation);
    } catch (...) {
        failure = std::current_exception();
    }
    m_pendingRefresh.reset();
    if (failure)
        promise->setException(failure);
    else
        promise->addResult(result);
    promise->finish();
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<Session> AuthClient::runRefresh(QString refreshToken, quint64 generation)
{
    QJsonObject o;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("refresh_token"), refreshToken);
        o = co_await call(QByteArray("POST"), QStringLiteral("/auth/v1/token"),
                          QByteArray("grant_type=refresh_token"), body, {});
    } catch (const AuthException &e) {
        // The token is spent or revoked: the session cannot come back.
        if (generation == m_generation && e.status() >= 400 && e.status() < 500)
            setSession(std::nullopt, AuthChangeEvent::signedOut);
        throw;
    }
    std::optional<Session> s = Session::fromJson(o, m_client->now());
    if (!s)
        throw AuthException(QStringLiteral("The refresh answer holds no session."), 500,
                            QStringLiteral("unexpected_failure"));
    if (generation != m_generation) {
        // Signed out or in again meanwhile: this answer belongs to the old session.
        if (!m_session)
            throw sessionMissing();
        const Session current = *m_session; // a copy: co_return moves from lvalues
        co_return current;
    }
    if (s->user.id().isEmpty() && m_session)
        s->user = m_session->user;
    setSession(s, AuthChangeEvent::tokenRefreshed);
    co_return *s;
}

void AuthClient::setSession(std::optional<Session> session, std::optional<AuthChangeEvent> event)
{
    m_session = std::move(session);
    if (event == AuthChangeEvent::signedIn || event == AuthChangeEvent::signedOut)
        ++m_generation;
    persist();
    if (event)
        emitEvent(*event);
}

void AuthClient::persist()
{
    std::optional<QString> value;
    if (m_session)
        value = QString::fromUtf8(QJsonDocument(m_session->toJson()).toJson(QJsonDocument::Compact));
    writeStore(m_store, storageKey(), value);
}

void AuthClient::emitEvent(AuthChangeEvent event)
{
    if (!m_started)
        return;
    emit authStateChanged(event);
    const auto listeners = m_listeners;
    const std::optional<Session> session = m_session;
    for (const auto &w : listeners) {
        auto s = w.lock();
        if (!s || !s->active)
            continue;
        s->listener(event, session);
    }
    m_listeners.removeIf([](const std::weak_ptr<AuthSubscription::State> &w) {
        auto s = w.lock();
        return !s || !s->active;
    });
}

AuthSubscription AuthClient::onAuthStateChange(Listener listener)
{
    AuthSubscription sub;
    sub.m_state = std::make_shared<AuthSubscription::State>();
    sub.m_state->listener = std::move(listener);
    std::weak_ptr<AuthSubscription::State> w = sub.m_state;
    m_listeners.append(w);
    if (m_started)
        QMetaObject::invokeMethod(
            this, [this, w] { deliverInitial(w); }, Qt::QueuedConnection);
    else
        m_awaitingInitial.append(w);
    return sub;
}

void AuthClient::deliverInitial(std::weak_ptr<AuthSubscription::State> state)
{
    auto s = state.lock();
    if (s && s->active)
        s->listener(AuthChangeEvent::initialSession, m_session);
}

} // namespace pagora::backend
