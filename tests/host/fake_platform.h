/*
 * Imitates the window system and the engine, so the window logic can be tested without either.
 * FakePlatform answers from settable fields and writes most calls to a string log whose order
 * tests can check; creating or destroying a window calls back into the owning Win32Window.
 * FakeViewController and FakeEngine keep their records in a FakeEngineState held by reference,
 * which must outlive the factory and the controllers made from it.
 */
#pragma once

#include "core/engine_api.h"
#include "core/native_platform.h"
#include "core/win32_window.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace host::testing {

// Records every call the window logic makes and behaves like the Win32 layer: windows are
// created hidden, destroying one delivers Destroy to its owner first.
class FakePlatform : public NativePlatform {
public:
    // The address of this record serves as the native handle. A destroyed window stays in the
    // container with alive set to false, so its handle can still be looked up.
    struct Window {
        Win32Window *owner = nullptr;
        std::u16string title;
        Point origin;
        Size size;
        bool visible = false;
        bool alive = true;
        NativeHandle parent = nullptr;
    };

    std::vector<std::string> log;
    unsigned monitorDpi = 96;
    unsigned windowDpi = 96;
    std::optional<std::uint32_t> lightTheme;
    bool failCreate = false;
    bool parentConsole = true;
    bool debugger = false;
    bool allocOk = true;
    bool reopenOutOk = true;
    bool reopenErrOk = true;
    // Set to nullopt to make splitCommandLine give no result. The default holds the program name
    // and no arguments.
    std::optional<std::vector<std::u16string>> commandLine = std::vector<std::u16string>{u"Pagora.exe"};
    std::function<void(FakePlatform &)> loopBody; // what happens while the loop runs
    // Set by postQuitMessage and read when the loop ends.
    std::optional<int> postedQuit;
    // A deque keeps references to its elements valid on push_back; a vector could move the records
    // and break handles already given out.
    std::deque<Window> windows;

    // Windows are numbered from 0 in order of creation; at() throws for an index that does not
    // exist.
    NativeHandle handleOf(std::size_t index) { return &windows.at(index); }
    Window &windowOf(NativeHandle handle) { return *static_cast<Window *>(handle); }
    bool logged(const std::string &entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    std::size_t count(const std::string &entry) const { return std::count(log.begin(), log.end(), entry); }
    // Position of the first matching entry, so the order of two calls can be tested by comparing
    // positions. An absent entry gives -1, which is lower than any real position, so presence
    // needs its own check.
    std::ptrdiff_t indexOf(const std::string &entry) const
    {
        auto it = std::find(log.begin(), log.end(), entry);
        return it == log.end() ? -1 : it - log.begin();
    }

    // The user closes the window: the system destroys it.
    void closeByUser(NativeHandle handle) { destroyWindow(handle); }

    // Passes a message straight to the owner. Once the window is destroyed it has no owner, and
    // the result is 0.
    std::intptr_t send(NativeHandle handle, WindowMessage message)
    {
        Window &w = windowOf(handle);
        return w.owner ? w.owner->handleMessage(handle, message) : 0;
    }

    bool attachParentConsole() override
    {
        log.push_back("attachParentConsole");
        return parentConsole;
    }
    bool isDebuggerPresent() override
    {
        log.push_back("isDebuggerPresent");
        return debugger;
    }
    bool allocConsole() override
    {
        log.push_back("allocConsole");
        return allocOk;
    }
    bool reopenStdout() override
    {
        log.push_back("reopenStdout");
        return reopenOutOk;
    }
    bool reopenStderr() override
    {
        log.push_back("reopenStderr");
        return reopenErrOk;
    }
    void duplicateStdoutOnto(int fd) override { log.push_back("dup:" + std::to_string(fd)); }
    void syncStdStreams() override { log.push_back("syncStdStreams"); }
    void resyncEngineOutput() override { log.push_back("resyncEngineOutput"); }
    void comInitialize() override { log.push_back("comInitialize"); }
    void comUninitialize() override { log.push_back("comUninitialize"); }
    std::optional<std::vector<std::u16string>> splitCommandLine() override { return commandLine; }
    std::string toUtf8(const char16_t *text) override
    {
        // Enough of UTF-16 for the tests: ASCII, and "" for an unpaired surrogate.
        std::string out;
        if (!text)
            return out;
        for (const char16_t *p = text; *p; ++p) {
            // One surrogate discards what was collected so far and makes the whole result empty;
            // even a valid pair gives "" here.
            if (*p >= 0xD800 && *p <= 0xDFFF)
                return {};
            out.push_back(static_cast<char>(*p));
        }
        return out;
    }

    void registerWindowClass(const std::u16string &) override { log.push_back("registerClass"); }
    void unregisterWindowClass(const std::u16string &) override { log.push_back("unregisterClass"); }

    unsigned dpiForMonitorNearest(Point) override { return monitorDpi; }
    unsigned dpiForWindow(NativeHandle) override { return windowDpi; }
    NativeHandle createWindow(const std::u16string &className, const std::u16string &title, Point origin,
                              Size size, Win32Window *owner) override
    {
        log.push_back("createWindow");
        // The attempt is logged even when it fails. A class name other than Win32Window's own
        // gives a null handle, as does failCreate.
        if (className != Win32Window::kClassName || failCreate)
            return nullptr;
        windows.push_back({owner, title, origin, size});
        NativeHandle handle = &windows.back();
        // The owner learns its handle before createWindow returns, as with WM_NCCREATE on Win32.
        owner->onNativeCreate(handle);
        return handle;
    }
    void destroyWindow(NativeHandle handle) override
    {
        // Logged ahead of the alive check, so a repeated destroy shows in the log although it
        // changes nothing.
        log.push_back("destroyWindow:" + std::to_string(indexOfHandle(handle)));
        Window &w = windowOf(handle);
        if (!w.alive)
            return;
        // State and owner are cleared before Destroy is delivered. A handler that calls
        // destroyWindow again returns at the alive check instead of recursing, and later messages
        // to this handle reach nobody.
        w.alive = false;
        w.visible = false;
        Win32Window *owner = w.owner;
        w.owner = nullptr;
        if (owner) {
            WindowMessage destroy;
            destroy.kind = WindowMessage::Kind::Destroy;
            owner->handleMessage(handle, destroy);
        }
    }
    bool showWindow(NativeHandle handle) override
    {
        log.push_back("showWindow");
        Window &w = windowOf(handle);
        // Like ShowWindow on Win32, the result tells whether the window was visible before, not
        // whether the call worked.
        const bool was = w.visible;
        w.visible = true;
        return was;
    }
    Rect clientRect(NativeHandle handle) override
    {
        const Window &w = windowOf(handle);
        // A window of 1280 by 720 gives {0, 0, 1264, 681}.
        return {0, 0, w.size.width - 16, w.size.height - 39}; // minus a frame and a title bar
    }
    void setParent(NativeHandle child, NativeHandle parent) override
    {
        log.push_back("setParent");
        childParent[child] = parent;
    }
    void moveWindow(NativeHandle, Rect rect) override
    {
        log.push_back("moveWindow");
        lastMove = rect;
    }
    void setWindowPos(NativeHandle, Rect rect) override
    {
        log.push_back("setWindowPos");
        lastPos = rect;
    }
    void setFocus(NativeHandle) override { log.push_back("setFocus"); }
    std::intptr_t defaultWindowProc(NativeHandle, const WindowMessage &) override
    {
        log.push_back("defaultWindowProc");
        // A recognisable answer: 42 means the default procedure was asked, while the fake view
        // controller answers 7.
        return 42;
    }

    std::optional<std::uint32_t> appsUseLightTheme() override { return lightTheme; }
    void setDarkTitleBar(NativeHandle, bool dark) override
    {
        log.push_back(dark ? "titleBar:dark" : "titleBar:light");
    }

    int runMessageLoop() override
    {
        log.push_back("loop");
        // No messages are pumped. loopBody plays the whole session synchronously, and the last
        // quit code posted becomes the result; -1 means none was posted.
        if (loopBody)
            loopBody(*this);
        return postedQuit.value_or(-1);
    }
    void postQuitMessage(int code) override
    {
        log.push_back("postQuit:" + std::to_string(code));
        postedQuit = code;
    }

    std::map<NativeHandle, NativeHandle> childParent;
    Rect lastMove;
    Rect lastPos;

private:
    // Gives log entries a stable number, such as "destroyWindow:0" for the first window, or -1 for
    // a handle that is not in the container.
    long indexOfHandle(NativeHandle handle)
    {
        for (std::size_t i = 0; i < windows.size(); ++i)
            if (&windows[i] == handle)
                return static_cast<long>(i);
        return -1;
    }
};

// The engine side: a view controller whose engine records the window's calls.
struct FakeEngineState {
    std::vector<std::string> log;
    // Stored but not run by these classes; a test calls it to play the first frame.
    std::function<void()> nextFrame;
    // Counts destroyed controllers, which can be read afterwards because the state lives outside
    // them.
    int releases = 0;
    bool hasEngine = true;
    bool hasView = true;
    std::vector<WindowMessage::Kind> handledKinds; // messages the engine takes
    int created = 0;
    Size createdSize;
    EngineProject project;
    // The two tokens matter for their addresses, which serve as distinct non-null handles.
    int viewToken = 0;
    int registrarToken = 0;
};

class FakeEngine : public Engine {
public:
    explicit FakeEngine(FakeEngineState &state) : m_state(state) {}
    void *pluginRegistrar(const std::string &name) override
    {
        m_state.log.push_back("registrar:" + name);
        // Each name gets the same pointer, so the log entry is what tells the plug-ins apart.
        return &m_state.registrarToken;
    }
    void setNextFrameCallback(std::function<void()> callback) override
    {
        m_state.log.push_back("setNextFrameCallback");
        m_state.nextFrame = std::move(callback);
    }
    void reloadSystemFonts() override { m_state.log.push_back("reloadSystemFonts"); }

private:
    FakeEngineState &m_state;
};

class FakeViewController : public ViewController {
public:
    explicit FakeViewController(FakeEngineState &state) : m_state(state), m_engine(state) {}
    ~FakeViewController() override { ++m_state.releases; }
    // The engine is a member and lives as long as its controller. Clearing hasEngine, or hasView
    // below, imitates a controller that failed to start.
    Engine *engine() override { return m_state.hasEngine ? &m_engine : nullptr; }
    NativeHandle viewHandle() override { return m_state.hasView ? &m_state.viewToken : nullptr; }
    void forceRedraw() override { m_state.log.push_back("forceRedraw"); }
    std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeHandle,
                                                             const WindowMessage &message) override
    {
        const auto &kinds = m_state.handledKinds;
        // Kinds listed by the test count as taken by the engine and answer 7; nullopt leaves the
        // message to the caller.
        if (std::find(kinds.begin(), kinds.end(), message.kind) != kinds.end()) {
            m_state.log.push_back("engineHandled");
            return 7;
        }
        return std::nullopt;
    }

private:
    FakeEngineState &m_state;
    FakeEngine m_engine;
};

// The returned factory holds a reference to the state. It records size and project first, so a
// test can see what the window logic asked for.
inline ViewControllerFactory fakeFactory(FakeEngineState &state)
{
    return [&state](int width, int height, const EngineProject &project) -> std::unique_ptr<ViewController> {
        ++state.created;
        state.createdSize = {width, height};
        state.project = project;
        return std::make_unique<FakeViewController>(state);
    };
}

} // namespace host::testing
