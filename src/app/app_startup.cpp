/*
 * Runs the core start-up steps with the backend client's set-up between configuration and
 * hand-over.
 */
#include "app/app_startup.h"

#include "async/exception.h"
#include "core/startup/startup_diagnostics.h"
#include "core/startup/startup_sequence.h"
#include "services/supabase/supabase_service.h"

#include <optional>

namespace AppStartup {

void begin(embedding::ModuleHost *host)
{
    StartupSequence::begin(host);
}

QCoro::Task<void> finish(embedding::ModuleHost *host, std::function<QWidget *()> createFrame)
{
    const StartupSequence::BackendSettings settings = StartupSequence::configure(host);

    StartupDiagnostics::log(QStringLiteral("Step 5: Initializing SupabaseService"));
    // A failed set-up is kept as text and logged, not rethrown, so handOver still runs and the
    // host gets its frame without a working backend. An exception from configure above is outside
    // the try and does end the start-up.
    std::optional<QString> failure;
    try {
        co_await SupabaseService::initialize(settings.url, settings.anonKey);
        StartupDiagnostics::log(QStringLiteral("Step 5: SupabaseService initialized successfully"));
    } catch (const std::exception &e) {
        failure = pagora::errorText(e);
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    if (failure)
        StartupDiagnostics::logError(QStringLiteral("SupabaseService.initialize"), *failure);

    StartupSequence::handOver(host, std::move(createFrame));
}

} // namespace AppStartup
