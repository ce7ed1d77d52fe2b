// The frame's access to the sign-in holder.
#include "features/auth/providers/app_auth.h"

#include "async/detach.h"
#include "core/services/diagnostic_log.h"
#include "features/auth/providers/auth_notifier.h"

namespace {

// The screens' requests run on their own; a failure goes to the diagnostic log.
void start(QCoro::Task<void> task, const QString &what)
{
    // The label is copied into the handler because the task can outlive this call and the caller's
    // string.
    pagora::detach(std::move(task), [what](const QString &text) {
        DiagnosticLogStore::instance().error(QStringLiteral("AppAuth"),
                                             what + QStringLiteral(" failed: ") + text);
    });
}

} // namespace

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
    // Both states handed over by the provider are dropped; a callback that needs the new one calls
    // read().
    ref.listen(authProvider,
               [onChange = std::move(onChange)](const AuthState &, const AuthState &) { onChange(); });
}

void signIn(pagora::state::Container &container, const QString &libraryId, const QString &password)
{
    // The true asks the notifier to store the credentials once the backend accepts them; the
    // automatic sign-in passes false, as its credentials come from that store.
    start(container.notifier(authProvider).signIn(libraryId, password, true), QStringLiteral("Sign-in"));
}

void signOut(pagora::state::Container &container)
{
    start(container.notifier(authProvider).signOut(), QStringLiteral("Sign-out"));
}

void retry(pagora::state::Container &container)
{
    start(container.notifier(authProvider).retry(), QStringLiteral("Retry"));
}

// Hands the task back instead of passing it to start(), so the caller awaits it and receives the
// exception with the text to show. Both strings are taken by value and moved on, which keeps them
// valid while the task is suspended.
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
