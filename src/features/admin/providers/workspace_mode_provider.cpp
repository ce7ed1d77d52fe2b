/*
 * Holds the staff workspace mode as observable state: build() answers admin and queues
 * loadFromPrefs(), which replaces it with a recognised stored mode, while setMode() changes the
 * state and then writes the preference.
 */
#include "features/admin/providers/workspace_mode_provider.h"

#include "core/config/app_preferences.h"

#include <QPointer>
#include <QTimer>

const pagora::state::NotifierProvider<WorkspaceModeNotifier> workspaceModeProvider;

AdminWorkspaceMode WorkspaceModeNotifier::build()
{
    // The load runs after build has handed back the initial state.
    QTimer::singleShot(0, this, [this] { loadFromPrefs(); });
    return AdminWorkspaceMode::admin;
}

void WorkspaceModeNotifier::loadFromPrefs()
{
    const auto prefs = AppPreferences::open();
    if (prefs->status() != QSettings::NoError)
        return;
    const auto stored = AdminWorkspaceModes::fromName(prefs->value(prefKey).toString());
    if (stored && (!hasState() || state() != *stored))
        setState(*stored);
}

void WorkspaceModeNotifier::setMode(AdminWorkspaceMode mode)
{
    if (hasState() && state() == mode)
        return;
    // The state changes before the write, so a failed write still leaves the new mode active.
    setState(mode);
    const auto prefs = AppPreferences::open();
    prefs->setValue(prefKey, AdminWorkspaceModes::name(mode));
    prefs->sync();
}
