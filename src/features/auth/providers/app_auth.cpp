// The frame's access to the sign-in holder (declared in app/app_auth.h).
#include "features/auth/providers/app_auth.h"

#include "features/auth/providers/auth_notifier.h"

namespace AppAuth {

AuthState read(pagora::state::Container &container)
{
    return container.read(authProvider);
}

AuthState read(const pagora::state::Ref &ref)
{
    return ref.read(authProvider);
}

pagora::state::Subscription watch(pagora::state::Container &container,
                                  std::function<void(const AuthState &)> onState)
{
    return container.watch(authProvider, std::move(onState));
}

void listen(const pagora::state::Ref &ref, std::function<void()> onChange)
{
    ref.listen(authProvider,
               [onChange = std::move(onChange)](const AuthState &, const AuthState &) { onChange(); });
}

void signIn(pagora::state::Container &container, const QString &libraryId, const QString &password)
{
    container.notifier(authProvider).signIn(libraryId, password, true);
}

void signOut(pagora::state::Container &container)
{
    container.notifier(authProvider).signOut();
}

void retry(pagora::state::Container &container)
{
    container.notifier(authProvider).retry();
}

QCoro::Task<void> changePassword(pagora::state::Container &container, QString newPassword,
                                 std::optional<QString> currentPassword)
{
    return container.notifier(authProvider)
        .changePassword(std::move(newPassword), std::move(currentPassword));
}

QCoro::Task<void> updateMemberPassword(pagora::state::Container &container, QString currentPassword,
                                       QString newPassword)
{
    return container.notifier(authProvider)
        .updateMemberPassword(std::move(currentPassword), std::move(newPassword));
}

} // namespace AppAuth
