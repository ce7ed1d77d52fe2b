#pragma once
// Row filters of a postgres_changes subscription: "column=op.value", several
// joined by commas (all must hold); ops eq, neq, lt, lte, gt, gte and
// in.(a,b,...) with at most 100 values. The empty text is no filter.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::realtime {

struct Condition {
    std::string column;              // [a-z_][a-z0-9_]*
    std::string op;                  // eq, neq, lt, lte, gt, gte, in
    std::vector<std::string> values; // one value, or the in-list
};

using Filter = std::vector<Condition>;

// Parses `text`; on failure returns nullopt and sets `error`.
std::optional<Filter> parseFilter(std::string_view text, std::string &error);

// SQL condition over the row alias `r` ("true" for no filter). Values are
// appended to `params` and referenced as $n; column names must have been
// checked against the table.
std::string filterSql(const Filter &filter, std::vector<std::string> &params);

} // namespace gw::realtime
