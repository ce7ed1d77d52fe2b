/*
 * Signs and verifies HS256 tokens and asks the database whether a token's session is still live.
 * Signing and verifying share one secret and the same HMAC and base64url helpers, so a token from
 * sign passes the signature step of verify. Verification is a chain of checks that stops at the
 * first failure and fills the claims only at the end. The session check takes those claims and
 * either runs a pipelined transaction of its own or joins the one already open on the connection.
 */
#include "core/tokens.h"

#include <string_view>

#include <array>
#include <cctype>

#include <boost/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace gw {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Seconds of clock difference tolerated, applied alike to exp, nbf and iat.
constexpr std::int64_t kSkew = 30;
constexpr std::int64_t kLastTime = 253402300799; // 9999-12-31T23:59:59Z
// Key tokens: issued 2023-11-14, valid for a century.
constexpr std::int64_t kKeyIssuedAt = 1700000000;
constexpr std::int64_t kKeyExpiresAt = kKeyIssuedAt + 100LL * 365 * 24 * 3600;

// Returns the raw 32 digest bytes, not text; sign encodes them, verify compares them with the
// decoded signature.
std::string hmacSha256(std::string_view key, std::string_view data)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> out{};
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
         reinterpret_cast<const unsigned char *>(data.data()), data.size(), out.data(), &len);
    return std::string(reinterpret_cast<const char *>(out.data()), len);
}

TokenCheck fail(TokenError e, std::string message)
{
    TokenCheck c;
    c.error = e;
    c.message = std::move(message);
    return c;
}

// A missing claim and one of another type both give empty text, which the role and uuid checks in
// verify then refuse.
std::string stringClaim(const boost::json::object &o, std::string_view key)
{
    auto *v = o.if_contains(key);
    if (v && v->is_string())
        return std::string(v->as_string());
    return {};
}

// Time claim; false when present but not a time.
bool numberClaim(const boost::json::object &o, std::string_view key, std::int64_t &out, bool &present)
{
    auto *v = o.if_contains(key);
    present = v != nullptr;
    if (!v)
        return true;
    auto t = timeClaim(*v);
    if (!t)
        return false;
    out = *t;
    return true;
}

} // namespace

// Writes no "=" padding: one leftover byte becomes two characters, two become three. The reserve
// rounds up to the exact length, so 32 bytes give (128 + 2) / 3 = 43.
std::string base64urlEncode(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                     (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                     static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
        out.push_back(kAlphabet[v & 63]);
    }
    if (i + 1 == bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
    } else if (i + 2 == bytes.size()) {
        unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(kAlphabet[(v >> 6) & 63]);
    }
    return out;
}

bool base64urlDecode(std::string_view in, std::string &out)
{
    out.clear();
    // A single leftover character carries 6 bits, too few for a byte, so no encoder produces this
    // length.
    if (in.size() % 4 == 1)
        return false;
    unsigned acc = 0;
    int bits = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return false;
        // Old bits shifted out at the top of acc were already written, as at most 12 bits are
        // pending. For "QQ", both values are 16, acc is 1040 with 12 bits, the byte is 1040 >> 4 =
        // 65 ("A") and the 4 bits left are zero. "QR" would leave 1 there and is refused.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xff));
        }
    }
    // the 2 or 4 bits left over are padding and must be zero
    return (acc & ((1u << bits) - 1)) == 0;
}

std::optional<std::int64_t> timeClaim(const boost::json::value &v)
{
    if (v.is_int64() && v.get_int64() >= 0 && v.get_int64() <= kLastTime)
        return v.get_int64();
    if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(kLastTime))
        return static_cast<std::int64_t>(v.get_uint64());
    // A number such as 1.7e9 is parsed as a double and accepted because it is whole; 1.5 becomes 1
    // in the cast, no longer compares equal and is refused.
    if (v.is_double()) {
        double d = v.get_double();
        // the range check first: it is false for NaN and infinities
        if (d >= 0 && d <= static_cast<double>(kLastTime) &&
            d == static_cast<double>(static_cast<std::int64_t>(d)))
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

// Checks the shape only: hex digits of either case with dashes at the four fixed places. Version
// and variant digits are not looked at. Callers use it before a $1::uuid cast, so that bad text
// does not become a database error.
bool isUuid(std::string_view s)
{
    if (s.size() != 36)
        return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(s[i]))) {
            return false;
        }
    }
    return true;
}

TokenVerifier::TokenVerifier(std::string secret, std::function<std::int64_t()> clock)
    : secret_(std::move(secret)), clock_(std::move(clock))
{
}

// An empty clock function falls back to the system clock; both give seconds since the epoch.
std::int64_t TokenVerifier::now() const
{
    if (clock_)
        return clock_();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The signature covers the encoded header, the dot and the encoded payload. The claims are signed
// as given, without a check that they form valid JSON.
std::string TokenVerifier::sign(std::string_view claimsJson) const
{
    std::string input = base64urlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." + base64urlEncode(claimsJson);
    return input + "." + base64urlEncode(hmacSha256(secret_, input));
}

// The order matters: shape and header come first, then the signature, and only a payload with a
// matching signature is parsed and has its times and role judged.
TokenCheck TokenVerifier::verify(std::string_view token) const
{
    if (token.empty())
        return fail(TokenError::Missing, "Empty JWT is sent in Authorization header");
    std::size_t parts = 1;
    // Adds one per dot, so "a.b.c" counts 3. Exactly two dots also means both find calls below
    // succeed.
    for (char c : token)
        parts += c == '.';
    if (parts != 3)
        return fail(TokenError::Malformed, "Expected 3 parts in JWT; got " + std::to_string(parts));
    auto d1 = token.find('.');
    auto d2 = token.find('.', d1 + 1);
    std::string_view headerPart = token.substr(0, d1);
    std::string_view payloadPart = token.substr(d1 + 1, d2 - d1 - 1);
    std::string_view sigPart = token.substr(d2 + 1);

    std::string headerJson, payloadJson, sig;
    if (!base64urlDecode(headerPart, headerJson) || !base64urlDecode(payloadPart, payloadJson) ||
        !base64urlDecode(sigPart, sig))
        return fail(TokenError::Malformed, "JWT cryptographic operation failed");

    boost::system::error_code ec;
    boost::json::value header = boost::json::parse(headerJson, ec);
    if (ec || !header.is_object())
        return fail(TokenError::Malformed, "JWT cryptographic operation failed");
    // The server fixes the algorithm; the header may only confirm it.
    auto *alg = header.as_object().if_contains("alg");
    if (!alg || !alg->is_string() || alg->as_string() != "HS256")
        return fail(TokenError::Algorithm, "JWT algorithm is not allowed");

    // Computed over the encoded text as received, not over the decoded JSON, because that text is
    // what sign covers.
    std::string expected = hmacSha256(secret_, token.substr(0, d2));
    // The sizes are compared first, since CRYPTO_memcmp reads the same number of bytes from both
    // sides; its running time does not depend on where they differ.
    if (sig.size() != expected.size() || CRYPTO_memcmp(sig.data(), expected.data(), sig.size()) != 0)
        return fail(TokenError::Signature, "JWT cryptographic operation failed");

    boost::json::value payload = boost::json::parse(payloadJson, ec);
    if (ec || !payload.is_object())
        return fail(TokenError::Malformed, "JWT cryptographic operation failed");
    const auto &claims = payload.as_object();

    TokenCheck check;
    // One clock reading serves all the time checks, so they agree with each other.
    std::int64_t now = this->now();
    std::int64_t exp = 0, nbf = 0, iat = 0;
    bool hasExp, hasNbf, hasIat;
    if (!numberClaim(claims, "exp", exp, hasExp) || !numberClaim(claims, "nbf", nbf, hasNbf) ||
        !numberClaim(claims, "iat", iat, hasIat))
        return fail(TokenError::Malformed, "JWT claims are malformed");
    if (!hasExp)
        return fail(TokenError::Malformed, "JWT has no expiry");
    // With exp 1000 the token passes up to 1030 and is refused at 1031, where expiredFor is 31: it
    // counts from exp, not from the end of the tolerance. The sum cannot overflow, because
    // timeClaim caps exp.
    if (now > exp + kSkew) {
        auto c = fail(TokenError::Expired, "JWT expired");
        c.expiredFor = now - exp;
        return c;
    }
    if (hasNbf && nbf > now + kSkew)
        return fail(TokenError::NotYetValid, "JWT not yet valid");
    if (hasIat && iat > now + kSkew)
        return fail(TokenError::NotYetValid, "JWT issued at future");

    std::string role = stringClaim(claims, "role");
    if (role != "anon" && role != "authenticated" && role != "service_role")
        return fail(TokenError::Role, "JWT role is not allowed");

    check.claims.role = role;
    check.claims.sub = stringClaim(claims, "sub");
    check.claims.email = stringClaim(claims, "email");
    check.claims.sessionId = stringClaim(claims, "session_id");
    check.claims.exp = exp;
    // Stays 0 when the token has no iat claim.
    check.claims.iat = iat;
    check.claims.json = payloadJson;
    // Only this role is tied to a user and a session; for anon and service_role both claims may be
    // empty.
    if (role == "authenticated" && (!isUuid(check.claims.sub) || !isUuid(check.claims.sessionId)))
        return fail(TokenError::Malformed, "JWT claims are malformed");
    return check;
}

// Issue and expiry times are constants, so the same secret yields the same two keys on every
// start. Changing a time, a claim or the claim order changes the key text, and clients holding the
// earlier text would no longer match it.
ApiKeys deriveKeys(const TokenVerifier &verifier)
{
    auto key = [&](const char *role) {
        return verifier.sign(std::string(R"({"iss":"pagora-local","role":")") + role + R"(","iat":)" +
                             std::to_string(kKeyIssuedAt) + R"(,"exp":)" + std::to_string(kKeyExpiresAt) +
                             "}");
    };
    return ApiKeys{key("anon"), key("service_role")};
}

// Folds Unknown into false, so a database failure looks like an ended session here; a caller that
// must tell them apart uses checkSession.
bool sessionIsLive(PGconn *conn, const Claims &claims)
{
    return checkSession(conn, claims) == SessionState::Live;
}

namespace {

// The check in a transaction of its own, sent as one pipeline: BEGIN, the
// switch to service_role, the check and COMMIT (skipped by the server when
// an earlier step failed). One round trip instead of four.
SessionState checkSessionAlone(PGconn *conn, const std::string &sessionId)
{
    if (!PQenterPipelineMode(conn))
        return SessionState::Unknown;
    const char *params[] = {sessionId.c_str()};
    auto send = [&](const char *sql, int n) {
        return PQsendQueryParams(conn, sql, n, nullptr, n ? params : nullptr, nullptr, nullptr, 0) == 1;
    };
    bool sent = send("BEGIN", 0) && send("SET LOCAL ROLE service_role", 0) &&
                send("SELECT auth.session_is_live($1::uuid)", 1) && send("COMMIT", 0) &&
                PQpipelineSync(conn) == 1;
    if (!sent) {
        PQexitPipelineMode(conn);
        return SessionState::Unknown;
    }
    SessionState state = SessionState::Unknown;
    // Results come back in the order sent, so index 2 is the SELECT. After a failed step the later
    // ones report as aborted, and state remains Unknown.
    for (int i = 0; i < 4; ++i) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            return SessionState::Unknown; // connection lost; the pool drops it
        ExecStatusType st = PQresultStatus(r);
        // A NULL answer reads as an empty string, whose first character is not 't', and so counts
        // as Ended.
        if (i == 2 && st == PGRES_TUPLES_OK && PQntuples(r) == 1)
            state = PQgetvalue(r, 0, 0)[0] == 't' ? SessionState::Live : SessionState::Ended;
        PQclear(r);
        // Reads up to the null that closes this statement's results; without it the next pass
        // would take that null for a lost connection.
        while (PGresult *extra = PQgetResult(conn))
            PQclear(extra);
    }
    // The sync marker follows the four statements and has to be consumed before pipeline mode can
    // be left.
    for (;;) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            return SessionState::Unknown;
        bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    if (PQexitPipelineMode(conn) != 1)
        return SessionState::Unknown;
    // When a step failed, the COMMIT was skipped and the transaction is still open; the rollback
    // makes the connection idle again for its next user.
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) {
        PGresult *r = PQexec(conn, "ROLLBACK");
        PQclear(r);
    }
    return state;
}

} // namespace

// Roles without a session are answered without a query. A session id that is not a uuid is Ended
// at once; sent to the server, its failed cast would abort a transaction the caller has open.
SessionState checkSession(PGconn *conn, const Claims &claims)
{
    if (claims.role != "authenticated")
        return SessionState::Live;
    if (!isUuid(claims.sessionId))
        return SessionState::Ended;
    bool own = PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (own)
        return checkSessionAlone(conn, claims.sessionId);
    auto run = [&](const char *sql) {
        PGresult *r = PQexec(conn, sql);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    };
    if (own && !run("BEGIN"))
        return SessionState::Unknown;
    SessionState state = SessionState::Unknown;
    // If the role switch fails the check is not run, and the answer stays Unknown.
    if (run("SET LOCAL ROLE service_role")) {
        const char *params[] = {claims.sessionId.c_str()};
        PGresult *r = PQexecParams(conn, "SELECT auth.session_is_live($1::uuid)", 1, nullptr, params, nullptr,
                                   nullptr, 0);
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            state = PQgetvalue(r, 0, 0)[0] == 't' ? SessionState::Live : SessionState::Ended;
        PQclear(r);
    }
    if (own)
        run(state == SessionState::Live ? "COMMIT" : "ROLLBACK");
    return state;
}

} // namespace gw
