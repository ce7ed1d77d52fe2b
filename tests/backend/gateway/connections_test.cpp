// The cap on open connections, websockets included (PAGORA_MAX_CONNECTIONS=6 in this run), in a
// gateway of its own: the connections a test closes are released by the
// server a moment later, which must not refuse the next test's.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "local_backend.h"
#include "ws_client.h"

using pagora::test::LocalBackend;
using pagora::test::rawExchange;
using rt_test::WsClient;

namespace {

std::string heartbeat(const std::string &ref)
{
    return R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":")" + ref + R"("})";
}

// A websocket once a place is free (the previous test's are released a moment late).
std::unique_ptr<WsClient> openWebsocket()
{
    auto &b = LocalBackend::instance();
    for (int attempt = 0;; ++attempt) {
        try {
            return std::make_unique<WsClient>(b.url(), b.anonKey(), 5);
        } catch (const std::exception &) {
            if (attempt == 100)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

std::string getWithClose()
{
    auto &b = LocalBackend::instance();
    return rawExchange(b.url(),
                       "GET /rest/v1/ HTTP/1.1\r\nHost: t\r\nConnection: close\r\napikey: " + b.anonKey() +
                           "\r\n\r\n",
                       std::chrono::seconds(20));
}

TEST(Connections, PastTheCapAreTurnedAwayQuickly)
{
    auto &b = LocalBackend::instance();
    const std::string get = "GET /rest/v1/ HTTP/1.1\r\nHost: t\r\napikey: " + b.anonKey() + "\r\n\r\n";
    std::vector<std::unique_ptr<pagora::test::RawConnection>> open;
    for (int i = 0; i < 6; ++i) {
        open.push_back(std::make_unique<pagora::test::RawConnection>(b.url()));
        ASSERT_TRUE(open.back()->send(get));
        ASSERT_EQ(open.back()->readAnswer(std::chrono::seconds(20)).rfind("HTTP/1.1 200", 0), 0u) << i;
    }
    bool closed = false;
    auto started = std::chrono::steady_clock::now();
    std::string refused = rawExchange(b.url(), get, std::chrono::seconds(20), &closed);
    EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;
    EXPECT_TRUE(closed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    // one closed, a place is free again
    open.pop_back();
    std::string served;
    for (int attempt = 0; attempt < 50 && served.rfind("HTTP/1.1 200", 0) != 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        served = rawExchange(
            b.url(),
            "GET /rest/v1/ HTTP/1.1\r\nHost: t\r\nConnection: close\r\napikey: " + b.anonKey() + "\r\n\r\n",
            std::chrono::seconds(20));
    }
    EXPECT_EQ(served.rfind("HTTP/1.1 200", 0), 0u) << served;
}

} // namespace

namespace {

// A websocket holds its place until it closes, however it ends.
TEST(Connections, WebsocketsCountUntilTheyClose)
{
    struct Case {
        const char *name;
        void (*end)(std::unique_ptr<WsClient> &ws);
    };
    const Case cases[] = {
        {"client drops the socket", [](std::unique_ptr<WsClient> &ws) { ws.reset(); }},
        {"client sends a close frame", [](std::unique_ptr<WsClient> &ws) { ws->close(); }},
        {"gateway closes on a binary frame",
         [](std::unique_ptr<WsClient> &ws) {
             ASSERT_TRUE(ws->sendBinary("x"));
             EXPECT_FALSE(ws->read());
             EXPECT_EQ(ws->closeCode(), 1003);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<WsClient>> open;
        for (int i = 0; i < 6; ++i) {
            open.push_back(openWebsocket());
            ASSERT_TRUE(open.back()->sendText(heartbeat(std::to_string(i))));
            ASSERT_TRUE(open.back()->read()) << i;
        }
        std::string refused = getWithClose();
        EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;

        c.end(open.back());
        std::string served;
        for (int attempt = 0; attempt < 50 && served.rfind("HTTP/1.1 200", 0) != 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            served = getWithClose();
        }
        EXPECT_EQ(served.rfind("HTTP/1.1 200", 0), 0u) << served;
    }
}

} // namespace
