#pragma once

#include "backend_client/auth.h"
#include "backend_client/functions.h"
#include "backend_client/query.h"
#include "backend_client/realtime.h"
#include "backend_client/session_store.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace pagora::backend {

struct ClientOptions {
    // Where the session is kept between runs; default: the OS credential store
    // (service "Pagora"), memory when it is unavailable.
    std::shared_ptr<SessionStore> sessionStore{};
    bool persistSession = true;
    bool autoRefreshToken = true;
    int requestTimeoutMs = 30000;
    // Unix seconds; replaceable in tests.
    std::function<qint64()> clock{};
};

// One HTTP exchange as the client sends and receives it.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
};

struct HttpResponse {
    int status = 0;
    QString reasonPhrase;
    QList<QPair<QByteArray, QByteArray>> headers; // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive
};

// The client of the hosted backend: auth, tables, procedures, functions, realtime.
class SupabaseClient : public QObject {
    Q_OBJECT
public:
    // `url` is the project address ("http://127.0.0.1:54321"), `anonKey` the public key.
    // Throws ClientException when the address is not http(s) or the key is empty.
    SupabaseClient(const QString &url, const QString &anonKey, ClientOptions options = {},
                   QObject *parent = nullptr);
    ~SupabaseClient() override;

    // Reads the stored session (refreshing it when it has expired) and starts the
    // automatic refresh. Called once; Supabase::initialize does it.
    QCoro::Task<void> start();

    AuthClient &auth() { return *m_auth; }
    FunctionsClient &functions() { return *m_functions; }
    RealtimeClient &realtime() { return *m_realtime; }

    QueryBuilder from(const QString &table);
    // Procedure call; filters and shaping of a set-returning procedure may follow.
    QueryBuilder rpc(const QString &name, const QJsonObject &params = {}, RpcOptions options = {});

    RealtimeChannel *channel(const QString &name) { return m_realtime->channel(name); }
    QCoro::Task<void> removeChannel(RealtimeChannel *channel) { return m_realtime->removeChannel(channel); }

    const QUrl &url() const { return m_url; }
    const QString &anonKey() const { return m_anonKey; }
    qint64 now() const;

    // Sends one request with apikey and the caller's headers; throws NetworkException when
    // no answer arrives. Every HTTP answer, whatever its status, is returned.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // The bearer for user requests: a live access token, or the anonymous key.
    QCoro::Task<QByteArray> bearer();

    QUrl endpoint(const QString &path, const QByteArray &encodedQuery = {}) const;

private:
    QUrl m_url;
    QString m_anonKey;
    ClientOptions m_options;
    QNetworkAccessManager *m_network;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<FunctionsClient> m_functions;
    std::unique_ptr<RealtimeClient> m_realtime;
};

// The process-wide client.
//   co_await Supabase::initialize(url, anonKey);
//   Supabase::client()->from("profiles")...
class Supabase {
public:
    // Creates and starts the one client. A second call throws ClientException.
    static QCoro::Task<SupabaseClient *> initialize(QString url, QString anonKey, ClientOptions options = {});
    static bool isInitialized();
    // Throws ClientException when initialize never succeeded.
    static SupabaseClient *client();
    // Drops the process-wide client (tests).
    static void reset();
};

} // namespace pagora::backend
