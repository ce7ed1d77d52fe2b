#pragma once

#include "core/native_platform.h"

#include <QWidget>

#include <string>
#include <vector>

namespace host {

class QtPlatform;

// The top-level widget of a window made by QtPlatform; turns its events into window messages.
class HostWidget : public QWidget {
    Q_OBJECT
public:
    HostWidget(QtPlatform &platform, Win32Window *owner);

    Win32Window *owner() const { return m_owner; }
    void detachOwner() { m_owner = nullptr; }
    std::intptr_t deliver(WindowMessage::Kind kind);
    void applyMinimumSize();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QtPlatform &m_platform;
    Win32Window *m_owner;
};

// The native layer over Qt. Qt places windows in device-independent pixels and scales them
// itself; this layer reports 96 × the screen's pixel ratio as DPI and converts between the
// two, so the window logic works in device pixels as on Windows.
class QtPlatform : public NativePlatform {
public:
    // `arguments`: the program's command line as the system passed it (program first).
    explicit QtPlatform(std::vector<std::string> arguments);

    bool attachParentConsole() override { return true; } // the process keeps its streams
    bool isDebuggerPresent() override { return false; }
    bool allocConsole() override { return false; }
    bool reopenStdout() override { return true; }
    bool reopenStderr() override { return true; }
    void duplicateStdoutOnto(int) override {}
    void syncStdStreams() override {}
    void resyncEngineOutput() override {}
    void comInitialize() override {}
    void comUninitialize() override {}
    std::optional<std::vector<std::u16string>> splitCommandLine() override;
    std::string toUtf8(const char16_t *text) override;

    void registerWindowClass(const std::u16string &) override {}
    void unregisterWindowClass(const std::u16string &) override {}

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
    std::intptr_t defaultWindowProc(NativeHandle, const WindowMessage &) override { return 0; }

    std::optional<std::uint32_t> appsUseLightTheme() override;
    void setDarkTitleBar(NativeHandle window, bool dark) override;

    int runMessageLoop() override;
    void postQuitMessage(int code) override;

    // The window was closed by the user: it is destroyed as on Windows.
    void windowClosed(HostWidget *widget);

    // Text of one argument as UTF-16; bytes that are not UTF-8 become unpaired surrogates.
    static std::u16string decodeArgument(const std::string &bytes);
    static std::string encodeUtf8(const char16_t *text);

private:
    std::vector<std::string> m_arguments;
    bool m_firstShow = true;
};

// Milliseconds since this process started; negative when unknown.
qint64 millisecondsSinceProcessStart();

} // namespace host
