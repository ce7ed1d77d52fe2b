#pragma once
// Row filters of a postgres_changes subscription: "column=op.value", several
// joined by commas (all must hold); ops eq, neq, lt, lte, gt, gte and
// in.(a,b,...) with at most 100 values. The empty text is no filter.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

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

// A column of the published table as the catalogue describes it.
struct ColumnType {
    std::string name, type;    // type: pg_type.typname
    bool byteOrder = false;    // text ordered by its bytes (C collation)
    bool deterministic = true; // equal only when the bytes are equal
};

// The answer of a filter on a row; Unknown when only PostgreSQL can tell.
enum class Match { No, Yes, Unknown };

// A filter with its values read once for its columns' types.
class RowMatcher {
public:
    RowMatcher() = default;
    RowMatcher(const Filter &filter, const std::vector<ColumnType> &columns);

    // `row` is the change's row as JSON (to_jsonb of the row) and `rowText`
    // its text, read again for numbers a double cannot hold.
    Match match(const boost::json::object &row, std::string_view rowText) const;

    // An eq condition every row this filter matches must meet: the condition's
    // column and type and the key of its value; nullopt when there is none.
    // A row can match only when rowKey gives the same key.
    struct EqKey {
        std::string column;
        int kind = 0;
        std::string value;
    };
    std::optional<EqKey> eqKey() const;
    // The key of the row's value in the eqKey column: Yes with `key`, No when
    // the value is null (nothing matches), Unknown when it cannot be read.
    Match rowKey(const boost::json::object &row, std::string_view rowText, std::string &key) const;

    enum class Kind { Other, Uuid, Text, Integer, Numeric, Boolean, Timestamptz, Timestamp, Date };
    struct Value {
        bool known = false; // false: this value must be compared by PostgreSQL
        std::string text;   // uuid as 32 lower-case digits, text as is, decimal digits of numbers
        std::int64_t n = 0; // decimal exponent, timestamp in microseconds, date in days, boolean 0/1
        bool negative = false;
    };
    struct Term {
        std::string column;
        Kind kind = Kind::Other;
        std::string op;
        bool ordered = true; // lt/gt/... can be decided (text needs byte order)
        std::vector<Value> values;
    };

private:
    std::vector<Term> terms_;
};

// Top-level member `key` of a JSON object text, as written (numbers, strings
// with their quotes); nullopt when absent or when the text is not an object.
std::optional<std::string_view> rawMember(std::string_view objectText, std::string_view key);

} // namespace gw::realtime
