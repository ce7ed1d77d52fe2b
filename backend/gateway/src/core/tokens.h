#pragma once
// Token helpers beyond gw::TokenVerifier: base64url, session liveness, key derivation.

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <libpq-fe.h>

#include "gw_types.h"

namespace gw {

std::string base64urlEncode(std::string_view bytes);
// False when `in` holds characters outside the base64url alphabet, has a bad
// length or is not the canonical encoding (unused low bits set), so that each
// byte string has exactly one accepted text.
bool base64urlDecode(std::string_view in, std::string &out);

// A time claim (exp, nbf, iat): a whole number of seconds from 0 to the end
// of year 9999; anything else (fractions, negatives, 1e300, text) is nullopt.
std::optional<std::int64_t> timeClaim(const boost::json::value &v);

// For role authenticated: true when the token's session is live (not revoked,
// not past its end). Other roles have no session and are always live.
// Runs inside the caller's transaction when one is open (it then leaves the
// current role as service_role: the caller sets its role afterwards), else in
// a short transaction of its own.
bool sessionIsLive(PGconn *conn, const Claims &claims);

// The same check, telling a database failure apart from an ended session.
enum class SessionState { Live, Ended, Unknown };
SessionState checkSession(PGconn *conn, const Claims &claims);

// The gateway's two API keys, derived from the token secret: long-lived tokens
// with role anon and service_role.
struct ApiKeys {
    std::string anon;
    std::string service;
};
ApiKeys deriveKeys(const TokenVerifier &verifier);

// True when `s` looks like a canonical uuid (8-4-4-4-12 hex digits).
bool isUuid(std::string_view s);

} // namespace gw
