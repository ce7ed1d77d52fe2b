#pragma once

#include "app/auth_refresh_listenable.h"

#include <memory>
#include <router/router.h>
#include <state/state.h>

// The program's router with its refresh signal. The pages it builds watch holders
// of the container that the frame hands over on first use.
class AppRouter {
public:
    static inline const QString initialLocation = QStringLiteral("/splash");
    static constexpr int redirectLimit = 5;

    explicit AppRouter(const pagora::state::Ref &ref);
    ~AppRouter();

    // Built on the first call; later calls answer the same router.
    pagora::router::Router *router(pagora::state::Container &container);
    AuthRefreshListenable *refreshListenable() const { return m_listenable.get(); }

    // The route table; pages are created in `container` and navigate with `router`.
    static std::vector<pagora::router::RouteEntry> routes(pagora::state::Container &container,
                                                          std::function<pagora::router::Router *()> router);

private:
    std::unique_ptr<AuthRefreshListenable> m_listenable;
    std::unique_ptr<pagora::router::Router> m_router;
};

extern const pagora::state::Provider<std::shared_ptr<AppRouter>> routerProvider;
