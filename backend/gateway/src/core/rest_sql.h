#pragma once
// Turns a parsed /rest/v1 request into one SQL statement. Every name is looked
// up in the catalogue and written quoted; every value is a $n parameter.
// The statement builds the JSON body in the database.

#include "core/rest_catalog.h"
#include "core/rest_query.h"

#include <boost/json/fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::rest {

// A table, column, relationship or function that is not in the catalogue.
// The caller may reload the catalogue once and build again.
struct UnknownName : ApiError {
    using ApiError::ApiError;
};

struct Statement {
    std::string sql;
    std::vector<std::optional<std::string>> params;
    // true: one row (total bigint|null, rows bigint, body text|null, inserted bigint|null);
    // false: a plain command whose affected count is the row count.
    bool selectForm = true;
    bool returnsVoid = false; // rpc of a void function
};

struct ReadOptions {
    bool count = false;
    bool head = false;
    bool singular = false;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};

enum class Upsert { None, Merge, Ignore };

struct WriteOptions {
    bool representation = false;
    bool singular = false;
    Upsert upsert = Upsert::None;
    bool missingDefault = false;
};

std::string quoteIdent(const std::string &name);

Statement buildRead(const Catalog &cat, const std::string &table, const Query &q, const ReadOptions &o);
// body is an object or an array of objects.
Statement buildInsert(const Catalog &cat, const std::string &table, const Query &q,
                      const boost::json::value &body, const WriteOptions &o);
Statement buildUpdate(const Catalog &cat, const std::string &table, const Query &q,
                      const boost::json::object &body, const WriteOptions &o);
Statement buildDelete(const Catalog &cat, const std::string &table, const Query &q, const WriteOptions &o);
// args are the named arguments; readOnly asks for a function that is not volatile.
Statement buildRpc(const Catalog &cat, const std::string &fn, const boost::json::object &args, bool readOnly);

} // namespace gw::rest
