/*
 * A table of constants that handlers pick from and pass to restError, which turns an entry into a
 * status, a JSON body and a Proxy-Status header. Entries are chosen by name because a code alone
 * does not identify one: PGRST000 and PGRST100 each stand under several texts. An empty message
 * marks an entry whose text the raising code has to supply.
 */
#pragma once
// The PGRST error codes the gateway answers, each with its HTTP status and,
// where the text is fixed, its message. Entries without a message get one
// built from the request at the place that raises them.

#include <string_view>

namespace gw::errors {

// Both views must refer to text that outlives the entry; the string literals used below last for
// the whole run.
struct Error {
    int status;
    std::string_view code;
    std::string_view message;
};

// Connection and transaction
inline constexpr Error DatabaseUnavailable{503, "PGRST001",
                                           "Database client error. Retrying the connection."};
inline constexpr Error InternalServer{500, "PGRST000", "Internal server error"};
inline constexpr Error Internal{500, "PGRST000", "Internal error"};
// Gateway::rest answers this when the setup statement fails while the connection is still up; a
// lost connection gives DatabaseUnavailable.
inline constexpr Error RoleNotSet{500, "PGRST000", "Could not set the request role"};
inline constexpr Error CommitFailed{500, "PGRST000", "The transaction could not be committed"};

// Tokens
inline constexpr Error TokenInvalid{401, "PGRST301", ""};
// Gateway::rest also uses this for a token that is not valid yet.
inline constexpr Error TokenExpired{401, "PGRST303", ""};
inline constexpr Error SessionEnded{401, "PGRST301", "JWT session has ended"};

// Request shape
inline constexpr Error ParseFailed{400, "PGRST100", ""};
inline constexpr Error LimitOnWrite{400, "PGRST100",
                                    "limit and offset are not supported on updates and deletes"};
inline constexpr Error OnConflictRequired{400, "PGRST100",
                                          "on_conflict is required for a table without a primary key"};
inline constexpr Error TooManyConditions{400, "PGRST100", "The request has too many filters and embeds"};
inline constexpr Error StatementTooLarge{400, "PGRST100", "The request builds too large a statement"};
inline constexpr Error InvalidPathBytes{400, "PGRST100", "The request path is not valid UTF-8"};
// Text parameters reach libpq as C strings, which end at the first NUL, so such a value would
// arrive cut short. A route holding %00 gets this answer.
inline constexpr Error NulInValue{400, "PGRST100", "A value holds a NUL character"};
inline constexpr Error RpcVerb{405, "PGRST101", "Only GET, HEAD and POST verbs are allowed"};
inline constexpr Error RpcGetVolatile{405, "PGRST101",
                                      "Cannot use the GET method on RPC with volatile functions"};
inline constexpr Error InvalidJson{400, "PGRST102", "Empty or invalid json"};
inline constexpr Error KeysMismatch{400, "PGRST102", "All object keys must match"};
inline constexpr Error RangeNotSatisfiable{416, "PGRST103", "Requested range not satisfiable"};
inline constexpr Error SchemaNotPublic{406, "PGRST106", "The schema must be one of the following: public"};
inline constexpr Error NotEmbedded{400, "PGRST108", ""};
inline constexpr Error NotSingular{406, "PGRST116", "Cannot coerce the result to a single JSON object"};
inline constexpr Error MethodUnsupported{405, "PGRST117", "Unsupported HTTP method"};
inline constexpr Error EmbedFilterOperator{
    400, "PGRST120", "Only is null or not is null filters are allowed on embedded resources"};
inline constexpr Error RaiseUnparsable{500, "PGRST121",
                                       "Could not parse JSON in the \"RAISE SQLSTATE 'PGRST'\" error"};
inline constexpr Error InvalidPath{404, "PGRST125", "Invalid path specified in request URL"};

// Catalogue look-ups
inline constexpr Error NoRelationship{400, "PGRST200", ""};
// A response with status 300 lies below the 400 at which Gateway::rest rolls back, so its
// transaction takes the COMMIT path.
inline constexpr Error AmbiguousRelationship{300, "PGRST201", ""};
inline constexpr Error UnknownFunction{404, "PGRST202", ""};
inline constexpr Error AmbiguousFunction{300, "PGRST203", ""};
inline constexpr Error UnknownBodyColumn{400, "PGRST204", ""};
inline constexpr Error UnknownTable{404, "PGRST205", ""};

} // namespace gw::errors
