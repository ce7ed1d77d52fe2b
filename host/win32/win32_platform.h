/*
 * Declares the Win32 implementation of the host's native calls; wWinMain creates one and hands it
 * to runHost. The class declares no data members of its own: windows travel in and out as
 * NativeHandle values and window classes are named by a UTF-16 string on each call, so callers
 * have to keep both.
 */
#pragma once

#include "core/native_platform.h"

namespace host {

// The native layer over Win32: console, COM, the window class and procedure, DPI, the app
// theme and the message loop.
class Win32Platform : public NativePlatform {
public:
    bool attachParentConsole() override;
    bool isDebuggerPresent() override;
    bool allocConsole() override;
    bool reopenStdout() override;
    bool reopenStderr() override;
    void duplicateStdoutOnto(int fd) override;
    void syncStdStreams() override;
    void resyncEngineOutput() override;
    void comInitialize() override;
    void comUninitialize() override;
    // The optional lets a caller tell "no result" from an empty argument list.
    std::optional<std::vector<std::u16string>> splitCommandLine() override;
    std::string toUtf8(const char16_t *text) override;

    void registerWindowClass(const std::u16string &name) override;
    // Win32 refuses to unregister a class while a window of it still exists, so destroy the
    // windows first.
    void unregisterWindowClass(const std::u16string &name) override;

    unsigned dpiForMonitorNearest(Point point) override;
    unsigned dpiForWindow(NativeHandle window) override;
    NativeHandle createWindow(const std::u16string &className, const std::u16string &title, Point origin,
                              Size size, Win32Window *owner) override;
    void destroyWindow(NativeHandle window) override;
    bool showWindow(NativeHandle window) override;
    Rect clientRect(NativeHandle window) override;
    void setParent(NativeHandle child, NativeHandle parent) override;
    void moveWindow(NativeHandle window, Rect rect) override;
    void setWindowPos(NativeHandle window, Rect rect) override;
    void setFocus(NativeHandle window) override;
    std::intptr_t defaultWindowProc(NativeHandle window, const WindowMessage &message) override;

    // An empty optional is not the same as 0; check that a value is present before reading it.
    std::optional<std::uint32_t> appsUseLightTheme() override;
    void setDarkTitleBar(NativeHandle window, bool dark) override;

    int runMessageLoop() override;
    void postQuitMessage(int code) override;
};

// UTF-16 to UTF-8 with the system's converter; "" for null or invalid text.
std::string win32ToUtf8(const wchar_t *text);

} // namespace host
