/*
 * Reads KEY=VALUE text into one process-wide table and answers lookups from it, with compiled-in
 * values behind the two Supabase settings. load() empties the table before it touches the file and
 * sets the loaded flag last, so a load that throws leaves get() answering nothing. The table has
 * no lock, so load() and reset() must not overlap with lookups on another thread.
 */
#include "core/config/app_env_config.h"

#include "async/exception.h"

#include <QFile>

#ifndef PAGORA_DEFAULT_SUPABASE_URL
#define PAGORA_DEFAULT_SUPABASE_URL "http://127.0.0.1:54321"
#endif
#ifndef PAGORA_DEFAULT_SUPABASE_ANON_KEY
#define PAGORA_DEFAULT_SUPABASE_ANON_KEY ""
#endif

namespace {

struct EnvState {
    bool loaded = false;
    QHash<QString, QString> values;
};

EnvState &env()
{
    static EnvState state;
    return state;
}

} // namespace

QHash<QString, QString> AppEnvConfig::parse(const QString &text)
{
    QHash<QString, QString> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QStringLiteral("export ")))
            line = line.mid(7).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Drops a line without "=" (-1) as well as one with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // Quotes come off only as a matching pair, and the size check keeps a lone quote from
        // counting as both ends. Inside quotes " #" is kept; outside, it starts a comment, so a#b
        // # note gives a#b.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        } else {
            const qsizetype hash = value.indexOf(QStringLiteral(" #"));
            if (hash >= 0)
                value = value.left(hash).trimmed();
        }
        // A repeated key replaces the earlier value, so the last line wins.
        out.insert(key, value);
    }
    return out;
}

void AppEnvConfig::load(const QString &path)
{
    env() = {};
    QFile file(path);
    if (!file.exists())
        throw pagora::Exception(QStringLiteral("File not found: ") + path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw pagora::Exception(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") +
                                file.errorString());
    const QString text = QString::fromUtf8(file.readAll());
    // Tests the raw text, so a file of comments alone passes and loads an empty table.
    if (text.trimmed().isEmpty())
        throw pagora::Exception(QStringLiteral("The environment file is empty"));
    env().values = parse(text);
    env().loaded = true;
}

void AppEnvConfig::reset()
{
    env() = {};
}

bool AppEnvConfig::isLoaded()
{
    return env().loaded;
}

std::optional<QString> AppEnvConfig::get(const QString &key)
{
    if (!env().loaded)
        return std::nullopt;
    auto it = env().values.constFind(key);
    if (it == env().values.constEnd())
        return std::nullopt;
    return it.value();
}

QString AppEnvConfig::defaultSupabaseUrl()
{
    // QStringLiteral needs a literal, so the macro must expand to quoted text.
    return QStringLiteral(PAGORA_DEFAULT_SUPABASE_URL);
}

QString AppEnvConfig::defaultSupabaseAnonKey()
{
    return QStringLiteral(PAGORA_DEFAULT_SUPABASE_ANON_KEY);
}

QString AppEnvConfig::supabaseUrl()
{
    const QString value = get(QStringLiteral("SUPABASE_URL")).value_or(QString()).trimmed();
    // An untouched template value counts as unset. The "http" prefix also admits https.
    if (value.isEmpty() || value.contains(QStringLiteral("YOUR_SUPABASE")) ||
        !value.startsWith(QStringLiteral("http")))
        return defaultSupabaseUrl();
    return value;
}

QString AppEnvConfig::supabaseAnonKey()
{
    const QString value = get(QStringLiteral("SUPABASE_ANON_KEY")).value_or(QString()).trimmed();
    if (!value.isEmpty() && !value.contains(QStringLiteral("YOUR_SUPABASE")))
        return value;
    return defaultSupabaseAnonKey();
}
