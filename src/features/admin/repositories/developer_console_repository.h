#pragma once

#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <QList>

namespace pagora::backend {
class SupabaseClient;
}

// Every administrator profile, by Library ID (empty ones last), without a limit. Raises on failure.
QCoro::Task<QList<Profile>> fetchAdminProfiles(pagora::backend::SupabaseClient *client);
