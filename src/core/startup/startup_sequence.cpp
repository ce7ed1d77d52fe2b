/*
 * Runs the start-up steps around the backend's own step and records each in the start-up log.
 * begin() must come first, since it opens the log and sets the channels and assets path;
 * configure() then returns the backend settings, and handOver() queues the building of the frame.
 * A failed environment load is logged and start-up goes on.
 */
#include "core/startup/startup_sequence.h"

#include "async/exception.h"
#include "core/config/app_assets.h"
#include "core/config/app_env_config.h"
#include "core/platform/module_channels.h"
#include "core/startup/startup_diagnostics.h"
#include "core/startup/ui_error_hook.h"
#include "embedding/module.h"

#include <QTimer>

namespace StartupSequence {

void begin(embedding::ModuleHost *host)
{
    // Ahead of the first step line, which would otherwise not reach the file.
    StartupDiagnostics::init();
    StartupDiagnostics::log(QStringLiteral("Step 1: main() entrypoint reached"));
    ModuleChannels::setMessenger(&host->messenger());
    AppAssets::setPath(host->assetsPath());
    StartupDiagnostics::log(QStringLiteral("Step 2: QApplication initialized"));
    StartupDiagnostics::log(QStringLiteral("Step 3: Preferred orientations configured"));
}

BackendSettings configure(embedding::ModuleHost *host)
{
    try {
        AppEnvConfig::load(host->assetsPath() + QStringLiteral("/.env"));
        StartupDiagnostics::log(QStringLiteral("Step 4: .env file loaded successfully"));
    } catch (const std::exception &e) {
        StartupDiagnostics::log(
            QStringLiteral("Step 4: .env file not found or failed to load, falling back to defaults: ") +
            pagora::errorText(e));
    }
    // Read whether or not the load succeeded, so the backend step gets settings either way.
    BackendSettings settings{AppEnvConfig::supabaseUrl(), AppEnvConfig::supabaseAnonKey()};
    StartupDiagnostics::log(QStringLiteral("Step 4b: Supabase configuration resolved (url=") + settings.url +
                            QStringLiteral(")"));

    // The log file was chosen in begin(), so reports caught from here on have somewhere to go.
    UiErrorHook::install();
    return settings;
}

void handOver(embedding::ModuleHost *host, std::function<QWidget *()> createFrame)
{
    StartupDiagnostics::log(QStringLiteral("Step 6: Firebase skipped on non-mobile/non-web platform"));
    StartupDiagnostics::log(QStringLiteral("Step 7: Calling ") + startCall + QStringLiteral("(VeskoApp)"));
    // Like the toolkit's start call, this only schedules the frame's first build: step 8 comes
    // before the frame's own steps.
    QTimer::singleShot(0, [host, createFrame] { host->setRootWidget(createFrame()); });
    // Written before the queued lambda can run, as that needs control back in the event loop. The
    // lambda holds its own copy of createFrame but only a pointer to the host, which must still
    // exist then.
    StartupDiagnostics::log(QStringLiteral("Step 8: ") + startCall + QStringLiteral(" completed"));
}

} // namespace StartupSequence
