// The raw body on a query's result and its reading in the server's key order.
#include "backend_client/ordered_json.h"
#include "backend_client/supabase.h"
#include "fake_http_server.h"
#include "test_app.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace pagora::backend;
using pagora::backend::test::FakeHttpServer;
using pagora::backend::test::FakeReply;
using pagora::backend::test::RecordedRequest;

namespace {

// Keys deliberately out of alphabetical order, nested too.
const QByteArray kRows =
    R"([{"id":2,"details":{"title":"Dune","author":"Herbert","copies":[{"z":1,"a":2}],"isbn":null}}])";

TEST(OrderedJson, ParsingKeepsTheWrittenKeyOrder)
{
    const std::optional<OrderedJson> rows = parseOrderedJson(kRows);
    ASSERT_TRUE(rows.has_value());
    // A reference into rows, which must therefore stay alive while details is used.
    const OrderedJson &details = rows->at(0).at("details");
    std::vector<std::string> keys;
    for (auto it = details.begin(); it != details.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "author", "copies", "isbn"}));
    EXPECT_EQ(orderedJsonText(details),
              R"({"title":"Dune","author":"Herbert","copies":[{"z":1,"a":2}],"isbn":null})");
    // The second argument is the indent width. The inner object keeps z before a, so the order
    // holds at nested levels and in the indented form too.
    EXPECT_EQ(orderedJsonText(details.at("copies"), 2), "[\n  {\n    \"z\": 1,\n    \"a\": 2\n  }\n]");
}

TEST(OrderedJson, TextsThatAreNotADocument)
{
    struct Case {
        const char *name;
        QByteArray text;
        bool parses;
        QString compact;
    } cases[] = {
        {"empty", "", false, {}},
        {"blank", " \n", false, {}},
        {"truncated", R"([{"a":)", false, {}},
        {"trailing text", R"({"a":1} x)", false, {}},
        {"bare text", R"("GEN-08")", true, R"("GEN-08")"},
        {"bare number", "3", true, "3"},
        {"null", "null", true, "null"},
        {"non-ASCII text", R"({"name":"Jos\u00e9 Ñandú"})", true, R"({"name":"José Ñandú"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<OrderedJson> v = parseOrderedJson(c.text);
        // Stops the test at the first mismatch, so the value is not read when the parse result is
        // not the expected one.
        ASSERT_EQ(v.has_value(), c.parses);
        if (v) {
            EXPECT_EQ(orderedJsonText(*v), c.compact);
        }
    }
}

TEST(OrderedJson, ConvertsToQtValues)
{
    const auto v = parseOrderedJson(R"({"b":[1,2.5,true,null],"a":"x","big":18446744073709551615})");
    ASSERT_TRUE(v.has_value());
    // The Qt object sorts its keys, so a comes before b. The number 18446744073709551615 is too
    // large for a signed 64-bit integer and becomes a double, which rounds it to 2^64 and prints
    // as 18446744073709552000.
    const QJsonValue q = toQJsonValue(*v);
    EXPECT_EQ(QJsonDocument(q.toObject()).toJson(QJsonDocument::Compact),
              R"({"a":"x","b":[1,2.5,true,null],"big":18446744073709552000})");
}

class OrderedBody : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApp(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        // The handler returns reply as it stands when a request arrives, so a test scripts the
        // next answer by assigning reply before it runs the query.
        server.setHandler([this](const RecordedRequest &) { return reply; });
        ClientOptions o;
        o.sessionStore = std::make_shared<MemorySessionStore>();
        o.autoRefreshToken = false;
        // A request that gets no answer fails after five seconds and does not hang the test.
        o.requestTimeoutMs = 5000;
        client = std::make_unique<SupabaseClient>(server.url(), QStringLiteral("anon-key"), o);
        test::run(client->start());
    }

    // Declared before the client, so the client is destroyed first, while its server still exists.
    FakeHttpServer server;
    FakeReply reply{200, kRows};
    std::unique_ptr<SupabaseClient> client;
};

TEST_F(OrderedBody, AResultCarriesTheBodyAsSentAndItReadsInTheServersOrder)
{
    const QueryResult r = test::run(client->from("things").select().execute());
    // Compared byte for byte, so the body must be the text received and not one written again from
    // the parsed value.
    EXPECT_EQ(r.body, kRows);
    const std::optional<OrderedJson> rows = test::run(parseOrderedJsonAsync(r.body));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->at(0).at("details").begin().key(), "title");
    // The Qt value beside it sorts keys.
    EXPECT_EQ(r.rows().at(0).toObject().value("details").toObject().keys().first(), "author");
}

TEST_F(OrderedBody, BodiesOfPagesPastTheEndAndOfCounts)
{
    // Rows 100 to 119 lie past a total of 45, which Content-Range gives after the slash; the star
    // means that no rows are sent. The client turns this refusal into an empty page, and the body
    // must follow suit and not hold the error object.
    reply = {416,
             R"({"code":"PGRST103","message":"Requested range not satisfiable"})",
             {{"Content-Range", "*/45"}}};
    const QueryResult past =
        test::run(client->from("things").select("*", {Count::exact}).range(100, 119).execute());
    EXPECT_EQ(past.body, "[]"); // agrees with the empty page in data
    reply = {200, "", {{"Content-Range", "*/3"}}};
    // A count without rows has no body to parse, so code that reads the ordered form must check
    // for a value first.
    const QueryResult head = test::run(client->from("things").select("*", {Count::exact, true}).execute());
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_FALSE(parseOrderedJson(head.body).has_value());
}

} // namespace
