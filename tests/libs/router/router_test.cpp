/*
 * Exercises a Router without any view around it. A test fills a RouterConfig, moves or copies it
 * into a Router, navigates with go() or a refresh signal, and reads back the current location,
 * state and error. Pages are built just where their contents or build counts matter, through
 * build(), which takes ownership of the widget. The widgets from page() and table() keep the state
 * their builders received, so a test can look at what the router handed over. Redirect callbacks
 * that record something capture test locals by reference, so those locals are declared before the
 * Router and outlive it.
 */
#include "app_env.h"
#include "router/router.h"

#include "async/exception.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace pagora::router;

namespace {

// A page that records what it was built with.
class Page : public QLabel {
public:
    Page(const QString &name, const RouteState &state) : QLabel(name), name(name), state(state) {}
    QString name;
    RouteState state;
};

// Plays the part of a shell: it keeps the path and the child it was given, so a test can check
// both without searching the widget tree.
class Frame : public QWidget {
public:
    Frame(const RouteState &state, QWidget *child) : path(state.path), child(child)
    {
        // The child belongs to the frame from here on, so deleting the frame deletes the nested
        // page with it. Without a parent the page would leak when build()'s pointer frees the
        // frame.
        child->setParent(this);
    }
    QString path;
    QWidget *child;
};

// Counts builder runs per route path. A path that was not built has no entry, which is why tests
// ask with count() and not with operator[], which would insert one.
struct Built {
    std::map<QString, int> counts;
};

// The path serves as route, page text and counter key at once. The builder copies it, since it
// runs long after this call has returned, but it keeps just the address of built, which therefore
// has to outlive the router.
Route page(const QString &path, Built *built = nullptr, const QString &key = {})
{
    return Route{path,
                 [path, built](const RouteState &s) -> QWidget * {
                     // Tests that don't count pass no Built, so the pointer may be null.
                     if (built)
                         ++built->counts[path];
                     return new Page(path, s);
                 },
                 key};
}

// Three routes stand outside the shell and four inside it. Two of the nested ones carry an
// identity key, and the rest leave it empty.
std::vector<RouteEntry> table(Built *built = nullptr)
{
    return {
        page("/splash", built),
        page("/login", built),
        ShellRoute{[](const RouteState &s, QWidget *child) -> QWidget * { return new Frame(s, child); },
                   {page("/admin", built), page("/admin/books", built),
                    page("/admin/circulation", built, "admin_circulation_screen"),
                    page("/admin/reservations", built, "admin_reservations_screen")}},
        page("/student", built),
    };
}

class RouterTest : public ::testing::Test {
protected:
    // Qt demands an application object before the first QWidget is constructed, so this runs ahead
    // of each test body.
    void SetUp() override { testApp(); }

    // The builder returns a bare pointer without a parent. Wrapping it here frees the page, and a
    // frame with its child, at the end of the test or at once if the result is dropped.
    static std::unique_ptr<QWidget> build(const Router &r)
    {
        return std::unique_ptr<QWidget>(r.buildCurrentPage());
    }
};

TEST_F(RouterTest, LocationsMatchExactlyAndCaseSensitively)
{
    struct Case {
        QString location;
        bool found;
        QString path;
    };
    // The misses differ from a real route in one respect each: letter case, a trailing slash, a
    // shortened last segment, an extra segment, nothing at all. Their path column is filled too,
    // because a failed lookup still reports the location and path that were asked for.
    const Case cases[] = {
        {"/login", true, "/login"},
        {"/admin/books", true, "/admin/books"},
        {"/admin/books?page=2", true, "/admin/books"},
        {"/Login", false, "/Login"},
        {"/login/", false, "/login/"},
        {"/admin/book", false, "/admin/book"},
        {"/admin/books/extra", false, "/admin/books/extra"},
        {"", false, ""},
    };
    RouterConfig config;
    config.initialLocation = "/splash";
    config.routes = table();
    Router r(std::move(config));
    for (const Case &k : cases) {
        // One router runs through all the rows, so a hit after a miss would also show an error
        // that was not cleared, and the reverse.
        r.go(k.location);
        EXPECT_EQ(r.currentLocation(), k.location);
        EXPECT_EQ(r.currentState().path, k.path) << k.location.toStdString();
        EXPECT_EQ(!r.currentError().has_value(), k.found) << k.location.toStdString();
        if (!k.found) {
            EXPECT_EQ(r.currentError()->kind, RouterError::Kind::NotFound);
        }
    }
}

TEST_F(RouterTest, QueryIsParsedForTheBuilder)
{
    struct Case {
        QString location;
        QString path;
        QMap<QString, QString> query;
    };
    // A key without "=" is present with an empty value, a repeated key keeps its last value, and a
    // fragment belongs to neither path nor query. Splitting comes before decoding: "q=a%26b"
    // yields the single value "a&b" and not a second key "b".
    const Case cases[] = {
        {"/x", "/x", {}},
        {"/x?y=1", "/x", {{"y", "1"}}},
        {"/x?y=1&z=a%20b", "/x", {{"y", "1"}, {"z", "a b"}}},
        {"/x?flag", "/x", {{"flag", ""}}},
        {"/x?y=1&y=2", "/x", {{"y", "2"}}},
        {"/x#part", "/x", {}},
        {"/x?q=a%26b#part", "/x", {{"q", "a&b"}}},
    };
    for (const Case &k : cases) {
        const RouteState s = RouteState::parse(k.location);
        EXPECT_EQ(s.location, k.location);
        EXPECT_EQ(s.path, k.path) << k.location.toStdString();
        EXPECT_EQ(s.query, k.query) << k.location.toStdString();
    }

    // The second half checks that the same parsing reaches a page builder: "%2Fadmin" arrives as
    // "/admin".
    RouterConfig config;
    config.initialLocation = "/login?next=%2Fadmin";
    config.routes = table();
    Router r(std::move(config));
    auto w = build(r);
    // Page has no Q_OBJECT macro, so qobject_cast cannot tell it from a QLabel; dynamic_cast can.
    auto *p = dynamic_cast<Page *>(w.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->state.query.value("next"), "/admin");
}

TEST_F(RouterTest, ShellFramesItsPagesWithTheCurrentPath)
{
    RouterConfig config;
    config.initialLocation = "/admin/books?page=3";
    config.routes = table();
    Router r(std::move(config));
    auto w = build(r);
    auto *frame = dynamic_cast<Frame *>(w.get());
    ASSERT_NE(frame, nullptr);
    // The shell builder gets the state of the nested page, with the query already cut from the
    // path.
    EXPECT_EQ(frame->path, "/admin/books");
    auto *inner = dynamic_cast<Page *>(frame->child);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->name, "/admin/books");
    EXPECT_EQ(inner->parentWidget(), frame);

    r.go("/student");
    // The earlier widget w stays alive here, because build() gave it to the test and the router's
    // move does not touch it.
    auto top = build(r);
    EXPECT_EQ(dynamic_cast<Frame *>(top.get()), nullptr); // outside the shell: no frame
    EXPECT_NE(dynamic_cast<Page *>(top.get()), nullptr);
}

TEST_F(RouterTest, IdentityKeysTellApartRoutesOfTheSameScreen)
{
    RouterConfig config;
    config.initialLocation = "/admin/circulation";
    config.routes = table();
    Router r(std::move(config));
    // The key comes from the route that matched, not from the path. The last step, to a route
    // without a key, shows that the previous key does not linger.
    EXPECT_EQ(r.currentState().identityKey, "admin_circulation_screen");
    r.go("/admin/reservations");
    EXPECT_EQ(r.currentState().identityKey, "admin_reservations_screen");
    r.go("/admin");
    EXPECT_EQ(r.currentState().identityKey, "");
}

TEST_F(RouterTest, RedirectRunsBeforeNavigationAndSeesThePathWithoutQuery)
{
    Built built;
    QStringList asked;
    RouterConfig config;
    config.initialLocation = "/splash";
    config.routes = table(&built);
    config.redirect = [&](const RouteState &s) -> std::optional<QString> {
        asked << s.path;
        // The prefix test also covers "/admin/books", so a single rule guards the whole shell.
        if (s.path.startsWith("/admin"))
            return QStringLiteral("/login");
        return std::nullopt;
    };
    Router r(std::move(config));
    // The constructor has already consulted the redirect at this point, before any go().
    EXPECT_EQ(asked, QStringList{"/splash"}); // the initial location too
    r.go("/admin/books?page=2");
    EXPECT_EQ(r.currentLocation(), "/login");
    // The target of a redirect is asked about as well. "/admin/books" answers "/login", then
    // "/login" answers nothing, and that ends the chain.
    EXPECT_EQ(asked, (QStringList{"/splash", "/admin/books", "/login"}));
    // The page is dropped right away; the call is made for its effect on the counters.
    build(r);
    EXPECT_EQ(built.counts.count("/admin/books"), 0u); // the page left is never built
}

// The redirect here answers "/login" for whatever it is asked, so it would run forever if an
// answer naming the present page counted as a move. The comparison ignores the query:
// "/login?from=mail" answered with "/login" stays as entered.
TEST_F(RouterTest, AnswerEqualToTheLocationEnteredIsStaying)
{
    int calls = 0;
    RouterConfig config;
    config.initialLocation = "/splash";
    config.routes = table();
    config.redirect = [&](const RouteState &) -> std::optional<QString> {
        ++calls;
        return QStringLiteral("/login");
    };
    Router r(std::move(config));
    EXPECT_EQ(r.currentLocation(), "/login");
    EXPECT_FALSE(r.currentError());
    for (const QString &entered : {QStringLiteral("/login"), QStringLiteral("/login?from=mail")}) {
        // The constructor, or the previous round, has already raised the counter. From zero, one
        // call per go() shows that the answer is not followed by a second round.
        calls = 0;
        r.go(entered);
        EXPECT_EQ(calls, 1) << entered.toStdString();
        EXPECT_EQ(r.currentLocation(), entered); // the query stays with the page
        EXPECT_FALSE(r.currentError());
    }
}

TEST_F(RouterTest, RedirectChainsUpToTheLimitAndFailsBeyondIt)
{
    struct Case {
        int chainLength; // redirects /r0 -> /r1 -> ... -> /rN (a page)
        int limit;
        bool ok;
    };
    // The limit itself is still allowed: five redirects with limit 5 arrive, a sixth fails. Limit
    // 0 forbids even one redirect, while a chain of length 0 has none to count.
    const Case cases[] = {{0, 5, true},  {1, 5, true},  {5, 5, true},
                          {6, 5, false}, {2, 1, false}, {1, 0, false}};
    for (const Case &k : cases) {
        RouterConfig config;
        config.initialLocation = "/r0";
        config.redirectLimit = k.limit;
        // N redirects need N + 1 routes, because the last one is the page where the chain ends.
        for (int i = 0; i <= k.chainLength; ++i)
            config.routes.push_back(page(QStringLiteral("/r%1").arg(i)));
        const int last = k.chainLength;
        config.redirect = [last](const RouteState &s) -> std::optional<QString> {
            // Dropping the two characters "/r" leaves the number: "/r3" gives 3, and while 3 is
            // below last the answer is "/r4".
            const int i = s.path.mid(2).toInt();
            if (i < last)
                return QStringLiteral("/r%1").arg(i + 1);
            return std::nullopt;
        };
        Router r(std::move(config));
        const auto label = QStringLiteral("chain %1 limit %2").arg(k.chainLength).arg(k.limit).toStdString();
        EXPECT_EQ(!r.currentError().has_value(), k.ok) << label;
        if (k.ok) {
            EXPECT_EQ(r.currentLocation(), QStringLiteral("/r%1").arg(k.chainLength)) << label;
        } else {
            EXPECT_EQ(r.currentError()->kind, RouterError::Kind::RedirectLimit) << label;
            // A chain that breaks off leaves the router at the location first entered, not at the
            // step where it stopped.
            EXPECT_EQ(r.currentLocation(), "/r0") << label;
        }
    }
}

TEST_F(RouterTest, RedirectLoopIsAnErrorNotAHang)
{
    RouterConfig config;
    config.initialLocation = "/splash";
    config.routes = table();
    // Set far above the two steps of the loop, so that the loop check has to end the navigation
    // and not the limit.
    config.redirectLimit = 100;
    config.redirect = [](const RouteState &s) -> std::optional<QString> {
        if (s.path == "/admin")
            return QStringLiteral("/login");
        if (s.path == "/login")
            return QStringLiteral("/admin");
        return std::nullopt;
    };
    Router r(std::move(config));
    r.go("/admin");
    ASSERT_TRUE(r.currentError());
    EXPECT_EQ(r.currentError()->kind, RouterError::Kind::RedirectLoop);
    // The chain lists the answers and not the starting point: "/admin" led to "/login", which led
    // back to "/admin", a location already visited.
    EXPECT_EQ(r.currentError()->redirectChain, (QStringList{"/login", "/admin"}));
    auto w = build(r);
    EXPECT_NE(w->findChild<QLabel *>("routerErrorMessage")->text().indexOf("loop"), -1);
}

// An exception from the callback does not escape from go(); it becomes an error state whose
// message holds the exception's type name and text.
TEST_F(RouterTest, ThrowingRedirectShowsTheErrorPage)
{
    RouterConfig config;
    config.initialLocation = "/splash";
    config.routes = table();
    config.redirect = [](const RouteState &s) -> std::optional<QString> {
        if (s.path == "/login")
            throw pagora::Exception("no state");
        return std::nullopt;
    };
    Router r(std::move(config));
    r.go("/login");
    ASSERT_TRUE(r.currentError());
    EXPECT_EQ(r.currentError()->kind, RouterError::Kind::RedirectFailed);
    EXPECT_TRUE(r.currentError()->message.contains("Exception: no state"));
}

TEST_F(RouterTest, UnknownPathShowsTheDefaultOrTheGivenErrorPage)
{
    RouterConfig config;
    config.initialLocation = "/nowhere";
    config.routes = table();
    // Copied, not moved, because the same configuration is extended and used again for the second
    // router below.
    Router plain(config);
    auto w = build(plain);
    ASSERT_NE(w->findChild<QLabel *>("routerErrorTitle"), nullptr);
    EXPECT_EQ(w->findChild<QLabel *>("routerErrorTitle")->text(), "Page Not Found");
    EXPECT_TRUE(w->findChild<QLabel *>("routerErrorMessage")->text().contains("/nowhere"));

    config.errorBuilder = [](const RouteState &s, const RouterError &e) -> QWidget * {
        return new QLabel(QStringLiteral("custom %1 %2").arg(s.path).arg(int(e.kind)));
    };
    Router custom(config);
    auto c = build(custom);
    // The 0 is the numeric value of the error kind, so this expectation depends on the order of
    // that enumeration.
    EXPECT_EQ(qobject_cast<QLabel *>(c.get())->text(), "custom /nowhere 0");
}

// Each notification asks the redirect about the current location again. The three rounds are:
// signed out at "/login", stay; signed in at "/login", go to "/admin"; signed out at "/admin", go
// back to "/login".
TEST_F(RouterTest, RefreshSignalReRunsTheRedirectForTheCurrentLocation)
{
    bool signedIn = false;
    Listenable refresh;
    RouterConfig config;
    config.initialLocation = "/login";
    config.routes = table();
    // The configuration holds just the address, so the Listenable is declared before the router
    // and is destroyed after it.
    config.refreshListenable = &refresh;
    config.redirect = [&](const RouteState &s) -> std::optional<QString> {
        if (signedIn && s.path == "/login")
            return QStringLiteral("/admin");
        if (!signedIn && s.path.startsWith("/admin"))
            return QStringLiteral("/login");
        return std::nullopt;
    };
    Router r(std::move(config));
    QStringList moves;
    // Connected after construction, so the initial location is not among the recorded moves.
    QObject::connect(&r, &Router::locationChanged, [&](const QString &l) { moves << l; });

    refresh.notifyListeners(); // nothing changed: stays, no navigation
    EXPECT_TRUE(moves.isEmpty());
    signedIn = true;
    refresh.notifyListeners();
    signedIn = false;
    refresh.notifyListeners();
    EXPECT_EQ(moves, (QStringList{"/admin", "/login"}));
}

// The redirect itself signs in, notifies and asks for "/student" while a navigation is running. If
// that request were judged by the state from before, it would end at "/login"; run afterwards, it
// sees signedIn set and stays at "/student".
TEST_F(RouterTest, NavigationRequestedDuringANavigationRunsAfterItOnTheNewestState)
{
    Listenable refresh;
    bool signedIn = false;
    Router *router = nullptr;
    RouterConfig config;
    config.initialLocation = "/splash";
    config.routes = table();
    config.refreshListenable = &refresh;
    config.redirect = [&](const RouteState &s) -> std::optional<QString> {
        // router is still null while the constructor asks about "/splash", so this branch waits
        // for the explicit go() below.
        if (s.path == "/splash" && router) {
            signedIn = true;
            refresh.notifyListeners(); // arrives while this navigation runs
            router->go("/student");    // queued too
        }
        if (!signedIn && s.path == "/student")
            return QStringLiteral("/login");
        return std::nullopt;
    };
    Router r(std::move(config));
    router = &r;
    // The router is at "/splash" already, yet the redirect has to be consulted again; otherwise
    // nothing would lead to "/student".
    r.go("/splash");
    EXPECT_EQ(r.currentLocation(), "/student");
}

TEST_F(RouterTest, GoToTheSameLocationIsNoNavigation)
{
    RouterConfig config;
    config.initialLocation = "/login";
    config.routes = table();
    Router r(std::move(config));
    // Compared with a starting value, so the test does not depend on how the initial location is
    // counted.
    const auto before = r.navigationCount();
    r.go("/login");
    EXPECT_EQ(r.navigationCount(), before);
    r.go("/login?x=1");
    EXPECT_EQ(r.navigationCount(), before + 1);
}

} // namespace
