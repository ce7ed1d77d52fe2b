// The remembered sign-in in the OS credential store: runs again inside a private D-Bus session
// with an unlocked keyring and a throw-away home folder.
#include "async/exception.h"
#include "async/keyring.h"
#include "async/testing.h"
#include "features/auth/services/remembered_credentials.h"
#include "qt_print.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The variable's presence alone marks the child process: the outer test hands this name to the
// launcher, and each test then picks its side through insideKeyring(). An empty value still counts
// as set.
const char childFlag[] = "PAGORA_SIGNIN_KEYRING_CHILD";

bool insideKeyring()
{
    return qEnvironmentVariableIsSet(childFlag);
}

} // namespace

TEST(RememberedCredentialsTest, RunsInsideAPrivateKeyring)
{
    // Without this guard, running the test with the flag set would launch a further child.
    if (insideKeyring())
        GTEST_SKIP() << "already inside";
    pagora::testing::ensureApplication();
    const pagora::testing::KeyringRun run =
        pagora::testing::runSelfInsidePrivateKeyring("RememberedCredentialsInside.*", childFlag);
    // The skip reason is looked at before the failure, so a run that reports one ends as skipped,
    // not failed.
    if (!run.skipReason.isEmpty())
        GTEST_SKIP() << run.skipReason.toStdString();
    ASSERT_TRUE(run.failure.isEmpty()) << run.failure.toStdString() << run.output.constData();
    const QByteArray &output = run.output;
    EXPECT_EQ(run.exitCode, 0) << output.constData();
    // Exit code 0 is not enough, since GoogleTest also returns it when the filter matches nothing
    // or the test skips itself. The text fits exactly one passed test: a second one in the inside
    // suite would print "2 tests" and fail here, so adding one means changing this line.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
    EXPECT_FALSE(output.contains("SKIPPED")) << output.constData();
}

TEST(RememberedCredentialsInside, PasswordGoesToTheCredentialStoreOnly)
{
    if (!insideKeyring())
        GTEST_SKIP() << "runs inside the private keyring only";
    pagora::testing::ensureApplication();
    const QString password = QStringLiteral("Sup3r-secret-pw");
    {
        // The block destroys the first store before the second is built, so the later reads cannot
        // be served from the first object's memory.
        SystemRememberedCredentials store(QStringLiteral("PagoraSigninTest"));
        EXPECT_EQ(pagora::testing::runTask(store.readPassword()), std::nullopt);
        pagora::testing::runTask(store.writeLibraryId(QStringLiteral("2026LIB001")));
        pagora::testing::runTask(store.writePassword(password));
    }
    SystemRememberedCredentials again(QStringLiteral("PagoraSigninTest"));
    EXPECT_EQ(pagora::testing::runTask(again.readLibraryId()), "2026LIB001");
    EXPECT_EQ(pagora::testing::runTask(again.readPassword()), password);

    // No file under the home folder holds the password.
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // The scan has to run before the removal below, while the password is still stored. It looks
    // for the plain UTF-8 bytes, and passes over files of 1000000 bytes or more and files that do
    // not open.
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.size() < 1000000 && f.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(f.readAll().contains(password.toUtf8())) << f.fileName().toStdString();
        }
    }

    pagora::testing::runTask(again.removeLibraryId());
    pagora::testing::runTask(again.removePassword());
    EXPECT_EQ(pagora::testing::runTask(again.readLibraryId()), std::nullopt);
    EXPECT_EQ(pagora::testing::runTask(again.readPassword()), std::nullopt);
}

// A session bus that accepts connections and never answers (no secret service behind it):
// the calls give up after the time-out, and later ones do not wait again.
TEST(RememberedCredentialsTest, SilentStoreRaisesInsteadOfStalling)
{
    // This test redirects the process to a dead bus, which must not happen where the real keyring
    // is in use.
    if (insideKeyring())
        GTEST_SKIP() << "runs outside the private keyring only";
    pagora::testing::ensureApplication();
    QTemporaryDir dir;
    const QString socket = dir.path() + QStringLiteral("/bus");
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socket));
    std::vector<QLocalSocket *> held;
    // Taking connections without reading or writing makes the caller wait for a reply. The sockets
    // stay children of the server, so the vector does not own them.
    QObject::connect(&silent, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *s = silent.nextPendingConnection())
            held.push_back(s);
    });
    // The address must be in place before the store makes its first call.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());

    SystemRememberedCredentials store(QStringLiteral("PagoraSigninTest"), std::chrono::milliseconds(300));
    EXPECT_THROW(pagora::testing::runTask(store.writePassword(QStringLiteral("pw"))), pagora::Exception);
    QElapsedTimer again;
    again.start();
    EXPECT_THROW(pagora::testing::runTask(store.readPassword()), pagora::Exception);
    // The limit lies below the 300 ms time-out: a second full wait would take at least 300 ms and
    // fail, while a remembered failure returns well within 250 ms.
    EXPECT_LT(again.elapsed(), 250);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
