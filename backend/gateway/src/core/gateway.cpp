/*
 * Checks the API key, routes by path prefix and answers in the error form of the service
 * addressed. Work that needs the database runs inside withConnection, which leases a pooled
 * connection for the length of the handler and turns a thrown std::exception into a 500. A REST
 * request verifies its token first and then runs in one transaction: startRequest opens it and
 * sets claims, role and timeout, rest::handle does the work, and the resulting status decides
 * between COMMIT and ROLLBACK. The function invoker is read without a lock, so it must be set
 * before requests are served.
 */
#include "core/gateway.h"

#include <chrono>
#include <exception>

#include "core/log.h"

#ifdef GW_HAVE_REST
#include "core/rest.h"
#endif

namespace gw {

namespace {

// Once these ten seconds pass without a connection, withConnection answers 503 and verifyLive
// refuses the token.
constexpr std::chrono::milliseconds kPoolWait{10'000};

// The scheme matches in either case and spaces around the token are trimmed, so "bearer  abc "
// gives "abc". Another scheme gives an empty string, just as a missing header does; a caller that
// must tell them apart looks at the header itself.
std::string bearerOf(const HttpRequest &req)
{
    const std::string &auth = req.header("authorization");
    if (auth.size() < 7 || !iequals(std::string_view(auth).substr(0, 7), "bearer "))
        return {};
    std::string_view t = std::string_view(auth).substr(7);
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    return std::string(t);
}

HttpResponse message401(std::string_view text)
{
    return HttpResponse::json(401, "{\"message\":" + jsonQuote(text) + "}");
}

#ifdef GW_HAVE_REST
// COMMIT of an aborted transaction answers ROLLBACK: only a real commit counts.
bool commit(PGconn *conn)
{
    Result r(PQexec(conn, "COMMIT"));
    return r.status() == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(r.res)) == "COMMIT";
}

// While begun is false, setup may be null or hold the result of a skipped statement, so test begun
// first.
struct RequestStart {
    bool begun = false;    // BEGIN (and the role switch) succeeded
    Result setup{nullptr}; // the claims statement's result
};

// BEGIN, the optional switch to service_role and the claims statement in one
// round trip (pipeline mode). When BEGIN fails the rest is skipped by the
// server, as it would not have been sent one by one.
RequestStart startRequest(PGconn *conn, const char *begin, bool asService, const char *sql,
                          const std::vector<std::string> &params)
{
    RequestStart out;
    if (!PQenterPipelineMode(conn))
        return out;
    // These pointers borrow from params, which must stay unchanged until the statement has been
    // sent.
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params)
        values.push_back(p.c_str());
    // Pipeline mode needs the extended query protocol, so the statements without parameters go
    // through PQsendQueryParams too.
    bool sent = PQsendQueryParams(conn, begin, 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                (!asService || PQsendQueryParams(conn, "SET LOCAL ROLE service_role", 0, nullptr, nullptr,
                                                 nullptr, nullptr, 0) == 1) &&
                PQsendQueryParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                  nullptr, 0) == 1 &&
                PQpipelineSync(conn) == 1;
    if (!sent) {
        // If a statement was already queued, this exit fails and the connection stays in pipeline
        // mode, which the caller's rollback looks for.
        PQexitPipelineMode(conn);
        return out;
    }
    const int statements = asService ? 3 : 2;
    bool begun = true;
    for (int i = 0; i < statements; ++i) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            return out; // connection lost; the pool drops it
        // Only the last result is kept. With three statements, i = 0 and 1 feed begun and i = 2
        // becomes setup, so a failed claims statement leaves begun true and the caller can tell it
        // from a failed BEGIN.
        if (i + 1 < statements) {
            begun = begun && PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
        } else {
            out.setup.res = r;
        }
        // In pipeline mode a null ends each statement's results. Left unread, it would be taken
        // for a lost connection on the next turn of the loop.
        while (PGresult *extra = PQgetResult(conn))
            PQclear(extra); // up to the statement's end marker
    }
    // The sync result has to be read before pipeline mode can be left; no null follows it. A null
    // that comes first means the connection failed.
    for (;;) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            return out;
        bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync)
            break;
    }
    // The exit call stands first so that && cannot skip it when BEGIN failed; otherwise the
    // connection would stay in pipeline mode and rollback would do nothing.
    out.begun = PQexitPipelineMode(conn) == 1 && begun;
    return out;
}
#endif

// substr shortens the count to what s holds, so an s shorter than p simply compares unequal.
bool startsWith(std::string_view s, std::string_view p)
{
    return s.substr(0, p.size()) == p;
}

} // namespace

HttpResponse restError(const errors::Error &e, std::string_view message)
{
    if (message.empty())
        message = e.message;
    HttpResponse r =
        HttpResponse::json(e.status, "{\"code\":" + jsonQuote(e.code) + ",\"message\":" + jsonQuote(message) +
                                         ",\"details\":null,\"hint\":null}");
    // A HEAD answer loses its body, so this header is where its error code remains visible.
    r.setHeader("Proxy-Status", "PostgREST; error=" + std::string(e.code));
    return r;
}

// Members are built in the order the class declares them, and the initialisers depend on it: keys_
// needs verifier_, pool_ needs settings_, auth_ needs both. The clock given to verifier_ captures
// this, so the object must keep its address; its declared destructor and unique_ptr member rule
// out implicit moves and copies.
Gateway::Gateway(Settings settings, std::string secret)
    : settings_(std::move(settings)), verifier_(std::move(secret), [this] { return settings_.now(); }),
      keys_(deriveKeys(verifier_)), pool_(std::make_unique<DbPool>(settings_.conninfo, settings_.dbPoolSize)),
      auth_(settings_, verifier_)
{
}

Gateway::~Gateway() = default;

// The anon and service keys pass alike; the role comes later, from the verified token.
std::optional<HttpResponse> Gateway::checkApiKey(const std::string &apikey) const
{
    if (apikey.empty())
        return message401("No API key found in request");
    if (apikey != keys_.anon && apikey != keys_.service)
        return message401("Invalid API key");
    return std::nullopt;
}

// A role other than "authenticated" skips the session check and needs no connection. For a user's
// token the call can block for kPoolWait, and a pool with nothing free gives the same nullopt as
// an ended session.
std::optional<Claims> Gateway::verifyLive(const std::string &token)
{
    TokenCheck check = verifier_.verify(token);
    if (!check)
        return std::nullopt;
    if (check.claims.role != "authenticated")
        return check.claims;
    auto lease = pool_->acquire(kPoolWait);
    if (!lease || !sessionIsLive(lease.get(), check.claims))
        return std::nullopt;
    return check.claims;
}

HttpResponse Gateway::withConnection(const std::function<HttpResponse(PGconn *)> &body)
{
    auto lease = pool_->acquire(kPoolWait);
    if (!lease)
        return restError(errors::DatabaseUnavailable);
    // The client gets a fixed text while the exception's own goes to the log. Exceptions not
    // derived from std::exception pass on to the caller.
    try {
        return body(lease.get());
    } catch (const std::exception &e) {
        log::write("handler_exception", {log::str("error", e.what())});
        return restError(errors::InternalServer);
    }
}

HttpResponse Gateway::handle(const HttpRequest &req)
{
    std::string_view path = req.path;
    // Answered ahead of the key check because a browser's preflight request does not send the
    // apikey header.
    if (req.method == "OPTIONS") {
        HttpResponse r;
        r.status = 204;
        r.setHeader("Allow", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
        return r;
    }
    if (auto refusal = checkApiKey(req.header("apikey")))
        return *refusal;

    if (startsWith(path, "/auth/v1/")) {
        // The prefix is nine characters long, so "/auth/v1/token" leaves "token". The false
        // argument keeps '+' literal, as it means a space only in query strings.
        std::string route = percentDecode(path.substr(9), false);
        return withConnection([&](PGconn *c) { return auth_.handle(req, route, c); });
    }
    if (path == "/rest/v1" || path == "/rest/v1/") {
        if (req.method != "GET" && req.method != "HEAD")
            return restError(errors::MethodUnsupported);
        return HttpResponse::json(200, "{}"); // the server drops the body of HEAD
    }
    if (startsWith(path, "/rest/v1/"))
        return rest(req, path.substr(9));
    if (startsWith(path, "/functions/v1/"))
        return function(req, path.substr(14));
    return HttpResponse::json(404, R"({"message":"no Route matched with those values"})");
}

HttpResponse Gateway::rest(const HttpRequest &req, std::string_view route)
{
    std::string token = bearerOf(req);
    // Without an Authorization header the API key itself serves as the token. A header that is
    // present but holds no bearer token, such as a Basic one, gets no such fallback and leaves the
    // token empty.
    if (token.empty() && req.header("authorization").empty())
        token = req.header("apikey");
    TokenCheck check = verifier_.verify(token);
    if (!check) {
        const errors::Error &code =
            check.error == TokenError::Expired || check.error == TokenError::NotYetValid
                ? errors::TokenExpired
                : errors::TokenInvalid;
        HttpResponse r = restError(code, check.message);
        r.setHeader("WWW-Authenticate",
                    "Bearer error=\"invalid_token\", error_description=" + jsonQuote(check.message));
        return r;
    }
    // text that PostgreSQL would refuse or cut short is refused here
    std::string decodedRoute = percentDecode(route, false);
    // Both forms need the check: the encoded path is sent as a statement parameter, while an
    // escape such as %FF shows its bad byte only after decoding.
    if (!isValidUtf8(req.path) || !isValidUtf8(decodedRoute))
        return restError(errors::InvalidPathBytes);
    // NUL is valid UTF-8, so the check above lets it through.
    if (decodedRoute.find('\0') != std::string::npos)
        return restError(errors::NulInValue);
#ifndef GW_HAVE_REST
    (void)route;
    return restError(errors::InvalidPath);
#else
    return withConnection([&](PGconn *conn) -> HttpResponse {
        bool readOnly = req.method == "GET" || req.method == "HEAD";
        bool user = check.claims.role == "authenticated";
        // A user's session is checked as service_role, in the same statement
        // that then takes the request's role (CASE runs the check first).
        // The role comes from the verified claim and is one of three fixed
        // names; set_config('role', …, true) is SET LOCAL ROLE.
        RequestStart start = startRequest(
            conn, readOnly ? "BEGIN READ ONLY" : "BEGIN", user,
            user ? "SELECT set_config('request.jwt.claims', $1, true), set_config('request.method', $2, "
                   "true), "
                   "set_config('request.path', $3, true), "
                   "CASE WHEN auth.session_is_live($5::uuid) THEN set_config('role', $4, true) END, "
                   "set_config('statement_timeout', $6, true)"
                 : "SELECT set_config('request.jwt.claims', $1, true), set_config('request.method', $2, "
                   "true), "
                   "set_config('request.path', $3, true), set_config('role', $4, true), $5, "
                   "set_config('statement_timeout', $6, true)",
            {check.claims.json, req.method, req.path, check.claims.role, check.claims.sessionId,
             std::to_string(settings_.statementTimeout.count())});
        auto rollback = [&] {
            if (PQpipelineStatus(conn) != PQ_PIPELINE_OFF)
                return; // broken mid-pipeline: the pool drops it
            execOk(conn, "ROLLBACK");
        };
        // A failed role switch also ends here, after BEGIN has opened a transaction, hence the
        // rollback.
        if (!start.begun) {
            rollback();
            return restError(errors::DatabaseUnavailable);
        }
        Result &setup = start.setup;
        if (!setup.ok() || setup.rows() != 1) {
            // Read before the rollback, so the answer reflects the setup statement and not a
            // connection lost during ROLLBACK.
            bool down = PQstatus(conn) != CONNECTION_OK;
            rollback();
            if (down)
                return restError(errors::DatabaseUnavailable);
            return restError(errors::RoleNotSet);
        }
        // Columns count from 0, so 3 is the role. For a user the CASE has no ELSE: a session that
        // is not live yields NULL and the role is never taken.
        if (setup.isNull(0, 3)) {
            rollback();
            HttpResponse r = restError(errors::SessionEnded);
            r.setHeader("WWW-Authenticate",
                        "Bearer error=\"invalid_token\", error_description=\"JWT session has ended\"");
            return r;
        }
        rest::Request rr{req.method, decodedRoute, req.query, req.headers, req.body};
        rest::Response resp = rest::handle(conn, rr);
        if (resp.status >= 400) {
            rollback();
        } else if (readOnly) {
            // Nothing to write: the answer need not wait for the COMMIT, whose
            // result the pool reads before it hands the connection out again.
            if (PQsendQuery(conn, "COMMIT") != 1)
                return restError(errors::CommitFailed);
        } else if (!commit(conn)) {
            // The finished answer is dropped, since a write can still fail at COMMIT, for example
            // on a deferred constraint.
            return restError(errors::CommitFailed);
        }
        HttpResponse out;
        out.status = resp.status;
        out.headers = std::move(resp.headers);
        out.body = std::move(resp.body);
        return out;
    });
#endif
}

HttpResponse Gateway::function(const HttpRequest &req, std::string_view name)
{
    std::string token = bearerOf(req);
    // Unlike rest, there is no fallback to the API key when the bearer token is missing.
    TokenCheck check = verifier_.verify(token);
    if (!check)
        return HttpResponse::json(401, R"({"error":"Invalid or missing access token"})");
    if (req.method != "POST")
        return HttpResponse::json(405, R"({"error":"Method not allowed"})");
    std::string fname = percentDecode(name, false);
    if (!functions_ || fname == settings_.disabledFunction)
        return HttpResponse::json(404,
                                  R"({"code":"NOT_FOUND","message":"Requested function was not found"})");
    return withConnection([&](PGconn *conn) -> HttpResponse {
        SessionState state = checkSession(conn, check.claims);
        // Unknown is kept apart from Ended so that a check without an answer does not tell the
        // client its token is bad.
        if (state == SessionState::Unknown) {
            HttpResponse r = HttpResponse::json(502, R"({"error":"Function relay error"})");
            r.setHeader("x-relay-error", "true");
            return r;
        }
        if (state == SessionState::Ended)
            return HttpResponse::json(401, R"({"error":"Invalid or missing access token"})");
        FunctionResult fr;
        // Caught here so the log names the function and the client gets the relay error;
        // withConnection would answer with a REST-shaped 500.
        try {
            fr = functions_(fname, check.claims, req.body, conn);
        } catch (const std::exception &e) {
            log::write("function_exception", {log::str("function", fname), log::str("error", e.what())});
            HttpResponse r = HttpResponse::json(502, R"({"error":"Function relay error"})");
            r.setHeader("x-relay-error", "true");
            return r;
        }
        return HttpResponse::json(fr.status, std::move(fr.body));
    });
}

} // namespace gw
