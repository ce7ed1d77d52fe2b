#include "app/app_startup.h"
#include "app/vesko_app.h"
#include "async/detach.h"
#include "core/startup/startup_diagnostics.h"
#include "embedding/module.h"

#include <state/state.h>

extern "C" int pagora_module_main(embedding::ModuleHost *host)
{
    AppStartup::begin(host);
    // The rest waits for the environment file and the backend client on the event loop;
    // the frame lives in the application-wide state container, kept until the process ends.
    pagora::detach(
        AppStartup::finish(host,
                           [] {
                               static auto *container = new pagora::state::Container();
                               return new VeskoApp(*container);
                           }),
        [](const QString &text) { StartupDiagnostics::logError(QStringLiteral("AppStartup"), text); });
    return 0;
}
