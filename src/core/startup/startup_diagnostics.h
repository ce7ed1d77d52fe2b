#pragma once

#include <QDateTime>
#include <QString>

// The append-only start-up log ("<base>/Pagora/logs/startup.log", base = LOCALAPPDATA,
// else APPDATA, else the temporary folder). Process-wide; nothing here ever throws.
class StartupDiagnostics {
public:
    StartupDiagnostics() = delete;

    // Creates the folder, remembers the file and writes the four banner lines.
    static void init();
    static void log(const QString &message);
    // stackTrace may be empty (absent).
    static void logError(const QString &context, const QString &error, const QString &stackTrace = {});

    // The file lines go to; empty until init() has succeeded.
    static QString logFilePath();
    // The base folder init() uses (exposed for the developer console and tests).
    static QString baseFolder();

    // Local date and time, ISO-8601 extended, milliseconds, no zone designator.
    static QString timestamp(const QDateTime &local);
};
