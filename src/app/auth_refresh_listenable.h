#pragma once

#include <router/router.h>
#include <state/state.h>

// The router's refresh signal: one notification for every change of the sign-in
// state, the workspace mode and the onboarding flag. Creating it creates the three.
class AuthRefreshListenable : public pagora::router::Listenable {
    Q_OBJECT
public:
    explicit AuthRefreshListenable(const pagora::state::Ref &ref, QObject *parent = nullptr);
    int notificationCount() const { return m_count; }

private:
    void onChange();
    int m_count = 0;
};
