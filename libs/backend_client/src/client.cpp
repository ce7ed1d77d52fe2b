#include "backend_client/client.h"

#include "backend_client/errors.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <utility>

namespace pagora::backend {

QByteArray HttpResponse::header(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &h : headers)
        if (h.first == lower)
            return h.second;
    return {};
}

SupabaseClient::SupabaseClient(const QString &url, const QString &anonKey, ClientOptions options,
                               QObject *parent)
    : QObject(parent), m_url(QUrl(url.trimmed())), m_anonKey(anonKey.trimmed()), m_options(std::move(options))
{
    const QString scheme = m_url.scheme();
    if (!m_url.isValid() || m_url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw ClientException(QStringLiteral("The backend address must be an http or https URL: ") + url);
    if (m_anonKey.isEmpty())
        throw ClientException(QStringLiteral("The backend's anonymous key is empty."));
    // The project address may carry a trailing slash; endpoints are appended to the path.
    QString path = m_url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_url.setPath(path);

    m_network = new QNetworkAccessManager(this);
    if (!m_options.sessionStore || !m_options.persistSession)
        m_options.sessionStore = m_options.persistSession
                                     ? std::shared_ptr<SessionStore>(std::make_shared<KeychainSessionStore>())
                                     : std::shared_ptr<SessionStore>(std::make_shared<MemorySessionStore>());
    m_auth.reset(new AuthClient(this, m_options.sessionStore, m_options.autoRefreshToken));
    m_functions = std::make_unique<FunctionsClient>(this);
    m_realtime.reset(new RealtimeClient(this));
    connect(m_auth.get(), &AuthClient::authStateChanged, this, [this](AuthChangeEvent) {
        const auto session = m_auth->currentSession();
        m_realtime->setAuth(session ? session->accessToken : QString());
    });
}

SupabaseClient::~SupabaseClient()
{
    // Channels and the socket go before the auth client they ask for tokens.
    m_realtime.reset();
    m_auth.reset();
}

QCoro::Task<void> SupabaseClient::start()
{
    co_await m_auth->start();
}

qint64 SupabaseClient::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentSecsSinceEpoch();
}

QueryBuilder SupabaseClient::from(const QString &table)
{
    return QueryBuilder(this, table);
}

QueryBuilder SupabaseClient::rpc(const QString &name, const QJsonObject &params, RpcOptions options)
{
    QueryBuilder b(this, name);
    b.m_op = QueryBuilder::Op::rpc;
    b.m_body = params;
    b.m_count = options.count;
    b.m_head = options.head;
    b.m_rpcGet = options.get;
    return b;
}

QUrl SupabaseClient::endpoint(const QString &path, const QByteArray &encodedQuery) const
{
    QUrl u = m_url;
    u.setPath(m_url.path() + path);
    if (!encodedQuery.isEmpty())
        u.setQuery(QString::fromLatin1(encodedQuery), QUrl::StrictMode);
    return u;
}

QCoro::Task<QByteArray> SupabaseClient::bearer()
{
    const QString token = co_await m_auth->accessToken();
    co_return (token.isEmpty() ? m_anonKey : token).toUtf8();
}

QCoro::Task<HttpResponse> SupabaseClient::send(HttpRequest request)
{
    QNetworkRequest req(request.url);
    req.setRawHeader("apikey", m_anonKey.toUtf8());
    for (const auto &h : request.headers)
        req.setRawHeader(h.first, h.second);
    if (m_options.requestTimeoutMs > 0)
        req.setTransferTimeout(m_options.requestTimeoutMs);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *raw = nullptr;
    if (request.method == "HEAD" && !request.body)
        raw = m_network->head(req); // a custom HEAD would wait for the body its Content-Length names
    else if (request.body)
        raw = m_network->sendCustomRequest(req, request.method, *request.body);
    else
        raw = m_network->sendCustomRequest(req, request.method);
    // The reply belongs to the access manager; it is released here unless the manager went first.
    QPointer<QNetworkReply> reply(raw);
    auto release = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    if (!reply->isFinished())
        co_await qCoro(raw).waitForFinished();
    if (!reply)
        throw NetworkException(QStringLiteral("The request was abandoned."));

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw NetworkException(reply->errorString());

    HttpResponse out;
    out.status = status.toInt();
    out.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    for (const auto &pair : reply->rawHeaderPairs())
        out.headers.append({pair.first.toLower(), pair.second});
    out.body = reply->readAll();
    co_return out;
}

namespace {
// Process-wide and never freed: it must outlive everything that still holds it at exit.
SupabaseClient *g_client = nullptr;
bool g_initialized = false;
} // namespace

QCoro::Task<SupabaseClient *> Supabase::initialize(QString url, QString anonKey, ClientOptions options)
{
    if (g_client)
        throw ClientException(QStringLiteral("The backend client is already initialised."));
    g_client = new SupabaseClient(url, anonKey, std::move(options));
    SupabaseClient *client = g_client;
    co_await client->start();
    g_initialized = true;
    co_return client;
}

bool Supabase::isInitialized()
{
    return g_initialized;
}

SupabaseClient *Supabase::client()
{
    if (!g_initialized || !g_client)
        throw ClientException(
            QStringLiteral("The backend client has not been initialised: call Supabase::initialize first."));
    return g_client;
}

void Supabase::reset()
{
    g_initialized = false;
    delete std::exchange(g_client, nullptr);
}

} // namespace pagora::backend
