#pragma once
// Types shared by every part of the gateway: settings, verified token claims,
// the token verifier and the answer of a function.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace gw {

// Deployment settings, read once at start (command line and environment).
struct Settings {
    std::string conninfo; // libpq connection string of the gateway's login role
    std::string bindAddress = "127.0.0.1";
    unsigned short port = 54321;                    // 0 picks a free port
    std::string dataDir;                            // holds the token secret (mode 0600)
    std::string publicUrl;                          // e.g. http://127.0.0.1:54321 (token issuer base)
    std::string temporaryPassword;                  // PAGORA_TEMPORARY_PASSWORD; never logged or stored
    std::string mailDomain = "library.pagora.test"; // PAGORA_MAIL_DOMAIN

    std::size_t maxBodyBytes = 8u << 20;
    std::size_t maxHeaderBytes = 16u << 10;
    std::chrono::milliseconds requestTimeout{30'000}; // whole request must arrive within this
    std::chrono::milliseconds idleTimeout{60'000};    // keep-alive wait for the next request
    int maxConnections = 512; // open HTTP connections; past it new ones get a quick 503
    // statement_timeout of each /rest/v1 transaction (SET LOCAL), under the request time-out
    std::chrono::milliseconds statementTimeout{15'000};
    // The client address for sign-in counting is the last X-Forwarded-For entry
    // (a proxy in front adds it) instead of the socket's peer.
    bool trustProxyHeader = false;
    int dbPoolSize = 8;
    int ioThreads = 4;

    std::int64_t accessTokenSeconds = 3600;
    std::int64_t sessionMaxSeconds = 30LL * 24 * 3600;
    std::int64_t refreshReuseGraceSeconds = 10;

    bool jobsEnabled = true;      // the hourly notification job
    std::string disabledFunction; // test switch: this function answers "not deployed"

    // Unix time in seconds. Tests replace it; empty means the system clock.
    std::function<std::int64_t()> clock;
    std::int64_t now() const
    {
        if (clock)
            return clock();
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

// Claims of a verified token.
struct Claims {
    std::string role; // anon, authenticated or service_role
    std::string sub;  // user id (empty for anon and service_role keys)
    std::string email;
    std::string sessionId; // session_id (authenticated only)
    std::int64_t exp = 0;
    std::int64_t iat = 0;
    std::string json; // the whole claims object as JSON text (for request.jwt.claims)
};

// Answer of a function under /functions/v1/<name>.
struct FunctionResult {
    int status = 200;
    std::string body; // JSON text
};

// Why a token was refused.
enum class TokenError {
    None,
    Missing,      // empty token
    Malformed,    // not three base64url parts of JSON
    Algorithm,    // header alg is not HS256
    Signature,    // signature does not match
    Expired,      // exp in the past (beyond the clock skew)
    NotYetValid,  // nbf or iat in the future (beyond the clock skew)
    Role,         // role claim is not anon, authenticated or service_role
    SessionEnded, // authenticated token whose session is not live
};

struct TokenCheck {
    TokenError error = TokenError::None;
    std::string message;         // e.g. "JWT expired", "JWT session has ended"
    std::int64_t expiredFor = 0; // seconds since exp, for Expired
    Claims claims;               // valid when error == None
    explicit operator bool() const { return error == TokenError::None; }
};

// Signs and verifies HS256 tokens with the gateway's secret. The algorithm is
// fixed by the server; the token's own header cannot choose it.
// Thread-safe: holds only immutable data.
class TokenVerifier {
public:
    TokenVerifier(std::string secret, std::function<std::int64_t()> clock);

    // Signature, alg, exp/nbf/iat (30 s skew) and role. Does not look at the
    // session; see sessionIsLive() (tokens.h) for that.
    TokenCheck verify(std::string_view token) const;

    // Signs a claims object given as JSON text.
    std::string sign(std::string_view claimsJson) const;

    std::int64_t now() const;

private:
    std::string secret_;
    std::function<std::int64_t()> clock_;
};

} // namespace gw
