// HTTP status of database errors: exact codes win over their class.

#include "core/pg_error.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace {

// 42501 appears twice because the sign-in state decides it: 403 for a signed-in caller, 401
// otherwise. Neighbours such as 53300 (503) and 53400 (500) show an exact code beating its class.
// For PT codes the three digits are the status, so PT418 gives 418, while PTabc has no digits and
// falls to 400.
TEST(PgError, StatusOfSqlState)
{
    struct Case {
        const char *state;
        bool authenticated;
        int status;
    };
    const Case cases[] = {
        {"23505", true, 409}, {"23503", true, 409},  {"23502", true, 400}, {"23514", true, 400},
        {"22P02", true, 400}, {"42703", true, 400},  {"P0001", true, 400}, {"P0002", true, 500},
        {"42501", true, 403}, {"42501", false, 401}, {"25006", true, 405}, {"25P02", true, 500},
        {"53400", true, 500}, {"53300", true, 503},  {"57P01", true, 503}, {"57014", true, 500},
        {"42883", true, 404}, {"42P01", true, 404},  {"42P17", true, 500}, {"21000", true, 500},
        {"08006", true, 503}, {"28P01", true, 403},  {"40001", true, 500}, {"XX000", true, 500},
        {"PT402", true, 402}, {"PT418", false, 418}, {"PTabc", true, 400}, {"0L000", true, 403},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(gw::rest::statusForSqlState(c.state, c.authenticated), c.status);
    }
}

// Absent details and hint are written as null, not left out. The fifth argument is JSON text
// placed as a value, so details becomes an array and not a quoted string.
TEST(PgError, BodyShape)
{
    EXPECT_EQ(gw::rest::errorBody("P0001", "No \"copy\"", std::nullopt, std::string("h")),
              R"({"code":"P0001","message":"No \"copy\"","details":null,"hint":"h"})");
    EXPECT_EQ(gw::rest::errorBody("PGRST201", "m", std::nullopt, std::nullopt, R"([{"a":1}])"),
              R"({"code":"PGRST201","message":"m","details":[{"a":1}],"hint":null})");
}

TEST(PgError, BodyIsValidJsonWhateverBytesTheTextsQuote)
{
    // a database message quoting a request's bytes, which need not be UTF-8
    const std::string texts[] = {"column t.\xff does not exist", "cut \xC3", "overlong \xC0\xAF",
                                 "surrogate \xED\xA0\x80", "fine \xC3\xA9"};
    for (const std::string &t : texts) {
        SCOPED_TRACE(t);
        std::string body = gw::rest::errorBody("42703", t, t, t, t);
        boost::system::error_code ec;
        boost::json::value v = boost::json::parse(body, ec);
        ASSERT_FALSE(ec) << body;
        // Catches a body made valid by simply dropping the bad bytes, without fixing what they
        // turn into.
        EXPECT_EQ(v.at("message").as_string().size() >= t.size(), true);
    }
    // Text that is already valid UTF-8 must come through byte for byte.
    EXPECT_EQ(boost::json::parse(gw::rest::errorBody("x", "fine \xC3\xA9", std::nullopt, std::nullopt))
                  .at("message")
                  .as_string(),
              "fine \xC3\xA9");
}

} // namespace
