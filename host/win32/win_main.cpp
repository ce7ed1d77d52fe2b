#include "core/host_main.h"
#include "win32/win32_platform.h"

#include <windows.h>

namespace host {
// Defined by the build that provides the engine and the plug-ins for Windows.
ViewControllerFactory windowsViewControllerFactory();
std::vector<PluginEntry> windowsNativePlugins();
} // namespace host

// The command line is read again from the process; the show command is ignored, since the
// window shows itself after the engine's first frame.
int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    host::Win32Platform platform;
    return host::runHost(platform, host::windowsViewControllerFactory(), host::windowsNativePlugins());
}
