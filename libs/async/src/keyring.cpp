/*
 * Reruns the current test executable as a child under dbus-run-session, with its own home, runtime
 * folder and keyring daemon. Missing tools are reported in skipReason, setup trouble or a timeout
 * in failure, and in those cases exitCode stays -1. The child runs the same binary, so the
 * selected test has to look at childFlag or it would start yet another child.
 */
#include "async/keyring.h"

#include "async/testing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace pagora::testing {

KeyringRun runSelfInsidePrivateKeyring(const QString &gtestFilter, const char *childFlag,
                                       std::chrono::milliseconds timeout)
{
    KeyringRun run;
    ensureApplication();
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty()) {
        run.skipReason = QStringLiteral("no dbus-run-session or gnome-keyring-daemon");
        return run;
    }
    // The folder is deleted when this goes out of scope; it is declared before child and so
    // outlives it.
    QTemporaryDir home;
    if (!home.isValid()) {
        run.failure = QStringLiteral("no temporary home folder: ") + home.errorString();
        return run;
    }
    const QString runtimeDir = home.path() + QStringLiteral("/run");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
    // Keeps the child from inheriting the address of the user's own bus.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QDir().mkpath(runtimeDir);
    QFile::setPermissions(runtimeDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The binary and the filter are passed as arguments, never spliced into the script.
    const QString script =
        QStringLiteral("printf pw | gnome-keyring-daemon --login >/dev/null 2>&1; "
                       "gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1; "
                       "exec \"$0\" --gtest_filter=\"$1\"");
    // After the script, sh takes the next argument as $0 (the binary) and the following one as $1
    // (the filter).
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                 QCoreApplication::applicationFilePath(), gtestFilter});
    // Also false when the process never started, not just on timeout.
    if (!child.waitForFinished(static_cast<int>(timeout.count()))) {
        run.failure = QStringLiteral("the child did not finish: ") + child.errorString();
        child.kill();
        // kill() does not wait, so let the process end before collecting its output.
        child.waitForFinished();
        run.output = child.readAll();
        return run;
    }
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}

} // namespace pagora::testing
