#pragma once

#include "core/engine_api.h"

#include <QString>

namespace host {

// View controllers of the embedding library, with the project's paths resolved against
// `programFolder` (the folder that holds the program).
ViewControllerFactory qtViewControllerFactory(const QString &programFolder);

} // namespace host
