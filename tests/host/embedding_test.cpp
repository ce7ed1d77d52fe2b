/*
 * Tests the embedding library where no module can be loaded: message routing by channel, when a
 * view draws while hidden or visible, the one-shot next-frame callback, and what a module host
 * still answers once its engine is gone. Widget tests first create the process-wide application
 * object, then spin the event loop until enough frame signals have arrived, because a requested
 * frame is drawn from the loop and not inside the request.
 */
#include <embedding/engine.h>
#include <embedding/messenger.h>
#include <embedding/view.h>
#include <embedding/view_controller.h>

#include <QApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using embedding::Messenger;
using embedding::MethodReply;
using embedding::MethodResult;

namespace {

// QApplication keeps referring to argc and argv, so they are static and live as long as it does.
// The instance is made on first use and stays until the process ends.
QApplication &app()
{
    static int argc = 1;
    static char name[] = "embedding_test";
    static char *argv[] = {name, nullptr};
    static QApplication *instance = new QApplication(argc, argv);
    return *instance;
}

// Runs the event loop until `done` holds (or a generous safety limit passes).
template <typename F> bool spinUntil(F done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    // The loop is the timer's context object, so a limit that has not fired yet is dropped when
    // the function returns.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    poll.start(1);
    // A condition that already holds skips the loop. Otherwise the loop ends on the first 1 ms
    // poll that finds it true or after 10 s, and the final check tells the two apart.
    if (!done())
        loop.exec();
    return done();
}

TEST(Messenger, RoutesCallsToTheChannelsHandler)
{
    Messenger messenger;
    std::vector<std::string> seen;
    auto handler = [&seen](const char *tag) {
        return [&seen, tag](const QString &method, const QVariant &arguments, MethodReply reply) {
            seen.push_back(std::string(tag) + ":" + method.toStdString() + ":" +
                           arguments.toString().toStdString());
            reply(MethodResult::success(QString::fromUtf8(tag)));
        };
    };
    auto invoke = [&messenger](const char *channel) {
        std::vector<MethodResult> replies;
        messenger.invokeMethod(QString::fromUtf8(channel), QStringLiteral("m"), QStringLiteral("x"),
                               [&replies](MethodResult r) { replies.push_back(r); });
        // The callback writes to a local vector, so the reply has to arrive before invokeMethod
        // returns, and exactly once.
        EXPECT_EQ(replies.size(), 1u);
        return replies.empty() ? MethodResult::error(QStringLiteral("none"), {}) : replies.front();
    };

    EXPECT_EQ(invoke("a").kind, MethodResult::Kind::NotImplemented);

    messenger.setMethodHandler(QStringLiteral("a"), handler("first"));
    EXPECT_EQ(invoke("a").value, QVariant(QStringLiteral("first")));
    messenger.setMethodHandler(QStringLiteral("a"), handler("second")); // replaces
    EXPECT_EQ(invoke("a").value, QVariant(QStringLiteral("second")));
    EXPECT_EQ(invoke("b").kind, MethodResult::Kind::NotImplemented);
    messenger.setMethodHandler(QStringLiteral("a"), {}); // removes
    EXPECT_FALSE(messenger.hasHandler(QStringLiteral("a")));
    EXPECT_EQ(invoke("a").kind, MethodResult::Kind::NotImplemented);
    // Five invocations leave two entries: the three answered with NotImplemented reached no
    // handler.
    EXPECT_EQ(seen, (std::vector<std::string>{"first:m:x", "second:m:x"}));

    // A caller that wants no reply still reaches the handler, which may reply.
    messenger.setMethodHandler(QStringLiteral("c"), handler("third"));
    messenger.invokeMethod(QStringLiteral("c"), QStringLiteral("m"), QStringLiteral("y"), {});
    // With neither a handler nor a reply callback the call simply returns, and the last entry is
    // still the one from channel c.
    messenger.invokeMethod(QStringLiteral("none"), QStringLiteral("m"), {}, {});
    EXPECT_EQ(seen.back(), "third:m:y");
}

// Counts real paint events, so a test can compare them with the frameDrawn signals.
class Painted : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(View, HiddenViewDrawsOneFrameOffScreenPerRequest)
{
    app();
    embedding::View view;
    view.resize(320, 200);
    QSignalSpy frames(&view, &embedding::View::frameDrawn);
    auto *root = new Painted;
    // Setting a root already schedules a frame. The explicit request that follows merges with it,
    // so one frame and one paint come out of two triggers.
    view.setRootWidget(root);
    view.requestFrame(); // joins the pending one
    ASSERT_TRUE(spinUntil([&] { return frames.count() >= 1; }));
    // One more turn of the loop would bring out a second frame, had one been queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.count(), 1);
    EXPECT_EQ(root->paints, 1);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(root->size(), QSize(320, 200));

    view.requestFrame();
    ASSERT_TRUE(spinUntil([&] { return frames.count() >= 2; }));
    EXPECT_EQ(root->paints, 2);
}

TEST(View, VisibleViewReportsItsOwnPaints)
{
    app();
    embedding::View view;
    view.resize(320, 200);
    auto *root = new Painted;
    view.setRootWidget(root);
    QSignalSpy frames(&view, &embedding::View::frameDrawn);
    view.show();
    ASSERT_TRUE(spinUntil([&] { return frames.count() >= 1; }));
    // Showing may paint more than once, so the next frame is measured against the current count,
    // not a fixed number.
    const int before = frames.count();
    view.requestFrame();
    ASSERT_TRUE(spinUntil([&] { return frames.count() > before; }));
    view.resize(400, 300);
    // Checked without turning the loop: the root follows the visible view's size within resize()
    // itself.
    EXPECT_EQ(root->size(), QSize(400, 300));
}

TEST(View, NoRootNoFrame)
{
    app();
    embedding::View view;
    QSignalSpy frames(&view, &embedding::View::frameDrawn);
    view.requestFrame();
    QCoreApplication::processEvents();
    // The second turn would deliver a frame that was posted during the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(frames.count(), 0);
}

TEST(Engine, NextFrameCallbackRunsOnceAndRegistrarsAreKeptPerName)
{
    app();
    embedding::View view;
    view.resize(100, 100);
    embedding::Engine engine(
        {QStringLiteral("/nonexistent/app.so"), QStringLiteral("/nonexistent/assets"), {QStringLiteral("a")}},
        &view);
    QString error;
    // A failed load reports its reason as text and leaves the engine usable for the callback and
    // registrar checks below.
    EXPECT_FALSE(engine.load(&error));
    EXPECT_FALSE(error.isEmpty());

    int calls = 0;
    // Set before there is a root, so it waits for the first frame. It is used up there, which is
    // why calls stays at 1 after two frames.
    engine.setNextFrameCallback([&calls] { ++calls; });
    auto *root = new Painted;
    engine.setRootWidget(root);
    QSignalSpy frames(&view, &embedding::View::frameDrawn);
    ASSERT_TRUE(spinUntil([&] { return frames.count() >= 1; }));
    view.requestFrame();
    ASSERT_TRUE(spinUntil([&] { return frames.count() >= 2; }));
    EXPECT_EQ(calls, 1);

    embedding::PluginRegistrar *first = engine.pluginRegistrar(QStringLiteral("connectivity"));
    // Asking again by the same name gives the same registrar; another name gets its own. Each
    // channel name is the plug-in name behind "pagora/".
    EXPECT_EQ(engine.pluginRegistrar(QStringLiteral("connectivity")), first);
    EXPECT_NE(engine.pluginRegistrar(QStringLiteral("printing")), first);
    EXPECT_EQ(first->channelName(), QStringLiteral("pagora/connectivity"));
    EXPECT_EQ(first->arguments(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(&first->messenger(), &engine.messenger());
}

} // namespace

namespace {

TEST(Engine, ModuleHostOutlivesTheEngine)
{
    app();
    embedding::ModuleHost *host = nullptr;
    QPointer<QWidget> late;
    {
        embedding::View view;
        embedding::Engine engine({QStringLiteral("/nonexistent/app.so"), QStringLiteral("/assets"), {}},
                                 &view);
        // The host pointer is used after the inner scope has destroyed engine and view. The
        // handler set through the engine goes with them, so the same call answers Success inside
        // the scope and NotImplemented after it.
        host = engine.moduleHost();
        embedding::PluginRegistrar *registrar = engine.pluginRegistrar(QStringLiteral("connectivity"));
        registrar->messenger().setMethodHandler(
            registrar->channelName(),
            [](const QString &, const QVariant &, MethodReply reply) { reply(MethodResult::success(true)); });
        std::optional<MethodResult> before;
        host->messenger().invokeMethod(QStringLiteral("pagora/connectivity"), QStringLiteral("check"), {},
                                       [&before](MethodResult r) { before = r; });
        ASSERT_TRUE(before);
        EXPECT_EQ(before->kind, MethodResult::Kind::Success);
    }
    // What the module kept still answers, without plug-ins or a view.
    std::optional<MethodResult> after;
    host->messenger().invokeMethod(QStringLiteral("pagora/connectivity"), QStringLiteral("check"), {},
                                   [&after](MethodResult r) { after = r; });
    ASSERT_TRUE(after);
    EXPECT_EQ(after->kind, MethodResult::Kind::NotImplemented);
    EXPECT_EQ(host->assetsPath(), QStringLiteral("/assets"));
    late = new QWidget;
    host->setRootWidget(late);
    // A host without a view still takes over the widget and disposes of it. No event loop runs
    // here, so pending deferred deletions are delivered by hand; the QPointer turns null once the
    // widget is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(late.isNull());
}

} // namespace
