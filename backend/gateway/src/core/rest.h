#pragma once
// Table access and remote procedures under /rest/v1: parses the request,
// checks every name against the catalogue, runs one SQL statement with bound
// values and writes the answer the way the client library expects it.
//
// Reads: select lists with aliases and embeds (by table, FK name, FK column or
// referenced column hint; !inner; nesting), filters eq neq gt gte lt lte like
// ilike match imatch in is isdistinct fts plfts phfts wfts cs cd ov sl sr nxr nxl
// adj with not. and any/all, or/and trees with quoted values, embedded filters,
// order with nullsfirst/nullslast, limit/offset and the Range header,
// Prefer count=exact (also over HEAD), and the single-object Accept.
// Writes: POST (object or array, one statement), upsert with
// resolution=merge-duplicates|ignore-duplicates and on_conflict, columns= with
// missing=default, PATCH and DELETE by filters (no limit), return=representation.
// Procedures: rpc/<fn> by named arguments (POST body or GET/HEAD query for
// functions that are not volatile); void answers 204.
// Not served: spread embeds, casts and JSON paths in select, CSV, PUT.

#include <libpq-fe.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gw::rest {

struct Request {
    std::string method;
    std::string path;                           // after /rest/v1/
    std::string query;                          // raw, no '?'
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// conn is inside a transaction with role and claims set; handles "<table>" and "rpc/<fn>".
Response handle(PGconn *conn, const Request &req);

// Error JSON {code,message,details,hint} with the HTTP status of its SQLSTATE.
Response pgError(PGresult *res);

} // namespace gw::rest
