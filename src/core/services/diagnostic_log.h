#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

enum class DiagnosticSeverity { debug, info, warning, error };

QString diagnosticSeverityName(DiagnosticSeverity severity); // "DEBUG", "INFO", "WARNING", "ERROR"

struct DiagnosticLogEntry {
    QDateTime time;
    DiagnosticSeverity severity = DiagnosticSeverity::info;
    QString module;
    QString message;
    std::optional<QString> stackTrace;

    QString formatForExport() const;
    bool operator==(const DiagnosticLogEntry &) const = default;
};

// Redacts tokens, keys and secret assignments from log text.
class DiagnosticSanitizer {
public:
    DiagnosticSanitizer() = delete;

    static const QRegularExpression &bearerRegex();
    static const QRegularExpression &jwtRegex();
    static const QRegularExpression &supabaseKeyRegex();
    static const QRegularExpression &fcmTokenRegex();
    static const QRegularExpression &passwordRegex();
    // Also short "...token=value" / "refresh_token: value" forms and JSON-quoted keys
    // ("access_token":"..."), which the rules above miss.
    static const QRegularExpression &keyValueTokenRegex();

    static QString sanitize(const QString &text);
};

// The module's in-memory application log: newest first, at most 300 entries.
class DiagnosticLogStore {
public:
    static constexpr int maxEntries = 300;
    using Listener = std::function<void()>;

    static DiagnosticLogStore &instance();

    void log(const QString &module, const QString &message, DiagnosticSeverity severity,
             const std::optional<QString> &stackTrace = std::nullopt);
    void info(const QString &module, const QString &message)
    {
        log(module, message, DiagnosticSeverity::info);
    }
    void warning(const QString &module, const QString &message)
    {
        log(module, message, DiagnosticSeverity::warning);
    }
    void error(const QString &module, const QString &message,
               const std::optional<QString> &stackTrace = std::nullopt)
    {
        log(module, message, DiagnosticSeverity::error, stackTrace);
    }

    std::vector<DiagnosticLogEntry> entries() const;
    void clear();
    QString exportAllLogs() const;

    // Called synchronously after every change. Returns an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);

private:
    DiagnosticLogStore() = default;
    void notify();

    std::deque<DiagnosticLogEntry> m_entries;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 1;
};

#include <state/state.h>

// The log for the developer console: a fresh copy of the entries after every change,
// applied on a later turn of the event loop.
class DiagnosticLogsNotifier : public pagora::state::Notifier<std::vector<DiagnosticLogEntry>> {
public:
    ~DiagnosticLogsNotifier() override;
    std::vector<DiagnosticLogEntry> build() override;
    void clear();

private:
    int m_listener = 0;
    bool m_disposed = false;
};

inline const auto diagnosticLogsProvider = pagora::state::NotifierProvider<DiagnosticLogsNotifier>(
    [] { return std::make_shared<DiagnosticLogsNotifier>(); });
