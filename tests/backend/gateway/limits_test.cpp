// Read limits and time-outs of the gateway (started with small limits, see CMakeLists).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>

#include "local_backend.h"

using pagora::test::LocalBackend;
using pagora::test::rawExchange;

namespace {

// Sends hand-built requests to a shared local backend and checks what the gateway refuses, cuts
// off, keeps in order and logs. Raw exchanges are used where the exact bytes or the closing of the
// connection matter, and the closed flag they fill in tells a server that hung up from one that
// merely went quiet. Two tests restart the gateway on the shared instance, so the tests after them
// talk to a new process and cannot count on an earlier connection. The helper cuts an answer at
// its first line end, and returns the whole text if there is none.
std::string statusLine(const std::string &raw)
{
    return raw.substr(0, raw.find("\r\n"));
}

// Several cases carry no apikey and still expect 413, 431 or 400, so these refusals must not
// depend on a key check coming first. The connection has to close as well: after a request whose
// end is unknown or unread, the bytes that follow cannot be told from a new request.
TEST(Limits, OversizedOrMalformedRequestsAreRefusedAndClosed)
{
    auto &b = LocalBackend::instance();
    const std::string key = "apikey: " + b.anonKey() + "\r\n";
    // 70 * 1024 is 71680, or 11800 in hexadecimal, which is the chunk size written out in the
    // chunked case below. Change one and the other must follow, or that case turns into a
    // malformed body instead of an oversized one.
    const std::string big(70 * 1024, 'x'); // over the 64 KiB body limit of this run
    struct Case {
        const char *name;
        std::string request;
        const char *status;
    } cases[] = {
        {"body over the limit",
         "POST /rest/v1/rpc/x HTTP/1.1\r\nHost: t\r\n" + key +
             "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big,
         "HTTP/1.1 413"},
        {"declared length over the limit, body not sent",
         "POST /auth/v1/token HTTP/1.1\r\nHost: t\r\nContent-Length: 100000000\r\n\r\n", "HTTP/1.1 413"},
        {"chunked body over the limit",
         "POST /rest/v1/rpc/x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n11800\r\n" + big +
             "\r\n0\r\n\r\n",
         "HTTP/1.1 413"},
        {"header over the limit",
         "GET /rest/v1/ HTTP/1.1\r\nHost: t\r\nX-Pad: " + std::string(20 * 1024, 'p') + "\r\n\r\n",
         "HTTP/1.1 431"},
        {"not HTTP", "HELLO THERE\r\n\r\n", "HTTP/1.1 400"},
        {"bad header line", "GET /rest/v1/ HTTP/1.1\r\nno colon here\r\n\r\n", "HTTP/1.1 400"},
        // a transfer coding that is not a final chunked: the rest must not be read as a second request
        {"identity transfer coding",
         "POST /rest/v1/rpc/x HTTP/1.1\r\nHost: t\r\n" + key +
             "Transfer-Encoding: identity\r\n\r\nGET /rest/v1/ HTTP/1.1\r\nHost: t\r\n" + key + "\r\n",
         "HTTP/1.1 400"},
        {"gzip transfer coding",
         "POST /rest/v1/rpc/x HTTP/1.1\r\nHost: t\r\n" + key +
             "Transfer-Encoding: gzip\r\n\r\nGET /rest/v1/ HTTP/1.1\r\nHost: t\r\n" + key + "\r\n",
         "HTTP/1.1 400"},
        {"chunked then identity",
         "POST /rest/v1/rpc/x HTTP/1.1\r\nHost: t\r\n" + key +
             "Transfer-Encoding: chunked, identity\r\n\r\nGET /rest/v1/ HTTP/1.1\r\nHost: t\r\n" + key +
             "\r\n",
         "HTTP/1.1 400"},
        // the websocket handshake needs the base64 of 16 bytes
        {"websocket key not base64",
         "GET /realtime/v1/websocket?apikey=" + b.anonKey() +
             " HTTP/1.1\r\nHost: t\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: not a key at all!!!!!==\r\n\r\n",
         "HTTP/1.1 400"},
        {"websocket key of 15 bytes",
         "GET /realtime/v1/websocket?apikey=" + b.anonKey() +
             " HTTP/1.1\r\nHost: t\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAA\r\n\r\n",
         "HTTP/1.1 400"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        std::string raw = rawExchange(b.url(), c.request, std::chrono::seconds(20), &closed);
        // The expected 12 characters are joined to the tail of the line actually received, so the
        // reason phrase is not checked but a mismatch prints two full status lines to compare.
        EXPECT_EQ(statusLine(raw),
                  std::string(c.status) + statusLine(raw).substr(std::string(c.status).size()));
        // Searching backwards from position 0 can match only at the start, so this means "begins
        // with".
        EXPECT_EQ(raw.rfind(c.status, 0), 0u) << statusLine(raw);
        EXPECT_TRUE(closed);
    }
}

// The bad bytes differ in kind: FF never occurs in UTF-8, C3 needs a continuation byte and "(" is
// not one, and C0 AF is a two-byte spelling of "/". NUL is valid UTF-8, but a Postgres text value
// cannot hold it.
TEST(Limits, PathsAndValuesPostgresCannotTakeAreRefusedBeforeIt)
{
    auto &b = LocalBackend::instance();
    struct Case {
        const char *name;
        std::string target;
    } cases[] = {
        {"escaped byte that is not UTF-8", "/rest/v1/profiles%FF"},
        {"raw byte that is not UTF-8", "/rest/v1/profiles\xC3("},
        {"overlong form", "/rest/v1/%C0%AFprofiles"},
        {"NUL in the path", "/rest/v1/profiles%00x"},
        {"NUL in a filter value", "/rest/v1/profiles?full_name=eq.a%00b"},
        {"NUL in a list item", "/rest/v1/profiles?full_name=in.(a,b%00c)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = b.request("GET", c.target, "", b.serviceKey());
        EXPECT_EQ(r.status, 400) << r.body;
        // The status alone could stem from some other refusal; the code in the body pins down
        // which one was given.
        EXPECT_NE(r.body.find("\"code\":\"PGRST100\""), std::string::npos) << r.body;
    }
    // the same table with valid text is served
    EXPECT_EQ(b.request("GET", "/rest/v1/profiles?full_name=eq.%C3%A9", "", b.serviceKey()).status, 200);
}

// PAGORA_STATEMENT_TIMEOUT_MS=1000 in this run
TEST(Limits, RestStatementsRunUnderTheStatementTimeout)
{
    auto &b = LocalBackend::instance();
    // Reads the setting from inside the statement, so the answer shows the limit in force for that
    // very call.
    b.sql("CREATE FUNCTION public.gw_test_timeout() RETURNS text LANGUAGE sql STABLE AS "
          "$$ SELECT current_setting('statement_timeout') $$");
    b.sql("CREATE FUNCTION public.gw_test_sleep() RETURNS void LANGUAGE sql STABLE AS $$ SELECT pg_sleep(5) "
          "$$");
    b.sql("GRANT EXECUTE ON FUNCTION public.gw_test_timeout(), public.gw_test_sleep() TO anon");
    // a new function is found once the catalogue may be read again
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    auto shown = b.request("GET", "/rest/v1/rpc/gw_test_timeout");
    EXPECT_EQ(shown.status, 200) << shown.body;
    // Postgres prints 1000 ms in the largest unit that fits evenly, hence 1s; the inner quotes are
    // there because the result is a JSON string.
    EXPECT_EQ(shown.body, "\"1s\"");

    auto started = std::chrono::steady_clock::now();
    auto slow = b.request("GET", "/rest/v1/rpc/gw_test_sleep");
    // Unhindered the function sleeps 5 s, and the limit ends it after about 1 s. A bound of 4 s
    // leaves room for a slow machine and still tells the two apart.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
    // 57014 is the Postgres code for a cancelled query, which rules out a call that was quick
    // because it failed for another reason.
    EXPECT_NE(slow.body.find("\"code\":\"57014\""), std::string::npos) << slow.status << " " << slow.body;
}

TEST(Limits, SlowAndIdleClientsAreCutOffWithoutBlockingOthers)
{
    auto &b = LocalBackend::instance();
    // A request whose header never ends.
    std::string slow;
    bool slowClosed = false;
    // The thread writes to slow and slowClosed by reference, so neither may be read before the
    // join.
    std::thread t([&] {
        slow = rawExchange(b.url(), "GET /rest/v1/ HTTP/1.1\r\nHost: t\r\napikey: ", std::chrono::seconds(30),
                           &slowClosed);
    });
    // Meanwhile another client is served.
    auto r = pagora::test::httpRequest(b.url(), "GET", "/rest/v1/", {{"apikey", b.anonKey()}});
    // Must stay an EXPECT: an ASSERT would return here with the thread still joinable, and its
    // destructor would then terminate the program.
    EXPECT_EQ(r.status, 200);
    t.join();
    EXPECT_TRUE(slowClosed);
    EXPECT_EQ(slow.rfind("HTTP/1.1 408", 0), 0u) << statusLine(slow);

    // A connection that never sends anything is closed too.
    bool idleClosed = false;
    std::string idle = rawExchange(b.url(), "", std::chrono::seconds(30), &idleClosed);
    // An empty answer would also result from waiting out the 30 s, so the flag is what proves that
    // the server hung up. Unlike the half-sent request above, which gets a 408, this connection is
    // closed without a word.
    EXPECT_TRUE(idleClosed);
    EXPECT_TRUE(idle.empty());
}

TEST(Limits, KeepAliveServesPipelinedRequestsInOrder)
{
    auto &b = LocalBackend::instance();
    std::string one = "GET /rest/v1/ HTTP/1.1\r\nHost: t\r\napikey: " + b.anonKey() + "\r\n\r\n";
    // The close header on the last request lets the exchange end as soon as both answers are in,
    // and the different path gives a 404, so the two answers can be told apart.
    std::string two =
        "GET /nowhere HTTP/1.1\r\nHost: t\r\nConnection: close\r\napikey: " + b.anonKey() + "\r\n\r\n";
    bool closed = false;
    std::string raw = rawExchange(b.url(), one + two, std::chrono::seconds(20), &closed);
    auto first = raw.find("HTTP/1.1 200"), second = raw.find("HTTP/1.1 404");
    EXPECT_NE(first, std::string::npos) << raw;
    EXPECT_NE(second, std::string::npos) << raw;
    EXPECT_LT(first, second);
    EXPECT_TRUE(closed);

    // A HEAD answer announces the length but sends no body, so the next answer follows at once.
    std::string head = "HEAD /rest/v1/ HTTP/1.1\r\nHost: t\r\napikey: " + b.anonKey() + "\r\n\r\n";
    raw = rawExchange(b.url(), head + two, std::chrono::seconds(20), &closed);
    auto end = raw.find("\r\n\r\n");
    // Has to stop the test when nothing is found: npos + 4 wraps round to 3, and the check on the
    // second answer would look at the wrong place.
    ASSERT_NE(end, std::string::npos) << raw;
    EXPECT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
    EXPECT_NE(raw.substr(0, end).find("Content-Length: 2"), std::string::npos) << raw;
    // end + 4 skips the blank line. If the two announced bytes were sent after all, they would
    // stand here in front of the next status line.
    EXPECT_EQ(raw.substr(end + 4, 12), "HTTP/1.1 404") << raw;
}

TEST(Limits, TermStopsCleanlyWithAnIdleConnectionOpen)
{
    auto &b = LocalBackend::instance();
    // An idle keep-alive client, answered once and then silent, must not hold up the stop.
    pagora::test::RawConnection idle(b.url());
    ASSERT_TRUE(idle.send("GET /rest/v1/ HTTP/1.1\r\nHost: t\r\napikey: " + b.anonKey() + "\r\n\r\n"));
    std::string answer = idle.readAnswer(std::chrono::seconds(20));
    ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(pagora::test::httpRequest(b.url(), "GET", "/rest/v1/", {{"apikey", b.anonKey()}}).status, 200);
    // Yields the wait status of the process that was stopped. A death by signal makes WIFEXITED
    // false, and the exit code means something only when it is true.
    int status = b.restartGateway();
    EXPECT_TRUE(idle.waitClosed(std::chrono::seconds(20)));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(pagora::test::httpRequest(b.url(), "GET", "/rest/v1/", {{"apikey", b.anonKey()}}).status, 200);
}

// The requests carry secrets in different places: tokens and a password in bodies, the access
// token as the caller's credential and the anonymous key in the query string, where logging the
// full target would expose it.
TEST(Limits, LogNamesRequestsButNoSecrets)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser("2026lib90", "STUDENT");
    auto s = b.signIn(user);
    b.request("POST", "/auth/v1/token?grant_type=refresh_token",
              "{\"refresh_token\":\"" + s.refreshToken + "\"}");
    b.request("PUT", "/auth/v1/user", "{\"password\":\"" + b.temporaryPassword() + "\"}", s.accessToken);
    b.request("GET", "/rest/v1/profiles?select=id&apikey=" + b.anonKey(), "", s.accessToken);
    b.restartGateway(); // flushes and reopens the log

    std::ifstream in(b.dataDir() + "/gateway.log");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string log = ss.str();
    // Guards the checks below, since a log that is empty or could not be opened would contain no
    // secret either.
    EXPECT_NE(log.find("\"path\":\"/auth/v1/token\""), std::string::npos);
    // An empty string is found at position 0, so a sign-in that returned no token fails here
    // instead of passing unnoticed.
    for (const std::string &secret : {s.accessToken, s.refreshToken, user.password, b.temporaryPassword(),
                                      b.anonKey(), b.serviceKey(), b.tokenSecret()}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << "a secret is in the log";
    }
}

} // namespace
