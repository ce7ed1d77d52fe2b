#pragma once

#include "features/admin/repositories/circulation_repository.h"

#include <memory>
#include <state/state.h>

extern const pagora::state::Provider<std::shared_ptr<CirculationRepository>> circulationRepositoryProvider;
