// The remembered sign-in in the OS credential store: runs again inside a private D-Bus session
// with an unlocked keyring and a throw-away home folder.
#include "async/exception.h"
#include "async/testing.h"
#include "features/auth/services/remembered_credentials.h"
#include "qt_print.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

const char childFlag[] = "PAGORA_SIGNIN_KEYRING_CHILD";

bool insideKeyring()
{
    return qEnvironmentVariableIsSet(childFlag);
}

} // namespace

TEST(RememberedCredentialsTest, RunsInsideAPrivateKeyring)
{
    if (insideKeyring())
        GTEST_SKIP() << "already inside";
    pagora::testing::ensureApplication();
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty()
        || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_RUNTIME_DIR", home.path() + "/run");
    env.insert(childFlag, "1");
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    QDir().mkpath(home.path() + "/run");
    QFile::setPermissions(home.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral("printf pw | gnome-keyring-daemon --login >/dev/null 2>&1; "
                                          "gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; "
                                          "exec \"$0\" --gtest_filter='RememberedCredentialsInside.*'");
    child.start("dbus-run-session", {"--", "sh", "-c", script, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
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
    if (insideKeyring())
        GTEST_SKIP() << "runs outside the private keyring only";
    pagora::testing::ensureApplication();
    QTemporaryDir dir;
    const QString socket = dir.path() + QStringLiteral("/bus");
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(socket));
    std::vector<QLocalSocket *> held;
    QObject::connect(&silent, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *s = silent.nextPendingConnection())
            held.push_back(s);
    });
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket).toUtf8());

    SystemRememberedCredentials store(QStringLiteral("PagoraSigninTest"), std::chrono::milliseconds(300));
    EXPECT_THROW(pagora::testing::runTask(store.writePassword(QStringLiteral("pw"))),
                 pagora::Exception);
    QElapsedTimer again;
    again.start();
    EXPECT_THROW(pagora::testing::runTask(store.readPassword()), pagora::Exception);
    EXPECT_LT(again.elapsed(), 250);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
