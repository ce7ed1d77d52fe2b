#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <state/state.h>

namespace pagora::backend {
class SupabaseClient;
}
class AuthBackend;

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
    // The sign-in operations over client(); null while not initialised.
    static AuthBackend *authBackend();
};

// The backend client for every repository (raises while SupabaseService is not initialised).
inline const auto supabaseClientProvider = pagora::state::Provider<pagora::backend::SupabaseClient *>(
    [](const pagora::state::Ref &) { return SupabaseService::client(); });
