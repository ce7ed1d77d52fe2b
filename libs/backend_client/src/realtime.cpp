/*
 * Runs named channels over one shared WebSocket and turns the database change messages that arrive
 * on them into callbacks. A channel's subscribe() asks the client to connect; once the socket is
 * open, join() obtains a token and sends the channel's join message. Incoming text goes through a
 * queue, is decoded on a worker thread, and is then routed by topic to the channel's handle(). A
 * lost socket is retried by the client's reconnect timer, and a channel that fails on a working
 * socket by its own rejoin timer. Both depend on m_wanted, which subscribe() sets and which a
 * leave, a refusal or a server close clears.
 */
#include "backend_client/realtime.h"

#include "backend_client/client.h"
#include "json_decode.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtConcurrent/QtConcurrentRun>

namespace pagora::backend {

Q_LOGGING_CATEGORY(lcRealtime, "pagora.backend.realtime")

QString postgresChangeEventName(PostgresChangeEvent e)
{
    // joinPayload() sends these names and handle() compares them with the server's reply, so they
    // must match the server's spelling exactly.
    switch (e) {
    case PostgresChangeEvent::all:
        return QStringLiteral("*");
    case PostgresChangeEvent::insert:
        return QStringLiteral("INSERT");
    case PostgresChangeEvent::update:
        return QStringLiteral("UPDATE");
    case PostgresChangeEvent::delete_:
        return QStringLiteral("DELETE");
    }
    return {};
}

// The result also goes into the exception that report() builds for failures.
QString realtimeSubscribeStatusName(RealtimeSubscribeStatus s)
{
    switch (s) {
    case RealtimeSubscribeStatus::subscribed:
        return QStringLiteral("SUBSCRIBED");
    case RealtimeSubscribeStatus::channelError:
        return QStringLiteral("CHANNEL_ERROR");
    case RealtimeSubscribeStatus::timedOut:
        return QStringLiteral("TIMED_OUT");
    case RealtimeSubscribeStatus::closed:
        return QStringLiteral("CLOSED");
    }
    return {};
}

// Accepts just the three concrete row events; any other type, including "*", gives nullopt and
// handle() then drops the message. Absent fields become empty strings or objects instead of
// failing the parse.
std::optional<PostgresChangePayload> PostgresChangePayload::fromJson(const QJsonObject &data)
{
    const QString type = data.value(QLatin1String("type")).toString();
    PostgresChangePayload p;
    if (type == QLatin1String("INSERT"))
        p.eventType = PostgresChangeEvent::insert;
    else if (type == QLatin1String("UPDATE"))
        p.eventType = PostgresChangeEvent::update;
    else if (type == QLatin1String("DELETE"))
        p.eventType = PostgresChangeEvent::delete_;
    else
        return std::nullopt;
    p.schema = data.value(QLatin1String("schema")).toString();
    p.table = data.value(QLatin1String("table")).toString();
    p.commitTimestamp = data.value(QLatin1String("commit_timestamp")).toString();
    p.newRecord = data.value(QLatin1String("record")).toObject();
    p.oldRecord = data.value(QLatin1String("old_record")).toObject();
    // Kept as a raw JSON value, so a caller can tell null or absent from a list.
    p.errors = data.value(QLatin1String("errors"));
    return p;
}

// ---- channel ---------------------------------------------------------------

RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString topic)
    : QObject(client), m_client(client), m_topic(std::move(topic))
{
    // Both timers fire once per start; a further attempt has to start them again.
    m_joinTimer.setSingleShot(true);
    m_rejoinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        // The answer may have been handled, or the channel left, before this runs; only an
        // unanswered join counts as timed out.
        if (m_state != State::joining)
            return;
        m_state = State::errored;
        report(RealtimeSubscribeStatus::timedOut, QStringLiteral("No answer to the channel join."));
        scheduleRejoin();
    });
    // Skipping the join while the socket is down loses nothing: onSocketConnected() joins wanted
    // channels that are still errored.
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        if (m_wanted && m_state == State::errored && m_client->isConnected())
            RealtimeClient::join(m_client, {this});
    });
}

// Bindings reach the server only inside a join payload. One added after the join has no server id,
// so it receives nothing until the channel joins again.
RealtimeChannel &RealtimeChannel::onPostgresChanges(PostgresChangeEvent event, const QString &schema,
                                                    const QString &table, const QString &filter,
                                                    ChangeCallback callback)
{
    m_bindings.append(Binding{event, schema, table, filter, std::move(callback), std::nullopt});
    return *this;
}

// Built afresh for each join, so it includes the bindings added since the last one.
QJsonObject RealtimeChannel::joinPayload(const QString &accessToken) const
{
    QJsonArray changes;
    for (const Binding &b : m_bindings) {
        QJsonObject c{{QStringLiteral("event"), postgresChangeEventName(b.event)},
                      {QStringLiteral("schema"), b.schema},
                      {QStringLiteral("table"), b.table}};
        // Left out when empty; in the reply, a missing filter reads as an empty string and still
        // equals this binding's filter.
        if (!b.filter.isEmpty())
            c.insert(QStringLiteral("filter"), b.filter);
        changes.append(c);
    }
    const QJsonObject config{
        {QStringLiteral("broadcast"),
         QJsonObject{{QStringLiteral("ack"), false}, {QStringLiteral("self"), false}}},
        {QStringLiteral("presence"), QJsonObject{{QStringLiteral("key"), QString()}}},
        {QStringLiteral("postgres_changes"), changes},
        {QStringLiteral("private"), false},
    };
    return QJsonObject{{QStringLiteral("config"), config}, {QStringLiteral("access_token"), accessToken}};
}

RealtimeChannel &RealtimeChannel::subscribe(StatusCallback callback, int timeoutMs)
{
    // An empty callback keeps the one given earlier.
    if (callback)
        m_statusCallback = std::move(callback);
    // The interval also applies to later rejoins, because sendJoin() starts the timer without
    // giving a time.
    m_joinTimer.setInterval(timeoutMs);
    // A repeated call while joining or joined updates the callback and timeout but sends no second
    // join.
    if (m_wanted && (m_state == State::joining || m_state == State::joined))
        return *this;
    m_wanted = true;
    m_state = State::joining;
    m_client->ensureConnected();
    m_joinTimer.start(); // covers the wait for the socket and for a live token
    // If the socket is still connecting, onSocketConnected() sends the join instead. The returned
    // task is not awaited; the coroutine runs on by itself.
    if (m_client->isConnected())
        RealtimeClient::join(m_client, {this});
    return *this;
}

void RealtimeChannel::sendJoin(const QString &accessToken)
{
    // Server ids belong to one join. Clearing them lets the next reply assign new ones, since
    // handle() skips bindings that already have an id.
    for (Binding &b : m_bindings)
        b.serverId.reset();
    m_state = State::joining;
    // One number serves as both ref and join_ref: handle() uses it to recognise the reply, and
    // dispatch() to drop frames of an earlier join.
    const QString ref = m_client->nextRef();
    m_joinRef = ref;
    m_client->push(m_topic, QStringLiteral("phx_join"), joinPayload(accessToken), ref, ref);
    // Restarting gives the server the full timeout, whatever the wait for the socket and token
    // took.
    m_joinTimer.start();
}

QCoro::Task<void> RealtimeChannel::unsubscribe()
{
    // Cleared first, so that neither a timer nor a reconnect can bring the channel back during the
    // wait below.
    m_wanted = false;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    // Read before the wait, because handle() and socketDropped() set the state to closed before
    // they emit left().
    const bool wasOpen = m_state != State::closed;
    const bool wasLive = m_state == State::joined || m_state == State::joining;
    if (wasLive && m_client->isConnected()) {
        m_state = State::leaving;
        // Listening begins before the leave is sent, so the answer cannot be missed. After 5000 ms
        // without one, the channel is closed locally anyway.
        auto acknowledged = qCoro(this, &RealtimeChannel::left, std::chrono::milliseconds(5000));
        m_leaveRef = m_client->push(m_topic, QStringLiteral("phx_leave"), QJsonObject(), m_joinRef);
        co_await acknowledged;
    }
    m_state = State::closed;
    m_leaveRef.clear();
    // The closed report for a requested leave comes from here alone; the handlers that end the
    // wait just emit left(). A channel that was already closed reports nothing.
    if (wasOpen)
        report(RealtimeSubscribeStatus::closed, QString());
}

// Listeners of the signal run before the subscribe callback. Only channelError and timedOut carry
// an exception; the other statuses pass an empty optional.
void RealtimeChannel::report(RealtimeSubscribeStatus status, const QString &message)
{
    emit statusChanged(status, message);
    if (!m_statusCallback)
        return;
    std::optional<RealtimeException> error;
    if (status == RealtimeSubscribeStatus::channelError || status == RealtimeSubscribeStatus::timedOut)
        error.emplace(message, realtimeSubscribeStatusName(status));
    m_statusCallback(status, error);
}

// Waits longer after each failed attempt and then stays at the last delay. With delays of 1000 and
// 5000, attempts 0, 1 and 2 wait 1000, 5000 and 5000 ms, as the index is capped at 1. A successful
// join resets the count.
void RealtimeChannel::scheduleRejoin()
{
    if (!m_wanted)
        return;
    const QList<int> &delays = m_client->m_reconnectDelays;
    const int delay =
        delays.isEmpty() ? 1000 : delays.at(std::min<qsizetype>(m_rejoinAttempt, delays.size() - 1));
    ++m_rejoinAttempt;
    m_rejoinTimer.start(delay);
}

void RealtimeChannel::socketDropped()
{
    // Neither timer is useful without a socket; the client's reconnect leads to the next join.
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    // The lost connection ends the leave, and left() wakes the waiting unsubscribe() without its
    // full timeout.
    if (m_state == State::leaving) {
        m_state = State::closed;
        emit left();
        return;
    }
    if (m_state == State::joined || m_state == State::joining) {
        // m_wanted stays set, so onSocketClosed() schedules a reconnect and join() picks this
        // channel up again. Channels already errored or closed are not reported again.
        m_state = State::errored;
        report(RealtimeSubscribeStatus::channelError, QStringLiteral("The realtime connection was lost."));
    }
}

void RealtimeChannel::handle(const QString &event, const QJsonObject &payload, const QString &ref)
{
    if (event == QLatin1String("phx_reply")) {
        const QString status = payload.value(QLatin1String("status")).toString();
        const QJsonObject response = payload.value(QLatin1String("response")).toObject();
        // Tested before the join reply, because a leave is answered with the same event name and
        // differs only in its ref.
        if (!m_leaveRef.isEmpty() && ref == m_leaveRef) {
            m_leaveRef.clear();
            m_state = State::closed;
            emit left();
            return;
        }
        // Ignores replies to an older join and replies that come after the timeout has moved the
        // state to errored.
        if (ref != m_joinRef || m_state != State::joining)
            return;
        m_joinTimer.stop();
        if (status == QLatin1String("ok")) {
            const QJsonArray changes = response.value(QLatin1String("postgres_changes")).toArray();
            // Gives each server entry to the first equal binding that has no id yet. With two
            // identical bindings and entries 7 and 8, the first takes 7; entry 8 then skips it and
            // goes to the second.
            for (const QJsonValue &v : changes) {
                const QJsonObject c = v.toObject();
                for (Binding &b : m_bindings) {
                    if (b.serverId ||
                        postgresChangeEventName(b.event) != c.value(QLatin1String("event")).toString() ||
                        b.schema != c.value(QLatin1String("schema")).toString() ||
                        b.table != c.value(QLatin1String("table")).toString() ||
                        b.filter != c.value(QLatin1String("filter")).toString())
                        continue;
                    b.serverId = static_cast<qint64>(c.value(QLatin1String("id")).toDouble());
                    break;
                }
            }
            // Set before the report, so a callback that looks at the channel already finds it
            // joined.
            m_state = State::joined;
            m_rejoinAttempt = 0;
            report(RealtimeSubscribeStatus::subscribed, QString());
        } else {
            // A refused join is final: the caller decides what to do instead.
            m_state = State::errored;
            // Keeps the channel out of later joins and reconnect decisions until subscribe() is
            // called again.
            m_wanted = false;
            QString reason = response.value(QLatin1String("reason")).toString();
            if (reason.isEmpty())
                reason = QStringLiteral("The channel join was refused.");
            report(RealtimeSubscribeStatus::channelError, reason);
        }
        return;
    }
    // An error here is passed on without touching the state or the timers, so the channel stays
    // joined.
    if (event == QLatin1String("system")) {
        if (payload.value(QLatin1String("status")).toString() == QLatin1String("error"))
            report(RealtimeSubscribeStatus::channelError, payload.value(QLatin1String("message")).toString());
        return;
    }
    if (event == QLatin1String("postgres_changes")) {
        if (m_state != State::joined)
            return;
        const auto change = PostgresChangePayload::fromJson(payload.value(QLatin1String("data")).toObject());
        if (!change)
            return;
        // The message names the server ids it is meant for, so one change can reach several
        // bindings.
        QList<qint64> ids;
        for (const QJsonValue &v : payload.value(QLatin1String("ids")).toArray())
            ids.append(static_cast<qint64>(v.toDouble()));
        const auto bindings = m_bindings; // a callback may add bindings
        for (const Binding &b : bindings) {
            if (!b.serverId || !ids.contains(*b.serverId))
                continue;
            // Checks the type as well as the id; a binding for all events takes every type that
            // fromJson() accepts.
            if (b.event != PostgresChangeEvent::all && b.event != change->eventType)
                continue;
            if (b.callback)
                b.callback(*change);
        }
        return;
    }
    if (event == QLatin1String("phx_close")) {
        m_joinTimer.stop();
        m_rejoinTimer.stop();
        // During a leave, unsubscribe() makes the closed report after left() wakes it; reporting
        // here too would send it twice.
        const bool wasLeaving = m_state == State::leaving;
        m_state = State::closed;
        // A close sent by the server is final, unlike phx_error, which leads to a rejoin.
        m_wanted = false;
        if (wasLeaving)
            emit left();
        else
            report(RealtimeSubscribeStatus::closed, QString());
        return;
    }
    if (event == QLatin1String("phx_error")) {
        if (m_state == State::joined || m_state == State::joining) {
            m_state = State::errored;
            // Reported before the rejoin is scheduled, so a callback that unsubscribes clears
            // m_wanted and scheduleRejoin() then does nothing.
            report(RealtimeSubscribeStatus::channelError, QStringLiteral("The channel reported an error."));
            scheduleRejoin();
        }
    }
}

// ---- socket ----------------------------------------------------------------

RealtimeClient::RealtimeClient(SupabaseClient *client) : m_client(client)
{
    // The interval is also the time allowed for an answer: a heartbeat still unanswered at the
    // next tick, 25 seconds later, marks the connection as dead.
    m_heartbeat.setInterval(25000);
    m_reconnect.setSingleShot(true);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_reconnect, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
}

RealtimeClient::~RealtimeClient()
{
    if (m_socket) {
        // Disconnected before the abort, so the socket's closing signals do not call into a client
        // that is being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QUrl RealtimeClient::socketUrl() const
{
    QUrl u = m_client->url();
    // https becomes wss and any other scheme becomes ws. The path is appended, so a base path of
    // /x gives /x/realtime/v1/websocket.
    u.setScheme(u.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    u.setPath(u.path() + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery q;
    // Encoded beforehand because QUrlQuery leaves a plus sign unchanged, and servers commonly read
    // that as a space.
    q.addQueryItem(QStringLiteral("apikey"),
                   QString::fromLatin1(QUrl::toPercentEncoding(m_client->anonKey())));
    q.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    u.setQuery(q);
    return u;
}

void RealtimeClient::setHeartbeatInterval(int ms)
{
    m_heartbeat.setInterval(ms);
}

// The list serves both socket reconnects and channel rejoins. Its last entry repeats, and an empty
// list means 1000 ms each time.
void RealtimeClient::setReconnectDelays(QList<int> ms)
{
    m_reconnectDelays = std::move(ms);
}

// Asking again for the same name returns the existing channel, so a topic has one channel per
// client. The client owns it until removeChannel().
RealtimeChannel *RealtimeClient::channel(const QString &name)
{
    const QString topic = QStringLiteral("realtime:") + name;
    for (RealtimeChannel *c : m_channels)
        if (c->topic() == topic)
            return c;
    auto *c = new RealtimeChannel(this, topic);
    m_channels.append(c);
    return c;
}

QCoro::Task<void> RealtimeClient::removeChannel(RealtimeChannel *channel)
{
    if (!channel || !m_channels.contains(channel))
        co_return;
    // The channel may be destroyed during the wait, so the raw pointer must not be dereferenced
    // afterwards.
    QPointer<RealtimeChannel> guard(channel);
    co_await channel->unsubscribe();
    // Removed only after the leave, since dispatch() finds channels through this list and must
    // still deliver the leave reply.
    m_channels.removeAll(channel);
    if (guard)
        guard->deleteLater();
    if (m_channels.isEmpty())
        disconnectSocket();
}

bool RealtimeClient::isConnected() const
{
    return m_open;
}

// Joins, leaves and heartbeats share this counter, so a ref identifies one request on the
// connection.
QString RealtimeClient::nextRef()
{
    return QString::number(++m_ref);
}

// Prefers the token given to setAuth(), then the session's, then the anonymous key.
QString RealtimeClient::currentToken() const
{
    if (!m_token.isEmpty())
        return m_token;
    const auto session = m_client->auth().currentSession();
    return session ? session->accessToken : m_client->anonKey();
}

// An empty token means the anonymous key. Joined channels are told at once; the others get a token
// when join() runs for them. An unchanged token sends nothing.
void RealtimeClient::setAuth(const QString &accessToken)
{
    const QString token = accessToken.isEmpty() ? m_client->anonKey() : accessToken;
    if (token == m_token)
        return;
    m_token = token;
    for (RealtimeChannel *c : std::as_const(m_channels))
        if (c->state() == RealtimeChannel::State::joined)
            push(c->topic(), QStringLiteral("access_token"),
                 QJsonObject{{QStringLiteral("access_token"), token}}, c->m_joinRef);
}

void RealtimeClient::ensureConnected()
{
    // Covers a socket that is still connecting too, so repeated calls do not open a second one.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->deleteLater();
    }
    m_reconnect.stop();
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(5'000'000);
    // The lambdas capture this particular socket, which lets onSocketClosed() ignore signals from
    // one that has been replaced.
    QWebSocket *socket = m_socket;
    connect(socket, &QWebSocket::connected, this, &RealtimeClient::onSocketConnected);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { onSocketClosed(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError) {
                // A failed connection attempt can end in an error without a disconnected signal,
                // so this path must also lead to the reconnect.
                if (socket->state() == QAbstractSocket::UnconnectedState)
                    onSocketClosed(socket);
            });
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    socket->open(socketUrl());
}

void RealtimeClient::disconnectSocket()
{
    m_reconnect.stop();
    if (!m_socket)
        return;
    // The member is cleared before channels are told, so a callback that subscribes again opens a
    // new socket instead of finding the old one.
    QWebSocket *socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->close();
    socket->deleteLater();
    const bool wasOpen = std::exchange(m_open, false);
    m_heartbeat.stop();
    m_pendingHeartbeat.clear();
    for (RealtimeChannel *c : std::as_const(m_channels))
        c->socketDropped();
    // A connection attempt that never opened emits no disconnected signal.
    if (wasOpen)
        emit disconnected();
}

QString RealtimeClient::push(const QString &topic, const QString &event, const QJsonObject &payload,
                             const QString &joinRef, QString ref)
{
    if (ref.isEmpty())
        ref = nextRef();
    // Frames are dropped, not queued, while the socket is down; the ref is returned all the same.
    // Joins are sent anew after connecting.
    if (!m_open || !m_socket)
        return ref;
    QJsonObject frame{{QStringLiteral("topic"), topic},
                      {QStringLiteral("event"), event},
                      {QStringLiteral("payload"), payload},
                      {QStringLiteral("ref"), ref}};
    frame.insert(QStringLiteral("join_ref"),
                 joinRef.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(joinRef));
    m_socket->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
    return ref;
}

void RealtimeClient::onSocketConnected()
{
    m_open = true;
    m_reconnectAttempt = 0;
    m_pendingHeartbeat.clear();
    m_heartbeat.start();
    emit connected();
    // Guarded pointers, because join() waits for a token and channels may be deleted meanwhile. It
    // also filters out those that need no join.
    QList<QPointer<RealtimeChannel>> waiting;
    for (RealtimeChannel *c : std::as_const(m_channels))
        waiting << c;
    join(this, waiting);
}

// Joins with a live access token: a token that expired while the socket was down is refreshed first.
QCoro::Task<void> RealtimeClient::join(QPointer<RealtimeClient> self,
                                       QList<QPointer<RealtimeChannel>> channels)
{
    // The function is static and holds the client through a guarded pointer, since the client can
    // be destroyed while the token is awaited.
    QString token;
    try {
        auto live = self->m_client->auth().accessToken();
        token = co_await live;
    } catch (const std::exception &e) {
        // A failed refresh does not stop the join; the token stays empty and currentToken()
        // supplies one below.
        qCInfo(lcRealtime) << "no fresh token for the join:" << e.what();
    }
    // If the socket dropped during the wait, the next onSocketConnected() starts the join again.
    if (!self || !self->m_open)
        co_return;
    if (token.isEmpty())
        token = self->currentToken();
    for (const QPointer<RealtimeChannel> &c : channels) {
        // Checked after the wait: the channel may have been left, or joined by an overlapping
        // call, in the meantime.
        if (c && c->m_wanted &&
            (c->state() == RealtimeChannel::State::joining || c->state() == RealtimeChannel::State::errored))
            c->sendJoin(token);
    }
}

void RealtimeClient::onSocketClosed(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    // Runs before the reconnect is scheduled, because it stops the reconnect timer.
    disconnectSocket();
    bool wanted = false;
    for (RealtimeChannel *c : std::as_const(m_channels))
        wanted = wanted || c->m_wanted;
    if (wanted)
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    const int delay =
        m_reconnectDelays.isEmpty()
            ? 1000
            : m_reconnectDelays.at(std::min<qsizetype>(m_reconnectAttempt, m_reconnectDelays.size() - 1));
    // Counts up until a connection opens, which sets it back to 0.
    ++m_reconnectAttempt;
    m_reconnect.start(delay);
}

void RealtimeClient::sendHeartbeat()
{
    if (!m_open || !m_socket)
        return;
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead.
        qCInfo(lcRealtime) << "heartbeat timed out; reconnecting";
        // The abort makes the socket report its closing, and onSocketClosed() then tells the
        // channels and schedules the reconnect.
        m_socket->abort();
        return;
    }
    // The ref is kept until dispatch() sees the matching reply.
    m_pendingHeartbeat =
        push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), QJsonObject(), QString());
}

void RealtimeClient::onTextMessage(const QString &message)
{
    m_inbox.enqueue(message);
    // A second drain() running beside the first could finish decoding a later frame sooner and
    // break the order.
    if (!m_draining)
        drain();
}

// Frames are decoded off the UI thread one at a time, so they are handled in arrival order.
QCoro::Task<void> RealtimeClient::drain()
{
    m_draining = true;
    while (!m_inbox.isEmpty()) {
        const QByteArray text = m_inbox.dequeue().toUtf8();
        // Frames that arrive during this wait are added to the inbox and taken by the same loop.
        const detail::DecodedJson decoded = co_await QtConcurrent::run(&detail::decodeJson, text);
        if (!decoded.ok || !decoded.value.isObject())
            continue;
        try {
            dispatch(decoded.value.toObject());
        } catch (const std::exception &e) {
            // Caught inside the loop: an exception that escaped would leave m_draining set, and no
            // later frame would be handled.
            qCWarning(lcRealtime) << "a realtime listener failed:" << e.what();
        }
    }
    m_draining = false;
}

void RealtimeClient::dispatch(const QJsonObject &frame)
{
    const QString topic = frame.value(QLatin1String("topic")).toString();
    const QString event = frame.value(QLatin1String("event")).toString();
    const QJsonValue refValue = frame.value(QLatin1String("ref"));
    // Accepts a ref as text or number, so 7 and "7" both match the stored string.
    const QString ref = refValue.isString()   ? refValue.toString()
                        : refValue.isDouble() ? QString::number(refValue.toInteger())
                                              : QString();
    const QJsonObject payload = frame.value(QLatin1String("payload")).toObject();
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const QJsonValue joinRefValue = frame.value(QLatin1String("join_ref"));
    const QString joinRef = joinRefValue.isString()   ? joinRefValue.toString()
                            : joinRefValue.isDouble() ? QString::number(joinRefValue.toInteger())
                                                      : QString();
    // Iterates over a copy, since a callback may create or remove channels.
    const auto channels = m_channels;
    for (RealtimeChannel *c : channels) {
        if (c->topic() != topic)
            continue;
        // Frames of an earlier join of this channel are stale.
        if (!joinRef.isEmpty() && !c->m_joinRef.isEmpty() && joinRef != c->m_joinRef)
            continue;
        c->handle(event, payload, ref);
    }
}

} // namespace pagora::backend
