// Engine side of the Windows cross-build check: no engine is available there, so the view
// controller fails the way a missing module does.
#include "core/engine_api.h"

#include <cstdio>

namespace host {

ViewControllerFactory windowsViewControllerFactory()
{
    return [](int, int, const EngineProject &) -> std::unique_ptr<ViewController> {
        std::fputs("Failed to create view controller.\n", stderr);
        return nullptr;
    };
}

std::vector<PluginEntry> windowsNativePlugins()
{
    return {};
}

} // namespace host
