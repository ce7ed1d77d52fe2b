#pragma once
// The query-string grammar of /rest/v1: select lists with embeds, filters and
// logic trees, ordering, paging. Pure parsing, no database.

#include "core/errors.h"

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw::rest {

// A refusal that becomes the error JSON {code,message,details,hint}.
struct ApiError : std::exception {
    int status = 400;
    std::string code;
    std::string message;
    std::optional<std::string> details;
    std::optional<std::string> hint;
    std::string detailsJson; // raw JSON for details when it is not a string (e.g. an array)

    ApiError(int s, std::string c, std::string m, std::optional<std::string> d = std::nullopt,
             std::optional<std::string> h = std::nullopt)
        : status(s), code(std::move(c)), message(std::move(m)), details(std::move(d)), hint(std::move(h))
    {
    }
    // An entry of the catalogue; an empty message takes the entry's own.
    ApiError(const errors::Error &e, std::string_view m = {}, std::optional<std::string> d = std::nullopt,
             std::optional<std::string> h = std::nullopt)
        : ApiError(e.status, std::string(e.code), std::string(m.empty() ? e.message : m), std::move(d),
                   std::move(h))
    {
    }
    const char *what() const noexcept override { return message.c_str(); }
};

// One entry of a select list: `*`, a column or an embed.
struct SelectItem {
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    std::string name;                 // column name, or embed target (table or FK column)
    std::string alias;                // response key when given
    std::string hint;                 // embed: FK name, FK column or referenced column
    bool inner = false;               // embed: !inner
    std::vector<SelectItem> children; // embed: its select list

    const std::string &key() const { return alias.empty() ? name : alias; }
};

// `[not.]op[(modifier)].value` of one filter.
struct Operation {
    bool negate = false;
    std::string op;                // eq, neq, gt, ..., in, is, like, ilike, fts, ...
    std::string modifier;          // any / all, or the language of a full-text operator
    std::string value;             // like/ilike already have `*` turned into `%`
    std::vector<std::string> list; // items of in.(…)
};

// A filter leaf or an and/or tree.
struct Condition {
    enum class Kind { Leaf, And, Or };
    Kind kind = Kind::Leaf;
    bool negate = false; // not.and / not.or
    std::string column;  // leaf
    Operation operation; // leaf
    std::vector<Condition> children;
};

struct OrderTerm {
    enum class Nulls { Default, First, Last };
    std::string column;
    bool desc = false;
    Nulls nulls = Nulls::Default;
};

// Filters, order and paging of the top level ("") or of an embed path ("a", "a.b").
struct LevelParams {
    std::vector<Condition> filters;
    std::vector<OrderTerm> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};

struct Query {
    bool hasSelect = false;
    std::vector<SelectItem> select; // `*` when not given
    std::map<std::string, LevelParams> levels;
    std::vector<std::string> onConflict;
    std::optional<std::vector<std::string>> columns;
    // Parameters that are not query grammar (rpc arguments over GET), in order.
    std::vector<std::pair<std::string, std::string>> plain;
};

// Decodes %XX escapes and '+' as space; bad escapes are kept.
std::string percentDecode(std::string_view in);

// Splits a raw query string into decoded key/value pairs, in order.
std::vector<std::pair<std::string, std::string>> splitQuery(std::string_view raw);

std::vector<SelectItem> parseSelect(std::string_view text);
Operation parseOperation(std::string_view text, bool allowQuoted = false);
// The inside of or=(…) / and=(…), without the parentheses.
std::vector<Condition> parseLogicItems(std::string_view text);
std::vector<OrderTerm> parseOrder(std::string_view text);
std::vector<std::string> parseColumnList(std::string_view text);

// Parses a whole query string. With rpc, keys that are not grammar words are
// kept in `plain` (the procedure's arguments) instead of being read as filters.
Query parseQuery(std::string_view raw, bool rpc = false);

} // namespace gw::rest
