// Request text never reaches SQL: values travel as parameters and names must
// be in the catalogue. Checked on the statements themselves, without a database.

#include "core/rest_sql.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace gw::rest;
namespace json = boost::json;

namespace {

// The single foreign key, items.owner_id to owners.id, can be followed both ways: from items to
// one owner and from owners to many items. That lets embeds alternate between the two tables to
// any depth without a hint. No name in here contains "DROP", which the checks on the SQL text rely
// on.
Catalog makeCatalog()
{
    Catalog c;
    TableInfo owners{"owners", {{"id", "uuid", true, true}, {"name", "text", false, false}}, {"id"}};
    TableInfo items{
        "items",
        {{"id", "uuid", true, true}, {"name", "text", false, false}, {"owner_id", "uuid", false, false}},
        {"id"}};
    c.tables.emplace("owners", owners);
    c.tables.emplace("items", items);
    c.foreignKeys.push_back({"items_owner_id_fkey", "items", {"owner_id"}, "owners", {"id"}});
    FunctionInfo f;
    f.name = "find";
    f.args = {{"p", "text", false}};
    f.returnsSet = true;
    f.returnsComposite = true;
    c.functions.emplace("find", f);
    return c;
}

// Hostile text: quotes of both kinds, a statement break, a comment, a backslash.
const std::string kHostile = "x'\"); DROP TABLE items; --\\";

// Writes a value in the quoted form of the logic grammar, with a backslash before each quote and
// backslash: a"b becomes "a\"b". Apply it before encode, since the query parser undoes the
// percent-encoding first.
std::string quotedForLogic(const std::string &s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Escapes everything but letters and digits, so '&', '=' and '+' in a value cannot split or change
// the query. The character must be unsigned: a negative value is not allowed for isalnum and would
// give a negative index into hex. Example: ';' is 0x3B and becomes "%3B".
std::string encode(const std::string &s)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Looks for a part and not the whole, because a parameter may hold the text inside a larger value
// such as a JSON body. Null parameters are skipped.
bool paramsCarry(const Statement &s, const std::string &text)
{
    return std::any_of(s.params.begin(), s.params.end(), [&](const std::optional<std::string> &p) {
        return p && p->find(text) != std::string::npos;
    });
}

TEST(RestSql, ValuesTravelAsParameters)
{
    const Catalog cat = makeCatalog();
    const std::string h = encode(kHostile);
    const std::string qh = encode(quotedForLogic(kHostile));
    struct Case {
        const char *name;
        // The statement is built inside the loop, so an exception is reported under the name of
        // its case.
        std::function<Statement()> build;
        std::string carried; // text that must be in a parameter
    };
    const WriteOptions rep{true, false, Upsert::None, false};
    const Case cases[] = {
        {"eq filter", [&] { return buildRead(cat, "items", parseQuery("name=eq." + h), {}); }, kHostile},
        {"quoted or-value",
         [&] { return buildRead(cat, "items", parseQuery("or=(name.ilike." + qh + ")"), {}); }, kHostile},
        {"in list on an embed",
         [&] {
             // The filter belongs to the embed's level, so this covers values that end up in the
             // nested part of the statement.
             return buildRead(cat, "items",
                              parseQuery("select=id,owners!inner(name)&owners.name=in.(" + qh + ")"),
                              {true, false, false, std::nullopt, std::nullopt});
         },
         kHostile},
        {"alias of a column and of an embed",
         [&] {
             // An alias is free text chosen by the client and has no catalogue entry to be checked
             // against, so it has to travel as a parameter like a value does. Here it is tried on
             // a column of the table and on one inside the embed.
             return buildRead(cat, "items",
                              parseQuery("select=" + encode(quotedForLogic(kHostile)) + ":name,o:owners(" +
                                         encode(quotedForLogic(kHostile)) + ":name)"),
                              {});
         },
         kHostile},
        {"insert body",
         [&] {
             // The body travels as JSON, where the quote and the backslash are escaped, so the
             // text to look for is the serialised string and not kHostile itself.
             return buildInsert(cat, "items", parseQuery(""), json::value{{"name", kHostile}}, rep);
         },
         json::serialize(json::string(kHostile))},
        {"update body and filter",
         [&] {
             // The raw text looked for here is the one from the id filter. For the body, the check
             // that "DROP" is absent from the SQL does the work.
             return buildUpdate(cat, "items", parseQuery("id=eq." + h), json::object{{"name", kHostile}},
                                rep);
         },
         kHostile},
        {"delete filter", [&] { return buildDelete(cat, "items", parseQuery("name=neq." + h), rep); },
         kHostile},
        {"procedure argument",
         [&] {
             return buildRpc(cat, "find", json::object{{"p", kHostile}}, false);
         },
         json::serialize(json::string(kHostile))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Statement s = c.build();
        EXPECT_EQ(s.sql.find("DROP"), std::string::npos) << s.sql;
        EXPECT_TRUE(paramsCarry(s, c.carried)) << s.sql;
    }
}

// An unknown table or procedure answers 404 and an unknown column or relationship 400. The code
// also depends on where a column was named: 42703 for select, filters, order and the conflict
// target, but PGRST204 for body keys and the columns parameter.
TEST(RestSql, NamesOutsideTheCatalogueAreRefused)
{
    const Catalog cat = makeCatalog();
    const std::string bad = encode("name;DROP TABLE items--");
    struct Case {
        const char *name;
        std::function<Statement()> build;
        int status;
        const char *code;
    };
    const WriteOptions plain{};
    const WriteOptions upsert{false, false, Upsert::Merge, false};
    const Case cases[] = {
        {"table", [&] { return buildRead(cat, "items; DROP TABLE items", parseQuery(""), {}); }, 404,
         "PGRST205"},
        {"selected column", [&] { return buildRead(cat, "items", parseQuery("select=" + bad), {}); }, 400,
         "42703"},
        {"filtered column", [&] { return buildRead(cat, "items", parseQuery(bad + "=eq.1"), {}); }, 400,
         "42703"},
        {"ordered column", [&] { return buildRead(cat, "items", parseQuery("order=" + bad), {}); }, 400,
         "42703"},
        {"embed", [&] { return buildRead(cat, "items", parseQuery("select=id,users(id)"), {}); }, 400,
         "PGRST200"},
        {"embed hint",
         [&] { return buildRead(cat, "items", parseQuery("select=id,owners!other_fkey(id)"), {}); }, 400,
         "PGRST200"},
        {"body key",
         [&] {
             // The quote in the key would end a quoted identifier if the name were pasted into the
             // SQL.
             return buildInsert(cat, "items", parseQuery(""), json::value{{"name\"x", 1}}, plain);
         },
         400, "PGRST204"},
        {"columns parameter",
         [&] {
             return buildInsert(cat, "items", parseQuery("columns=nope"), json::value{{"name", 1}}, plain);
         },
         400, "PGRST204"},
        {"conflict target",
         [&] {
             return buildInsert(cat, "items", parseQuery("on_conflict=nope"), json::value{{"name", 1}},
                                upsert);
         },
         400, "42703"},
        {"procedure",
         [&] {
             return buildRpc(cat, "find; DROP", json::object{{"p", "x"}}, false);
         },
         404, "PGRST202"},
        {"procedure argument",
         [&] {
             // The procedure exists but takes only "p". Argument names are part of the lookup, so
             // this is answered as a missing procedure.
             return buildRpc(cat, "find", json::object{{"q", "x"}}, false);
         },
         404, "PGRST202"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Statement s = c.build();
            ADD_FAILURE() << "built: " << s.sql;
        } catch (const ApiError &e) {
            EXPECT_EQ(e.status, c.status);
            EXPECT_EQ(e.code, c.code);
        }
    }
}

// owners -> items -> owners -> ... `depth` embeds deep, each level naming its
// embed `repeats` times in filters (the form that used to double per level).
std::string nestedQuery(int depth, int repeats)
{
    std::string select = "id", path;
    std::vector<std::string> keys;
    // Builds from the innermost embed outwards, so the last pass, i = 1, puts "items" outermost.
    // That matches level 0 of the filter loop below, which must name the same tables in the same
    // order.
    for (int i = depth; i > 0; --i)
        select = "id," + std::string(i % 2 ? "items" : "owners") + "(" + select + ")";
    std::string q = "select=" + select;
    for (int level = 0; level < depth; ++level) {
        std::string child = level % 2 ? "owners" : "items";
        for (int r = 0; r < repeats; ++r)
            q += "&" + path + child + (r % 2 ? "=is.null" : "=not.is.null");
        path += child + ".";
    }
    return q;
}

TEST(RestSql, StatementGrowsLinearlyWithNestedEmbedFilters)
{
    Catalog cat = makeCatalog();
    struct Case {
        const char *name;
        int depth, repeats;
    } cases[] = {
        {"one level, one filter", 1, 1},
        {"four levels, two filters each", 4, 2},
        {"four levels, three filters each", 4, 3},
        {"eight levels, three filters each", 8, 3},
        {"twelve levels, four filters each", 12, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string query = nestedQuery(c.depth, c.repeats);
        for (bool inner : {false, true}) {
            // The first "items(" is the outermost embed, as select comes first in the query; 6 is
            // the length of that text.
            std::string q =
                inner ? std::string(query).replace(query.find("items("), 6, "items!inner(") : query;
            Statement s = buildRead(cat, "owners", parseQuery(q), {});
            // The bound scales with the query, so it holds for linear growth at any depth, while
            // doubling per level would break it at the deeper cases.
            EXPECT_LT(s.sql.size(), 40 * q.size())
                << q.size() << " bytes of query, " << s.sql.size() << " of SQL";
        }
    }
    // one more level adds about the same each time
    std::size_t d6 = buildRead(cat, "owners", parseQuery(nestedQuery(6, 3)), {}).sql.size();
    std::size_t d7 = buildRead(cat, "owners", parseQuery(nestedQuery(7, 3)), {}).sql.size();
    std::size_t d8 = buildRead(cat, "owners", parseQuery(nestedQuery(8, 3)), {}).sql.size();
    // Compares the cost of the eighth level with that of the seventh. Some growth is allowed for,
    // since the filter paths get longer with depth, but steps of 500 and then 1000 bytes would
    // fail.
    EXPECT_LT(d8 - d7, 2 * (d7 - d6));
}

TEST(RestSql, RequestsPastTheCapsAreRefused)
{
    Catalog cat = makeCatalog();
    std::string manyFilters = "select=id";
    // 201 is one past the cap; the end of the test shows that exactly 200 pass.
    for (int i = 0; i < 201; ++i)
        manyFilters += "&name=neq.x" + std::to_string(i);
    std::string longList = "select=id&name=in.(";
    // This is a single filter, so the filter cap does not apply. A statement can carry at most
    // 65535 parameters, and 70000 values go past that.
    for (int i = 0; i < 70000; ++i)
        longList += (i ? "," : "") + std::to_string(i);
    longList += ")";
    std::string deepOr = "select=id&or=(";
    // Each round adds three conditions, one plain and two in a group, so with the last one there
    // are 361 under a single "or" key. They must be counted inside the tree, not per key.
    for (int i = 0; i < 120; ++i)
        deepOr += "name.eq.a" + std::to_string(i) + ",and(name.eq.b,name.eq.c),";
    // The closing condition is needed because each round ends in a comma, and a trailing comma
    // would be refused as bad grammar instead.
    deepOr += "name.eq.z)";
    struct Case {
        const char *name;
        std::string query;
        const char *message;
    } cases[] = {
        {"more than 200 filters", manyFilters, "The request has too many filters and embeds"},
        {"more values than the protocol carries", longList, "The request builds too large a statement"},
        {"a logic tree of more than 200 conditions", deepOr, "The request has too many filters and embeds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Statement s = buildRead(cat, "items", parseQuery(c.query), {});
            ADD_FAILURE() << "built " << s.sql.size() << " bytes";
        } catch (const ApiError &e) {
            EXPECT_EQ(e.status, 400);
            EXPECT_EQ(e.code, "PGRST100");
            // Status and code are the same for a grammar error, so the message is what proves that
            // the cap refused the request.
            EXPECT_EQ(e.message, c.message);
            EXPECT_TRUE(e.details);
        }
    }
    // 200 filters are still served
    std::string atCap = "select=id";
    for (int i = 0; i < 200; ++i)
        atCap += "&name=neq.x" + std::to_string(i);
    EXPECT_NO_THROW(buildRead(cat, "items", parseQuery(atCap), {}));
}

} // namespace
