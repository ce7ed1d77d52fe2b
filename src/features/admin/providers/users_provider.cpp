/*
 * Changes the directory filter one part at a time. The setters first compare with the current
 * state, so an equal value causes no refetch.
 */
#include "features/admin/providers/users_provider.h"

void UsersFilterNotifier::setSearchQuery(const QString &text)
{
    if (text != state().searchQuery) {
        UsersFilterChanges changes;
        changes.searchQuery = text;
        // Page 0 goes with the new text, as the old page may not exist in a shorter result.
        setState(state().copyWith(0, changes));
    }
}

void UsersFilterNotifier::setRole(std::optional<UserRole> role)
{
    if (role != state().roleFilter) {
        UsersFilterChanges changes;
        changes.roleFilter = role;
        // An empty role alone would read as "no change", so this flag asks for its removal.
        changes.clearRole = !role;
        setState(state().copyWith(0, changes));
    }
}

void UsersFilterNotifier::setIsActive(std::optional<bool> isActive)
{
    if (isActive != state().isActiveFilter) {
        UsersFilterChanges changes;
        changes.isActiveFilter = isActive;
        changes.clearActive = !isActive;
        setState(state().copyWith(0, changes));
    }
}

void UsersFilterNotifier::setPage(int page)
{
    if (page != state().page)
        setState(state().copyWith(page));
}

void UsersFilterNotifier::reset()
{
    setState(UsersFilter{});
}
