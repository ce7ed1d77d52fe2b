#include "router/router.h"

#include "async/exception.h"

#include <QLabel>
#include <QSet>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace pagora::router {

RouteState RouteState::parse(const QString &location)
{
    RouteState state;
    state.location = location;
    QString rest = location;
    const qsizetype hash = rest.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        rest.truncate(hash);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    state.path = question >= 0 ? rest.left(question) : rest;
    if (question >= 0) {
        const QUrlQuery query(rest.mid(question + 1));
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            state.query.insert(key, value);
    }
    return state;
}

Router::Router(RouterConfig config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    if (m_config.redirectLimit < 0)
        m_config.redirectLimit = 0;
    if (m_config.refreshListenable) {
        m_refreshConnection =
            connect(m_config.refreshListenable, &Listenable::changed, this, &Router::refresh);
    }
    navigate(m_config.initialLocation);
}

Router::~Router() = default;

void Router::go(const QString &location)
{
    navigate(location);
}

void Router::refresh()
{
    if (m_navigating) {
        m_refreshQueued = true;
        return;
    }
    navigate(m_state.location);
}

QString Router::currentLocation() const
{
    return m_state.location;
}

const RouteState &Router::currentState() const
{
    return m_state;
}

const std::optional<RouterError> &Router::currentError() const
{
    return m_error;
}

quint64 Router::navigationCount() const
{
    return m_navigations;
}

Router::Match Router::match(const QString &path) const
{
    for (const auto &entry : m_config.routes) {
        if (const auto *route = std::get_if<Route>(&entry)) {
            if (route->path == path)
                return {route, nullptr};
        } else if (const auto *shell = std::get_if<ShellRoute>(&entry)) {
            for (const auto &child : shell->routes) {
                if (child.path == path)
                    return {&child, shell};
            }
        }
    }
    return {};
}

void Router::navigate(const QString &requested)
{
    if (m_navigating) {
        m_queued = requested;
        return;
    }
    m_navigating = true;

    RouteState state = RouteState::parse(requested);
    std::optional<RouterError> error;
    QStringList chain;
    QSet<QString> visited{requested};
    int redirects = 0;
    while (m_config.redirect) {
        std::optional<QString> next;
        try {
            next = m_config.redirect(state);
        } catch (const std::exception &e) {
            error = RouterError{RouterError::Kind::RedirectFailed, requested, chain,
                                QStringLiteral("Redirect failed: %1").arg(errorText(e))};
            state = RouteState::parse(requested);
            break;
        }
        // The redirect sees the path alone: answering it (or the whole location) is staying.
        if (!next || *next == state.location || *next == state.path)
            break;
        chain << *next;
        if (visited.contains(*next)) {
            error = RouterError{RouterError::Kind::RedirectLoop, requested, chain,
                                QStringLiteral("Redirect loop detected: %1 => %2")
                                    .arg(requested, chain.join(QStringLiteral(" => ")))};
            state = RouteState::parse(requested);
            break;
        }
        if (++redirects > m_config.redirectLimit) {
            error = RouterError{RouterError::Kind::RedirectLimit, requested, chain,
                                QStringLiteral("Too many redirects (more than %1): %2 => %3")
                                    .arg(m_config.redirectLimit)
                                    .arg(requested, chain.join(QStringLiteral(" => ")))};
            state = RouteState::parse(requested);
            break;
        }
        visited.insert(*next);
        state = RouteState::parse(*next);
    }

    if (!error) {
        const Match found = match(state.path);
        if (found.route) {
            state.identityKey = found.route->identityKey;
        } else {
            error = RouterError{RouterError::Kind::NotFound, state.location, chain,
                                QStringLiteral("No route for \"%1\"").arg(state.path)};
        }
    }

    const bool first = m_navigations == 0;
    const bool errorChanged =
        m_error.has_value() != error.has_value() ||
        (m_error && error && (m_error->kind != error->kind || m_error->message != error->message));
    const bool changed = first || state.location != m_state.location || errorChanged;
    m_state = std::move(state);
    m_error = std::move(error);
    if (changed)
        ++m_navigations;
    m_navigating = false;

    if (changed)
        emit locationChanged(m_state.location);

    if (m_queued) {
        const QString next = *std::exchange(m_queued, std::nullopt);
        m_refreshQueued = false;
        navigate(next);
    } else if (std::exchange(m_refreshQueued, false)) {
        navigate(m_state.location);
    }
}

QWidget *Router::buildCurrentPage() const
{
    if (m_error) {
        if (m_config.errorBuilder)
            return m_config.errorBuilder(m_state, *m_error);
        return defaultErrorPage(m_state, *m_error);
    }
    const Match found = match(m_state.path);
    if (!found.route || !found.route->builder)
        return nullptr;
    QWidget *page = found.route->builder(m_state);
    if (found.shell && found.shell->builder) {
        if (!page)
            page = new QWidget; // a shell always gets a child to frame
        return found.shell->builder(m_state, page);
    }
    return page;
}

QWidget *Router::defaultErrorPage(const RouteState &state, const RouterError &error)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("routerErrorPage"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *title = new QLabel(error.kind == RouterError::Kind::NotFound ? QStringLiteral("Page Not Found")
                                                                       : QStringLiteral("Navigation Error"),
                             page);
    title->setObjectName(QStringLiteral("routerErrorTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    auto *text = new QLabel(error.message.isEmpty() ? state.location : error.message, page);
    text->setObjectName(QStringLiteral("routerErrorMessage"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

} // namespace pagora::router
