// The cap on open connections (PAGORA_MAX_CONNECTIONS=6 in this run), in a
// gateway of its own: the connections a test closes are released by the
// server a moment later, which must not refuse the next test's.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "local_backend.h"

using pagora::test::LocalBackend;
using pagora::test::rawExchange;

namespace {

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
