#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

namespace pagora::backend::test {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                     // path and query exactly as sent
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;

    QByteArray path() const
    {
        const int q = target.indexOf('?');
        return q < 0 ? target : target.left(q);
    }
    QByteArray query() const
    {
        const int q = target.indexOf('?');
        return q < 0 ? QByteArray() : target.mid(q + 1);
    }
};

struct FakeReply {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers{};
    QByteArray contentType = "application/json";
    QByteArray reason = "Status";
};

// A loopback HTTP/1.1 server that records each request and answers it from a handler.
// Every answer closes its connection.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    FakeHttpServer();
    bool listen(quint16 port = 0);
    void close();
    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Websocket upgrade requests go to this instead (the socket is handed over unread).
    void setUpgradeHandler(std::function<void(QTcpSocket *)> handler) { m_upgrade = std::move(handler); }
    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;

signals:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);

    QTcpServer m_server;
    quint16 m_port = 0;
    Handler m_handler;
    std::function<void(QTcpSocket *)> m_upgrade;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace pagora::backend::test
