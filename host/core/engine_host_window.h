#pragma once

#include "engine_api.h"
#include "win32_window.h"

#include <memory>
#include <vector>

namespace host {

// The main window: once its native window exists it creates the engine's view controller,
// registers the native plug-ins, fills its client area with the engine's view and shows
// itself after the engine's next frame. Window messages go to the engine first.
class EngineHostWindow : public Win32Window {
public:
    EngineHostWindow(NativePlatform &platform, const EngineProject &project, ViewControllerFactory factory,
                     std::vector<PluginEntry> plugins);
    ~EngineHostWindow() override;

    std::intptr_t handleMessage(NativeHandle window, const WindowMessage &message) override;

    const EngineProject &project() const { return m_project; }
    ViewController *viewController() const { return m_viewController.get(); }

protected:
    bool afterCreate() override;
    void beforeDestroy() override;

private:
    void registerNativePlugins(Engine &engine);

    EngineProject m_project;
    ViewControllerFactory m_factory;
    std::vector<PluginEntry> m_plugins;
    std::unique_ptr<ViewController> m_viewController;
};

} // namespace host
