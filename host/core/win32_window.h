#pragma once

#include "host_types.h"

#include <cstdint>
#include <string>

namespace host {

class NativePlatform;

// The host's plain top-level window: one window class per process, a DPI-scaled hidden
// window, one child filling the client area, a minimum size, a title bar that follows the
// app theme, and the quit message on close when asked to.
class Win32Window {
public:
    explicit Win32Window(NativePlatform &platform);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical units; false when the window or what afterCreate sets up
    // could not be created.
    bool createWindow(const std::u16string &title, Point origin, Size size);
    bool showWindow();
    void destroyWindow();
    void attachChildContent(NativeHandle content);
    Rect clientRect();
    void setQuitWhenClosed(bool value) { m_quitWhenClosed = value; }

    NativeHandle windowHandle() const { return m_windowHandle; }
    NativeHandle childContent() const { return m_childContent; }

    // Called by the platform: the native window now exists (the creation message).
    void onNativeCreate(NativeHandle window) { m_windowHandle = window; }
    virtual std::intptr_t handleMessage(NativeHandle window, const WindowMessage &message);

    static constexpr char16_t kClassName[] = u"APP_RUNNER_WIN32_WINDOW";
    static int activeWindowCount() { return s_activeWindowCount; }
    static bool classRegistered() { return s_classRegistered; }

    // DPI-scaled value, truncated toward zero.
    static int scaled(int logical, double scale) { return static_cast<int>(logical * scale); }
    static constexpr Size kMinimumSize{1024, 640};

protected:
    virtual bool afterCreate() { return true; }
    virtual void beforeDestroy() {}
    NativePlatform &platform() { return m_platform; }

private:
    void applyTitleBarTheme(NativeHandle window);

    NativePlatform &m_platform;
    bool m_quitWhenClosed = false;
    NativeHandle m_windowHandle = nullptr;
    NativeHandle m_childContent = nullptr;

    static int s_activeWindowCount;
    static bool s_classRegistered;
};

} // namespace host
