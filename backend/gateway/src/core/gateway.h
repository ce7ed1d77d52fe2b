#pragma once
// Request routing: API key, bearer, transaction per request, and the services
// under /auth/v1, /rest/v1 and /functions/v1. Knows nothing of sockets.

#include <functional>
#include <memory>
#include <string>

#include "core/auth.h"
#include "core/db_pool.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/tokens.h"
#include "gw_types.h"

namespace gw {

using FunctionInvoker = std::function<FunctionResult(const std::string &name, const Claims &caller,
                                                     const std::string &body, PGconn *conn)>;

class Gateway {
public:
    Gateway(Settings settings, std::string secret);
    ~Gateway();

    const Settings &settings() const { return settings_; }
    const TokenVerifier &verifier() const { return verifier_; }
    const ApiKeys &keys() const { return keys_; }
    DbPool &pool() { return *pool_; }

    // Before serving: the address that names the token issuer.
    void setPublicUrl(std::string url) { settings_.publicUrl = std::move(url); }
    void setFunctions(FunctionInvoker invoker) { functions_ = std::move(invoker); }

    // 401 answer when `apikey` is missing or not one of the gateway's keys.
    std::optional<HttpResponse> checkApiKey(const std::string &apikey) const;

    // Verifies a token and its session (for the realtime hub).
    std::optional<Claims> verifyLive(const std::string &token);

    HttpResponse handle(const HttpRequest &req);

private:
    HttpResponse rest(const HttpRequest &req, std::string_view route);
    HttpResponse function(const HttpRequest &req, std::string_view name);
    HttpResponse withConnection(const std::function<HttpResponse(PGconn *)> &body);

    Settings settings_;
    TokenVerifier verifier_;
    ApiKeys keys_;
    std::unique_ptr<DbPool> pool_;
    Auth auth_;
    FunctionInvoker functions_;
};

// REST error body {code,message,details,hint} of a catalogue entry; an empty
// message takes the entry's own.
HttpResponse restError(const errors::Error &e, std::string_view message = {});

} // namespace gw
