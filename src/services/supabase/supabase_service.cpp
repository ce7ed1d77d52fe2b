/*
 * Starts the backend client library as an awaitable step and keeps a process-wide flag that turns
 * true only after a successful start. client() asks the library directly without reading that
 * flag, so initialize() has to be awaited first.
 */
#include "services/supabase/supabase_service.h"

#include "async/exception.h"
#include "backend_client/supabase.h"
#include "core/startup/startup_diagnostics.h"

namespace {

bool initialized = false;

} // namespace

QCoro::Task<void> SupabaseService::initialize(QString url, QString anonKey)
{
    StartupDiagnostics::log(QStringLiteral("SupabaseService.initialize: calling Supabase.initialize url=") +
                            url);
    // Both handlers only keep the exception; one path below then logs and rethrows it, so the
    // awaiting caller gets the original even when it is not a std::exception.
    std::exception_ptr failure;
    QString failureText;
    try {
        co_await pagora::backend::Supabase::initialize(url, anonKey);
        initialized = true;
        StartupDiagnostics::log(
            QStringLiteral("SupabaseService.initialize: Supabase.initialize finished successfully"));
    } catch (const std::exception &e) {
        failure = std::current_exception();
        failureText = pagora::errorText(e);
    } catch (...) {
        failure = std::current_exception();
        failureText = QStringLiteral("Unknown error");
    }
    if (failure) {
        StartupDiagnostics::logError(QStringLiteral("SupabaseService.initialize inner"), failureText);
        std::rethrow_exception(failure);
    }
}

bool SupabaseService::isInitialized()
{
    return initialized;
}

pagora::backend::SupabaseClient *SupabaseService::client()
{
    return pagora::backend::Supabase::client();
}
