#include "host_main.h"

#include "engine_host_window.h"
#include "native_platform.h"

namespace host {

EngineProject EngineProject::fromFolder(const std::u16string &folder)
{
    EngineProject project;
    project.assetsPath = folder + u"\\" + kAssetFolderName;
    project.icuDataPath = folder + u"\\icudtl.dat";
    project.modulePath = folder + u"\\app.so";
    return project;
}

void attachDebugConsole(NativePlatform &platform)
{
    if (!platform.allocConsole())
        return;
    if (!platform.reopenStdout())
        platform.duplicateStdoutOnto(1);
    if (!platform.reopenStderr())
        platform.duplicateStdoutOnto(2);
    platform.syncStdStreams();
    platform.resyncEngineOutput();
}

std::vector<std::string> commandLineArguments(NativePlatform &platform)
{
    std::vector<std::string> arguments;
    const auto split = platform.splitCommandLine();
    if (!split)
        return arguments;
    for (std::size_t i = 1; i < split->size(); ++i)
        arguments.push_back(platform.toUtf8((*split)[i].c_str()));
    return arguments;
}

int runHost(NativePlatform &platform, const ViewControllerFactory &factory,
            const std::vector<PluginEntry> &plugins)
{
    if (!platform.attachParentConsole() && platform.isDebuggerPresent())
        attachDebugConsole(platform);

    platform.comInitialize();

    EngineProject project = EngineProject::fromFolder(u"data");
    project.entryPointArguments = commandLineArguments(platform);

    int exitCode = 1;
    {
        EngineHostWindow window(platform, project, factory, plugins);
        if (window.createWindow(kWindowTitle, kWindowOrigin, kWindowSize)) {
            window.setQuitWhenClosed(true);
            exitCode = platform.runMessageLoop();
            platform.comUninitialize();
        }
    }
    return exitCode;
}

} // namespace host
