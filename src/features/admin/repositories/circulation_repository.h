#pragma once

#include "features/auth/models/profile.h"

#include <QCoroTask>
#include <QList>

namespace pagora::backend {
class SupabaseClient;
}
class AppCacheService;

// The circulation desk's reads and writes.
class CirculationRepository {
public:
    virtual ~CirculationRepository() = default;
    // At most 10 active, non-administrator accounts whose Library ID or full name contains the
    // text (ignoring case, matched literally); a blank text gives none without a request.
    // Raises what the backend client raises.
    virtual QCoro::Task<QList<Profile>> searchBorrowers(QString text) = 0;
};

class SupabaseCirculationRepository : public CirculationRepository {
public:
    SupabaseCirculationRepository(pagora::backend::SupabaseClient *client, AppCacheService &cache);

    QCoro::Task<QList<Profile>> searchBorrowers(QString text) override;

private:
    pagora::backend::SupabaseClient *m_client;
    AppCacheService &m_cache;
};
