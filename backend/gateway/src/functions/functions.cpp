/*
 * Answers calls to a fixed set of named functions, each ending in an HTTP status and a JSON body.
 * A call first passes a staff check in a short transaction, then its body is parsed and its fields
 * checked. The account functions go on to a second transaction that repeats the staff check, runs
 * one SQL function and commits before success is reported. Both transactions use the same
 * connection, so the first must end before the second begins.
 */
#include "functions/functions.h"

#include <optional>
#include <string_view>

#include <boost/json.hpp>

#include "core/db_pool.h"
#include "core/http.h"
#include "core/log.h"
#include "core/tokens.h"
#include "gw_types.h"

namespace json = boost::json;

namespace gw::functions {

namespace {

const char *const kNotDeployed = R"({"code":"NOT_FOUND","message":"Requested function was not found"})";
const char *const kNotStaff = "Unauthorized: Administrator privileges are required.";
const char *const kInactive = "Unauthorized: this account is not active.";

// The quoted text is placed directly after the colon, so jsonQuote has to supply the surrounding
// quotes.
FunctionResult error(int status, std::string_view text)
{
    return FunctionResult{status, "{\"error\":" + jsonQuote(text) + "}"};
}

// Answers for the database's refusals: fixed sentences, so a status or text
// never echoes data (an id could hold "404").
FunctionResult fromSqlError(const Result &r, const std::string &function)
{
    // The SQLSTATE alone picks the HTTP status. For the listed states the database's message goes
    // to the caller; any other state is logged by its code and answered with a general sentence.
    const std::string state = r.sqlState();
    if (state == "42501")
        return error(403, r.message());
    if (state == "22023")
        return error(400, r.message());
    if (state == "23505" || state == "P0001" || state == "P0002")
        return error(409, r.message());
    log::write("function_sql_error", {log::str("function", function), log::str("sqlstate", state)});
    return error(500, "The request could not be completed. Please try again.");
}

// Staff means an active ADMIN with no password change pending. Active students and faculty, and an
// ADMIN who still has to change the password, are NotStaff.
enum class Caller { Staff, NotStaff, Inactive };

// The caller's standing, read live from its profile.
Caller callerKind(PGconn *conn, const Claims &caller)
{
    // Testing the uuid first keeps the cast in the query from failing on bad text.
    if (caller.role != "authenticated" || !isUuid(caller.sub))
        return Caller::NotStaff;
    Result r = execParams(conn,
                          "SELECT is_active AND role IN ('ADMIN','STUDENT','FACULTY'), "
                          "role = 'ADMIN' AND NOT requires_password_change "
                          "FROM public.profiles WHERE id = $1::uuid",
                          {caller.sub});
    // A failed query is thrown, not turned into a refusal, so a database fault does not read as a
    // missing privilege.
    if (!r.ok())
        throw std::runtime_error("profile lookup failed");
    // A caller without a profile row is treated like a deactivated one.
    if (r.rows() == 0 || r.value(0, 0) != "t")
        return Caller::Inactive;
    return r.value(0, 1) == "t" ? Caller::Staff : Caller::NotStaff;
}

// Text of a JSON member; numbers give their decimal form, null and absence nullopt.
std::optional<std::string> text(const json::object &o, std::string_view key)
{
    auto it = o.find(key);
    if (it == o.end() || it->value().is_null())
        return std::nullopt;
    const json::value &v = it->value();
    if (v.is_string())
        return std::string(v.get_string());
    if (v.is_int64())
        return std::to_string(v.get_int64());
    if (v.is_uint64())
        return std::to_string(v.get_uint64());
    // The empty string differs from nullopt, yet callers that use value_or("") end up treating
    // both alike.
    return std::string(); // another type: present but unusable
}

// Runs one statement as service_role in its own transaction; the first column
// of the single row is JSON text.
struct Outcome {
    std::optional<std::string> json;
    std::optional<FunctionResult> refusal;
};

// Rolls back on scope exit unless commit was called, which lets the functions below return or
// throw at any point without cleanup of their own.
class Transaction {
public:
    explicit Transaction(PGconn *conn) : conn_(conn)
    {
        if (!execOk(conn, "BEGIN") || !execOk(conn, "SET LOCAL ROLE service_role")) {
            throw std::runtime_error("could not start the function's transaction");
        }
        open_ = true;
    }
    ~Transaction()
    {
        if (open_)
            execOk(conn_, "ROLLBACK");
    }
    bool commit()
    {
        // Cleared before the COMMIT is sent, so the destructor does not add a ROLLBACK whatever
        // the outcome.
        open_ = false;
        Result r(PQexec(conn_, "COMMIT"));
        // PostgreSQL answers COMMIT in a failed transaction with a successful result whose tag is
        // "ROLLBACK"; only the tag shows that the work was kept.
        return r.status() == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(r.res)) == "COMMIT";
    }

private:
    PGconn *conn_;
    bool open_ = false;
};

// The sql must give JSON text in its first column, which shape turns into the response body. A
// refusal or an SQL error returns before commit, so the transaction is rolled back.
FunctionResult run(PGconn *conn, const Claims &caller, const std::string &name, const char *sql,
                   const std::vector<std::string> &params, int okStatus,
                   const std::function<std::string(const std::string &)> &shape)
{
    Transaction tx(conn);
    // Asked again although staffOnly has passed: that transaction is over, and the caller's
    // standing may have changed since.
    switch (callerKind(conn, caller)) {
    case Caller::Inactive:
        return error(403, kInactive);
    case Caller::NotStaff:
        return error(403, kNotStaff);
    case Caller::Staff:
        break;
    }
    Result r = execParams(conn, sql, params);
    if (!r.ok())
        return fromSqlError(r, name);
    // A statement without a row still yields valid JSON for shape to wrap.
    std::string out = r.rows() > 0 ? r.value(0, 0) : std::string("{}");
    // Success is reported only once the commit is confirmed; until then the account change may
    // still be undone.
    if (!tx.commit()) {
        log::write("function_commit_failed", {log::str("function", name)});
        return error(500, "The request could not be completed. Please try again.");
    }
    return FunctionResult{okStatus, shape(out)};
}

std::optional<json::object> parseObject(const std::string &body)
{
    boost::system::error_code ec;
    json::value v = json::parse(body, ec);
    if (ec || !v.is_object())
        return std::nullopt;
    return std::move(v.as_object());
}

// Refuses callers that are not active staff before the body is looked at.
std::optional<FunctionResult> staffOnly(PGconn *conn, const Claims &caller)
{
    // Only reads, so the rollback at return loses nothing, and it frees the connection for the
    // transaction that run opens.
    Transaction tx(conn);
    switch (callerKind(conn, caller)) {
    case Caller::Inactive:
        return error(403, kInactive);
    case Caller::NotStaff:
        return error(403, kNotStaff);
    case Caller::Staff:
        return std::nullopt;
    }
    return std::nullopt;
}

FunctionResult createUser(const Claims &caller, const std::string &body, const Settings &settings,
                          PGconn *conn)
{
    if (auto refusal = staffOnly(conn, caller))
        return *refusal;
    auto req = parseObject(body);
    if (!req)
        return error(400, "Request body must be a JSON object.");
    // Numbers arrive as decimal text, so a batch_year of 2024 and one of "2024" give the same
    // parameter.
    auto field = [&](std::string_view k) { return text(*req, k); };
    // Absent fields reach the database's own checks, which word the refusal.
    std::vector<std::string> params{caller.sub,
                                    field("library_id").value_or(""),
                                    field("full_name").value_or(""),
                                    field("role").value_or(""),
                                    field("department").value_or(""),
                                    field("batch_year").value_or(""),
                                    field("initial_password").value_or(""),
                                    settings.mailDomain};
    // The parameters are bound by position, $1 to $8 in the order listed above, so both lists must
    // change together. An absent department or batch year is an empty string there and becomes
    // NULL through nullif.
    return run(conn, caller, "admin-create-user",
               "SELECT app_private.create_account($1::uuid, $2, $3, $4, nullif($5, ''), nullif($6, ''), $7, "
               "$8)::text",
               params, 201, [](const std::string &profile) { return "{\"user\":" + profile + "}"; });
}

FunctionResult accountAction(const Claims &caller, const std::string &body, const Settings &settings,
                             PGconn *conn)
{
    if (auto refusal = staffOnly(conn, caller))
        return *refusal;
    auto req = parseObject(body);
    if (!req)
        return error(400, "Request body must be a JSON object.");
    std::string action = text(*req, "action").value_or("");
    if (action != "RESET_PASSWORD" && action != "DELETE_USER")
        return error(400, "Unknown account action.");
    std::string target = text(*req, "target_user_id").value_or("");
    // No profile has an id that is not a uuid. Never a 404: that status means
    // "not deployed" to the client, which then purges on its own.
    if (!isUuid(target))
        return error(409, "Target user profile not found.");
    auto passThrough = [](const std::string &out) { return out; };
    if (action == "RESET_PASSWORD") {
        const std::string &pw = settings.temporaryPassword;
        // The length is counted in bytes, so accented letters count more than once in UTF-8: 8 and
        // 72 pass, 7 and 73 are refused before any SQL runs.
        if (pw.size() < 8 || pw.size() > 72) {
            log::write("temporary_password_unusable", {});
            return error(500, "The temporary password is not configured on the server.");
        }
        return run(conn, caller, "admin-user-account-action",
                   "SELECT app_private.reset_account_password($1::uuid, $2::uuid, $3)::text",
                   {caller.sub, target, pw}, 200, passThrough);
    }
    // Only DELETE_USER gets here, since the other accepted action has returned and unknown ones
    // were refused above.
    return run(conn, caller, "admin-user-account-action",
               "SELECT app_private.delete_account($1::uuid, $2::uuid)::text", {caller.sub, target}, 200,
               passThrough);
}

FunctionResult sendPush(const Claims &caller, const std::string &body, PGconn *conn)
{
    if (auto refusal = staffOnly(conn, caller))
        return *refusal;
    // The body is parsed only to refuse malformed requests as the other functions do; its content
    // is not used.
    if (!parseObject(body))
        return error(400, "Request body must be a JSON object.");
    // There is no push service: nothing is sent.
    return FunctionResult{200, R"({"success":true,"sent":0,"reason":"Push delivery is not configured."})"};
}

} // namespace

// Must stay in step with the dispatch in invoke: a name added only here would fall through to
// sendPush.
bool exists(const std::string &name)
{
    return name == "admin-create-user" || name == "admin-user-account-action" ||
           name == "send-push-notification";
}

FunctionResult invoke(const std::string &name, const Claims &caller, const std::string &body,
                      const Settings &settings, PGconn *conn)
{
    // Unknown names are answered before the connection is used.
    if (!exists(name))
        return FunctionResult{404, kNotDeployed};
    if (name == "admin-create-user")
        return createUser(caller, body, settings, conn);
    if (name == "admin-user-account-action")
        return accountAction(caller, body, settings, conn);
    return sendPush(caller, body, conn);
}

} // namespace gw::functions
