#pragma once

// Runs the current test binary again inside a private D-Bus session with an
// unlocked keyring, so credential-store tests never touch the user's own.

#include <QByteArray>
#include <QString>

#include <chrono>

namespace pagora::testing {

struct KeyringRun {
    QString skipReason; // set when dbus-run-session or gnome-keyring-daemon is missing
    QString failure;    // set when the child could not be set up or did not finish
    int exitCode = -1;
    QByteArray output; // the child's stdout and stderr
};

// Starts this binary with only the tests matching `gtestFilter`, in a throw-away
// home folder, with the environment variable `childFlag` set to "1" so the
// child knows it is inside. Waits for it to finish.
KeyringRun runSelfInsidePrivateKeyring(const QString &gtestFilter, const char *childFlag,
                                       std::chrono::milliseconds timeout = std::chrono::minutes(2));

} // namespace pagora::testing
