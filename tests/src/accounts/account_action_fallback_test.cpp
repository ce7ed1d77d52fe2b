// The direct purge belongs to a function that is not deployed (status 404) only: a refusal
// whose text merely holds "404" must delete nothing.
#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/users_repository.h"
#include "qt_print.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// Answers every request from a table of path prefixes; records method and path.
class FakeBackend {
public:
    struct Answer {
        int status;
        QByteArray body;
    };
    // No port is given, so the system picks a free one and test programs can run side by side. The
    // server is also the context object of its own connection, which ends the handler's life with
    // the server's.
    FakeBackend()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *s = server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
        });
    }
    // The port is known once the constructor has called listen, so the address is built on demand.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    // Keys are visited in ascending byte order and a later match replaces an earlier one. When two
    // keys fit a path, the longer wins, because a prefix sorts before its extensions.
    QMap<QByteArray, Answer> answers; // by path prefix
    QList<QByteArray> requests;       // "METHOD /path"

private:
    // Runs on each readyRead and returns without answering until a whole request has arrived; the
    // bytes wait in pending for the next signal.
    void serve(QTcpSocket *s)
    {
        QByteArray &buf = pending[s];
        buf += s->readAll();
        const qsizetype headEnd = buf.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Stays 0 when the header is absent, as with a GET, so the request then ends at the blank
        // line. The 15 below is the length of "content-length:".
        qsizetype length = 0;
        for (const QByteArray &line : buf.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 covers the blank line's own bytes: a head of 100 bytes with a 20 byte body needs
        // 124 before it is served.
        if (buf.size() < headEnd + 4 + length)
            return;
        // Method, target and version, copied out before the buffer is cut. The query is dropped,
        // so the table and the record hold bare paths.
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        buf.remove(0, headEnd + 4 + length);
        const QByteArray path = first.value(1).split('?').value(0);
        requests << first.value(0) + ' ' + path;
        // A path without a table entry gets a real 404, the status that counts as "not deployed",
        // so a test has to list the routes it wants answered otherwise.
        Answer a{404, R"({"error":"no such route"})"};
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            if (path.startsWith(it.key()))
                a = it.value();
        // The socket stays open after the reply, so Content-Length is what tells the client where
        // the body ends.
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: application/json\r\n" +
                 "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body);
    }

    QTcpServer server;
    QMap<QTcpSocket *, QByteArray> pending;
};

// The session lives in memory and is neither saved nor refreshed, so no state passes from one
// client to the next. The client reaches the fake over HTTP, so the fake must live as long as
// calls are made.
std::unique_ptr<pagora::backend::SupabaseClient> clientOf(const FakeBackend &fake)
{
    pagora::backend::ClientOptions options;
    options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
    options.persistSession = false;
    options.autoRefreshToken = false;
    return std::make_unique<pagora::backend::SupabaseClient>(fake.url(), QStringLiteral("anon"), options);
}

const QString target = QStringLiteral("00000000-0000-4000-8000-000000000002");

TEST(AccountActionFallback, ARefusalMentioning404PurgesNothing)
{
    FakeBackend fake;
    fake.answers["/rest/v1/profiles"] = {200, "[]"};
    // The eligibility check has to pass, or the deletion would stop before it reaches the function
    // whose refusal is tested.
    fake.answers["/rest/v1/rpc/check_user_deletion_eligibility"] = {200, R"({"can_delete":true})"};
    // Status and text disagree: the call was refused with 409, while the text alone looks like a
    // missing function.
    fake.answers["/functions/v1/admin-user-account-action"] = {409,
                                                               R"({"error":"HTTP 404 NOT_FOUND upstream"})"};
    auto client = clientOf(fake);
    SupabaseUsersRepository repo(client.get());

    const AccountActionResult removed = pagora::testing::runTask(repo.deleteUser(target));
    EXPECT_FALSE(removed.success);
    ASSERT_TRUE(removed.error);
    EXPECT_TRUE(removed.error->startsWith(QStringLiteral("Account deletion failed: ")))
        << removed.error->toStdString();
    EXPECT_TRUE(removed.error->contains(QStringLiteral("409"))) << removed.error->toStdString();
    // The fake also records requests it answers with 404, so a purge on an unlisted route would
    // show here too.
    for (const QByteArray &r : fake.requests)
        EXPECT_FALSE(r.startsWith("DELETE")) << r.toStdString();

    const AccountActionResult reset = pagora::testing::runTask(repo.resetPassword(target));
    ASSERT_TRUE(reset.error);
    EXPECT_TRUE(reset.error->startsWith(QStringLiteral("Password reset request failed: ")))
        << reset.error->toStdString();
}

TEST(AccountActionFallback, RepliesMapToResults)
{
    // The success text quotes this value when the reply brings no message of its own, as the
    // emptyObject case expects.
    qputenv("PAGORA_TEMPORARY_PASSWORD", "Temp-Pass-1");
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        AccountActionResult expected;
    };
    // A 2xx status is not enough for success: 202 and 204 both fail, the first with the error text
    // of the body, the second, whose body is empty, with the status number. A 404 gets its own
    // advice to deploy the function.
    const Case cases[] = {
        {"emptyObject", 200, "{}",
         AccountActionResult::ok(QStringLiteral("Password successfully reset to Temp-Pass-1."))},
        {"message", 200, R"({"message":"Done."})", AccountActionResult::ok(QStringLiteral("Done."))},
        {"otherSuccessWithError", 202, R"({"error":"Queued"})",
         AccountActionResult::failed(QStringLiteral("Queued"))},
        {"otherSuccess", 204, "",
         AccountActionResult::failed(QStringLiteral("Password reset failed with status 204"))},
        {"notDeployed", 404, R"({"error":"Function not found"})",
         AccountActionResult::failed(QStringLiteral("Password reset service unavailable. The "
                                                    "\"admin-user-account-action\" edge function needs "
                                                    "deployment on Supabase."))},
    };
    for (const Case &c : cases) {
        FakeBackend fake;
        fake.answers["/functions/v1/admin-user-account-action"] = {c.status, c.body};
        auto client = clientOf(fake);
        SupabaseUsersRepository repo(client.get());
        EXPECT_EQ(pagora::testing::runTask(repo.resetPassword(target)), c.expected) << c.name;
    }
    // A 200 whose message is not text is a failed call.
    FakeBackend fake;
    // The prefix expected here differs from the table's failures: a malformed reply is reported
    // like a refused request, not like an unexpected status.
    fake.answers["/functions/v1/admin-user-account-action"] = {200, R"({"message":5})"};
    auto client = clientOf(fake);
    SupabaseUsersRepository repo(client.get());
    const AccountActionResult odd = pagora::testing::runTask(repo.resetPassword(target));
    EXPECT_FALSE(odd.success);
    EXPECT_TRUE(odd.error.value_or(QString()).startsWith(QStringLiteral("Password reset request failed: ")));
}

} // namespace
