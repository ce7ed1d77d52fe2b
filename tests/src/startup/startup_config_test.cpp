#include "async/exception.h"
#include "core/config/app_env_config.h"
#include "core/config/deployment_settings.h"
#include "core/startup/startup_diagnostics.h"
#include "qt_print.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets or unsets an environment variable for one test and restores it afterwards.
class EnvGuard {
public:
    EnvGuard(const char *name, std::optional<QByteArray> value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(AppEnvConfigTest, ResolvesUrlAndKeyWithDefaults)
{
    QTemporaryDir dir;
    const QString defUrl = AppEnvConfig::defaultSupabaseUrl();
    const QString defKey = AppEnvConfig::defaultSupabaseAnonKey();
    const struct {
        QByteArray env;
        QString url;
        QString key;
    } cases[] = {
        {"SUPABASE_URL=   \nSUPABASE_ANON_KEY=k", defUrl, "k"},
        {"SUPABASE_URL=  https://x.example  \nSUPABASE_ANON_KEY=  abc  ", "https://x.example", "abc"},
        {"SUPABASE_URL=HTTP://x.example", defUrl, defKey},
        {"SUPABASE_URL=https://YOUR_SUPABASE_URL\nSUPABASE_ANON_KEY=YOUR_SUPABASE_ANON_KEY", defUrl, defKey},
        {"SUPABASE_URL=ftp://x\nSUPABASE_ANON_KEY=not-a-jwt", defUrl, "not-a-jwt"},
        {"# comment\nexport SUPABASE_URL=\"http://127.0.0.1:9\"\n", "http://127.0.0.1:9", defKey},
    };
    for (const auto &c : cases) {
        AppEnvConfig::load(writeFile(dir, QStringLiteral(".env"), c.env));
        EXPECT_EQ(AppEnvConfig::supabaseUrl(), c.url) << c.env.toStdString();
        EXPECT_EQ(AppEnvConfig::supabaseAnonKey(), c.key) << c.env.toStdString();
    }
    AppEnvConfig::reset();
}

TEST(AppEnvConfigTest, MissingOrEmptyFileFailsAndAnswersNothing)
{
    QTemporaryDir dir;
    AppEnvConfig::load(writeFile(dir, QStringLiteral("ok.env"), "SUPABASE_URL=https://a.example\n"));
    ASSERT_TRUE(AppEnvConfig::get(QStringLiteral("SUPABASE_URL")).has_value());

    for (const QString &path :
         {dir.filePath(QStringLiteral("absent.env")), writeFile(dir, QStringLiteral("empty.env"), ""),
          writeFile(dir, QStringLiteral("blank.env"), "\n  \n")}) {
        EXPECT_THROW(AppEnvConfig::load(path), pagora::Exception) << path.toStdString();
        EXPECT_FALSE(AppEnvConfig::isLoaded());
        EXPECT_FALSE(AppEnvConfig::get(QStringLiteral("SUPABASE_URL")).has_value());
        EXPECT_EQ(AppEnvConfig::supabaseUrl(), AppEnvConfig::defaultSupabaseUrl());
    }
    AppEnvConfig::reset();
}

TEST(DeploymentSettingsTest, ReadFromEnvironment)
{
    {
        EnvGuard pw("PAGORA_TEMPORARY_PASSWORD", std::nullopt);
        EnvGuard domain("PAGORA_MAIL_DOMAIN", std::nullopt);
        EXPECT_FALSE(DeploymentSettings::temporaryPassword().has_value());
        EXPECT_EQ(DeploymentSettings::mailDomain(), "library.pagora.test");
    }
    EnvGuard pw("PAGORA_TEMPORARY_PASSWORD", QByteArray("Temp#2026"));
    EnvGuard domain("PAGORA_MAIL_DOMAIN", QByteArray("uni.example"));
    EnvGuard probes("PAGORA_REACHABILITY_ENDPOINTS",
                    QByteArray("http://127.0.0.1:1/a, ,http://127.0.0.1:2/b"));
    EXPECT_EQ(DeploymentSettings::temporaryPassword(), "Temp#2026");
    EXPECT_EQ(DeploymentSettings::mailDomain(), "uni.example");
    EXPECT_EQ(DeploymentSettings::reachabilityEndpoints(),
              QStringList({"http://127.0.0.1:1/a", "http://127.0.0.1:2/b"}));
}

TEST(StartupDiagnosticsTest, BaseFolderOrder)
{
    QTemporaryDir local, roaming;
    {
        EnvGuard a("LOCALAPPDATA", local.path().toUtf8());
        EnvGuard b("APPDATA", roaming.path().toUtf8());
        EXPECT_EQ(StartupDiagnostics::baseFolder(), local.path());
    }
    {
        EnvGuard a("LOCALAPPDATA", std::nullopt);
        EnvGuard b("APPDATA", roaming.path().toUtf8());
        EXPECT_EQ(StartupDiagnostics::baseFolder(), roaming.path());
    }
    EnvGuard a("LOCALAPPDATA", std::nullopt);
    EnvGuard b("APPDATA", std::nullopt);
    EXPECT_EQ(StartupDiagnostics::baseFolder(), QDir::tempPath());
}

TEST(StartupDiagnosticsTest, AppendsBannerLinesAndErrorsAcrossRuns)
{
    QTemporaryDir base;
    EnvGuard a("LOCALAPPDATA", base.path().toUtf8());
    StartupDiagnostics::init();
    const QString path = base.path() + QStringLiteral("/Pagora/logs/startup.log");
    ASSERT_EQ(StartupDiagnostics::logFilePath(), path);
    StartupDiagnostics::log(QStringLiteral("Step 1: main() entrypoint reached"));
    StartupDiagnostics::logError(QStringLiteral("ctx"), QStringLiteral("boom"), QStringLiteral("#0 frame"));
    StartupDiagnostics::init(); // a second run appends below the first

    const QStringList lines = readLines(path);
    ASSERT_EQ(lines.size(), 11);
    const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\] )"));
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("=== Pagora Startup Started (PID: ")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("] Platform: ")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("] Executable: ")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("] Working Directory: ")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("] Step 1: main() entrypoint reached")));
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("] [ERROR] at ctx: boom")));
    EXPECT_EQ(lines[6], "#0 frame");
    EXPECT_TRUE(lines[7].contains(QStringLiteral("=== Pagora Startup Started")));
}

TEST(StartupDiagnosticsTest, UnwritableFolderIsNotFatal)
{
    QTemporaryDir base;
    const QString blocker = writeFile(base, QStringLiteral("file"), "x"); // a file where a folder is needed
    EnvGuard a("LOCALAPPDATA", blocker.toUtf8());
    StartupDiagnostics::init();
    EXPECT_TRUE(StartupDiagnostics::logFilePath().isEmpty());
    StartupDiagnostics::log(QStringLiteral("only to the console"));
}
