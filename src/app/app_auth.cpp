#include "app/app_auth.h"

#if __has_include("features/auth/providers/auth_provider.h")
#include "features/auth/providers/auth_provider.h"
#define PAGORA_HAVE_AUTH_PROVIDER 1
#endif

using pagora::state::Container;
using pagora::state::Ref;

#ifdef PAGORA_HAVE_AUTH_PROVIDER

AuthState AppAuth::read(Container &c)
{
    return c.read(authProvider);
}

AuthState AppAuth::read(const Ref &ref)
{
    return ref.read(authProvider);
}

pagora::state::Subscription AppAuth::watch(Container &c, std::function<void(const AuthState &)> onState)
{
    return c.watch(authProvider, [onState = std::move(onState)](const AuthState &s) { onState(s); });
}

void AppAuth::listen(const Ref &ref, std::function<void()> onChange)
{
    ref.listen(authProvider, [onChange = std::move(onChange)](const AuthState &, const AuthState &) { onChange(); });
}

void AppAuth::signIn(Container &c, const QString &libraryId, const QString &password)
{
    c.notifier(authProvider).signIn(libraryId, password, true);
}

void AppAuth::signOut(Container &c)
{
    c.notifier(authProvider).signOut();
}

void AppAuth::retry(Container &c)
{
    c.notifier(authProvider).retry();
}

QCoro::Task<void> AppAuth::changePassword(Container &c, QString newPassword, std::optional<QString> currentPassword)
{
    auto task = c.notifier(authProvider).changePassword(std::move(newPassword), std::move(currentPassword));
    co_await task;
}

QCoro::Task<void> AppAuth::updateMemberPassword(Container &c, QString currentPassword, QString newPassword)
{
    auto task = c.notifier(authProvider).updateMemberPassword(std::move(currentPassword), std::move(newPassword));
    co_await task;
}

#else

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
