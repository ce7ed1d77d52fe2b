#include "engine_host_window.h"

namespace host {

EngineHostWindow::EngineHostWindow(NativePlatform &platform, const EngineProject &project,
                                   ViewControllerFactory factory, std::vector<PluginEntry> plugins)
    : Win32Window(platform), m_project(project), m_factory(std::move(factory)), m_plugins(std::move(plugins))
{
}

EngineHostWindow::~EngineHostWindow()
{
    // Release the engine before the base part closes the native window.
    beforeDestroy();
}

bool EngineHostWindow::afterCreate()
{
    if (!Win32Window::afterCreate())
        return false;

    const Rect frame = clientRect();
    m_viewController.reset();
    if (m_factory)
        m_viewController = m_factory(frame.width(), frame.height(), m_project);
    if (!m_viewController || !m_viewController->engine() || !m_viewController->viewHandle())
        return false;

    registerNativePlugins(*m_viewController->engine());
    attachChildContent(m_viewController->viewHandle());
    m_viewController->engine()->setNextFrameCallback([this] { showWindow(); });
    // A frame must follow the callback even when the engine drew its first one already.
    m_viewController->forceRedraw();
    return true;
}

void EngineHostWindow::beforeDestroy()
{
    // Cleared before the release, so messages sent while the engine ends find none.
    if (m_viewController) {
        std::unique_ptr<ViewController> released = std::move(m_viewController);
        released.reset();
    }
    Win32Window::beforeDestroy();
}

std::intptr_t EngineHostWindow::handleMessage(NativeHandle window, const WindowMessage &message)
{
    if (m_viewController) {
        if (const auto result = m_viewController->handleTopLevelWindowMessage(window, message))
            return *result;
    }
    if (message.kind == WindowMessage::Kind::FontChange && m_viewController && m_viewController->engine())
        m_viewController->engine()->reloadSystemFonts();
    return Win32Window::handleMessage(window, message);
}

void EngineHostWindow::registerNativePlugins(Engine &engine)
{
    for (const PluginEntry &plugin : m_plugins) {
        if (plugin.registerWith)
            plugin.registerWith(engine.pluginRegistrar(plugin.name));
    }
}

} // namespace host
