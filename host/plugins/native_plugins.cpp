/*
 * Pairs each plug-in name with its registration function by position, so the rows must keep the
 * order of kNativePluginNames; five names share the fallback that answers every call as not
 * implemented.
 */
#include "native_plugins.h"

namespace host {

std::vector<PluginEntry> nativePlugins()
{
    return {
        {kNativePluginNames[0], &registerAppLinksPlugin},
        {kNativePluginNames[1], &registerUnimplementedPlugin},
        {kNativePluginNames[2], &registerConnectivityPlugin},
        {kNativePluginNames[3], &registerUnimplementedPlugin},
        {kNativePluginNames[4], &registerUnimplementedPlugin},
        {kNativePluginNames[5], &registerUnimplementedPlugin},
        {kNativePluginNames[6], &registerPermissionHandlerPlugin},
        {kNativePluginNames[7], &registerUnimplementedPlugin},
        {kNativePluginNames[8], &registerUrlLauncherPlugin},
    };
}

} // namespace host
