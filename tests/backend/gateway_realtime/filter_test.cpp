// The subscription filter grammar and the SQL it becomes.
#include <gtest/gtest.h>

#include "realtime/filter.h"

using gw::realtime::filterSql;
using gw::realtime::parseFilter;

TEST(RealtimeFilter, ParsesTheGrammarIntoBoundConditions)
{
    struct Case {
        const char *text;
        const char *sql;
        std::vector<std::string> params;
    } cases[] = {
        {"", "true", {}},
        {"user_id=eq.6d1f", "r.\"user_id\" = $1", {"6d1f"}},
        {"quantity=gt.10,quantity=lt.100", "r.\"quantity\" > $1 AND r.\"quantity\" < $2", {"10", "100"}},
        {"a=neq.x,b=lte.1,c=gte.2", "r.\"a\" <> $1 AND r.\"b\" <= $2 AND r.\"c\" >= $3", {"x", "1", "2"}},
        // In-lists keep commas inside quotes; quotes and backslashes are escaped in the array.
        {"type=in.(red, blue,\"a,b\")", "r.\"type\" = ANY($1)", {"{\"red\",\"blue\",\"a,b\"}"}},
        {"title=in.(\"say \\\"hi\\\"\",x\\y)", "r.\"title\" = ANY($1)", {"{\"say \\\"hi\\\"\",\"x\\\\y\"}"}},
        // A value is taken whole, dots and quotes included: it is bound, never spliced.
        {"title=eq.a.b'); DROP TABLE x;--", "r.\"title\" = $1", {"a.b'); DROP TABLE x;--"}},
    };
    for (const auto &c : cases) {
        std::string error;
        auto f = parseFilter(c.text, error);
        ASSERT_TRUE(f) << c.text << ": " << error;
        std::vector<std::string> params;
        EXPECT_EQ(filterSql(*f, params), c.sql) << c.text;
        EXPECT_EQ(params, c.params) << c.text;
    }
}

TEST(RealtimeFilter, RefusesWhatIsNotTheGrammar)
{
    std::string hundredAndOne = "id=in.(";
    for (int i = 0; i < 101; ++i)
        hundredAndOne += (i ? "," : "") + std::to_string(i);
    hundredAndOne += ")";
    const char *cases[] = {
        "user_id",          // no operator
        "user_id=eq",       // no value part
        "user_id=like.x",   // operator not served
        "\"user_id\"=eq.x", // a quoted identifier could leave the column list
        "user id=eq.x",
        "User_Id=eq.x", // names are lower case
        "id=in.1,2",    // in needs parentheses
        "id=in.()",     // empty list
        "id=in.(a,,b)", // empty element
        "id=in.(\"a)",  // unbalanced quote
        "a=eq.1,",      // trailing empty condition
    };
    for (const char *c : cases) {
        std::string error;
        EXPECT_FALSE(parseFilter(c, error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
    std::string error;
    EXPECT_FALSE(parseFilter(hundredAndOne, error));
    EXPECT_EQ(error, "in accepts at most 100 values");
    std::string hundred = hundredAndOne.substr(0, hundredAndOne.rfind(',')) + ")";
    EXPECT_TRUE(parseFilter(hundred, error));
}
