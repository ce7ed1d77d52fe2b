// HTTP status of database errors: exact codes win over their class.

#include "core/pg_error.h"

#include <gtest/gtest.h>

namespace {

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

TEST(PgError, BodyShape)
{
    EXPECT_EQ(gw::rest::errorBody("P0001", "No \"copy\"", std::nullopt, std::string("h")),
              R"({"code":"P0001","message":"No \"copy\"","details":null,"hint":"h"})");
    EXPECT_EQ(gw::rest::errorBody("PGRST201", "m", std::nullopt, std::nullopt, R"([{"a":1}])"),
              R"({"code":"PGRST201","message":"m","details":[{"a":1}],"hint":null})");
}

} // namespace
