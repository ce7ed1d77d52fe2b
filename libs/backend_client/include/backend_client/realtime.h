#pragma once

#include "backend_client/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <optional>

class QWebSocket;

namespace pagora::backend {

class SupabaseClient;
class RealtimeClient;

enum class PostgresChangeEvent { all, insert, update, delete_ };
QString postgresChangeEventName(PostgresChangeEvent e); // "*", "INSERT", "UPDATE", "DELETE"

enum class RealtimeSubscribeStatus { subscribed, channelError, timedOut, closed };
QString realtimeSubscribeStatusName(RealtimeSubscribeStatus s); // "SUBSCRIBED", "CHANNEL_ERROR", ...

// One change of a row, as delivered to a postgres_changes listener.
struct PostgresChangePayload {
    PostgresChangeEvent eventType = PostgresChangeEvent::all;
    QString schema;
    QString table;
    QString commitTimestamp;
    QJsonObject newRecord; // {} for DELETE
    QJsonObject oldRecord; // {} for INSERT
    QJsonValue errors;

    static std::optional<PostgresChangePayload> fromJson(const QJsonObject &data);
};

// A channel on the realtime socket ("realtime:<name>").
//   client.channel("notifications:" + id)
//       ->onPostgresChanges(PostgresChangeEvent::all, "public", "notifications", "user_id=eq." + id,
//       onChange) .subscribe([](RealtimeSubscribeStatus s, const std::optional<RealtimeException> &e) { ...
//       });
// Status callbacks: subscribed after the join (again after each rejoin), channelError when
// the join is refused, the server reports an error or the socket drops (it rejoins by
// itself after a drop), timedOut when no join answer came, closed after unsubscribe or a
// server close.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const PostgresChangePayload &)>;
    using StatusCallback =
        std::function<void(RealtimeSubscribeStatus, const std::optional<RealtimeException> &)>;
    enum class State { closed, joining, joined, errored, leaving };

    RealtimeChannel &onPostgresChanges(PostgresChangeEvent event, const QString &schema, const QString &table,
                                       const QString &filter, ChangeCallback callback);
    RealtimeChannel &subscribe(StatusCallback callback = {}, int timeoutMs = 10000);
    // Leaves the channel; completes when the server answered or the socket is gone.
    QCoro::Task<void> unsubscribe();

    const QString &topic() const { return m_topic; }
    State state() const { return m_state; }

    // The join message this channel sends (for tests).
    QJsonObject joinPayload(const QString &accessToken) const;

signals:
    void statusChanged(pagora::backend::RealtimeSubscribeStatus status, QString message);
    void left(); // the server acknowledged phx_leave

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient *client, QString topic);

    struct Binding {
        PostgresChangeEvent event;
        QString schema, table, filter;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    void sendJoin(const QString &accessToken);
    void handle(const QString &event, const QJsonObject &payload, const QString &ref);
    void socketDropped();
    void report(RealtimeSubscribeStatus status, const QString &message);
    void scheduleRejoin();

    RealtimeClient *m_client;
    QString m_topic;
    State m_state = State::closed;
    QList<Binding> m_bindings;
    StatusCallback m_statusCallback;
    QString m_joinRef;
    QString m_leaveRef;
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
    int m_rejoinAttempt = 0;
    bool m_wanted = false; // subscribe() called and not unsubscribed
};

// The realtime socket: one websocket, Phoenix channel frames (protocol 1.0.0), heartbeat
// every 25 s, reconnect after 1, 2, 5, then 10 s, rejoin of subscribed channels, new access
// tokens pushed in band.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    ~RealtimeClient() override;

    RealtimeChannel *channel(const QString &name);
    QCoro::Task<void> removeChannel(RealtimeChannel *channel);
    QList<RealtimeChannel *> channels() const { return m_channels; }

    // The token sent with joins and pushed to joined channels (empty: the anonymous key).
    void setAuth(const QString &accessToken);
    bool isConnected() const;
    void disconnectSocket();

    QUrl socketUrl() const;
    void setHeartbeatInterval(int ms);
    void setReconnectDelays(QList<int> ms);

signals:
    void connected();
    void disconnected();

private:
    friend class SupabaseClient;
    friend class RealtimeChannel;
    explicit RealtimeClient(SupabaseClient *client);

    void ensureConnected();
    // Sends one frame when the socket is open; returns its ref (a new one when `ref` is empty).
    QString push(const QString &topic, const QString &event, const QJsonObject &payload,
                 const QString &joinRef, QString ref = {});
    QString nextRef();
    QString currentToken() const;
    void onTextMessage(const QString &message);
    QCoro::Task<void> drain();
    void dispatch(const QJsonObject &frame);
    static QCoro::Task<void> join(QPointer<RealtimeClient> self, QList<QPointer<RealtimeChannel>> channels);
    void onSocketConnected();
    void onSocketClosed(QWebSocket *socket);
    void sendHeartbeat();
    void scheduleReconnect();

    SupabaseClient *m_client;
    QWebSocket *m_socket = nullptr;
    QList<RealtimeChannel *> m_channels;
    QString m_token;
    quint64 m_ref = 0;
    QQueue<QString> m_inbox;
    bool m_draining = false;
    QTimer m_heartbeat;
    QTimer m_reconnect;
    QString m_pendingHeartbeat;
    QList<int> m_reconnectDelays{1000, 2000, 5000, 10000};
    int m_reconnectAttempt = 0;
    bool m_open = false;
    bool m_closing = false;
};

} // namespace pagora::backend
