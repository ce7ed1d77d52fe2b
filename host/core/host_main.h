#pragma once

#include "engine_api.h"

#include <string>
#include <vector>

namespace host {

class NativePlatform;

inline constexpr char16_t kWindowTitle[] = u"Pagora";
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 720};

// A console for a process started under a debugger without a console of its own.
void attachDebugConsole(NativePlatform &platform);

// The command-line arguments without the program path, as UTF-8; an argument that cannot be
// converted stands as an empty text at its position.
std::vector<std::string> commandLineArguments(NativePlatform &platform);

// The program: console, COM, project, main window, message loop. Returns the exit code.
int runHost(NativePlatform &platform, const ViewControllerFactory &factory,
            const std::vector<PluginEntry> &plugins);

} // namespace host
