/*
 * Drives the host on real Qt: text encoding, command-line links, connectivity kinds, the native
 * plug-ins over their message channels, and complete runs of runHost against a temporary program
 * folder. A complete run combines ProgramFolder, which lays out the files, ModuleMode, which tells
 * the test module how to behave, and HostRun, whose timers watch the window while runHost blocks.
 * The test module reports back through dynamic properties on the shared application object, so
 * these must be cleared before each run. Plug-in tests need no module and talk to a Messenger
 * directly.
 */
#include "core/host_main.h"
#include "core/win32_window.h"
#include "plugins/native_plugins.h"
#include "qt/qt_engine.h"
#include "qt/qt_platform.h"

#include <embedding/view_controller.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace host;
using embedding::MethodResult;

namespace {

// One application serves the whole process; its argc and argv are static because it keeps
// referring to them. Quitting on the last closed window is off, so closing a window does not end
// the event loop by itself: the host has to ask for that, and its exit code is what the run tests
// look at.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "qt_host_test";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = [] {
        auto *a = new QApplication(argc, argv);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *instance;
}

// A program folder with data/app.so copied from `module` (none: no module at all).
struct ProgramFolder {
    explicit ProgramFolder(const char *module)
    {
        // The folders must exist before the copy, since QFile::copy does not create them.
        QDir(dir.path()).mkpath(QStringLiteral("data/assets"));
        if (module)
            QFile::copy(QString::fromUtf8(module), dir.filePath(QStringLiteral("data/app.so")));
    }
    QString path() const { return dir.path(); }
    // Deletes the folder on destruction, so a ProgramFolder has to stay in scope for the whole
    // run.
    QTemporaryDir dir;
};

// Selects the test module's behaviour for one scope and wipes what an earlier run left on the
// application object. Without that, testModuleRan could still read true and HostRun would close
// the window too early.
struct ModuleMode {
    explicit ModuleMode(const char *mode)
    {
        qputenv("PAGORA_TEST_MODULE", mode);
        for (const char *p : {"testModulePaints", "testModuleRan", "testModuleArguments", "testModuleAssets",
                              "testModuleFirstCall"})
            app().setProperty(p, QVariant());
    }
    ~ModuleMode() { qunsetenv("PAGORA_TEST_MODULE"); }
};

// Finds the top-level window that belongs to a running host. A HostWidget without an owner is
// passed over, so null means that no window logic is attached to any of them.
HostWidget *hostWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *host = qobject_cast<HostWidget *>(w); host && host->owner())
            return host;
    return nullptr;
}

// Sends one method call and returns its reply. The callback captures locals by reference, so the
// reply must come before invokeMethod returns. A missing reply fails the test and is turned into
// the error "no_reply", which lets the caller carry on with its checks.
MethodResult call(embedding::Messenger &messenger, const QString &channel, const QString &method,
                  const QVariant &arguments = {})
{
    std::optional<MethodResult> result;
    int replies = 0;
    messenger.invokeMethod(channel, method, arguments, [&](MethodResult r) {
        // Counted as well as stored, since a second reply would otherwise just replace the first
        // unnoticed.
        ++replies;
        result = std::move(r);
    });
    EXPECT_EQ(replies, 1) << channel.toStdString() << " " << method.toStdString();
    return result.value_or(MethodResult::error(QStringLiteral("no_reply"), {}));
}

TEST(Utf8, EncodingRejectsUnpairedSurrogates)
{
    struct Case {
        std::u16string text;
        std::string expected;
    };
    // U+00E9 becomes the two bytes C3 A9. U+1F600, held in UTF-16 as the pair D83D DE00, becomes
    // four bytes. A single lone surrogate empties the whole result, including the valid letters
    // around it.
    const Case cases[] = {
        {u"abc", "abc"},
        {u"b c", "b c"},
        {u"\u00e9", "\xC3\xA9"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"", ""},
        {std::u16string(u"a") + char16_t(0xD83D) + u"b", ""}, // high without low
        {std::u16string(u"a") + char16_t(0xDE00), ""},        // low alone
        {std::u16string(1, char16_t(0xD83D)), ""},            // high at the end
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtPlatform::encodeUtf8(c.text.c_str()), c.expected);
    EXPECT_EQ(QtPlatform::encodeUtf8(nullptr), "");
}

TEST(Utf8, ArgumentsThatAreNotUtf8BecomeEmptyAtTheirPosition)
{
    app();
    struct Case {
        std::string bytes;
        std::string expected;
    };
    // A rejected argument keeps its place as "", so those after it do not move up. C0 AF spells
    // "/" in two bytes where one is enough, ED A0 80 would decode to U+D800, and F4 90 80 80 to
    // U+110000, one past the last code point.
    const Case cases[] = {
        {"pagora://login-callback#a=1", "pagora://login-callback#a=1"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"bad\xFF", ""},
        {"\xC0\xAF", ""},         // overlong
        {"\xED\xA0\x80", ""},     // encoded surrogate
        {"\xE2\x82", ""},         // cut short
        {"\xF4\x90\x80\x80", ""}, // beyond U+10FFFF
    };
    // The program name comes first and is not among the arguments returned, so expected starts
    // without it.
    std::vector<std::string> argv{"Pagora"};
    std::vector<std::string> expected;
    for (const Case &c : cases) {
        argv.push_back(c.bytes);
        expected.push_back(c.expected);
    }
    QtPlatform platform(argv);
    EXPECT_EQ(commandLineArguments(platform), expected);
}

TEST(AppLinks, InitialLinkIsTheFirstAbsoluteUriWithALongSchemeOtherThanFile)
{
    struct Case {
        QStringList arguments;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{QStringLiteral("--verbose"), QStringLiteral("pagora://login-callback#access_token=x")},
         QStringLiteral("pagora://login-callback#access_token=x")},
        {{QStringLiteral("file:///tmp/a"), QStringLiteral("https://example.test/a")},
         QStringLiteral("https://example.test/a")},
        {{QStringLiteral("c:/Users/me")}, std::nullopt}, // one-letter scheme: a drive, not a link
        {{QStringLiteral("relative/path"), QStringLiteral("a b")}, std::nullopt},
        {{QStringLiteral("x-app://one"), QStringLiteral("pagora://two")}, QStringLiteral("x-app://one")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(initialLinkFrom(c.arguments), c.expected)
            << c.arguments.join(QLatin1Char(' ')).toStdString();
}

TEST(Connectivity, KindsComeFromInterfacesThatCarryTraffic)
{
    using T = QNetworkInterface::InterfaceType;
    // The baseline is an Ethernet interface that counts as connected. Most cases change one field
    // of it, which shows that this field alone flips the answer; with() takes its facts by value,
    // so up itself stays as it is.
    const InterfaceFacts up{T::Ethernet, true, true, false, true};
    auto with = [](InterfaceFacts f, auto change) {
        change(f);
        return f;
    };
    struct Case {
        const char *name;
        QList<InterfaceFacts> interfaces;
        QStringList expected;
    };
    // A kind is listed once however many interfaces have it: Ethernet, Wi-Fi and Ethernet again
    // give ethernet and wifi. With no usable interface the list is not empty but holds the single
    // word none.
    const Case cases[] = {
        {"nothing", {}, {QStringLiteral("none")}},
        {"loopback only", {{T::Loopback, true, true, true, true}}, {QStringLiteral("none")}},
        {"ethernet down", {with(up, [](auto &f) { f.up = false; })}, {QStringLiteral("none")}},
        {"not running", {with(up, [](auto &f) { f.running = false; })}, {QStringLiteral("none")}},
        {"no address", {with(up, [](auto &f) { f.hasAddress = false; })}, {QStringLiteral("none")}},
        {"ethernet and wifi, each once",
         {up, with(up, [](auto &f) { f.type = T::Wifi; }), up},
         {QStringLiteral("ethernet"), QStringLiteral("wifi")}},
        {"tunnel", {with(up, [](auto &f) { f.type = T::Virtual; })}, {QStringLiteral("vpn")}},
        {"unknown kind", {with(up, [](auto &f) { f.type = T::CanBus; })}, {QStringLiteral("other")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(connectionKindsFrom(c.interfaces), c.expected) << c.name;
}

// Registers the native plug-ins on a bare messenger with no engine behind it, anew for each test,
// so handlers set in one test do not leak into the next.
class Plugins : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        for (const PluginEntry &plugin : nativePlugins()) {
            // Each registrar is allocated on its own, so the pointer handed to a plug-in stays
            // valid when the vector grows.
            registrars.push_back(std::make_unique<embedding::PluginRegistrar>(QString::fromUtf8(plugin.name),
                                                                              messenger, nullptr));
            plugin.registerWith(registrars.back().get());
        }
    }
    // Declared before the registrars and therefore destroyed after them, because they refer to it.
    embedding::Messenger messenger;
    std::vector<std::unique_ptr<embedding::PluginRegistrar>> registrars;
};

TEST_F(Plugins, NineInOrderEachOnItsChannel)
{
    const auto plugins = nativePlugins();
    // A fatal check, since the loop below uses one index for both lists.
    ASSERT_EQ(plugins.size(), kNativePluginNames.size());
    for (std::size_t i = 0; i < plugins.size(); ++i) {
        EXPECT_STREQ(plugins[i].name, kNativePluginNames[i]);
        EXPECT_TRUE(messenger.hasHandler(QStringLiteral("pagora/") + QString::fromUtf8(plugins[i].name)));
    }
}

TEST_F(Plugins, UnofferedMethodsAnswerNotImplemented)
{
    // The plug-in channels have a handler, which has to refuse the unknown method itself; the last
    // channel has no handler at all. A caller sees NotImplemented either way.
    const std::pair<const char *, const char *> calls[] = {
        {"pagora/audio_player", "play"},        {"pagora/file_selector", "openFile"},
        {"pagora/push_core", "initializeCore"}, {"pagora/local_auth", "authenticate"},
        {"pagora/printing", "printPdf"},        {"pagora/permission_handler", "requestPermissions"},
        {"pagora/connectivity", "watch"},       {"pagora/url_launcher", "closeWebView"},
        {"pagora/app_links", "setLink"},        {"pagora/no_such_plugin", "anything"},
    };
    for (const auto &[channel, method] : calls)
        EXPECT_EQ(call(messenger, QString::fromUtf8(channel), QString::fromUtf8(method)).kind,
                  MethodResult::Kind::NotImplemented)
            << channel << " " << method;
}

TEST_F(Plugins, SettingsOpenerAnswersFalseAndLinksAnswerNoneWithoutOne)
{
    const MethodResult settings =
        call(messenger, QStringLiteral("pagora/permission_handler"), QStringLiteral("openAppSettings"));
    EXPECT_EQ(settings.kind, MethodResult::Kind::Success);
    EXPECT_EQ(settings.value, QVariant(false));
    for (const char *method : {"getInitialLink", "getLatestLink"}) {
        const MethodResult link =
            call(messenger, QStringLiteral("pagora/app_links"), QString::fromUtf8(method));
        EXPECT_EQ(link.kind, MethodResult::Kind::Success);
        // No link is a success with an invalid QVariant, which a caller can tell from an error and
        // from an empty string.
        EXPECT_FALSE(link.value.isValid()) << method; // started without a link
    }
}

TEST(AppLinksPlugin, AnswersTheLinkTheProgramWasStartedWith)
{
    embedding::Messenger messenger;
    // Built by hand because the fixture's registrars are given no arguments. "--x" is not a link,
    // so the second argument is the answer.
    embedding::PluginRegistrar registrar(
        QStringLiteral("app_links"), messenger, nullptr,
        {QStringLiteral("--x"), QStringLiteral("pagora://login-callback#t=1")});
    registerAppLinksPlugin(&registrar);
    for (const char *method : {"getInitialLink", "getLatestLink"}) {
        const MethodResult link =
            call(messenger, QStringLiteral("pagora/app_links"), QString::fromUtf8(method));
        EXPECT_EQ(link.kind, MethodResult::Kind::Success);
        EXPECT_EQ(link.value, QVariant(QStringLiteral("pagora://login-callback#t=1"))) << method;
    }
}

TEST_F(Plugins, ConnectivityCheckAnswersKnownKinds)
{
    const MethodResult result =
        call(messenger, QStringLiteral("pagora/connectivity"), QStringLiteral("check"));
    ASSERT_EQ(result.kind, MethodResult::Kind::Success);
    // The interfaces of the machine running the test decide the answer. The test can therefore
    // check just the vocabulary, and that none does not appear together with another kind.
    const QStringList kinds = result.value.toStringList();
    ASSERT_FALSE(kinds.isEmpty());
    const QStringList known{QStringLiteral("wifi"), QStringLiteral("ethernet"),  QStringLiteral("mobile"),
                            QStringLiteral("vpn"),  QStringLiteral("bluetooth"), QStringLiteral("other"),
                            QStringLiteral("none")};
    for (const QString &kind : kinds)
        EXPECT_TRUE(known.contains(kind)) << kind.toStdString();
    if (kinds.contains(QStringLiteral("none"))) {
        EXPECT_EQ(kinds.size(), 1);
    }
}

// Receives addresses in place of the desktop's own opener. QDesktopServices calls the slot by its
// name through the meta-object system, hence Q_OBJECT here and the moc include at the end.
class Opened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.push_back(url); }
};

TEST_F(Plugins, UrlLauncherChecksTheAddressAndHandsItToTheSystemOpener)
{
    Opened opened;
    // Both schemes used by the valid cases are redirected, so launch stays inside the process and
    // starts no browser or mail program.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &opened, "open");

    struct Case {
        QVariant argument;
        MethodResult::Kind kind; // of both calls
        bool launchable;
    };
    // The plug-in takes the address either as plain text or as a map with a "url" entry.
    const QVariantMap asMap{{QStringLiteral("url"), QStringLiteral("mailto:desk@library.test")}};
    const Case cases[] = {
        {QStringLiteral("https://example.test/a?b=c"), MethodResult::Kind::Success, true},
        {asMap, MethodResult::Kind::Success, true},
        {QStringLiteral("no scheme here"), MethodResult::Kind::Error, false},
        {QStringLiteral("https://exa mple.test"), MethodResult::Kind::Error, false},
        {QStringLiteral(""), MethodResult::Kind::Error, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument.toString().toStdString());
        const MethodResult can =
            call(messenger, QStringLiteral("pagora/url_launcher"), QStringLiteral("canLaunch"), c.argument);
        // canLaunch reports an unusable address as a successful false, whereas launch answers the
        // same address with an error. The expected kind is compared for launch.
        EXPECT_EQ(can.kind, MethodResult::Kind::Success);
        EXPECT_EQ(can.value, QVariant(c.launchable));
        // Taken before the launch, so the test can show that a refused address did not reach the
        // opener and an accepted one did so once.
        const qsizetype before = opened.urls.size();
        const MethodResult launched =
            call(messenger, QStringLiteral("pagora/url_launcher"), QStringLiteral("launch"), c.argument);
        EXPECT_EQ(launched.kind, c.kind);
        if (c.kind == MethodResult::Kind::Error) {
            EXPECT_EQ(launched.errorCode, QStringLiteral("bad_args"));
            EXPECT_EQ(opened.urls.size(), before);
        } else {
            EXPECT_EQ(launched.value, QVariant(true));
            EXPECT_EQ(opened.urls.size(), before + 1);
        }
    }
    // An argument of another shape is refused by both methods.
    for (const char *method : {"canLaunch", "launch"}) {
        const MethodResult bad =
            call(messenger, QStringLiteral("pagora/url_launcher"), QString::fromUtf8(method), QVariant(12));
        EXPECT_EQ(bad.kind, MethodResult::Kind::Error);
        EXPECT_EQ(bad.errorCode, QStringLiteral("bad_args"));
    }
    // URL handlers are registered for the whole process, so they are withdrawn before opened goes
    // out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

TEST(Embedding, MissingModuleOrEntryFailsTheViewController)
{
    app();
    struct Case {
        const char *name;
        const char *module;
    };
    const Case cases[] = {{"no module", nullptr}, {"no entry point", PAGORA_TEST_MODULE_NOENTRY}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder(c.module);
        ::testing::internal::CaptureStderr();
        auto controller =
            embedding::ViewController::create(640, 480,
                                              {folder.dir.filePath(QStringLiteral("data/app.so")),
                                               folder.dir.filePath(QStringLiteral("data/assets")),
                                               {}});
        const std::string err = ::testing::internal::GetCapturedStderr();
        // create() returns an object even when the module can't be started. The failure shows as a
        // null engine and view, which a caller has to check before using either.
        EXPECT_EQ(controller->engine(), nullptr);
        EXPECT_EQ(controller->view(), nullptr);
        EXPECT_NE(err.find("Failed to create view controller."), std::string::npos) << err;
    }
}

// Runs the program against a folder; closes the window once it is visible.
struct HostRun {
    int exitCode = -1;
    bool sawVisible = false;
    // The module's paint records, copied when the window was first seen visible. An entry of false
    // marks a paint made while the window was hidden.
    QVariantList paintsWhenShown;
    QRect geometry;
    QSize minimum;
    qreal ratio = 0;
    QString title;
    std::string err;

    // Blocks until runHost returns. The watch timer fires every 5 ms inside the event loop that
    // runHost runs, and closing the window from there is what ends a normal run. closeWhenEntryRan
    // is for a module whose window does not appear: the window is then closed once the module says
    // it has run.
    void run(const QString &folder, std::vector<std::string> argv, bool closeWhenEntryRan = false)
    {
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            HostWidget *window = hostWindow();
            // Early ticks may come before the window exists, and failed runs may not have one.
            if (!window)
                return;
            if (window->isVisible() && !sawVisible) {
                // Set first, so the values are sampled a single time. They are read before
                // close(), after which the window may be gone.
                sawVisible = true;
                paintsWhenShown = app().property("testModulePaints").toList();
                geometry = window->geometry();
                minimum = window->minimumSize();
                ratio = window->devicePixelRatioF();
                title = window->windowTitle();
                window->close();
            } else if (closeWhenEntryRan && app().property("testModuleRan").toBool()) {
                window->close();
            }
        });
        watch.start();
        // A safety net so a fault ends the run instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        // 99 differs from both exit codes the tests expect, so a run cut off after 30 s fails its
        // comparison instead of passing as a normal end.
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(30000);
        // The platform takes over argv, the program name included, and lives until run() returns,
        // so it outlasts the host.
        QtPlatform platform(std::move(argv));
        ::testing::internal::CaptureStderr();
        exitCode = runHost(platform, qtViewControllerFactory(folder), nativePlugins());
        err = ::testing::internal::GetCapturedStderr();
        watch.stop();
        guard.stop();
        // A run ended by the guard can leave its window behind. Closing it and delivering the
        // deferred deletions by hand keeps it from being found by the next test's hostWindow().
        if (HostWidget *left = hostWindow())
            left->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST(HostProgram, ShowsTheWindowAfterTheFirstFrameAndExitsWithZeroWhenClosed)
{
    app();
    ModuleMode mode("ok");
    ProgramFolder folder(PAGORA_TEST_MODULE_OK);
    HostRun run;
    // The module should see the three arguments after the program name, with "b c" still in one
    // piece.
    run.run(folder.path(), {"Pagora", "a", "b c", "pagora://login-callback"});

    EXPECT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(run.sawVisible);
    EXPECT_EQ(run.title, QStringLiteral("Pagora"));
    // In Qt's logical units whatever the screen's scale (also run with QT_SCALE_FACTOR set).
    EXPECT_EQ(run.geometry, QRect(10, 10, 1280, 720));
    EXPECT_EQ(run.minimum, QSize(1024, 640));
    // An unset factor counts as 1. With QT_SCALE_FACTOR set to 2 the ratio must be 2, while
    // position and size above keep the same numbers.
    EXPECT_DOUBLE_EQ(run.ratio, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
    // A frame was drawn before the window appeared, with the window still hidden.
    ASSERT_FALSE(run.paintsWhenShown.isEmpty());
    // The first record must be false: the host waits for a frame from the hidden view and shows
    // the window after it, so the user does not see an empty one.
    EXPECT_EQ(run.paintsWhenShown.first(), QVariant(false));

    EXPECT_EQ(
        app().property("testModuleArguments").toStringList(),
        (QStringList{QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("pagora://login-callback")}));
    EXPECT_EQ(app().property("testModuleAssets").toString(),
              QDir(folder.path()).filePath(QStringLiteral("data/assets")));
    // The plug-ins answered the module's very first call.
    EXPECT_EQ(app().property("testModuleFirstCall").toInt(), int(MethodResult::Kind::Success));
    EXPECT_EQ(hostWindow(), nullptr);
}

TEST(QtLayer, TitleBarFollowsThePaletteAndItsChanges)
{
    app();
    // The palette belongs to the whole application, so it is saved here and put back at the end
    // for the tests that follow.
    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    // Dark pairs window colour 20 with text F0, and light pairs F0 with 10, so background and text
    // swap their order of brightness between the two.
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    light.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));

    QtPlatform platform({"Pagora"});
    QApplication::setPalette(light);
    {
        // The inner scope ends the window before the original palette returns, so that last change
        // does not reach it.
        Win32Window window(platform);
        ASSERT_TRUE(window.createWindow(kWindowTitle, kWindowOrigin, kWindowSize));
        // The handle is an opaque pointer that the Qt platform made from a QWidget, so it can be
        // cast back to read the property.
        auto *widget = static_cast<QWidget *>(window.windowHandle());
        EXPECT_EQ(widget->property("pagoraDarkTitleBar"), QVariant(false));
        QApplication::setPalette(dark);
        // Pending events are processed before the property is read, so that a palette change
        // delivered through the loop has reached the window.
        QCoreApplication::processEvents();
        EXPECT_EQ(widget->property("pagoraDarkTitleBar"), QVariant(true));
        QApplication::setPalette(light);
        QCoreApplication::processEvents();
        EXPECT_EQ(widget->property("pagoraDarkTitleBar"), QVariant(false));
    }
    QApplication::setPalette(original);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HostProgram, ModuleThatDrawsNothingKeepsTheWindowHidden)
{
    app();
    ModuleMode mode("noroot");
    ProgramFolder folder(PAGORA_TEST_MODULE_OK);
    HostRun run;
    // The first frame is what shows the window, and a module without a root widget draws none. The
    // run therefore ends through closeWhenEntryRan, and closing the hidden window must give exit
    // code 0 as well.
    run.run(folder.path(), {"Pagora"}, true);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.sawVisible);
    // Proves that the window stayed hidden although the module's entry point ran, not because it
    // failed to load.
    EXPECT_TRUE(app().property("testModuleRan").toBool());
}

TEST(HostProgram, FailuresExitWithOneAndNeverShowTheWindow)
{
    app();
    struct Case {
        const char *name;
        const char *module;
        const char *mode;
        const char *message;
    };
    const Case cases[] = {
        {"no module", nullptr, "ok", "Failed to create view controller."},
        {"no entry point", PAGORA_TEST_MODULE_NOENTRY, "ok", "Failed to create view controller."},
        {"entry point fails", PAGORA_TEST_MODULE_OK, "fail", "failed with code 3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Mode and folder are rebuilt for each case and go away in reverse order at the end of the
        // pass, so no case sees the files or results of the one before.
        ModuleMode mode(c.mode);
        ProgramFolder folder(c.module);
        HostRun run;
        run.run(folder.path(), {"Pagora"});
        // The module's own code 3 appears in the message, while the host's exit code is 1 for each
        // kind of failure.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.sawVisible);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(hostWindow(), nullptr);
    }
}

} // namespace

#include "qt_host_test.moc"
