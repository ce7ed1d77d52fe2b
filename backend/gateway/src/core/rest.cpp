/*
 * Serves one REST request on an open transaction, from parsed headers and query to the finished
 * response. handle routes the path to a table read, a table write or a procedure call. Reads and
 * writes first make a plan from the request, then build a statement against the cached catalogue,
 * run it, and shape the answer from the plan and the row counts. Failures travel as exceptions:
 * ApiError for refused requests and PgFailure for database errors, both turned into responses in
 * handle. Planning and response shaping need no connection; the steps between them do.
 */
#include "core/rest.h"
#include "core/rest_steps.h"

#include "core/pg_error.h"
#include "core/rest_catalog.h"
#include "core/rest_query.h"
#include "core/rest_sql.h"

#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <functional>
#include <set>
#include <stdexcept>

namespace gw::rest {

namespace json = boost::json;

namespace {

constexpr const char *kJson = "application/json; charset=utf-8";
constexpr const char *kObjectMedia = "application/vnd.pgrst.object+json";

// The lookup is exact, so names must be passed in lower case, as Request stores them. An absent
// header and an empty one look the same to callers.
std::string header(const Request &r, const std::string &name)
{
    auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
}

std::string lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return std::string(s.substr(a, b - a));
}

} // namespace

// Splits at commas and keeps the four known keys, lower-cased. "return=representation,
// count=exact" sets ret and count; items without "=" and unknown keys are skipped, and a repeated
// key keeps its last value.
Prefs parsePrefer(const std::string &text)
{
    Prefs p;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            comma = text.size();
        std::string item = trim(std::string_view(text).substr(pos, comma - pos));
        std::size_t eq = item.find('=');
        if (eq != std::string::npos) {
            std::string k = lower(trim(item.substr(0, eq)));
            std::string v = lower(trim(item.substr(eq + 1)));
            if (k == "return")
                p.ret = v;
            else if (k == "count")
                p.count = v;
            else if (k == "resolution")
                p.resolution = v;
            else if (k == "missing")
                p.missing = v;
        }
        // For the last item comma equals text.size(), so pos moves one past it and ends the loop.
        pos = comma + 1;
    }
    return p;
}

namespace {

// The role claim of the bearer (already verified by the gateway), for the
// status of a privilege refusal.
bool callerIsAuthenticated(const Request &r)
{
    std::string auth = header(r, "authorization");
    std::string token;
    if (lower(auth.substr(0, 7)) == "bearer ")
        token = trim(auth.substr(7));
    if (token.empty())
        token = header(r, "apikey");
    // The payload is the part between the first two dots; a token without two dots counts as not
    // authenticated.
    std::size_t d1 = token.find('.');
    std::size_t d2 = d1 == std::string::npos ? d1 : token.find('.', d1 + 1);
    if (d2 == std::string::npos)
        return false;
    std::string payload = token.substr(d1 + 1, d2 - d1 - 1);
    std::string decoded;
    unsigned buf = 0;
    int bits = 0;
    for (char c : payload) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-' || c == '+')
            v = 62;
        else if (c == '_' || c == '/')
            v = 63;
        else
            break;
        // Each character adds 6 bits and a byte leaves once 8 are there. "ey" is 30 and 50, so buf
        // is 1970 with 12 bits; shifted right by 4 it gives 123, the opening brace. Older bits may
        // overflow out of buf, since only the lowest ones are still read.
        buf = (buf << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += static_cast<char>((buf >> bits) & 0xFF);
        }
    }
    boost::system::error_code ec;
    json::value v = json::parse(decoded, ec);
    if (ec || !v.is_object())
        return false;
    auto *role = v.as_object().if_contains("role");
    return role && role->is_string() && role->as_string() != "anon";
}

// Carries the failed result, possibly null, together with its ownership: whoever catches it must
// call PQclear after reading the error. It does not derive from std::exception, so it has to be
// caught by its own type.
struct PgFailure {
    PGresult *res;
};

Result run(PGconn *conn, const Statement &s)
{
    std::vector<const char *> values;
    // A parameter without a value becomes a null pointer, which libpq sends as SQL NULL. The
    // pointers refer into s.params, so the statement must outlive the call.
    for (auto &p : s.params)
        values.push_back(p ? p->c_str() : nullptr);
    PGresult *res = PQexecParams(conn, s.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    // A null result also reports a fatal error status here, so it takes the same PgFailure path.
    ExecStatusType st = PQresultStatus(res);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK)
        throw PgFailure{res};
    Result r;
    r.selectForm = s.selectForm;
    auto toInt = [](const char *v) {
        std::int64_t n = 0;
        std::from_chars(v, v + std::char_traits<char>::length(v), n);
        return n;
    };
    // Without the select form only the command tag has a count: "UPDATE 3" gives rows 3. In the
    // select form the single row holds, in order, total, row count, body and inserted count; a
    // NULL column leaves the default in Result.
    if (!s.selectForm) {
        r.rows = toInt(PQcmdTuples(res));
    } else if (PQntuples(res) == 1) {
        if (!PQgetisnull(res, 0, 0)) {
            r.totalNull = false;
            r.total = toInt(PQgetvalue(res, 0, 0));
        }
        if (!PQgetisnull(res, 0, 1))
            r.rows = toInt(PQgetvalue(res, 0, 1));
        if (!PQgetisnull(res, 0, 2)) {
            r.bodyNull = false;
            r.body.assign(PQgetvalue(res, 0, 2), static_cast<std::size_t>(PQgetlength(res, 0, 2)));
        }
        if (!PQgetisnull(res, 0, 3))
            r.inserted = toInt(PQgetvalue(res, 0, 3));
    }
    PQclear(res);
    return r;
}

void command(PGconn *conn, const char *sql)
{
    PGresult *res = PQexec(conn, sql);
    if (PQresultStatus(res) != PGRES_COMMAND_OK)
        throw PgFailure{res};
    PQclear(res);
}

// Builds with the cached catalogue; an unknown name reloads it once.
Statement build(PGconn *conn, const std::function<Statement(const Catalog &)> &fn)
{
    // Holding the shared pointer keeps this catalogue alive while fn reads it, even if another
    // thread replaces or drops the cached one.
    auto cat = cachedCatalog(conn);
    try {
        return fn(*cat);
    } catch (const UnknownName &) {
        cat = reloadCatalog(conn);
    }
    // A second UnknownName is not caught here and reaches the caller. fn can therefore run twice
    // and must not depend on having run before.
    return fn(*cat);
}

json::value parseBody(const std::string &body)
{
    boost::system::error_code ec;
    json::value v = json::parse(body, ec);
    if (ec)
        throw ApiError(errors::InvalidJson);
    return v;
}

// Range header "a-b" / "a-".
void applyRange(const Request &req, const LevelParams *top, ReadOptions &o)
{
    // Limit and offset from the query string are taken first and win; the Range header only fills
    // the ones left unset.
    if (top) {
        o.limit = top->limit;
        o.offset = top->offset;
    }
    std::string range = trim(header(req, "range"));
    if (range.empty())
        return;
    std::size_t dash = range.find('-');
    if (dash == std::string::npos)
        return;
    std::int64_t a = 0, b = -1;
    std::string first = range.substr(0, dash), last = range.substr(dash + 1);
    // A start that is missing, negative, too large or followed by other characters makes the whole
    // header ignored, not refused: "-5" has no effect.
    auto [p1, e1] = std::from_chars(first.data(), first.data() + first.size(), a);
    if (e1 != std::errc() || p1 != first.data() + first.size() || a < 0)
        return;
    if (!last.empty()) {
        auto [p2, e2] = std::from_chars(last.data(), last.data() + last.size(), b);
        if (e2 != std::errc() || p2 != last.data() + last.size())
            return;
        // Only a well-formed but reversed range such as "10-5" is an error.
        if (b < a)
            throw ApiError(
                errors::RangeNotSatisfiable, {},
                "The lower boundary must be lower than or equal to the upper boundary in the Range header.");
    }
    // Both ends are inclusive: "0-9" gives offset 0 and limit 10, while "10-" gives offset 10 and
    // no limit, since b stays -1.
    if (!o.offset)
        o.offset = a;
    if (!o.limit && b >= 0)
        o.limit = b - a + 1;
}

// Lists the preferences to echo. Reads pass write as false and can report only the count; an empty
// string tells the caller to omit the header.
std::string preferenceApplied(const Prefs &p, bool write)
{
    std::vector<std::string> out;
    if (write && !p.resolution.empty())
        out.push_back("resolution=" + p.resolution);
    if (write && !p.missing.empty())
        out.push_back("missing=" + p.missing);
    if (write && !p.ret.empty())
        out.push_back("return=" + p.ret);
    if (p.count == "exact")
        out.push_back("count=exact");
    std::string s;
    for (std::size_t i = 0; i < out.size(); ++i)
        s += (i ? ", " : "") + out[i];
    return s;
}

Response singularError(std::int64_t rows)
{
    return errorResponse(errors::NotSingular, {}, "The result contains " + std::to_string(rows) + " rows");
}

} // namespace

ReadPlan planRead(const Request &req, const Query &q, const Prefs &prefs, bool singular)
{
    ReadPlan p;
    p.prefs = prefs;
    ReadOptions &o = p.options;
    // All three count modes ask for a total in the same way, but preferenceApplied echoes only
    // "exact".
    o.count = prefs.count == "exact" || prefs.count == "planned" || prefs.count == "estimated";
    o.head = req.method == "HEAD";
    o.singular = singular;
    // The empty key holds the parameters of the requested table itself, as opposed to those of
    // embedded ones.
    auto top = q.levels.find("");
    applyRange(req, top == q.levels.end() ? nullptr : &top->second, o);
    return p;
}

Response readResponse(const ReadPlan &p, const Result &r)
{
    const ReadOptions &o = p.options;
    std::int64_t off = o.offset.value_or(0);
    Response resp;
    if (o.count && off > r.total && !(off == 0)) {
        resp = errorResponse(errors::RangeNotSatisfiable, {},
                             "An offset of " + std::to_string(off) + " was requested, but there are only " +
                                 std::to_string(r.total) + " rows.");
        resp.headers.emplace_back("Content-Range", "*/" + std::to_string(r.total));
        return resp;
    }
    if (o.singular && r.rows != 1)
        return singularError(r.rows);
    // With offset 20, 5 rows returned and a counted total of 25 this gives "20-24/25" and status
    // 206, because the page is smaller than the total. Without a count the part after the slash is
    // "*" and the status 200.
    std::string range = r.rows > 0 ? std::to_string(off) + "-" + std::to_string(off + r.rows - 1) : "*";
    range += "/" + (o.count ? std::to_string(r.total) : std::string("*"));
    resp.status = (o.count && r.rows < r.total) ? 206 : 200;
    resp.headers.emplace_back("Content-Type",
                              o.singular ? std::string(kObjectMedia) + "; charset=utf-8" : kJson);
    resp.headers.emplace_back("Content-Range", range);
    if (auto applied = preferenceApplied(p.prefs, false); !applied.empty())
        resp.headers.emplace_back("Preference-Applied", applied);
    // HEAD keeps the same status and headers and drops just the body.
    if (!o.head)
        resp.body = r.bodyNull ? "[]" : r.body;
    return resp;
}

// Checks the request and decides the options before any SQL. If answered is set on return, the
// response is complete and no statement may be built from the plan.
WritePlan planWrite(const Request &req, const Query &q, const Prefs &prefs, bool singular)
{
    WritePlan p;
    p.method = req.method;
    p.prefs = prefs;
    WriteOptions &o = p.options;
    o.representation = prefs.ret == "representation";
    // The single-object rule applies only when rows are sent back; without return=representation
    // the Accept header has no effect on a write.
    o.singular = singular && o.representation;
    o.missingDefault = prefs.missing == "default";
    // Resolution counts for POST alone; a PATCH or DELETE keeps the default of no upsert.
    if (req.method == "POST") {
        if (prefs.resolution == "merge-duplicates")
            o.upsert = Upsert::Merge;
        if (prefs.resolution == "ignore-duplicates")
            o.upsert = Upsert::Ignore;
        p.upsert = o.upsert != Upsert::None;
    }
    if (auto top = q.levels.find("");
        req.method != "POST" && top != q.levels.end() && (top->second.limit || top->second.offset))
        throw ApiError(errors::LimitOnWrite);

    // Returns before parseBody, so a DELETE may come with an empty body, which would otherwise
    // fail as invalid JSON.
    if (req.method == "DELETE")
        return p;
    p.body = parseBody(req.body);
    // An empty array has no rows to insert, so it is answered at once as a successful insert of
    // nothing.
    if (req.method == "POST" && p.body.is_array() && p.body.as_array().empty()) {
        Response resp;
        resp.status = 201;
        resp.headers.emplace_back("Content-Range", "*/*");
        if (o.representation) {
            resp.headers.emplace_back("Content-Type", kJson);
            resp.body = "[]";
        }
        p.answered = std::move(resp);
        return p;
    }
    // buildWrite calls as_object on this body for PATCH, so anything but an object has to be
    // refused here.
    if (req.method == "PATCH" && !p.body.is_object())
        throw ApiError(errors::InvalidJson);
    if (req.method == "PATCH" && p.body.as_object().empty()) {
        Response resp;
        resp.status = o.representation ? 200 : 204;
        if (o.representation) {
            resp.headers.emplace_back("Content-Type", kJson);
            resp.body = "[]";
        }
        p.answered = std::move(resp);
    }
    return p;
}

Statement buildWrite(const Catalog &c, const std::string &table, const Query &q, const WritePlan &p)
{
    if (p.method == "POST")
        return buildInsert(c, table, q, p.body, p.options);
    if (p.method == "PATCH")
        return buildUpdate(c, table, q, p.body.as_object(), p.options);
    return buildDelete(c, table, q, p.options);
}

Response writeResponse(const WritePlan &p, const Result &r)
{
    const WriteOptions &o = p.options;
    if (o.singular && r.rows != 1)
        return singularError(r.rows);
    Response resp;
    if (p.method == "POST") {
        // A merge that only updated existing rows answers 200; one inserted row is enough for 201.
        // The inserted count is read only in the select form, hence the test on selectForm.
        resp.status = (p.upsert && r.selectForm && r.inserted == 0 && o.upsert == Upsert::Merge) ? 200 : 201;
        // When ignoring duplicates, zero rows means every row was already there, so nothing was
        // created.
        if (p.upsert && o.upsert == Upsert::Ignore && r.rows == 0)
            resp.status = 200;
        resp.headers.emplace_back("Content-Range", "*/*");
    } else {
        resp.status = o.representation ? 200 : 204;
        if (o.representation)
            resp.headers.emplace_back("Content-Range", r.rows > 0 ? "0-" + std::to_string(r.rows - 1) + "/*"
                                                                  : std::string("*/*"));
    }
    if (o.representation) {
        resp.headers.emplace_back("Content-Type",
                                  o.singular ? std::string(kObjectMedia) + "; charset=utf-8" : kJson);
        resp.body = r.bodyNull ? "[]" : r.body;
    }
    if (auto applied = preferenceApplied(p.prefs, true); !applied.empty())
        resp.headers.emplace_back("Preference-Applied", applied);
    return resp;
}

namespace {

Response readTable(PGconn *conn, const Request &req, const std::string &table, const Query &q,
                   const Prefs &prefs, bool singular)
{
    ReadPlan plan = planRead(req, q, prefs, singular);
    Statement s = build(conn, [&](const Catalog &c) { return buildRead(c, table, q, plan.options); });
    return readResponse(plan, run(conn, s));
}

Response writeTable(PGconn *conn, const Request &req, const std::string &table, const Query &q,
                    const Prefs &prefs, bool singular)
{
    WritePlan plan = planWrite(req, q, prefs, singular);
    // Must come before the statement is built, because an answered plan may hold an empty array or
    // object.
    if (plan.answered)
        return *plan.answered;
    Statement s = build(conn, [&](const Catalog &c) { return buildWrite(c, table, q, plan); });
    // a single-object answer that finds 0 or several rows undoes the write
    if (!plan.options.singular)
        return writeResponse(plan, run(conn, s));
    // The row count is known only after the write has run, so the savepoint is set first and then
    // released or rolled back to. A rollback leaves the surrounding transaction usable, and
    // writeResponse then reports the row count as the not-singular error.
    command(conn, "SAVEPOINT pgrst_single");
    Result r = run(conn, s);
    command(conn, r.rows == 1 ? "RELEASE SAVEPOINT pgrst_single" : "ROLLBACK TO SAVEPOINT pgrst_single");
    return writeResponse(plan, r);
}

Response callRpc(PGconn *conn, const Request &req, const std::string &fn)
{
    if (req.method != "POST" && req.method != "GET" && req.method != "HEAD")
        throw ApiError(errors::RpcVerb);
    Query q = parseQuery(req.query, true);
    json::object args;
    // GET and HEAD take the arguments from the query string and mark the call read-only for
    // buildRpc; POST takes them from the body.
    bool readOnly = req.method != "POST";
    if (readOnly) {
        for (auto &[k, v] : q.plain)
            args[k] = v;
    } else {
        std::string body = req.body;
        // A blank body means a call without arguments; parsed as it is, it would be refused as
        // invalid JSON.
        if (trim(body).empty())
            body = "{}";
        json::value v = parseBody(body);
        if (!v.is_object())
            throw ApiError(errors::InvalidJson);
        args = v.as_object();
    }
    Statement s = build(conn, [&](const Catalog &c) { return buildRpc(c, fn, args, readOnly); });
    Result r = run(conn, s);
    Response resp;
    // Tested after run, so a void function has already executed; the 204 carries neither body nor
    // Content-Type.
    if (s.returnsVoid) {
        resp.status = 204;
        return resp;
    }
    resp.headers.emplace_back("Content-Type", kJson);
    // A null result of a function is sent as JSON null, unlike table reads, which send an empty
    // array.
    if (req.method != "HEAD")
        resp.body = r.bodyNull ? "null" : r.body;
    return resp;
}

} // namespace

Response handle(PGconn *conn, const Request &req)
{
    // The inner try handles database failures, the outer one refused requests and everything else
    // derived from std::exception, such as a failed catalogue load.
    try {
        try {
            std::string path = req.path; // already decoded by the server
            while (!path.empty() && path.back() == '/')
                path.pop_back();
            if (path.empty()) {
                Response r;
                r.headers.emplace_back("Content-Type", kJson);
                r.body = "{}";
                return r;
            }
            // only the public schema is exposed
            for (const char *h : {"accept-profile", "content-profile"}) {
                std::string profile = trim(header(req, h));
                if (!profile.empty() && profile != "public")
                    throw ApiError(errors::SchemaNotPublic);
            }
            // Tested before the general slash check, which would refuse "rpc/add". Further
            // slashes, as in "rpc/a/b", are refused in both branches.
            if (path.rfind("rpc/", 0) == 0) {
                std::string fn = path.substr(4);
                if (fn.empty() || fn.find('/') != std::string::npos)
                    throw ApiError(errors::InvalidPath);
                return callRpc(conn, req, fn);
            }
            if (path.find('/') != std::string::npos)
                throw ApiError(errors::InvalidPath);

            Prefs prefs = parsePrefer(header(req, "prefer"));
            // Searched as a substring, so the media type may stand in a list or carry parameters.
            bool singular = lower(header(req, "accept")).find(kObjectMedia) != std::string::npos;
            Query q = parseQuery(req.query);
            if (req.method == "GET" || req.method == "HEAD")
                return readTable(conn, req, path, q, prefs, singular);
            if (req.method == "POST" || req.method == "PATCH" || req.method == "DELETE")
                return writeTable(conn, req, path, q, prefs, singular);
            throw ApiError(errors::MethodUnsupported,
                           std::string(errors::MethodUnsupported.message) + ": " + req.method);
        } catch (const PgFailure &f) {
            // a table, column or function the cache still names is gone
            if (const char *st = PQresultErrorField(f.res, PG_DIAG_SQLSTATE);
                st && (std::string_view(st) == "42P01" || std::string_view(st) == "42703" ||
                       std::string_view(st) == "42883"))
                invalidateCatalog();
            // The error texts still live in the result, so it is cleared only after the response
            // has been built.
            Response r = pgErrorFor(f.res, callerIsAuthenticated(req));
            PQclear(f.res);
            return r;
        }
    } catch (const ApiError &e) {
        return errorResponse(e.status, e.code, e.message, e.details, e.hint, e.detailsJson);
    } catch (const std::exception &e) {
        return errorResponse(errors::Internal, {}, std::string(e.what()));
    }
}

} // namespace gw::rest
