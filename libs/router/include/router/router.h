#pragma once

// Declarative URL router: a route table of exact paths, shell routes that frame
// their nested pages, a redirect evaluated before every navigation and after
// every refresh signal, and a view widget that shows the current page.

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace pagora::router {

// A location split into its parts: "/admin/books?page=2" has path "/admin/books"
// and query {page: "2"} (percent-decoded; a repeated key keeps its last value).
struct RouteState {
    QString location;             // as navigated to, e.g. "/x?y=1"
    QString path;                 // without query
    QMap<QString, QString> query; // parsed query
    QString identityKey;          // identity key of the matched route (empty when none)

    static RouteState parse(const QString &location);
};

// Builds a fresh page for a matched route.
using PageBuilder = std::function<QWidget *(const RouteState &state)>;
// Builds a fresh frame around `child` (the nested page); takes ownership of it.
using ShellBuilder = std::function<QWidget *(const RouteState &state, QWidget *child)>;

// One page at an exact, case-sensitive path.
struct Route {
    QString path;
    PageBuilder builder;
    QString identityKey = {}; // tells apart routes that build the same screen
};

// A frame drawn around the pages of its routes.
struct ShellRoute {
    ShellBuilder builder;
    std::vector<Route> routes;
};

using RouteEntry = std::variant<Route, ShellRoute>;

struct RouterError {
    enum class Kind {
        NotFound,      // no route has this path
        RedirectLoop,  // the redirect came back to a location it had already sent to
        RedirectLimit, // more redirects in a row than the limit
        RedirectFailed // the redirect callback threw
    };
    Kind kind = Kind::NotFound;
    QString location;          // the location that failed
    QStringList redirectChain; // locations visited by the redirect, in order
    QString message;           // human-readable description
};

// Answers the location to go to instead of `state`, or nothing to stay. An
// answer equal to the location being entered, or to its path, counts as staying.
using Redirect = std::function<std::optional<QString>(const RouteState &state)>;
using ErrorBuilder = std::function<QWidget *(const RouteState &state, const RouterError &error)>;

// A change signal with listeners (refresh input of the router).
class Listenable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notifyListeners() { emit changed(); }
signals:
    void changed();
};

struct RouterConfig {
    QString initialLocation = QStringLiteral("/");
    std::vector<RouteEntry> routes;
    Redirect redirect;                       // may be empty
    int redirectLimit = 5;                   // more redirects in a row than this is an error
    Listenable *refreshListenable = nullptr; // not owned; each changed() re-runs the redirect
    ErrorBuilder errorBuilder;               // empty: the default not-found page
};

class Router : public QObject {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QObject *parent = nullptr);
    ~Router() override;

    // Goes to `location`, replacing the current one (no history). The redirect
    // runs first; a call made while a navigation runs is carried out after it.
    void go(const QString &location);
    // Re-runs the redirect for the current location and moves when it answers.
    void refresh();

    // The location shown now (after redirects), e.g. "/admin/books?page=2".
    QString currentLocation() const;
    const RouteState &currentState() const;
    // Set when the current location failed (not found, redirect loop or limit).
    const std::optional<RouterError> &currentError() const;
    // Number of navigations that changed what is shown (a new page each time).
    quint64 navigationCount() const;

    // Builds a fresh widget tree for the current location: the page inside its
    // shell, or the error page. The caller owns the result.
    QWidget *buildCurrentPage() const;
    // The default not-found/error page.
    static QWidget *defaultErrorPage(const RouteState &state, const RouterError &error);

signals:
    // After each navigation that changed the location or its error.
    void locationChanged(const QString &location);

private:
    void navigate(const QString &location);
    struct Match {
        const Route *route = nullptr;
        const ShellRoute *shell = nullptr;
    };
    Match match(const QString &path) const;

    RouterConfig m_config;
    RouteState m_state;
    std::optional<RouterError> m_error;
    quint64 m_navigations = 0;
    bool m_navigating = false;
    std::optional<QString> m_queued;
    bool m_refreshQueued = false;
    QMetaObject::Connection m_refreshConnection;
};

// Shows the router's current page, rebuilding it on every navigation.
class RouterView : public QWidget {
    Q_OBJECT
public:
    // Wraps every routed page (e.g. a notice host); given nullptr when a page is missing.
    using PageWrapper = std::function<QWidget *(QWidget *page)>;

    explicit RouterView(Router *router, QWidget *parent = nullptr);
    ~RouterView() override;

    void setPageWrapper(PageWrapper wrapper); // rebuilds the current page
    // The widget built for the current location (inside the wrapper, if any).
    QWidget *currentPage() const;
    Router *router() const;

signals:
    void pageChanged(QWidget *page);

private:
    void rebuild();

    QPointer<Router> m_router;
    PageWrapper m_wrapper;
    QWidget *m_shown = nullptr; // wrapper output or page
    QWidget *m_page = nullptr;
    bool m_rebuilding = false;
    bool m_again = false;
};

} // namespace pagora::router
