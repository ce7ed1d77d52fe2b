/*
 * Turns failed PostgreSQL results and gateway errors into HTTP responses with a four-key JSON
 * body. pgErrorFor reads the diagnostic fields of a result, picks the status through
 * statusForSqlState and passes both to errorResponse, which sets the headers and has errorBody
 * write the JSON. Two cases leave this path early: a result without SQLSTATE becomes the
 * database-unavailable entry, and SQLSTATE PGRST lets the raising SQL choose status, headers and
 * body. The caller keeps ownership of the result throughout; nothing here clears it.
 */
#include "core/pg_error.h"

#include "core/http.h"

#include <boost/json.hpp>

namespace gw::rest {

namespace json = boost::json;

namespace {

bool startsWith(std::string_view s, std::string_view p)
{
    // substr clamps the length, so a text shorter than the prefix compares unequal instead of
    // throwing.
    return s.substr(0, p.size()) == p;
}

std::optional<std::string> field(PGresult *res, int code)
{
    const char *v = res ? PQresultErrorField(res, code) : nullptr;
    if (!v)
        return std::nullopt;
    // Copied because libpq's pointer is valid only until PQclear frees the result.
    return std::string(v);
}

json::value optionalString(const std::optional<std::string> &s)
{
    if (!s)
        return nullptr;
    return json::string(toValidUtf8(*s));
}

} // namespace

int statusForSqlState(std::string_view s, bool authenticated)
{
    // Exact codes are tested before the class table because they deviate from it: 53400 gives 500
    // while the rest of class 53 gives 503, and 25006 gives 405 where class 25 gives 500.
    if (s == "42501")
        return authenticated ? 403 : 401;
    if (s == "23503" || s == "23505")
        return 409;
    if (s == "25006")
        return 405;
    if (s == "P0001")
        return 400;
    if (s == "42883" || s == "42P01")
        return 404;
    if (s == "42P17")
        return 500;
    if (s == "21000")
        return 500;
    if (s == "53400")
        return 500;
    if (s == "57P01")
        return 503;
    // PT plus three digits carries its own status: PT418 yields 418. A non-digit, or a number
    // below 100 such as PT099, yields 400.
    if (s.size() == 5 && startsWith(s, "PT")) {
        int n = 0;
        for (char c : s.substr(2)) {
            if (c < '0' || c > '9')
                return 400;
            n = n * 10 + (c - '0');
        }
        return n >= 100 ? n : 400;
    }
    static const std::pair<std::string_view, int> prefixes[] = {
        {"08", 503}, {"09", 500}, {"0L", 403}, {"0P", 403}, {"25", 500}, {"28", 403}, {"2D", 500},
        {"38", 500}, {"39", 500}, {"3B", 500}, {"40", 500}, {"53", 503}, {"54", 500}, {"55", 500},
        {"57", 500}, {"58", 500}, {"F0", 500}, {"HV", 500}, {"P0", 500}, {"XX", 500}};
    for (auto &[p, status] : prefixes)
        if (startsWith(s, p))
            return status;
    // Classes missing from the table count as a bad request, for example 22P02.
    return 400;
}

std::string errorBody(std::string_view code, std::string_view message,
                      const std::optional<std::string> &details, const std::optional<std::string> &hint,
                      std::string_view detailsJson)
{
    json::object o;
    // texts may quote the request's bytes: keep the body valid JSON
    o["code"] = toValidUtf8(code);
    o["message"] = toValidUtf8(message);
    if (!detailsJson.empty()) {
        boost::system::error_code ec;
        json::value v = json::parse(detailsJson, ec);
        // Text that does not parse is kept as a JSON string, so the details still reach the client
        // and the body stays valid.
        o["details"] = ec ? json::value(json::string(toValidUtf8(detailsJson))) : v;
    } else {
        o["details"] = optionalString(details);
    }
    o["hint"] = optionalString(hint);
    return json::serialize(o);
}

Response errorResponse(int status, std::string_view code, std::string_view message,
                       const std::optional<std::string> &details, const std::optional<std::string> &hint,
                       std::string_view detailsJson)
{
    Response r;
    r.status = status;
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    r.headers.emplace_back("Proxy-Status", "pagora-backend; error=" + std::string(code));
    r.body = errorBody(code, message, details, hint, detailsJson);
    return r;
}

Response errorResponse(const errors::Error &e, std::string_view message,
                       const std::optional<std::string> &details, const std::optional<std::string> &hint)
{
    return errorResponse(e.status, e.code, message.empty() ? e.message : message, details, hint);
}

Response pgErrorFor(PGresult *res, bool authenticated)
{
    std::string state = field(res, PG_DIAG_SQLSTATE).value_or("");
    std::string message = field(res, PG_DIAG_MESSAGE_PRIMARY).value_or("");
    auto details = field(res, PG_DIAG_MESSAGE_DETAIL);
    auto hint = field(res, PG_DIAG_MESSAGE_HINT);
    if (state.empty()) {
        // no server answer: the connection is gone
        return errorResponse(errors::DatabaseUnavailable, {},
                             res ? std::optional<std::string>(PQresultErrorMessage(res)) : std::nullopt);
    }
    if (state == "PGRST") {
        // RAISE SQLSTATE 'PGRST' with a JSON error as message and {status, headers} as detail
        boost::system::error_code ec1, ec2;
        json::value m = json::parse(message, ec1);
        json::value d = json::parse(details.value_or(""), ec2);
        // Both texts must be JSON objects and status an integer: "status":"404" in quotes is
        // refused. An absent detail is parsed as empty text, which fails as well.
        if (ec1 || ec2 || !m.is_object() || !d.is_object() || !d.as_object().contains("status") ||
            !d.at("status").is_int64())
            return errorResponse(errors::RaiseUnparsable, {}, "Invalid JSON value for MESSAGE or DETAIL");
        Response r;
        r.status = static_cast<int>(d.at("status").as_int64());
        r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
        if (auto *h = d.as_object().if_contains("headers"); h && h->is_object())
            for (auto &kv : h->as_object())
                if (kv.value().is_string())
                    r.headers.emplace_back(std::string(kv.key()), kv.value().as_string().c_str());
        json::object o = m.as_object();
        json::object out;
        // The body has the same four keys as the other errors: missing ones become null and extra
        // ones are dropped.
        out["code"] = o.contains("code") ? o["code"] : json::value(nullptr);
        out["message"] = o.contains("message") ? o["message"] : json::value(nullptr);
        out["details"] = o.contains("details") ? o["details"] : json::value(nullptr);
        out["hint"] = o.contains("hint") ? o["hint"] : json::value(nullptr);
        r.body = json::serialize(out);
        return r;
    }
    int status = statusForSqlState(state, authenticated);
    // The class table would give 22023 a 400. A role that does not exist means the caller's
    // identity cannot be used, hence 401; the message text is what tells it from other 22023
    // errors.
    if (state == "22023" && startsWith(message, "role ") &&
        message.find("does not exist") != std::string::npos)
        status = 401;
    return errorResponse(status, state, message, details, hint);
}

Response pgError(PGresult *res)
{
    return pgErrorFor(res, true);
}

} // namespace gw::rest
