/*
 * Writes start-up messages to the debug output and, once init() has chosen a file, appends them
 * there too. The path is the shared state: while it is empty, messages reach the debug output
 * only. File errors are reported through the debug output and never passed on to the caller.
 */
#include "core/startup/startup_diagnostics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QOperatingSystemVersion>
#include <QSysInfo>
#include <QtDebug>

namespace {

QString &filePath()
{
    static QString path;
    return path;
}

bool appendLine(const QString &line, QString *error)
{
    // Opened and closed for each call, so earlier lines are already handed to the system if the
    // process dies later.
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray bytes = line.toUtf8();
    // Writes are buffered, so a full disk may show up only at the flush; both results are checked.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

void debugPrint(const QString &text)
{
    // Must stay at debug level: UiErrorHook's message handler sends critical and fatal messages
    // back to logError(), so a higher level here would loop. noquote() prevents added quotes and
    // escapes.
    qDebug().noquote() << text;
}

} // namespace

QString StartupDiagnostics::timestamp(const QDateTime &local)
{
    // Qt keeps milliseconds only, so the microsecond digits are always zero and left out.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString StartupDiagnostics::baseFolder()
{
    // An empty value counts as unset: it would put the log at the file system's root.
    if (!qEnvironmentVariableIsEmpty("LOCALAPPDATA"))
        return qEnvironmentVariable("LOCALAPPDATA");
    if (!qEnvironmentVariableIsEmpty("APPDATA"))
        return qEnvironmentVariable("APPDATA");
    return QDir::tempPath();
}

void StartupDiagnostics::init()
{
    // Cleared first, so a failed init() leaves file logging off instead of using an older path.
    filePath().clear();
    const QString folder = baseFolder() + QStringLiteral("/Pagora/logs");
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder)) {
        debugPrint(QStringLiteral("StartupDiagnostics.init failed: cannot create folder ") + folder);
        return;
    }
    // Has to be set before the banner lines below, or they would miss the file.
    filePath() = folder + QStringLiteral("/startup.log");

    log(QStringLiteral("=== Pagora Startup Started (PID: %1) ===").arg(QCoreApplication::applicationPid()));
    log(QStringLiteral("Platform: ") + QSysInfo::productType() + QLatin1Char(' ') +
        QSysInfo::productVersion());
    log(QStringLiteral("Executable: ") + QCoreApplication::applicationFilePath());
    log(QStringLiteral("Working Directory: ") + QDir::currentPath());
}

void StartupDiagnostics::log(const QString &message)
{
    const QString line = QLatin1Char('[') + timestamp(QDateTime::currentDateTime()) + QStringLiteral("] ") +
                         message + QLatin1Char('\n');
    // Trimmed because qDebug() ends the line itself.
    debugPrint(line.trimmed());
    if (filePath().isEmpty())
        return;
    QString error;
    if (!appendLine(line, &error))
        debugPrint(QStringLiteral("StartupDiagnostics.log failed: ") + error);
}

void StartupDiagnostics::logError(const QString &context, const QString &error, const QString &stackTrace)
{
    QString line = QLatin1Char('[') + timestamp(QDateTime::currentDateTime()) +
                   QStringLiteral("] [ERROR] at ") + context + QStringLiteral(": ") + error +
                   QLatin1Char('\n');
    // The trace joins the same string, so heading and trace go out in a single append.
    if (!stackTrace.isEmpty())
        line += stackTrace + QLatin1Char('\n');
    debugPrint(line);
    if (filePath().isEmpty())
        return;
    QString failure;
    if (!appendLine(line, &failure))
        debugPrint(QStringLiteral("StartupDiagnostics.logError failed: ") + failure);
}

QString StartupDiagnostics::logFilePath()
{
    return filePath();
}
