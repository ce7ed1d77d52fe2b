// The session in the OS credential store: run under a private D-Bus session with an unlocked
// keyring (the test starts itself again inside one, with a throw-away home folder).
#include "backend_client/supabase.h"
#include "fake_http_server.h"
#include "test_app.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pagora::backend;
using pagora::backend::test::FakeHttpServer;
using pagora::backend::test::FakeReply;
using pagora::backend::test::RecordedRequest;

namespace {

const char kChildFlag[] = "PAGORA_KEYRING_CHILD";

bool inKeyringSession() { return qEnvironmentVariableIsSet(kChildFlag); }

TEST(Keychain, RunsInsideAPrivateKeyring)
{
    if (inKeyringSession())
        GTEST_SKIP() << "already inside";
    test::ensureApp();
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    env.insert(kChildFlag, "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral(
        "printf pw | gnome-keyring-daemon --login >/dev/null 2>&1; "
        "gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; "
        "exec \"$0\" --gtest_filter='KeychainInside.*'");
    child.start("dbus-run-session", {"--", "sh", "-c", script, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.constData();
}

QByteArray sessionJson(const QByteArray &refresh)
{
    return R"({"access_token":"a1","token_type":"bearer","expires_in":3600,"expires_at":)" +
           QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600) + R"(,"refresh_token":")" + refresh +
           R"(","user":{"id":"u1","email":"x@y"}})";
}

class KeychainInside : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!inKeyringSession())
            GTEST_SKIP() << "runs inside the private keyring only";
        test::ensureApp();
    }
};

TEST_F(KeychainInside, StoreRoundTripsWithoutFallingBack)
{
    KeychainSessionStore store;
    test::run(store.save("session:probe", "value"));
    EXPECT_EQ(test::run(store.load("session:probe")), "value");
    EXPECT_FALSE(store.usingFallback());
    test::run(store.remove("session:probe"));
    EXPECT_EQ(test::run(store.load("session:probe")), std::nullopt);
    EXPECT_FALSE(store.usingFallback());
}

TEST_F(KeychainInside, ASignedInSessionIsThereAtTheNextStartAndInNoPlainFile)
{
    FakeHttpServer server;
    ASSERT_TRUE(server.listen());
    const QByteArray refresh = "refresh-token-that-must-not-appear-in-any-file-0123456789";
    server.setHandler([&](const RecordedRequest &) { return FakeReply{200, sessionJson(refresh)}; });
    {
        ClientOptions o;
        o.autoRefreshToken = false;
        SupabaseClient first(server.url(), "anon-key", o); // default store: the credential store
        test::run(first.start());
        test::run(first.auth().signInWithPassword("x@y", "pw"));
        QCoreApplication::processEvents();
    }
    ClientOptions o;
    o.autoRefreshToken = false;
    SupabaseClient second(server.url(), "anon-key", o);
    test::run(second.start());
    ASSERT_TRUE(second.auth().currentSession());
    EXPECT_EQ(second.auth().currentSession()->refreshToken, QString::fromLatin1(refresh));

    QDirIterator it(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(refresh)) << f.fileName().toStdString();
        }
    }
    test::run(second.auth().signOut());
}

} // namespace
