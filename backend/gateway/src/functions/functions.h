#pragma once
// Functions served under /functions/v1/<name>, run in the gateway over the database.

#include <string>

#include <libpq-fe.h>

namespace gw {
struct Claims;
struct Settings;
struct FunctionResult;
} // namespace gw

namespace gw::functions {

// Runs function `name` for `caller` with the JSON request `body` on `conn`
// (a connection of the gateway's own role, outside any transaction). Every
// function checks that the caller is active staff and works in one
// transaction. An unknown name answers 404 {"code":"NOT_FOUND",...}.
// Bodies are JSON objects; errors are {"error":"<text>"}.
FunctionResult invoke(const std::string &name, const Claims &caller, const std::string &body,
                      const Settings &settings, PGconn *conn);

// True when `name` is a deployed function.
bool exists(const std::string &name);

} // namespace gw::functions
