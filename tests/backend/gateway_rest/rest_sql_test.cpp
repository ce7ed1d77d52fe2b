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
             return buildRead(cat, "items",
                              parseQuery("select=id,owners!inner(name)&owners.name=in.(" + qh + ")"),
                              {true, false, false, std::nullopt, std::nullopt});
         },
         kHostile},
        {"alias of a column and of an embed",
         [&] {
             return buildRead(cat, "items",
                              parseQuery("select=" + encode(quotedForLogic(kHostile)) + ":name,o:owners(" +
                                         encode(quotedForLogic(kHostile)) + ":name)"),
                              {});
         },
         kHostile},
        {"insert body",
         [&] {
             return buildInsert(cat, "items", parseQuery(""), json::value{{"name", kHostile}}, rep);
         },
         json::serialize(json::string(kHostile))},
        {"update body and filter",
         [&] {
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

} // namespace
