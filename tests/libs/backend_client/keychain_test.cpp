// The session in the OS credential store: run under a private D-Bus session with an unlocked
// keyring (the test starts itself again inside one, with a throw-away home folder).
#include "async/keyring.h"
#include "backend_client/supabase.h"
#include "fake_http_server.h"
#include "test_app.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace pagora::backend;
using pagora::backend::test::FakeHttpServer;
using pagora::backend::test::FakeReply;
using pagora::backend::test::RecordedRequest;

namespace {

// Tells the two runs of this binary apart. inKeyringSession checks just whether the variable
// exists, so an empty value counts as set too.
const char kChildFlag[] = "PAGORA_KEYRING_CHILD";

bool inKeyringSession()
{
    return qEnvironmentVariableIsSet(kChildFlag);
}

TEST(Keychain, RunsInsideAPrivateKeyring)
{
    if (inKeyringSession())
        GTEST_SKIP() << "already inside";
    test::ensureApp();
    const pagora::testing::KeyringRun run =
        pagora::testing::runSelfInsidePrivateKeyring("KeychainInside.*", kChildFlag);
    // The skip reason is looked at before the failure text, so a run that could not be made for a
    // stated reason ends as skipped rather than failed.
    if (!run.skipReason.isEmpty())
        GTEST_SKIP() << run.skipReason.toStdString();
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString() << run.output.constData();
    const QByteArray &output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output.constData();
    // An exit code of 0 is not enough, because googletest also exits with 0 when the tests skip or
    // the filter matches none. The number is that of the KeychainInside tests, so adding or
    // removing one means changing it here.
    EXPECT_TRUE(output.contains("[  PASSED  ] 2 tests")) << output.constData();
}

// Puts the expiry an hour ahead so that the stored session still counts as valid when the second
// client loads it. The refresh token is inserted without JSON escaping, so it must hold no quote
// or backslash.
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
        // A skip in SetUp keeps the test body from running, so an ordinary run does not touch the
        // developer's own credential store.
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
    // A fallback store could pass the round trip as well, so the values alone prove nothing about
    // the keyring.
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
        // The inner scope destroys the first client before the second exists, so the second can
        // get the session from the credential store but not from shared memory.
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

    // Hidden entries are included because settings and caches usually live in dot folders. The
    // scan must come before the sign-out, while the session is still stored.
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
