#pragma once

#include "features/auth/models/auth_state.h"

#include <QCoroTask>
#include <functional>
#include <optional>
#include <state/state.h>

// The frame's access to the sign-in holder: screens and the router reach the
// sign-in state and its operations only through here.
namespace AppAuth {

AuthState read(pagora::state::Container &container);
AuthState read(const pagora::state::Ref &ref);
pagora::state::Subscription watch(pagora::state::Container &container,
                                  std::function<void(const AuthState &)> onState);
// Calls onChange for every new state until the holder of ref rebuilds or is disposed.
void listen(const pagora::state::Ref &ref, std::function<void()> onChange);

// Started without waiting; outcomes arrive through the state.
void signIn(pagora::state::Container &container, const QString &libraryId, const QString &password);
void signOut(pagora::state::Container &container);
void retry(pagora::state::Container &container);

// Raise an error whose text is shown.
QCoro::Task<void> changePassword(pagora::state::Container &container, QString newPassword,
                                 std::optional<QString> currentPassword);
QCoro::Task<void> updateMemberPassword(pagora::state::Container &container, QString currentPassword,
                                       QString newPassword);

} // namespace AppAuth
