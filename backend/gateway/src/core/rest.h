#pragma once
// Table access and remote procedures under /rest/v1: parses the request,
// checks every name against the catalogue, runs one SQL statement with bound
// values and writes the answer the way the client library expects it.

#include <libpq-fe.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gw::rest {

struct Request {
    std::string method;
    std::string path;   // after /rest/v1/
    std::string query;  // raw, no '?'
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// conn is inside a transaction with role and claims set; handles "<table>" and "rpc/<fn>".
Response handle(PGconn* conn, const Request& req);

// Error JSON {code,message,details,hint} with the HTTP status of its SQLSTATE.
Response pgError(PGresult* res);

}  // namespace gw::rest
