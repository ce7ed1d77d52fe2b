// With realtime switched off, joins are refused and the socket still answers.
#include <gtest/gtest.h>

#include "local_backend.h"
#include "ws_client.h"

namespace json = boost::json;
using pagora::test::LocalBackend;

// Asks for the notifications channel as a signed-in student and expects a refusal with a fixed
// reason, then sends a heartbeat on the same socket. The heartbeat has to come second: its answer
// then shows that the refusal ended the join and not the connection.
TEST(RealtimeDisabled, JoinsAreRefusedSoTheClientFallsBack)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser("2025lib751", "STUDENT");
    std::string token = b.signIn(user).accessToken;
    rt_test::WsClient ws(b.url(), b.anonKey());
    std::string topic = "realtime:notifications:" + user.id;
    json::object change{{"event", "*"},
                        {"schema", "public"},
                        {"table", "notifications"},
                        {"filter", "user_id=eq." + user.id}};
    ws.send(json::object{
        {"topic", topic},
        {"event", "phx_join"},
        {"payload", json::object{{"config", json::object{{"postgres_changes", json::array{change}}}},
                                 {"access_token", token}}},
        {"ref", "1"},
        {"join_ref", "1"}});
    auto reply = ws.until("phx_reply", topic);
    ASSERT_TRUE(reply);
    // The whole payload is compared as one JSON value, so an extra key or a changed word in the
    // reason fails the test.
    EXPECT_EQ(reply->at("payload"),
              json::value(json::object{
                  {"status", "error"},
                  {"response", json::object{{"reason", "RealtimeDisabled: realtime is disabled"}}}}));
    ws.send(json::object{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object{}}, {"ref", "2"}});
    auto hb = ws.until("phx_reply", "phoenix");
    ASSERT_TRUE(hb);
    // Ref "2" ties this answer to the heartbeat; the refused join used "1".
    EXPECT_EQ(hb->at("ref"), json::value("2"));
}
