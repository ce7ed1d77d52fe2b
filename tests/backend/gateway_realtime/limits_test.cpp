// What the realtime socket refuses, in a gateway of its own whose reply
// queue holds at most 1 MiB per socket (PAGORA_REALTIME_MAX_QUEUED_BYTES).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/json.hpp>

#include "local_backend.h"
#include "ws_client.h"

namespace json = boost::json;
using pagora::test::LocalBackend;
using rt_test::WsClient;

namespace {

std::string heartbeat(const std::string &ref)
{
    return json::serialize(json::object{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object{}}, {"ref", ref}});
}

// The socket still answers after the case (or a new one does).
void expectServing()
{
    WsClient ws(LocalBackend::instance().url(), LocalBackend::instance().anonKey());
    ASSERT_TRUE(ws.sendText(heartbeat("alive")));
    auto reply = ws.read();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->at("ref"), json::value("alive"));
}

struct QueueCase {
    const char *name;
    std::size_t refBytes; // each heartbeat's ref, echoed in its reply
    int count;
    bool readsAlong; // reads each reply before the next heartbeat
    bool dropped;
};

TEST(RealtimeLimits, AReaderThatFallsBehindByTheQueueCapIsDropped)
{
    const QueueCase cases[] = {
        {"reader keeping up with replies near the cap", 600 << 10, 8, true, false},
        {"one reply larger than the cap", 3 << 20, 1, true, false},
        {"reader that never reads small replies", 16 << 10, 2048, false, true},
    };
    for (const QueueCase &c : cases) {
        SCOPED_TRACE(c.name);
        WsClient ws(LocalBackend::instance().url(), LocalBackend::instance().anonKey());
        int sent = 0, answered = 0;
        for (; sent < c.count; ++sent) {
            std::string ref = std::to_string(sent) + ":" + std::string(c.refBytes, 'r');
            if (!ws.sendText(heartbeat(ref)))
                break;
            if (c.readsAlong) {
                auto reply = ws.read();
                ASSERT_TRUE(reply) << sent;
                EXPECT_EQ(reply->at("ref"), json::value(ref)) << sent;
                ++answered;
            }
        }
        if (c.dropped) {
            // 32 MB of replies against a 1 MiB queue and the kernel's buffers: the
            // gateway closes the socket long before the last heartbeat.
            EXPECT_LT(sent, c.count);
            while (ws.read())
                ++answered;
            EXPECT_LT(answered, sent);
            EXPECT_EQ(ws.closeCode(), 0); // dropped, no close frame
        } else {
            EXPECT_EQ(sent, c.count);
            EXPECT_EQ(answered, c.count);
        }
        expectServing();
    }
}

struct Frame {
    bool binary;
    std::string bytes;
};

TEST(RealtimeLimits, BinaryFramesCloseTheSocketWith1003)
{
    struct Case {
        const char *name;
        std::vector<Frame> frames;
        std::vector<std::string> answered; // refs of the replies before the close
    };
    const Case cases[] = {
        {"a heartbeat sent as binary", {{true, heartbeat("b1")}}, {}},
        {"an empty binary frame", {{true, ""}}, {}},
        {"binary after a text heartbeat, text after it unread",
         {{false, heartbeat("t1")}, {true, heartbeat("b2")}, {false, heartbeat("t2")}},
         {"t1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WsClient ws(LocalBackend::instance().url(), LocalBackend::instance().anonKey(), 5);
        for (const Frame &f : c.frames)
            ASSERT_TRUE(f.binary ? ws.sendBinary(f.bytes) : ws.sendText(f.bytes));
        std::vector<std::string> refs;
        while (auto reply = ws.read())
            refs.emplace_back(reply->at("ref").as_string());
        EXPECT_EQ(refs, c.answered);
        EXPECT_EQ(ws.closeCode(), 1003);
        expectServing();
    }
}

} // namespace
