#pragma once

#include "features/admin/models/admin_workspace_mode.h"

#include <state/state.h>

// The staff workspace, admin until the stored preference has loaded.
class WorkspaceModeNotifier : public pagora::state::Notifier<AdminWorkspaceMode> {
public:
    static inline const QString prefKey = QStringLiteral("vesko_admin_workspace_mode");

    AdminWorkspaceMode build() override;
    // Sets the mode at once, then stores it; failures are ignored.
    void setMode(AdminWorkspaceMode mode);
    // Reads the stored mode; unknown text or errors leave the state alone.
    void loadFromPrefs();
};

extern const pagora::state::NotifierProvider<WorkspaceModeNotifier> workspaceModeProvider;
