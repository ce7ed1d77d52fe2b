#pragma once
// PostgreSQL errors as the REST error JSON {code,message,details,hint} with
// the HTTP status the client library expects for each SQLSTATE.

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/rest.h"

namespace gw::rest {

// HTTP status of a SQLSTATE. 42501 is 403 for a signed-in caller, 401 otherwise.
int statusForSqlState(std::string_view sqlState, bool authenticated);

// {"code":…,"message":…,"details":…,"hint":…}; detailsJson, when not empty, is
// written as raw JSON for details.
std::string errorBody(std::string_view code, std::string_view message,
                      const std::optional<std::string> &details, const std::optional<std::string> &hint,
                      std::string_view detailsJson = {});

Response errorResponse(int status, std::string_view code, std::string_view message,
                       const std::optional<std::string> &details = std::nullopt,
                       const std::optional<std::string> &hint = std::nullopt,
                       std::string_view detailsJson = {});

// An entry of the catalogue; an empty message takes the entry's own.
Response errorResponse(const errors::Error &e, std::string_view message = {},
                       const std::optional<std::string> &details = std::nullopt,
                       const std::optional<std::string> &hint = std::nullopt);

// The error of a failed result (also a connection failure when res is null).
Response pgErrorFor(PGresult *res, bool authenticated);

} // namespace gw::rest
