#include "app/app_auth.h"

// The sign-in area implements these next to its holder; this stand-in serves only
// until that file is part of the build.
#if !__has_include("features/auth/providers/app_auth.cpp")

using pagora::state::Container;
using pagora::state::Ref;


// Until the sign-in holder is part of the build: a signed-out state that nothing changes.
namespace {
class PendingAuth : public pagora::state::Notifier<AuthState> {
public:
    AuthState build() override { return AuthState::signedOut(); }
};
const pagora::state::NotifierProvider<PendingAuth, AuthState> pendingAuthProvider;
} // namespace

AuthState AppAuth::read(Container &c)
{
    return c.read(pendingAuthProvider);
}

AuthState AppAuth::read(const Ref &ref)
{
    return ref.read(pendingAuthProvider);
}

pagora::state::Subscription AppAuth::watch(Container &c, std::function<void(const AuthState &)> onState)
{
    return c.watch(pendingAuthProvider, [onState = std::move(onState)](const AuthState &s) { onState(s); });
}

void AppAuth::listen(const Ref &ref, std::function<void()> onChange)
{
    ref.listen(pendingAuthProvider, [onChange = std::move(onChange)](const AuthState &, const AuthState &) { onChange(); });
}

void AppAuth::signIn(Container &, const QString &, const QString &) {}
void AppAuth::signOut(Container &) {}
void AppAuth::retry(Container &) {}

QCoro::Task<void> AppAuth::changePassword(Container &, QString, std::optional<QString>)
{
    co_return;
}

QCoro::Task<void> AppAuth::updateMemberPassword(Container &, QString, QString)
{
    co_return;
}

#endif
