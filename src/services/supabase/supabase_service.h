#pragma once

#include "core/services/backend_client_provider.h"

#include <QCoroTask>
#include <QString>

namespace pagora::backend {
class SupabaseClient;
}

// The backend client's one initialisation for the process.
class SupabaseService {
public:
    SupabaseService() = delete;

    // Logs the call, starts the client library (stored session, automatic refresh) and sets
    // isInitialized; on failure logs the error and raises it again.
    static QCoro::Task<void> initialize(QString url, QString anonKey);
    static bool isInitialized();
    // Raises the library's error when it was never initialised.
    static pagora::backend::SupabaseClient *client();
};
