/*
 * Drives the real window class and `runHost` against a fake platform and a fake engine, with no
 * system window or engine involved. Both fakes write the calls they receive to string logs, so
 * most checks compare which calls were made and in what order. Tests build a window, call
 * `createWindow`, then inject messages with `platform.send` or close it with `closeByUser`.
 * Window-class registration is state shared by the whole process, so a window object left alive by
 * one test would disturb the next; the fixture checks for that after each of its tests.
 */
#include "fake_platform.h"

#include "core/engine_host_window.h"
#include "core/host_main.h"

#include <gtest/gtest.h>

using namespace host;
using namespace host::testing;

namespace {

// Fills in the kind alone. Tests whose message carries data, such as `minTrackSize` or
// `suggested`, set that field on the returned copy before sending it.
WindowMessage message(WindowMessage::Kind kind)
{
    WindowMessage m;
    m.kind = kind;
    return m;
}

// Plug-ins whose entries record the registrar they were given.
std::vector<std::pair<std::string, void *>> g_registered;
// The index is a template argument so that each plug-in gets a function of its own, with its own
// address. The function logs the name belonging to N and not the name it was listed under, so a
// table row pairing a name with the wrong function shows up as a mismatch.
template <int N> void recordPlugin(void *registrar)
{
    g_registered.emplace_back(kNativePluginNames[N], registrar);
}
// The rows follow `kNativePluginNames`, because the registration test expects exactly that order.
// A new plug-in needs a row here and a new count in that test.
std::vector<PluginEntry> recordingPlugins()
{
    return {{kNativePluginNames[0], &recordPlugin<0>}, {kNativePluginNames[1], &recordPlugin<1>},
            {kNativePluginNames[2], &recordPlugin<2>}, {kNativePluginNames[3], &recordPlugin<3>},
            {kNativePluginNames[4], &recordPlugin<4>}, {kNativePluginNames[5], &recordPlugin<5>},
            {kNativePluginNames[6], &recordPlugin<6>}, {kNativePluginNames[7], &recordPlugin<7>},
            {kNativePluginNames[8], &recordPlugin<8>}};
}

// Local windows of a test body are destroyed before `TearDown` runs, so the checks there see the
// state after the last window object has gone.
class WindowLogic : public ::testing::Test {
protected:
    // The list is a global and outlives the fixture; without clearing it, entries from windows of
    // earlier tests would be counted too.
    void SetUp() override { g_registered.clear(); }
    void TearDown() override
    {
        // Every window object of a test is gone: the class must be unregistered again.
        EXPECT_EQ(Win32Window::activeWindowCount(), 0);
        EXPECT_FALSE(Win32Window::classRegistered());
    }

    // Builds the object only. The native window, the view controller and the plug-in registrations
    // come with `createWindow`, so a test can change the fakes between the two calls.
    std::unique_ptr<EngineHostWindow> makeWindow()
    {
        return std::make_unique<EngineHostWindow>(platform, EngineProject::fromFolder(u"data"),
                                                  fakeFactory(engine), recordingPlugins());
    }

    // Windows work on these two objects by reference, so they must outlive every window. As
    // fixture members they do, since windows are locals of the test body.
    FakePlatform platform;
    FakeEngineState engine;
};

TEST_F(WindowLogic, OriginAndSizeScaleWithTheMonitorDpiTruncated)
{
    struct Case {
        unsigned dpi;
        Point origin;
        Size size;
    };
    // Each value is multiplied by dpi / 96 and the fraction dropped. At 120 the origin is 10 *
    // 1.25 = 12.5, which gives 12; at 110 the height is 720 * 110 / 96 = 825 exactly.
    const Case cases[] = {
        {96, {10, 10}, {1280, 720}},
        {120, {12, 12}, {1600, 900}},
        {144, {15, 15}, {1920, 1080}},
        {110, {11, 11}, {1466, 825}}, // 1466.67 truncates to 1466
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        // Placement uses the DPI of the monitor, which has to be set before `createWindow`. The
        // minimum size uses the separate `windowDpi`, read when the message arrives.
        platform.monitorDpi = c.dpi;
        auto window = makeWindow();
        ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
        const FakePlatform::Window &native = platform.windowOf(window->windowHandle());
        EXPECT_EQ(native.origin, c.origin);
        EXPECT_EQ(native.size, c.size);
        EXPECT_EQ(native.title, u"Pagora");
        EXPECT_FALSE(native.visible);
    }
}

TEST_F(WindowLogic, MinimumTrackSizeScalesWithTheWindowDpi)
{
    struct Case {
        unsigned dpi;
        Size minimum;
    };
    // The base is 1024 by 640 at 96 DPI. At 110 this gives 1173.33 and 733.33, truncated to 1173
    // and 733. A DPI of 0 counts as 96, since scaling by it would otherwise give a minimum of 0 by
    // 0.
    const Case cases[] = {
        {96, {1024, 640}}, {120, {1280, 800}}, {144, {1536, 960}}, {110, {1173, 733}}, {0, {1024, 640}},
    };
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        platform.windowDpi = c.dpi;
        // Starts with values that match no expected minimum, so a handler that leaves the record
        // untouched fails the check.
        Size record{1, 2};
        WindowMessage m = message(WindowMessage::Kind::GetMinMaxInfo);
        m.minTrackSize = &record;
        EXPECT_EQ(platform.send(window->windowHandle(), m), 0);
        EXPECT_EQ(record, c.minimum);
    }
    EXPECT_FALSE(platform.logged("defaultWindowProc"));
}

TEST_F(WindowLogic, TitleBarFollowsTheAppThemeValue)
{
    struct Case {
        std::optional<std::uint32_t> value;
        const char *expected; // nullptr: the title bar is left alone
    };
    // The stored value 0 means dark and 1 means light. With no value at all, neither title bar
    // call may be made.
    const Case cases[] = {{0u, "titleBar:dark"}, {1u, "titleBar:light"}, {std::nullopt, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? int(*c.value) : -1);
        platform.log.clear();
        platform.lightTheme = c.value;
        auto window = makeWindow();
        ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
        const std::size_t afterCreate = platform.count("titleBar:dark") + platform.count("titleBar:light");
        EXPECT_EQ(afterCreate, c.expected ? 1u : 0u);
        if (c.expected) {
            EXPECT_TRUE(platform.logged(c.expected));
        }
        // The theme is read again when the colours change.
        platform.send(window->windowHandle(), message(WindowMessage::Kind::ColorizationChanged));
        // One more call of the same sort is expected: 1 becomes 2 when a value exists, and 0 stays
        // 0 when there is none.
        EXPECT_EQ(platform.count("titleBar:dark") + platform.count("titleBar:light"), afterCreate * 2);
    }
}

TEST_F(WindowLogic, ThemeChangeWhileOpenIsApplied)
{
    platform.lightTheme = 1u;
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    platform.lightTheme = 0u;
    platform.send(window->windowHandle(), message(WindowMessage::Kind::ColorizationChanged));
    // Looking at the last entry proves that the new value was read; the entry written at creation
    // was for the light title bar.
    EXPECT_EQ(platform.log.back(), "titleBar:dark");
}

TEST_F(WindowLogic, ShowsOnlyAfterTheEngineDrawsAFrame)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    // This is a reference to the fake's record, so the same variable shows the changed visibility
    // after the frame callback has run.
    const FakePlatform::Window &native = platform.windowOf(window->windowHandle());
    EXPECT_FALSE(native.visible);
    EXPECT_FALSE(platform.logged("showWindow"));

    // The redraw is asked for after the callback is set, so a frame drawn before the
    // callback existed still leads to one that shows the window.
    const auto &log = engine.log;
    const auto callbackAt = std::find(log.begin(), log.end(), "setNextFrameCallback");
    const auto redrawAt = std::find(log.begin(), log.end(), "forceRedraw");
    // Both entries must exist before their order means anything. A missing redraw would leave
    // `redrawAt` at the end of the log, and the comparison below would still pass.
    ASSERT_NE(callbackAt, log.end());
    ASSERT_NE(redrawAt, log.end());
    EXPECT_LT(callbackAt, redrawAt);

    // Stops the test if no callback was stored, because the next line calls it.
    ASSERT_TRUE(engine.nextFrame);
    engine.nextFrame();
    EXPECT_TRUE(native.visible);
    EXPECT_EQ(platform.count("showWindow"), 1u);
}

TEST_F(WindowLogic, ViewControllerGetsTheClientSizeAndTheViewFillsTheWindow)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    // The controller is given the client area, not the outer size: the fake's frame takes 16 from
    // the width and 39 from the height, leaving 1264 by 681.
    EXPECT_EQ(engine.createdSize, (Size{1280 - 16, 720 - 39}));
    EXPECT_EQ(window->childContent(), &engine.viewToken);
    EXPECT_EQ(platform.childParent[&engine.viewToken], window->windowHandle());
    EXPECT_EQ(platform.lastMove, (Rect{0, 0, 1264, 681}));

    struct Case {
        WindowMessage::Kind kind;
        const char *call;
    };
    const Case cases[] = {{WindowMessage::Kind::Size, "moveWindow"},
                          {WindowMessage::Kind::Activate, "setFocus"}};
    for (const Case &c : cases) {
        platform.log.clear();
        EXPECT_EQ(platform.send(window->windowHandle(), message(c.kind)), 0);
        // Comparing the whole log shows that the message led to this one call and nothing else, so
        // the default handling did not run either.
        EXPECT_EQ(platform.log, std::vector<std::string>{c.call});
    }
}

TEST_F(WindowLogic, DpiChangeMovesToTheSuggestedRectangle)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    WindowMessage m = message(WindowMessage::Kind::DpiChanged);
    m.suggested = {100, 50, 1700, 950};
    EXPECT_EQ(platform.send(window->windowHandle(), m), 0);
    // The suggested rectangle is passed on unchanged; it must not be scaled a second time.
    EXPECT_EQ(platform.lastPos, m.suggested);
}

TEST_F(WindowLogic, RegistersTheNinePluginsInOrderWithTheirRegistrars)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    std::vector<std::string> asked;
    // `rfind` with position 0 matches only at the start of the entry, and 10 is the length of
    // "registrar:", so what remains is the plug-in name.
    for (const std::string &entry : engine.log)
        if (entry.rfind("registrar:", 0) == 0)
            asked.push_back(entry.substr(10));
    const std::vector<std::string> expected(kNativePluginNames.begin(), kNativePluginNames.end());
    EXPECT_EQ(asked, expected);
    ASSERT_EQ(g_registered.size(), 9u);
    for (std::size_t i = 0; i < g_registered.size(); ++i) {
        EXPECT_EQ(g_registered[i].first, expected[i]);
        // Each entry must receive the registrar the engine handed out, not a null or some other
        // pointer.
        EXPECT_EQ(g_registered[i].second, &engine.registrarToken);
    }
}

TEST_F(WindowLogic, FailingViewControllerFailsCreation)
{
    struct Case {
        const char *name;
        bool factoryGivesNone;
        bool hasEngine;
        bool hasView;
    };
    // In the first row the two engine flags have no effect, because the factory returns no
    // controller that could consult them.
    const Case cases[] = {{"no controller", true, true, true},
                          {"no engine", false, false, true},
                          {"no view", false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each pass lets `releases` start from 0, while the platform is shared
        // and has to be cleared by hand.
        FakeEngineState state;
        state.hasEngine = c.hasEngine;
        state.hasView = c.hasView;
        ViewControllerFactory factory =
            c.factoryGivesNone
                ? ViewControllerFactory([](int, int, const EngineProject &) { return nullptr; })
                : fakeFactory(state);
        // With earlier windows removed, index 0 below is the window of this pass.
        platform.windows.clear();
        platform.log.clear();
        {
            EngineHostWindow window(platform, EngineProject::fromFolder(u"data"), factory,
                                    recordingPlugins());
            EXPECT_FALSE(window.createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
            EXPECT_TRUE(state.log.empty()); // no plug-ins, no callback
            // The native window is created before the controller, so one exists even though
            // creation as a whole fails.
            ASSERT_EQ(platform.windows.size(), 1u);
            EXPECT_FALSE(platform.windows[0].visible);
        }
        // The hidden window goes with the object and is never shown.
        EXPECT_FALSE(platform.windows[0].alive);
        EXPECT_FALSE(platform.logged("showWindow"));
        // A controller that was made but turned down for lacking an engine or a view must still be
        // released, exactly once. Without a controller there is nothing to release.
        EXPECT_EQ(state.releases, c.factoryGivesNone ? 0 : 1);
    }
}

TEST_F(WindowLogic, NativeWindowCreationFailureReturnsFalseAndKeepsTheClassUntilTheObjectGoes)
{
    platform.failCreate = true;
    auto window = makeWindow();
    EXPECT_FALSE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    // The factory is not called when there is no native window to host its view.
    EXPECT_EQ(engine.created, 0);
    EXPECT_TRUE(Win32Window::classRegistered());
    // Unregistering depends on the lifetime of the object, so it happens even though no native
    // window ever existed.
    window.reset();
    EXPECT_TRUE(platform.logged("unregisterClass"));
}

TEST_F(WindowLogic, SecondCreateWindowDestroysTheEarlierOneFirst)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    NativeHandle first = window->windowHandle();
    // Cleared so that the positions and counts below cover only the second call.
    platform.log.clear();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    EXPECT_FALSE(platform.windowOf(first).alive);
    EXPECT_NE(window->windowHandle(), first);
    EXPECT_LT(platform.indexOf("destroyWindow:0"), platform.indexOf("createWindow"));
    EXPECT_EQ(engine.releases, 1); // the first controller went with the first window
    EXPECT_EQ(engine.created, 2);
    EXPECT_EQ(platform.count("registerClass"), 0u); // still registered
}

TEST_F(WindowLogic, ClosingReleasesTheControllerOnceAndQuitsOnlyWhenAsked)
{
    for (bool quitWhenClosed : {false, true}) {
        SCOPED_TRACE(quitWhenClosed);
        FakeEngineState state;
        // The platform is shared by both passes, so a quit posted in one must not be left over for
        // the next.
        platform.postedQuit.reset();
        platform.log.clear();
        {
            EngineHostWindow window(platform, EngineProject::fromFolder(u"data"), fakeFactory(state),
                                    recordingPlugins());
            ASSERT_TRUE(window.createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
            window.setQuitWhenClosed(quitWhenClosed);
            // Kept in a local because the window reports a null handle once it has been closed.
            NativeHandle handle = window.windowHandle();
            platform.closeByUser(handle);
            EXPECT_FALSE(platform.windowOf(handle).alive);
            EXPECT_EQ(window.windowHandle(), nullptr);
            EXPECT_EQ(window.viewController(), nullptr);
            // The release happens on closing, while the object still lives. The check after the
            // block shows that the destructor does not release a second time.
            EXPECT_EQ(state.releases, 1);
            EXPECT_EQ(platform.postedQuit, quitWhenClosed ? std::optional<int>(0) : std::nullopt);
            // Closing a window does not unregister the class while the object lives.
            EXPECT_FALSE(platform.logged("unregisterClass"));
        }
        EXPECT_EQ(state.releases, 1);
        EXPECT_EQ(platform.count("unregisterClass"), 1u);
    }
}

TEST_F(WindowLogic, TheEngineSeesMessagesFirst)
{
    auto window = makeWindow();
    ASSERT_TRUE(window->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    // The fake engine answers 7 for the kinds listed here, while the fake default handling answers
    // 42, so the result tells who dealt with the message.
    engine.handledKinds = {WindowMessage::Kind::Size, WindowMessage::Kind::FontChange};
    platform.log.clear();
    engine.log.clear();

    EXPECT_EQ(platform.send(window->windowHandle(), message(WindowMessage::Kind::Size)), 7);
    EXPECT_EQ(platform.send(window->windowHandle(), message(WindowMessage::Kind::FontChange)), 7);
    EXPECT_TRUE(platform.log.empty()); // nothing reached the window's own handling
    EXPECT_FALSE(std::count(engine.log.begin(), engine.log.end(), "reloadSystemFonts"));

    // Not handled by the engine: fonts reload, then the default handling runs.
    engine.handledKinds.clear();
    // A font change is both acted on and passed along: the reload is logged, and the result still
    // comes from the default handling.
    EXPECT_EQ(platform.send(window->windowHandle(), message(WindowMessage::Kind::FontChange)), 42);
    EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "reloadSystemFonts"), 1);
    EXPECT_TRUE(platform.logged("defaultWindowProc"));
    EXPECT_EQ(platform.send(window->windowHandle(), message(WindowMessage::Kind::Other)), 42);
}

TEST_F(WindowLogic, ClassIsRegisteredOnceAndUnregisteredWithTheLastObject)
{
    auto first = makeWindow();
    auto second = makeWindow();
    ASSERT_TRUE(first->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    ASSERT_TRUE(second->createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
    EXPECT_EQ(platform.count("registerClass"), 1u);
    first.reset();
    // One object is still alive, so the class has to stay registered for it.
    EXPECT_EQ(platform.count("unregisterClass"), 0u);
    second.reset();
    EXPECT_EQ(platform.count("unregisterClass"), 1u);
}

TEST(CommandLine, ArgumentsDropTheProgramAndKeepPositions)
{
    struct Case {
        const char *name;
        std::optional<std::vector<std::u16string>> split;
        std::vector<std::string> expected;
    };
    const std::u16string lone(1, char16_t(0xD800));
    // An argument that cannot be converted becomes an empty string and is not dropped, so "c" in
    // the last row stays at index 2. A failed split gives an empty list, the same as a program
    // started without arguments.
    const Case cases[] = {
        {"two arguments", std::vector<std::u16string>{u"C:\\Pagora.exe", u"a", u"b c"}, {"a", "b c"}},
        {"program alone", std::vector<std::u16string>{u"C:\\Pagora.exe"}, {}},
        {"split fails", std::nullopt, {}},
        {"unpaired surrogate", std::vector<std::u16string>{u"p", u"a", u"x" + lone, u"c"}, {"a", "", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.commandLine = c.split;
        EXPECT_EQ(commandLineArguments(platform), c.expected);
    }
}

TEST(Console, AttachOrAllocateInTheRightCases)
{
    struct Case {
        const char *name;
        bool parent, debugger, alloc, reopenOut, reopenErr;
        std::vector<std::string> expected;
    };
    // Each step depends on the one before. An attached parent console ends the setup at once;
    // otherwise a console is allocated only under a debugger, and the streams are reopened only if
    // that succeeded. When reopening a stream fails, its `dup` call follows directly, and the two
    // sync calls still come last.
    const Case cases[] = {
        {"parent console", true, false, true, true, true, {"attachParentConsole"}},
        {"no console, no debugger",
         false,
         false,
         true,
         true,
         true,
         {"attachParentConsole", "isDebuggerPresent"}},
        {"debugger, alloc fails",
         false,
         true,
         false,
         true,
         true,
         {"attachParentConsole", "isDebuggerPresent", "allocConsole"}},
        {"debugger",
         false,
         true,
         true,
         true,
         true,
         {"attachParentConsole", "isDebuggerPresent", "allocConsole", "reopenStdout", "reopenStderr",
          "syncStdStreams", "resyncEngineOutput"}},
        {"debugger, reopening fails",
         false,
         true,
         true,
         false,
         false,
         {"attachParentConsole", "isDebuggerPresent", "allocConsole", "reopenStdout", "dup:1", "reopenStderr",
          "dup:2", "syncStdStreams", "resyncEngineOutput"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform platform;
        platform.parentConsole = c.parent;
        platform.debugger = c.debugger;
        platform.allocOk = c.alloc;
        platform.reopenOutOk = c.reopenOut;
        platform.reopenErrOk = c.reopenErr;
        FakeEngineState engine;
        // Closes the window from inside the loop, so that `runHost` can return.
        platform.loopBody = [](FakePlatform &p) { p.closeByUser(p.handleOf(0)); };
        runHost(platform, fakeFactory(engine), {});
        std::vector<std::string> console;
        // Console setup is the first thing `runHost` does, so the entries before `comInitialize`
        // are exactly the ones to compare.
        for (const std::string &entry : platform.log) {
            if (entry == "comInitialize")
                break;
            console.push_back(entry);
        }
        EXPECT_EQ(console, c.expected);
    }
}

TEST(RunHost, RunsTheLoopUntilTheWindowClosesAndExitsWithZero)
{
    FakePlatform platform;
    platform.commandLine = std::vector<std::u16string>{u"Pagora.exe", u"--flag", u"pagora://login-callback"};
    FakeEngineState engine;
    // The frame callback was stored during `createWindow`, before the loop starts, so it can be
    // called here. Visibility is checked before closing, while the window still exists.
    platform.loopBody = [&engine](FakePlatform &p) {
        engine.nextFrame(); // the module draws
        EXPECT_TRUE(p.windows.at(0).visible);
        p.closeByUser(p.handleOf(0));
    };
    EXPECT_EQ(runHost(platform, fakeFactory(engine), {}), 0);

    EXPECT_EQ(engine.project.assetsPath, u"data\\assets");
    EXPECT_EQ(engine.project.icuDataPath, u"data\\icudtl.dat");
    EXPECT_EQ(engine.project.modulePath, u"data\\app.so");
    EXPECT_EQ(engine.project.entryPoint, "");
    // The program name is dropped and the rest reaches the engine project in its original order,
    // including the link argument.
    EXPECT_EQ(engine.project.entryPointArguments,
              (std::vector<std::string>{"--flag", "pagora://login-callback"}));
    EXPECT_EQ(engine.releases, 1);

    const auto at = [&](const char *entry) { return platform.indexOf(entry); };
    // COM has to be up before the window and its plug-ins are created, and it is shut down only
    // after the quit has been posted.
    EXPECT_LT(at("comInitialize"), at("createWindow"));
    EXPECT_LT(at("createWindow"), at("loop"));
    EXPECT_LT(at("postQuit:0"), at("comUninitialize"));
    // The window object lives inside `runHost`, so it is already gone when the call returns, and
    // the class with it.
    EXPECT_EQ(Win32Window::activeWindowCount(), 0);
    EXPECT_FALSE(Win32Window::classRegistered());
}

TEST(RunHost, FailedCreationExitsWithOneWithoutLoopOrComUninitialize)
{
    // The first pass fails before a controller is asked for; the second gets a native window and
    // then fails because the controller has no view. Both must look the same from outside.
    for (bool nativeFails : {true, false}) {
        SCOPED_TRACE(nativeFails);
        FakePlatform platform;
        platform.failCreate = nativeFails;
        FakeEngineState engine;
        engine.hasView = false;
        EXPECT_EQ(runHost(platform, fakeFactory(engine), {}), 1);
        EXPECT_FALSE(platform.logged("loop"));
        EXPECT_FALSE(platform.logged("comUninitialize"));
        EXPECT_FALSE(platform.logged("showWindow"));
        // In the second pass a native window is destroyed on the way out, yet that must not post a
        // quit, as no loop is there to receive it.
        EXPECT_FALSE(platform.postedQuit.has_value());
        EXPECT_FALSE(Win32Window::classRegistered());
    }
}

} // namespace
