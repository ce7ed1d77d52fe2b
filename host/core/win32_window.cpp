#include "win32_window.h"

#include "native_platform.h"

namespace host {

int Win32Window::s_activeWindowCount = 0;
bool Win32Window::s_classRegistered = false;

Win32Window::Win32Window(NativePlatform &platform) : m_platform(platform)
{
    ++s_activeWindowCount;
}

Win32Window::~Win32Window()
{
    --s_activeWindowCount;
    destroyWindow();
}

bool Win32Window::createWindow(const std::u16string &title, Point origin, Size size)
{
    destroyWindow();

    if (!s_classRegistered) {
        m_platform.registerWindowClass(kClassName);
        s_classRegistered = true;
    }

    const unsigned dpi = m_platform.dpiForMonitorNearest(origin);
    const double scale = dpi / 96.0;
    NativeHandle window =
        m_platform.createWindow(kClassName, title, {scaled(origin.x, scale), scaled(origin.y, scale)},
                                {scaled(size.width, scale), scaled(size.height, scale)}, this);
    if (!window)
        return false;
    // The platform normally reports the handle while creating; make sure it is known.
    if (!m_windowHandle)
        m_windowHandle = window;

    applyTitleBarTheme(window);
    return afterCreate();
}

bool Win32Window::showWindow()
{
    return m_windowHandle && m_platform.showWindow(m_windowHandle);
}

void Win32Window::destroyWindow()
{
    beforeDestroy();
    if (m_windowHandle) {
        NativeHandle window = m_windowHandle;
        m_windowHandle = nullptr;
        m_childContent = nullptr;
        m_platform.destroyWindow(window);
    }
    if (s_activeWindowCount == 0 && s_classRegistered) {
        m_platform.unregisterWindowClass(kClassName);
        s_classRegistered = false;
    }
}

void Win32Window::attachChildContent(NativeHandle content)
{
    m_childContent = content;
    m_platform.setParent(content, m_windowHandle);
    m_platform.moveWindow(content, clientRect());
    m_platform.setFocus(content);
}

Rect Win32Window::clientRect()
{
    return m_windowHandle ? m_platform.clientRect(m_windowHandle) : Rect{};
}

std::intptr_t Win32Window::handleMessage(NativeHandle window, const WindowMessage &message)
{
    switch (message.kind) {
    case WindowMessage::Kind::Destroy:
        m_windowHandle = nullptr;
        m_childContent = nullptr;
        destroyWindow();
        if (m_quitWhenClosed)
            m_platform.postQuitMessage(0);
        return 0;
    case WindowMessage::Kind::DpiChanged:
        m_platform.setWindowPos(window, message.suggested);
        return 0;
    case WindowMessage::Kind::Size:
        if (m_childContent)
            m_platform.moveWindow(m_childContent, clientRect());
        return 0;
    case WindowMessage::Kind::Activate:
        if (m_childContent)
            m_platform.setFocus(m_childContent);
        return 0;
    case WindowMessage::Kind::GetMinMaxInfo: {
        const unsigned dpi = m_platform.dpiForWindow(window);
        const double scale = dpi == 0 ? 1.0 : dpi / 96.0;
        if (message.minTrackSize)
            *message.minTrackSize = {scaled(kMinimumSize.width, scale), scaled(kMinimumSize.height, scale)};
        return 0;
    }
    case WindowMessage::Kind::ColorizationChanged:
        applyTitleBarTheme(window);
        return 0;
    case WindowMessage::Kind::FontChange:
    case WindowMessage::Kind::Other:
        break;
    }
    return m_platform.defaultWindowProc(m_windowHandle ? m_windowHandle : window, message);
}

void Win32Window::applyTitleBarTheme(NativeHandle window)
{
    if (const auto light = m_platform.appsUseLightTheme())
        m_platform.setDarkTitleBar(window, *light == 0);
}

} // namespace host
