/*
 * A small HTTP server for tests that records each request and answers it from a handler. Bytes are
 * gathered per socket until a whole request is present; it is then stored, passed to the handler
 * and answered, and the connection is closed. A WebSocket upgrade leaves this path early, its
 * socket going to the upgrade callback.
 */
#include "fake_http_server.h"

#include <QTcpSocket>

namespace pagora::backend::test {

FakeHttpServer::FakeHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

bool FakeHttpServer::listen(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // Kept in a member because serverPort() returns 0 once the server stops listening.
    m_port = m_server.serverPort();
    return true;
}

void FakeHttpServer::close()
{
    m_server.close();
}

QList<RecordedRequest> FakeHttpServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_requests)
        if (r.path() == path)
            out << r;
    return out;
}

void FakeHttpServer::onReadyRead(QTcpSocket *socket)
{
    if (m_upgrade && m_buffers.value(socket).isEmpty()) {
        // Peeking leaves the handshake unread, so the upgrade callback can still read it in full.
        const QByteArray head = socket->peek(8192);
        if (!head.contains("\r\n\r\n"))
            return;
        if (head.toLower().contains("upgrade: websocket")) {
            // Drops this object's handlers, including the one that deletes the socket on
            // disconnect.
            socket->disconnect(this);
            m_buffers.remove(socket);
            m_upgrade(socket);
            return;
        }
    }
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    RecordedRequest req;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        // Names are stored in lower case, so lookups must use that form.
        if (colon > 0)
            req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // The body may arrive later: with the head ending at 100 and a length of 20, 124 bytes are
    // needed.
    const int length = req.headers.value("content-length", "0").toInt();
    if (buf.size() < end + 4 + length)
        return;
    req.body = buf.mid(end + 4, length);
    buf.clear();
    m_requests << req;

    FakeReply reply = m_handler ? m_handler(req) : FakeReply{404, R"({"message":"no handler"})"};
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reply.reason + "\r\n";
    if (!reply.body.isEmpty() || reply.status != 204)
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    // A HEAD reply carries no body, so its length is given as 0.
    out += "Content-Length: " + QByteArray::number(req.method == "HEAD" ? 0 : reply.body.size()) +
           "\r\nConnection: close\r\n\r\n";
    if (req.method != "HEAD")
        out += reply.body;
    socket->write(out);
    // Qt sends pending data before it closes the connection, so the reply is not cut off.
    socket->disconnectFromHost();
    emit requestReceived();
}

} // namespace pagora::backend::test
