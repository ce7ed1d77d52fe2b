// libFuzzer target for parse -> SQL: every query string over a small
// catalogue either builds a statement no larger than a fixed multiple of the
// query, or is refused with an API error. Anything else is a fault.

#include "core/rest_sql.h"

#include <boost/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using namespace gw::rest;

// Tables that embed each other in a chain and in a cycle, like the library's.
const Catalog &catalogue()
{
    static const Catalog cat = [] {
        Catalog c;
        auto table = [&](const char *name, std::vector<ColumnInfo> cols) {
            c.tables.emplace(name, TableInfo{name, std::move(cols), {"id"}});
        };
        table("c", {{"id", "uuid", true, true}, {"code", "text", false, true}});
        table("t",
              {{"id", "uuid", true, true}, {"title", "text", false, true}, {"c_id", "uuid", false, false}});
        table("b",
              {{"id", "uuid", true, true}, {"t_id", "uuid", false, true}, {"status", "text", false, false}});
        table("l",
              {{"id", "uuid", true, true}, {"b_id", "uuid", false, true}, {"p_id", "uuid", false, false}});
        table("p",
              {{"id", "uuid", true, true}, {"name", "text", false, true}, {"t_id", "uuid", false, false}});
        c.foreignKeys = {{"t_c_fk", "t", {"c_id"}, "c", {"id"}},
                         {"b_t_fk", "b", {"t_id"}, "t", {"id"}},
                         {"l_b_fk", "l", {"b_id"}, "b", {"id"}},
                         {"l_p_fk", "l", {"p_id"}, "p", {"id"}},
                         {"p_t_fk", "p", {"t_id"}, "t", {"id"}}};
        return c;
    }();
    return cat;
}

// SQL per byte of query: the fixed parts of a statement plus a bounded
// amount for each name, filter and embed the query holds.
constexpr std::size_t kFixedBytes = 4096;
constexpr std::size_t kBytesPerQueryByte = 64;

void check(const Statement &s, std::size_t querySize)
{
    if (s.sql.size() > kFixedBytes + kBytesPerQueryByte * querySize) {
        std::fprintf(stderr, "statement of %zu bytes from a query of %zu\n", s.sql.size(), querySize);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // the first byte picks the table and the statement
    static const char *tables[] = {"c", "t", "b", "l", "p"};
    const char *table = tables[data[0] % 5];
    int kind = (data[0] >> 3) % 3;
    std::string_view raw(reinterpret_cast<const char *>(data + 1), size - 1);
    try {
        Query q = parseQuery(raw);
        ReadOptions ro;
        ro.count = data[0] & 0x80;
        ro.offset = (data[0] & 0x40) ? std::optional<std::int64_t>(10) : std::nullopt;
        WriteOptions wo;
        wo.representation = true;
        if (kind == 0)
            check(buildRead(catalogue(), table, q, ro), raw.size());
        else if (kind == 1)
            check(buildUpdate(catalogue(), table, q, boost::json::object{{"id", "x"}}, wo), raw.size());
        else
            check(buildDelete(catalogue(), table, q, wo), raw.size());
    } catch (const ApiError &e) {
        if (e.code.empty() || e.status < 300 || e.status > 499)
            std::abort();
    }
    return 0;
}
