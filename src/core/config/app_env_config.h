#pragma once

#include <QHash>
#include <QString>
#include <optional>

// Configuration from the module's ".env" asset, with the build's defaults behind it.
class AppEnvConfig {
public:
    AppEnvConfig() = delete;

    // Reads KEY=VALUE lines from the file. Throws pagora::Exception when the file is
    // missing, unreadable or holds no entry; every get() then answers nothing.
    static void load(const QString &path);
    // Forgets what load() read (tests).
    static void reset();
    static bool isLoaded();

    static std::optional<QString> get(const QString &key);

    // Never empty unless the build's default is empty.
    static QString supabaseUrl();
    static QString supabaseAnonKey();

    static QString defaultSupabaseUrl();
    static QString defaultSupabaseAnonKey();

    // Parses the text of an environment file (comments, blank lines, optional
    // "export ", quoted values). Exposed for tests.
    static QHash<QString, QString> parse(const QString &text);
};
