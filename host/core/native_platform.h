#pragma once

#include "host_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

class Win32Window;

// Every operating-system call of the host goes through this interface: the Win32 layer on
// Windows, a toolkit layer elsewhere, a recording fake in tests.
//
// A platform delivers the messages of a window created by createWindow to its owner:
// first owner->onNativeCreate(handle) (the window now exists), then every message through
// owner->handleMessage(handle, message). Messages before onNativeCreate get the default
// handling.
class NativePlatform {
public:
    virtual ~NativePlatform() = default;

    // Process
    virtual bool attachParentConsole() = 0;
    virtual bool isDebuggerPresent() = 0;
    virtual bool allocConsole() = 0;
    virtual bool reopenStdout() = 0; // standard output onto the new console
    virtual bool reopenStderr() = 0;
    virtual void duplicateStdoutOnto(int fd) = 0;
    virtual void syncStdStreams() = 0;
    virtual void resyncEngineOutput() = 0; // the engine's own streams onto the new console
    virtual void comInitialize() = 0;
    virtual void comUninitialize() = 0;
    // The process command line split into arguments (program path first); none when the
    // split fails.
    virtual std::optional<std::vector<std::u16string>> splitCommandLine() = 0;
    // UTF-16 to UTF-8; empty for null text or text that is not valid UTF-16.
    virtual std::string toUtf8(const char16_t *text) = 0;

    // Window class
    virtual void registerWindowClass(const std::u16string &name) = 0;
    virtual void unregisterWindowClass(const std::u16string &name) = 0;

    // Windows. Rectangles and sizes are in device pixels.
    virtual unsigned dpiForMonitorNearest(Point point) = 0; // DPI of the monitor nearest the point
    virtual unsigned dpiForWindow(NativeHandle window) = 0; // 0 when unknown
    // Creates a hidden top-level window owned by `owner`; none when it cannot be created.
    virtual NativeHandle createWindow(const std::u16string &className, const std::u16string &title,
                                      Point origin, Size size, Win32Window *owner) = 0;
    virtual void destroyWindow(NativeHandle window) = 0; // delivers Destroy to the owner first
    virtual bool showWindow(NativeHandle window) = 0;    // true when it was visible before
    virtual Rect clientRect(NativeHandle window) = 0;
    virtual void setParent(NativeHandle child, NativeHandle parent) = 0;
    virtual void moveWindow(NativeHandle window, Rect rect) = 0;   // with repaint
    virtual void setWindowPos(NativeHandle window, Rect rect) = 0; // no z-order change, no activation
    virtual void setFocus(NativeHandle window) = 0;
    virtual std::intptr_t defaultWindowProc(NativeHandle window, const WindowMessage &message) = 0;

    // Theme: the user's "apps use light theme" value, none when it cannot be read.
    virtual std::optional<std::uint32_t> appsUseLightTheme() = 0;
    virtual void setDarkTitleBar(NativeHandle window, bool dark) = 0;

    // Message loop
    virtual int runMessageLoop() = 0; // until the quit message; returns its code
    virtual void postQuitMessage(int code) = 0;
};

} // namespace host
