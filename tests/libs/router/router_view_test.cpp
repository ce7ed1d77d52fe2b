/*
 * Checks how a RouterView turns the moves of a Router into widgets: which page is current, when a
 * new one is built and when the old one goes away. The routes from config() make buttons named
 * after their path, so object names tell the pages apart and a Counter tells how often they were
 * built. No event loop runs here, so pages awaiting deferred deletion are flushed by hand, and
 * QPointer shows whether they are gone.
 */
#include "app_env.h"
#include "router/router.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pagora::router;

namespace {

class RouterViewTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
};

struct Counter {
    int builds = 0;
};

// self is a pointer to a pointer because the configuration is made before the router exists. The
// builders keep the addresses of counter and self, so both must outlive the router.
RouterConfig config(Counter *counter, Router **self = nullptr)
{
    RouterConfig c;
    c.initialLocation = "/a";
    // Makes a route whose button leads to target when self is given. Everything is captured by
    // value, as the builder runs after this function has returned.
    auto make = [counter, self](const QString &name, const QString &target) {
        return Route{name, [counter, self, name, target](const RouteState &) -> QWidget * {
                         ++counter->builds;
                         auto *button = new QPushButton(name);
                         button->setObjectName(name);
                         if (self) {
                             // Naming the button as context ties the connection to its life. *self
                             // is read at the click, by which time the test has set it.
                             QObject::connect(button, &QPushButton::clicked, button,
                                              [self, target] { (*self)->go(target); });
                         }
                         return button;
                     }};
    };
    // The two plain pages point at each other, and so do the two in the shell. The last route in
    // the shell and "/empty" return null in place of a page.
    c.routes = {make("/a", "/b"), make("/b", "/a"),
                ShellRoute{[](const RouteState &s, QWidget *child) -> QWidget * {
                               auto *frame = new QWidget;
                               frame->setObjectName("frame:" + s.path);
                               child->setParent(frame);
                               return frame;
                           },
                           {make("/s/one", "/s/two"), make("/s/two", "/s/one"),
                            Route{"/s/none", [](const RouteState &) -> QWidget * { return nullptr; }}}},
                Route{"/empty", [](const RouteState &) -> QWidget * { return nullptr; }}};
    return c;
}

TEST_F(RouterViewTest, EveryNavigationShowsAFreshPageAndDropsTheOldOne)
{
    Counter counter;
    Router router(config(&counter));
    RouterView view(&router);
    // A QPointer turns null when its widget is destroyed, which a raw pointer could not show.
    QPointer<QWidget> first = view.currentPage();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), "/a");

    router.go("/b");
    router.go("/a"); // same path as the first page: still a new page
    QPointer<QWidget> third = view.currentPage();
    EXPECT_NE(third.data(), first.data());
    EXPECT_EQ(third->objectName(), "/a");
    // Three builds for "/a", "/b" and "/a" again: pages are not cached by path.
    EXPECT_EQ(counter.builds, 3);

    // Deferred deletions are carried out by a running event loop or by naming their event type
    // explicitly, as here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_TRUE(third);
    EXPECT_EQ(third->parentWidget(), &view);
}

// A refresh without a redirect ends where it began, so the very same widget has to survive, along
// with whatever a user had typed into it.
TEST_F(RouterViewTest, RefreshThatStaysKeepsThePage)
{
    Counter counter;
    Listenable refresh;
    RouterConfig c = config(&counter);
    c.refreshListenable = &refresh;
    Router router(std::move(c));
    RouterView view(&router);
    QWidget *page = view.currentPage();
    refresh.notifyListeners();
    EXPECT_EQ(view.currentPage(), page);
    EXPECT_EQ(counter.builds, 1);
}

TEST_F(RouterViewTest, PageMayNavigateFromItsOwnButton)
{
    Counter counter;
    Router *self = nullptr;
    Router router(config(&counter, &self));
    // Set before the click, which is the first moment the handler reads it.
    self = &router;
    RouterView view(&router);
    auto *button = qobject_cast<QPushButton *>(view.currentPage());
    ASSERT_NE(button, nullptr);
    QPointer<QPushButton> guard(button);
    // click() emits synchronously, so the view swaps the page while that page's own signal is
    // still on the stack. Deleting it on the spot would destroy the sender in mid-emission; the
    // page therefore goes with the flush below.
    button->click(); // the handler runs on the page that is being replaced
    EXPECT_EQ(router.currentLocation(), "/b");
    EXPECT_EQ(view.currentPage()->objectName(), "/b");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(RouterViewTest, ShellIsBuiltAfreshAroundEachNestedPage)
{
    Counter counter;
    Router router(config(&counter));
    // The router moves before the view exists, so the view must take up the router's present
    // location when it is constructed.
    router.go("/s/one");
    RouterView view(&router);
    QWidget *frame = view.currentPage();
    EXPECT_EQ(frame->objectName(), "frame:/s/one");
    ASSERT_NE(frame->findChild<QPushButton *>("/s/one"), nullptr);
    router.go("/s/two");
    // Both paths share one shell route, yet the frame is a new widget: it was built with the state
    // of its own nested page.
    EXPECT_NE(view.currentPage(), frame);
    EXPECT_EQ(view.currentPage()->objectName(), "frame:/s/two");
    EXPECT_NE(view.currentPage()->findChild<QPushButton *>("/s/two"), nullptr);
    router.go("/s/none"); // a missing nested page still gets its frame
    EXPECT_EQ(view.currentPage()->objectName(), "frame:/s/none");
}

TEST_F(RouterViewTest, WrapperSurroundsEveryPageAndAMissingPageBecomesAnEmptyBox)
{
    Counter counter;
    Router router(config(&counter));
    RouterView view(&router);
    QList<QWidget *> wrapped;
    // Setting a wrapper takes effect on the page now shown, without waiting for the next
    // navigation, as the checks right after it prove.
    view.setPageWrapper([&wrapped](QWidget *page) -> QWidget * {
        wrapped << page;
        auto *host = new QWidget;
        host->setObjectName("host");
        // The wrapper is called even when the route gave no page, so it has to cope with null.
        if (page)
            page->setParent(host);
        return host;
    });
    EXPECT_EQ(view.currentPage()->objectName(), "host");
    ASSERT_EQ(wrapped.size(), 1);
    EXPECT_EQ(wrapped.last()->objectName(), "/a");

    router.go("/empty");
    ASSERT_EQ(wrapped.size(), 2);
    EXPECT_EQ(wrapped.last(), nullptr);
    EXPECT_EQ(view.currentPage()->objectName(), "host");

    view.setPageWrapper({});
    ASSERT_NE(view.currentPage(), nullptr); // empty box without a wrapper too
    EXPECT_EQ(view.currentPage()->parentWidget(), &view);
}

TEST_F(RouterViewTest, ErrorPageIsShownForAnUnknownPath)
{
    Counter counter;
    Router router(config(&counter));
    RouterView view(&router);
    std::vector<QWidget *> changes;
    // Connected after the view has shown its first page, so the list holds just the change caused
    // by the unknown path.
    QObject::connect(&view, &RouterView::pageChanged, [&](QWidget *w) { changes.push_back(w); });
    router.go("/missing");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(view.currentPage()->objectName(), "routerErrorPage");
}

} // namespace
