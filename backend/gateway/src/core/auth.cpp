/*
 * Answers the auth routes: it trades a password or refresh token for a signed access token, and
 * lets the holder of such a token read or change the user or log out. Auth::handle picks the
 * handler by route and method, and the user and logout routes must first pass userBearer. The
 * handlers open a ServiceTx on the caller's connection and leave accounts and sessions to SQL
 * functions in the auth schema. Both grants end in Auth::session, which builds the token and the
 * answer. Database changes last only if the handler commits, so an early return undoes them.
 */
#include "core/auth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <boost/json.hpp>

#include "core/db_pool.h"
#include "core/log.h"
#include "core/tokens.h"

namespace json = boost::json;

namespace gw {

namespace {

// A transaction as service_role, rolled back unless committed.
class ServiceTx {
public:
    // SET LOCAL lasts until the transaction ends, so the connection goes back to the pool under
    // its own role. Callers must check ok() before they query; if only the second command failed,
    // the destructor still rolls back the open BEGIN.
    explicit ServiceTx(PGconn *conn) : conn_(conn)
    {
        ok_ = execOk(conn_, "BEGIN") && execOk(conn_, "SET LOCAL ROLE service_role");
    }
    ~ServiceTx()
    {
        if (!done_)
            execOk(conn_, "ROLLBACK");
    }
    bool ok() const { return ok_; }
    bool commit()
    {
        // Set before the COMMIT is sent, so the destructor sends no ROLLBACK even when the commit
        // fails.
        done_ = true;
        Result r(PQexec(conn_, "COMMIT"));
        // PostgreSQL answers the COMMIT of a failed transaction with success but the command tag
        // ROLLBACK. Only the tag shows whether the changes were kept.
        return r.status() == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(r.res)) == "COMMIT";
    }

private:
    PGconn *conn_;
    bool ok_ = false;
    bool done_ = false;
};

const char *kUserJsonSql = "SELECT auth.user_object($1::uuid)::text";

HttpResponse internalError()
{
    return authError(500, "unexpected_failure", "Unexpected failure, please try again.");
}

std::string lower(std::string s)
{
    // Works byte by byte. The unsigned char parameter is needed because std::tolower is undefined
    // for negative values, which bytes above 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

// Gives nullopt both for text that does not parse and for valid JSON that is not an object. The
// error code overload reports bad input without throwing.
std::optional<json::object> parseObject(const std::string &body)
{
    boost::system::error_code ec;
    json::value v = json::parse(body, ec);
    if (ec || !v.is_object())
        return std::nullopt;
    return std::move(v.as_object());
}

// Returns null for a missing member and for one of another type alike. The pointer refers into o,
// so it is good only while that object lives unchanged.
const json::string *stringMember(const json::object &o, std::string_view key)
{
    auto *v = o.if_contains(key);
    return v && v->is_string() ? &v->as_string() : nullptr;
}

// A failed query and a null result both become nullopt, so callers cannot tell them apart: session
// answers 500, getUser and putUser 404.
std::optional<std::string> userJson(PGconn *conn, const std::string &userId)
{
    Result r = execParams(conn, kUserJsonSql, {userId});
    if (!r.ok() || r.rows() != 1 || r.isNull(0, 0))
        return std::nullopt;
    return r.value(0, 0);
}

} // namespace

// Returns the text of the first rule broken, so the order of the checks decides what the user
// reads. The minimum length counts characters, the maximum counts bytes.
std::optional<std::string> checkNewPassword(std::string_view password, std::string_view temporaryPassword)
{
    std::size_t codePoints = 0;
    // Counts code points by skipping UTF-8 continuation bytes, which have the form 10xxxxxx.
    // "pässwor1" takes 9 bytes but counts as 8, so it is long enough.
    for (unsigned char c : password)
        codePoints += (c & 0xC0) != 0x80;
    if (codePoints < 8)
        return "New password must be at least 8 characters long.";
    bool letter = false, digit = false;
    for (unsigned char c : password) {
        // Only ASCII letters and digits count. "пароль12" has 8 characters and two digits but is
        // refused for want of a letter.
        letter = letter || (c < 128 && std::isalpha(c));
        digit = digit || (c < 128 && std::isdigit(c));
    }
    if (!letter || !digit)
        return "New password must contain both letters and numbers.";
    // An empty temporary password switches this comparison off.
    if (!temporaryPassword.empty() && iequals(password, temporaryPassword))
        return "New password cannot be the temporary password.";
    // Measured in bytes: 35 two-byte characters plus "a1" make 72 and pass, while 36 of them plus
    // "a1" make 74 and fail.
    if (password.size() > 72)
        return "New password must be at most 72 bytes long.";
    return std::nullopt;
}

namespace {

// PostgreSQL's jsonb takes no \u0000 and no number beyond double range (1e999).
bool storableJson(const json::value &v)
{
    // Walks the value recursively and stops at the first part that cannot be stored. Integers,
    // booleans and null fall to the default and pass.
    switch (v.kind()) {
    case json::kind::string:
        return v.get_string().find('\0') == json::string::npos;
    case json::kind::double_:
        return std::isfinite(v.get_double());
    case json::kind::array:
        return std::all_of(v.get_array().begin(), v.get_array().end(), storableJson);
    case json::kind::object:
        // Member names are checked as well as values, since a NUL in a name is just as unstorable.
        for (const auto &kv : v.get_object())
            if (kv.key().find('\0') != json::string_view::npos || !storableJson(kv.value()))
                return false;
        return true;
    default:
        return true;
    }
}

} // namespace

std::string clientAddress(const HttpRequest &req, bool trustProxyHeader)
{
    if (trustProxyHeader) {
        // the proxy in front appends the address it saw: the last entry
        const std::string &xff = req.header("x-forwarded-for");
        // For "a, b" the view shrinks to "b". A header ending in a comma leaves it empty, and the
        // peer is used instead.
        std::string_view last = xff;
        if (auto comma = last.rfind(','); comma != std::string_view::npos)
            last = last.substr(comma + 1);
        while (!last.empty() && (last.front() == ' ' || last.front() == '\t'))
            last.remove_prefix(1);
        while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
            last.remove_suffix(1);
        // An entry that is empty, over 64 bytes, not UTF-8 or holding a NUL falls back to the
        // peer. The address becomes a query parameter in passwordGrant, where execParams would
        // fail on a NUL and turn the sign-in into a 500.
        if (!last.empty() && last.size() <= 64 && isValidUtf8(last) &&
            last.find('\0') == std::string_view::npos)
            return std::string(last);
    }
    return req.peer;
}

HttpResponse authError(int status, std::string_view code, std::string_view message)
{
    json::object o;
    o["code"] = code;
    // The message can carry text from elsewhere, such as the verifier's reason added in
    // userBearer, so it is made valid UTF-8 before it goes into the JSON.
    o["message"] = toValidUtf8(message);
    o["error_code"] = code;
    o["msg"] = toValidUtf8(message);
    HttpResponse r = HttpResponse::json(status, json::serialize(o));
    r.setHeader("x-sb-error-code", std::string(code));
    return r;
}

// Keeps references only, so both arguments must outlive this object.
Auth::Auth(const Settings &settings, const TokenVerifier &verifier) : settings_(settings), verifier_(verifier)
{
}

HttpResponse Auth::handle(const HttpRequest &req, std::string_view route, PGconn *conn)
{
    if (route == "token") {
        if (req.method != "POST")
            return authError(405, "method_not_allowed", "Method not allowed");
        // Stays empty when no grant_type is found, and then ends in the same 400 as an unknown
        // one.
        std::string grant;
        queryValue(req.query, "grant_type", grant);
        if (grant == "password")
            return passwordGrant(req, conn);
        if (grant == "refresh_token")
            return refreshGrant(req, conn);
        return authError(400, "invalid_credentials", "unsupported_grant_type");
    }
    if (route == "user" || route == "logout") {
        // The method is checked before the token, so a wrong method gets 405 even without a
        // bearer.
        bool okMethod = route == "user" ? (req.method == "GET" || req.method == "PUT") : req.method == "POST";
        if (!okMethod)
            return authError(405, "method_not_allowed", "Method not allowed");
        HttpResponse refusal;
        auto claims = userBearer(req, conn, refusal);
        if (!claims)
            return refusal;
        if (route == "logout")
            return logout(req, *claims, conn);
        return req.method == "GET" ? getUser(*claims, conn) : putUser(req, *claims, conn);
    }
    return authError(404, "not_found", "Not found");
}

// Checks run from cheap to costly: header, token, role, then the session in the database. Whenever
// it returns nullopt, refusal has been filled, and handle sends it as it stands.
std::optional<Claims> Auth::userBearer(const HttpRequest &req, PGconn *conn, HttpResponse &refusal)
{
    const std::string &auth = req.header("authorization");
    std::string token;
    // 7 is the length of "bearer ". The size test demands at least one more character, and a token
    // of only spaces is trimmed to empty and gets the 401 below.
    if (auth.size() > 7 && iequals(std::string_view(auth).substr(0, 7), "bearer "))
        token = trim(auth.substr(7));
    if (token.empty()) {
        refusal = authError(401, "no_authorization", "This endpoint requires a valid Bearer token");
        return std::nullopt;
    }
    TokenCheck check = verifier_.verify(token);
    if (!check) {
        refusal =
            authError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, " + check.message);
        return std::nullopt;
    }
    if (check.claims.role != "authenticated") {
        // The API keys carry no user.
        refusal = authError(403, "bad_jwt", "invalid claim: missing sub claim");
        return std::nullopt;
    }
    // A token that passes the verifier is still refused once its session has ended. A state that
    // could not be determined gets 503 rather than 403, so a database outage is not reported as
    // the end of a session.
    SessionState state = checkSession(conn, check.claims);
    if (state == SessionState::Unknown) {
        refusal = authError(503, "unexpected_failure", "The database is not reachable, please try again.");
        return std::nullopt;
    }
    if (state == SessionState::Ended) {
        refusal = authError(403, "session_not_found", "JWT session has ended");
        return std::nullopt;
    }
    return check.claims;
}

HttpResponse Auth::passwordGrant(const HttpRequest &req, PGconn *conn)
{
    auto body = parseObject(req.body);
    const json::string *email = body ? stringMember(*body, "email") : nullptr;
    const json::string *password = body ? stringMember(*body, "password") : nullptr;
    if (!email || !password || email->empty() || password->empty())
        return authError(400, "validation_failed", "Missing email or password");
    // no account has a NUL in its e-mail or password
    if (email->find('\0') != json::string::npos || password->find('\0') != json::string::npos)
        return authError(400, "invalid_credentials", "Invalid login credentials");
    // Only the e-mail is normalised, so " ABC " becomes "abc"; the password goes to the database
    // unchanged.
    std::string key = lower(trim(*email));

    ServiceTx tx(conn);
    if (!tx.ok())
        return internalError();
    Result r = execParams(conn, "SELECT status, user_id FROM auth.sign_in($1, $2, $3)",
                          {key, std::string(*password), clientAddress(req, settings_.trustProxyHeader)});
    if (!r.ok() || r.rows() != 1)
        return internalError();
    std::string status = r.value(0, 0);
    // Apart from rate_limited, the exact status goes only to the log. The client gets one and the
    // same answer for the others, so it cannot learn which check failed.
    if (status != "ok") {
        // The failure count lives in this transaction.
        tx.commit();
        log::write("auth_sign_in_refused", {log::str("reason", status)});
        if (status == "rate_limited")
            return authError(429, "over_request_rate_limit",
                             "Too many sign-in attempts. Please wait and try again.");
        return authError(400, "invalid_credentials", "Invalid login credentials");
    }
    std::string userId = r.value(0, 1);
    Result s = execParams(conn,
                          "SELECT session_id, refresh_token FROM auth.create_session($1::uuid, "
                          "make_interval(secs => $2::bigint))",
                          {userId, std::to_string(settings_.sessionMaxSeconds)});
    if (!s.ok() || s.rows() != 1)
        return internalError();
    HttpResponse out = session(conn, userId, s.value(0, 0), s.value(0, 1));
    // The commit comes last but before the answer leaves. Were the tokens sent without it, the
    // client would hold tokens for a session that was rolled back.
    if (out.status != 200 || !tx.commit())
        return internalError();
    return out;
}

HttpResponse Auth::refreshGrant(const HttpRequest &req, PGconn *conn)
{
    auto body = parseObject(req.body);
    const json::string *token = body ? stringMember(*body, "refresh_token") : nullptr;
    // no refresh token holds a NUL
    if (!token || token->empty() || token->find('\0') != json::string::npos)
        return authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");

    ServiceTx tx(conn);
    if (!tx.ok())
        return internalError();
    // The grace period travels as a number of seconds and is turned into an interval in SQL; the
    // function decides how a reused token is treated and reports it in status.
    Result r = execParams(conn,
                          "SELECT status, session_id, user_id, refresh_token FROM "
                          "auth.refresh_session($1, make_interval(secs => $2::bigint))",
                          {std::string(*token), std::to_string(settings_.refreshReuseGraceSeconds)});
    if (!r.ok() || r.rows() != 1)
        return internalError();
    std::string status = r.value(0, 0);
    if (status == "already_used") {
        // The revocation of the session must stick.
        tx.commit();
        log::write("auth_refresh_reuse", {});
        return authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
    // Other refusals return without a commit, so whatever the function changed is undone.
    if (status != "ok")
        return authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
    // The columns come as session, user, token, but session() takes the user first. All three are
    // strings, so the compiler would not notice a swap.
    HttpResponse out = session(conn, r.value(0, 2), r.value(0, 1), r.value(0, 3));
    if (out.status != 200 || !tx.commit())
        return internalError();
    return out;
}

// Must run inside the caller's open ServiceTx, which reads the user and is committed by the caller
// after a 200. Gives 200 or the internal error.
HttpResponse Auth::session(PGconn *conn, const std::string &userId, const std::string &sessionId,
                           const std::string &refreshToken)
{
    auto user = userJson(conn, userId);
    if (!user)
        return internalError();
    boost::system::error_code ec;
    json::value userValue = json::parse(*user, ec);
    if (ec || !userValue.is_object())
        return internalError();
    // u refers into userValue, so everything needed from it must be read before userValue is moved
    // into the answer below.
    const auto &u = userValue.as_object();

    // The clock is read once so that the token and the answer agree: at 1000 with a lifetime of
    // 3600, iat is 1000 and both exp and expires_at are 4600.
    std::int64_t now = settings_.now();
    std::int64_t exp = now + settings_.accessTokenSeconds;
    json::object claims;
    claims["iss"] = settings_.publicUrl + "/auth/v1";
    claims["sub"] = userId;
    claims["aud"] = "authenticated";
    claims["exp"] = exp;
    claims["iat"] = now;
    // at() throws when the member is missing, so auth.user_object has to supply email,
    // app_metadata and user_metadata.
    claims["email"] = u.at("email");
    claims["phone"] = "";
    claims["app_metadata"] = u.at("app_metadata");
    claims["user_metadata"] = u.at("user_metadata");
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = json::array{json::object{{"method", "password"}, {"timestamp", now}}};
    claims["session_id"] = sessionId;
    claims["is_anonymous"] = false;

    json::object out;
    out["access_token"] = verifier_.sign(json::serialize(claims));
    out["token_type"] = "bearer";
    out["expires_in"] = settings_.accessTokenSeconds;
    out["expires_at"] = exp;
    out["refresh_token"] = refreshToken;
    out["user"] = std::move(userValue);
    return HttpResponse::json(200, json::serialize(out));
}

// A token can outlive its user, hence the 404. The commit result is ignored because the answer is
// already in hand and this handler makes no changes of its own.
HttpResponse Auth::getUser(const Claims &claims, PGconn *conn)
{
    ServiceTx tx(conn);
    if (!tx.ok())
        return internalError();
    auto user = userJson(conn, claims.sub);
    if (!user)
        return authError(404, "user_not_found", "User not found");
    tx.commit();
    return HttpResponse::json(200, *user);
}

// The whole body is validated before the transaction opens. Password, session and metadata changes
// then share one transaction, so they take effect together or not at all. A body with neither
// password nor data just returns the current user.
HttpResponse Auth::putUser(const HttpRequest &req, const Claims &claims, PGconn *conn)
{
    auto body = parseObject(req.body);
    if (!body)
        return authError(400, "bad_json", "Could not parse request body as JSON");
    // Presence alone is enough for a refusal, even with a null value, so a client is not left
    // believing that such a change was made.
    for (const char *refused : {"email", "phone", "nonce"}) {
        if (body->contains(refused))
            return authError(422, "validation_failed",
                             std::string("Updating ") + refused + " is not supported");
    }
    const json::value *password = body->if_contains("password");
    const json::value *data = body->if_contains("data");
    if (password && !password->is_string())
        return authError(422, "validation_failed", "Password must be a string");
    // A null data member is accepted here and later skipped, leaving the metadata as it is.
    if (data && !data->is_object() && !data->is_null())
        return authError(422, "validation_failed", "User data must be an object");
    // Checked up front because the jsonb cast would otherwise fail in the database and reach the
    // client as a 500.
    if (data && !storableJson(*data))
        return authError(422, "validation_failed",
                         "User data holds a NUL character or a number out of range");
    if (password && password->as_string().find('\0') != json::string::npos)
        return authError(422, "weak_password", "New password must not contain a NUL character.");
    if (password) {
        if (auto refusal = checkNewPassword(password->as_string(), settings_.temporaryPassword))
            return authError(422, "weak_password", *refusal);
    }

    ServiceTx tx(conn);
    if (!tx.ok())
        return internalError();
    if (password) {
        Result r = execParams(conn, "SELECT auth.set_password($1::uuid, $2, false)",
                              {claims.sub, std::string(password->as_string())});
        // P0002 is PostgreSQL's no_data_found, taken here to mean that the user does not exist;
        // other errors stay internal.
        if (!r.ok())
            return r.sqlState() == "P0002" ? authError(404, "user_not_found", "User not found")
                                           : internalError();
        // A new password ends every other session of the user.
        Result k = execParams(conn, "SELECT auth.revoke_user_sessions($1::uuid, $2::uuid)",
                              {claims.sub, claims.sessionId});
        if (!k.ok())
            return internalError();
    }
    if (data && data->is_object()) {
        Result r = execParams(conn, "SELECT auth.update_user_metadata($1::uuid, $2::jsonb)",
                              {claims.sub, json::serialize(*data)});
        if (!r.ok())
            return internalError();
    }
    // Read after the updates but in the same transaction, so the answer already shows the new
    // metadata.
    auto user = userJson(conn, claims.sub);
    if (!user)
        return authError(404, "user_not_found", "User not found");
    if (!tx.commit())
        return internalError();
    // Logged only once the commit has succeeded, so the entry never reports a change that was
    // rolled back.
    if (password)
        log::write("auth_password_changed", {});
    return HttpResponse::json(200, *user);
}

HttpResponse Auth::logout(const HttpRequest &req, const Claims &claims, PGconn *conn)
{
    // The default applies when the query names no scope; an unknown scope is refused before the
    // database is touched.
    std::string scope = "global";
    queryValue(req.query, "scope", scope);
    if (scope != "global" && scope != "local" && scope != "others")
        return authError(400, "validation_failed", "Unsupported logout scope");
    ServiceTx tx(conn);
    if (!tx.ok())
        return internalError();
    // "local" ends just the session in the token. The other two share one function whose second
    // argument is the session to keep: "others" passes the current one, "global" an empty string.
    // nullif turns that into NULL, since execParams binds only strings.
    Result r = scope == "local"
                   ? execParams(conn, "SELECT auth.revoke_session($1::uuid)", {claims.sessionId})
                   : execParams(conn, "SELECT auth.revoke_user_sessions($1::uuid, nullif($2, '')::uuid)",
                                {claims.sub, scope == "others" ? claims.sessionId : std::string()});
    if (!r.ok() || !tx.commit())
        return internalError();
    HttpResponse out;
    out.status = 204;
    return out;
}

} // namespace gw
