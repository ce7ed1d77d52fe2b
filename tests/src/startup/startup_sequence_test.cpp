#include "app/app_startup.h"
#include "async/testing.h"
#include "core/startup/startup_diagnostics.h"
#include "core/startup/startup_sequence.h"
#include "core/startup/ui_error_hook.h"
#include "embedding/module.h"
#include "features/auth/services/supabase_auth_backend.h"
#include "qt_print.h"
#include "services/supabase/supabase_service.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class FakeHost : public embedding::ModuleHost {
public:
    explicit FakeHost(QString assets) : m_assets(std::move(assets)) {}
    QStringList arguments() const override { return {}; }
    QString assetsPath() const override { return m_assets; }
    embedding::Messenger &messenger() override { return m_messenger; }
    void setRootWidget(QWidget *root) override { m_root.reset(root); }
    QWidget *root() const { return m_root.get(); }

private:
    QString m_assets;
    embedding::Messenger m_messenger;
    std::unique_ptr<QWidget> m_root;
};

// The log's lines without their time stamps.
QStringList logLines()
{
    QFile f(StartupDiagnostics::logFilePath());
    f.open(QIODevice::ReadOnly);
    QStringList out;
    static const QRegularExpression stamp(QStringLiteral(R"(^\[[0-9T:.\-]+\] )"));
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
        out << QString(line).remove(stamp);
    return out;
}

} // namespace

TEST(StartupSequenceTest, EnvironmentFileCasesWriteTheStepLines)
{
    pagora::testing::ensureApplication();
    QTemporaryDir logBase, assets;
    qputenv("LOCALAPPDATA", logBase.path().toUtf8());
    const QString envPath = assets.filePath(QStringLiteral(".env"));
    const QString url = QStringLiteral("http://127.0.0.1:54321"); // the build's default

    const struct {
        std::optional<QByteArray> env; // none: no file
        QString step4;
    } cases[] = {
        {std::nullopt, "Step 4: .env file not found or failed to load, falling back to defaults: Exception: "
                       "File not found: " +
                           envPath},
        {QByteArray(""), "Step 4: .env file not found or failed to load, falling back to defaults: "
                         "Exception: The environment file is empty"},
        {QByteArray("SUPABASE_URL=https://"
                    "YOUR_SUPABASE_URL.supabase.co\nSUPABASE_ANON_KEY=YOUR_SUPABASE_ANON_KEY\n"),
         "Step 4: .env file loaded successfully"},
    };
    for (const auto &c : cases) {
        QFile::remove(envPath);
        if (c.env) {
            QFile f(envPath);
            f.open(QIODevice::WriteOnly);
            f.write(*c.env);
        }
        QFile::remove(logBase.path() + QStringLiteral("/Pagora/logs/startup.log"));
        FakeHost host(assets.path());
        AppStartup::begin(&host);
        pagora::testing::runTask(
            AppStartup::finish(&host, [] { return new QLabel(QStringLiteral("frame")); }));
        EXPECT_EQ(host.root(), nullptr); // built on a later turn, after step 8
        pagora::testing::runUntil([&] { return host.root() != nullptr; });

        const QStringList lines = logLines().mid(4); // after the banner
        ASSERT_GE(lines.size(), 10) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(0, 4),
                  QStringList({"Step 1: main() entrypoint reached", "Step 2: QApplication initialized",
                               "Step 3: Preferred orientations configured", c.step4}));
        EXPECT_EQ(lines[4], "Step 4b: Supabase configuration resolved (url=" + url + ")");
        EXPECT_EQ(lines[5], "Step 5: Initializing SupabaseService");
        EXPECT_EQ(lines[6], "SupabaseService.initialize: calling Supabase.initialize url=" + url);
        // The build's default key is empty here: the client refuses it, logged twice, and start-up goes on.
        EXPECT_TRUE(lines[7].startsWith("[ERROR] at SupabaseService.initialize inner: "))
            << lines[7].toStdString();
        EXPECT_TRUE(lines[8].startsWith("[ERROR] at SupabaseService.initialize: ")) << lines[8].toStdString();
        EXPECT_EQ(lines.mid(9), QStringList({"Step 6: Firebase skipped on non-mobile/non-web platform",
                                             "Step 7: Calling setRootWidget(VeskoApp)",
                                             "Step 8: setRootWidget completed"}));
    }
    qunsetenv("LOCALAPPDATA");
}

TEST(StartupSequenceTest, AnonymousKeyIsNeverLogged)
{
    pagora::testing::ensureApplication();
    QTemporaryDir logBase, assets;
    qputenv("LOCALAPPDATA", logBase.path().toUtf8());
    const QByteArray key = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2VjcmV0LWtleS1zaWc";
    {
        QFile f(assets.filePath(QStringLiteral(".env")));
        f.open(QIODevice::WriteOnly);
        f.write("SUPABASE_URL=http://127.0.0.1:9\nSUPABASE_ANON_KEY=" + key + "\n");
    }
    FakeHost host(assets.path());
    AppStartup::begin(&host);
    pagora::testing::runTask(AppStartup::finish(&host, [] { return new QLabel; }));
    pagora::testing::runUntil([&] { return host.root() != nullptr; });
    const QString text = logLines().join('\n');
    EXPECT_TRUE(text.contains("Step 4b: Supabase configuration resolved (url=http://127.0.0.1:9)"));
    EXPECT_TRUE(text.contains("SupabaseService.initialize: Supabase.initialize finished successfully"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Step 5: SupabaseService initialized successfully"));
    EXPECT_TRUE(text.contains("Step 8: setRootWidget completed"));
    EXPECT_TRUE(SupabaseService::isInitialized());
    EXPECT_NE(SupabaseAuthBackend::forProcess(), nullptr);
    EXPECT_FALSE(text.contains(QString::fromUtf8(key))) << text.toStdString();
    EXPECT_FALSE(text.contains("c2VjcmV0LWtleS1zaWc"));
    qunsetenv("LOCALAPPDATA");
}

TEST(UiErrorHookTest, LogsToolkitErrorsButNotTheKeyboardAssertion)
{
    QTemporaryDir logBase;
    qputenv("LOCALAPPDATA", logBase.path().toUtf8());
    StartupDiagnostics::init();
    UiErrorHook::handleReport(
        QStringLiteral("Failed assertion: line 493 pos 16: 'KeyDownEvent is dispatched, but the state shows "
                       "that the physical key is already pressed.'"));
    UiErrorHook::handleReport(QStringLiteral("QPainter::begin: Paint device returned engine == 0"));
    const QStringList lines = logLines().mid(4);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "[ERROR] at " + UiErrorHook::handlerContext +
                            ": QPainter::begin: Paint device returned engine == 0");
    qunsetenv("LOCALAPPDATA");
}

TEST(ErrorPanelTest, LogsTheErrorAndShowsAtMostFiveLines)
{
    QTemporaryDir logBase;
    qputenv("LOCALAPPDATA", logBase.path().toUtf8());
    StartupDiagnostics::init();
    ErrorPanel panel(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    const QStringList lines = logLines().mid(4);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "[ERROR] at " + UiErrorHook::panelContext + ": 1");
    auto *message = panel.findChild<QLabel *>(QStringLiteral("errorPanelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QString::fromUtf8("1\n2\n3\n4\n5…"));
    qunsetenv("LOCALAPPDATA");
}
