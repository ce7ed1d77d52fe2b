#pragma once

#include "features/admin/services/developer_diagnostic_service.h"
#include "features/admin/services/developer_passcode_store.h"

#include <memory>
#include <state/state.h>

// The diagnostic service over this container's client, connectivity and workspace holders.
extern const pagora::state::Provider<std::shared_ptr<DeveloperDiagnosticService>>
    developerDiagnosticServiceProvider;

// One sweep per watch: dropped when no page shows it.
extern const pagora::state::FutureProvider<SystemHealthSnapshot> systemHealthProvider;
extern const pagora::state::FutureProvider<EnvironmentMetadata> environmentMetadataProvider;

// The passcode store of the developer console (the system's credential store).
extern const pagora::state::Provider<std::shared_ptr<DeveloperPasscodeStore>> developerPasscodeStoreProvider;
