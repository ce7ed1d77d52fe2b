#include "app/vesko_app.h"
#include "core/startup/startup_sequence.h"
#include "embedding/module.h"

#include <state/state.h>

extern "C" int pagora_module_main(embedding::ModuleHost *host)
{
    StartupSequence::begin(host);
    // The rest waits for the environment file and the backend client on the event loop;
    // the frame lives in the application-wide state container, kept until the process ends.
    StartupSequence::finish(host, [] {
        static auto *container = new pagora::state::Container();
        return new VeskoApp(*container);
    });
    return 0;
}
