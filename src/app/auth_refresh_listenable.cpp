/*
 * Merges changes of the sign-in state, workspace mode and onboarding flag into one counted router
 * notification.
 */
#include "app/auth_refresh_listenable.h"

#include "features/admin/providers/workspace_mode_provider.h"
#include "features/auth/providers/app_auth.h"
#include "features/onboarding/onboarding_provider.h"

#include <QPointer>

AuthRefreshListenable::AuthRefreshListenable(const pagora::state::Ref &ref, QObject *parent)
    : Listenable(parent)
{
    // The subscriptions belong to the ref's build, not to this object, so a callback may come
    // after its destruction; the QPointer is null then.
    QPointer<AuthRefreshListenable> self(this);
    auto notify = [self] {
        if (self)
            self->onChange();
    };
    AppAuth::listen(ref, notify);
    ref.listen(workspaceModeProvider, [notify](AdminWorkspaceMode, AdminWorkspaceMode) { notify(); });
    ref.listen(onboardingCompletedProvider, [notify](bool, bool) { notify(); });
}

void AuthRefreshListenable::onChange()
{
    ++m_count;
    notifyListeners();
}
