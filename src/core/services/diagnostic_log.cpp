/*
 * Keeps a bounded in-memory log whose text is redacted before it is stored, and feeds it to the
 * developer console. Each log() call cleans the message and stack trace, puts the entry at the
 * front, trims the back and calls the listeners synchronously. The notifier is one such listener:
 * it waits for the event loop, then copies the entries into its state. Exports therefore work on
 * text that has already been through the sanitizer.
 */
#include "core/services/diagnostic_log.h"

#include "core/startup/startup_diagnostics.h"

#include <QPointer>
#include <QTimer>

QString diagnosticSeverityName(DiagnosticSeverity severity)
{
    switch (severity) {
    case DiagnosticSeverity::debug:
        return QStringLiteral("DEBUG");
    case DiagnosticSeverity::info:
        return QStringLiteral("INFO");
    case DiagnosticSeverity::warning:
        return QStringLiteral("WARNING");
    case DiagnosticSeverity::error:
        return QStringLiteral("ERROR");
    }
    // Reached only by a value outside the enumerators. With no default label, the compiler can
    // warn when a new severity has no case.
    return QStringLiteral("INFO");
}

QString DiagnosticLogEntry::formatForExport() const
{
    QString out = QLatin1Char('[') + StartupDiagnostics::timestamp(time) + QStringLiteral("] [") +
                  diagnosticSeverityName(severity) + QStringLiteral("] [") + module + QStringLiteral("] ") +
                  message;
    if (stackTrace && !stackTrace->isEmpty())
        out += QStringLiteral("\nStack trace:\n") + *stackTrace;
    return out;
}

const QRegularExpression &DiagnosticSanitizer::bearerRegex()
{
    // A function-local static, as in the other rules, so the pattern is built once on first use
    // and shared by later calls.
    static const QRegularExpression re(QStringLiteral(R"(Bearer\s+[A-Za-z0-9\-._~+/]+=*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &DiagnosticSanitizer::jwtRegex()
{
    static const QRegularExpression re(
        QStringLiteral(R"(eyJ[a-zA-Z0-9_-]+\.[a-zA-Z0-9_-]+\.[a-zA-Z0-9_-]+)"));
    return re;
}

const QRegularExpression &DiagnosticSanitizer::supabaseKeyRegex()
{
    // Needs only the fixed prefix and a run of key characters, so it also catches a cut-off key
    // with fewer than the three dotted parts jwtRegex() demands.
    static const QRegularExpression re(QStringLiteral(R"(eyJhbGciOi[a-zA-Z0-9._\-]+)"));
    return re;
}

const QRegularExpression &DiagnosticSanitizer::fcmTokenRegex()
{
    // Judges by length alone: an unbroken run of 140 characters matches, one of 139 does not.
    // Dots, colons and spaces break a run.
    static const QRegularExpression re(QStringLiteral(R"([a-zA-Z0-9_-]{140,})"));
    return re;
}

const QRegularExpression &DiagnosticSanitizer::passwordRegex()
{
    // The value ends at a comma, white space or quote, so "password=abc, user=x" becomes
    // "password: [REDACTED], user=x". Group 1 holds the key name, which sanitize() puts back.
    static const QRegularExpression re(
        QStringLiteral(R"((password|passcode|secret|api_?key|service_?role)\s*[:=]\s*["\x27]?[^,\s"\x27]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &DiagnosticSanitizer::keyValueTokenRegex()
{
    // A key ending in "token" (token, access_token, refresh_token, ...) or one of the secret
    // words, optionally closed by a quote as in JSON, then ":" or "=" and the value.
    static const QRegularExpression re(
        QStringLiteral(
            R"(\b([A-Za-z_]*token|password|passcode|secret|api_?key|service_?role)["\x27]?\s*[:=]\s*["\x27]?(?!\[REDACTED)[^,\s"\x27&;}\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The lookahead leaves values that an earlier rule already replaced, so "token=[REDACTED_JWT]"
    // keeps its more telling marker. "refresh_token=abc&x=1" becomes "refresh_token:
    // [REDACTED]&x=1", since "&" ends the value.
    return re;
}

QString DiagnosticSanitizer::sanitize(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    // The rules run one after another on the same text, the specific ones first. Bearer must
    // precede the JWT rule: once the token is "[REDACTED_JWT]", its bracket no longer fits the
    // bearer pattern.
    out.replace(bearerRegex(), QStringLiteral("Bearer [REDACTED_TOKEN]"));
    out.replace(jwtRegex(), QStringLiteral("[REDACTED_JWT]"));
    out.replace(supabaseKeyRegex(), QStringLiteral("[REDACTED_KEY]"));
    out.replace(fcmTokenRegex(), QStringLiteral("[REDACTED_DEVICE_TOKEN]"));
    out.replace(passwordRegex(), QStringLiteral("\\1: [REDACTED]"));
    out.replace(keyValueTokenRegex(), QStringLiteral("\\1: [REDACTED]"));
    return out;
}

DiagnosticLogStore &DiagnosticLogStore::instance()
{
    static DiagnosticLogStore store;
    return store;
}

void DiagnosticLogStore::log(const QString &module, const QString &message, DiagnosticSeverity severity,
                             const std::optional<QString> &stackTrace)
{
    DiagnosticLogEntry entry;
    entry.time = QDateTime::currentDateTime();
    entry.severity = severity;
    entry.module = module;
    entry.message = DiagnosticSanitizer::sanitize(message);
    if (stackTrace)
        entry.stackTrace = DiagnosticSanitizer::sanitize(*stackTrace);
    // Newest goes in front, so the trim below drops the oldest: with 300 entries held, the 301st
    // pushes out the one at the back. Listeners run after the trim and see the final list.
    m_entries.push_front(std::move(entry));
    while (m_entries.size() > static_cast<size_t>(maxEntries))
        m_entries.pop_back();
    notify();
}

std::vector<DiagnosticLogEntry> DiagnosticLogStore::entries() const
{
    return {m_entries.begin(), m_entries.end()};
}

void DiagnosticLogStore::clear()
{
    m_entries.clear();
    notify();
}

QString DiagnosticLogStore::exportAllLogs() const
{
    QString out;
    out += QStringLiteral("=== VESKO V2 SANITIZED DIAGNOSTIC LOG EXPORT ===\n");
    // The header time is UTC, while the entry lines carry local time without a zone, so the two
    // can differ by the local offset.
    out += QStringLiteral("Exported At: ") + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) +
           QLatin1Char('\n');
    out += QStringLiteral("Total Entries: ") + QString::number(m_entries.size()) + QLatin1Char('\n');
    out += QString(48, QLatin1Char('=')) + QStringLiteral("\n\n");
    for (const auto &entry : m_entries)
        out += entry.formatForExport() + QStringLiteral("\n---\n");
    return out;
}

int DiagnosticLogStore::addListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void DiagnosticLogStore::removeListener(int id)
{
    m_listeners.erase(id);
}

void DiagnosticLogStore::notify()
{
    // A listener may remove itself (or others) while being called.
    std::vector<int> ids;
    // Works from a snapshot of the ids, so listeners added during this pass wait for the next
    // change, and each id is looked up again in case it has gone.
    for (const auto &[id, _] : m_listeners)
        ids.push_back(id);
    for (int id : ids) {
        auto it = m_listeners.find(id);
        if (it != m_listeners.end()) {
            // The copy keeps the callable alive while it runs, even if it erases its own map
            // entry.
            Listener copy = it->second;
            copy();
        }
    }
}

DiagnosticLogsNotifier::~DiagnosticLogsNotifier()
{
    // Zero means no listener, as the store's ids start at 1.
    if (m_listener)
        DiagnosticLogStore::instance().removeListener(m_listener);
}

std::vector<DiagnosticLogEntry> DiagnosticLogsNotifier::build()
{
    m_disposed = false;
    auto &store = DiagnosticLogStore::instance();
    // build() can run again on the same object; dropping the earlier listener keeps one
    // registration per notifier.
    if (m_listener)
        store.removeListener(m_listener);
    QPointer<DiagnosticLogsNotifier> self(this);
    m_listener = store.addListener([self] {
        // Deferring keeps setState() out of the log() call that caused the change. The entries are
        // read when the timer fires, and the flag is checked then because disposal may have
        // happened in between.
        QTimer::singleShot(0, self.data(), [self] {
            if (self && !self->m_disposed)
                self->setState(DiagnosticLogStore::instance().entries());
        });
    });
    ref().onDispose([self] {
        if (!self)
            return;
        self->m_disposed = true;
        DiagnosticLogStore::instance().removeListener(self->m_listener);
        // Zeroing the id tells the destructor and a later build() that nothing is left to remove.
        self->m_listener = 0;
    });
    return store.entries();
}

void DiagnosticLogsNotifier::clear()
{
    // State is not touched here; the store's notification brings in the empty list on a later
    // turn.
    DiagnosticLogStore::instance().clear();
}
