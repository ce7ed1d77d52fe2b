// Runs the request fuzz entry over seed inputs and deterministic mutations of
// them, so the plain build checks the same code the fuzzer explores.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Replays the fixed seeds once as they are and then 20000 randomly edited copies through the fuzz
// entry point. The edits draw on one generator whose state is shared by the whole file, so the
// inputs depend on the order of the calls to it. The entry point is declared here, outside the
// unnamed namespace and with C linkage, so that it links to the definition in the fuzz target.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

// The entry tries each input as a token, as claims, as a query and as a request, so a seed need
// not be a whole request. Lengths matter where one is: the JSON body in the second seed has
// exactly the 13 bytes announced, so the parser finishes and the code behind it runs.
const std::vector<std::string> kSeeds = {
    "GET /rest/v1/book_titles?select=*,book_copies!inner(id)&or=(title.ilike.\"%a,b (c)%\",author.ilike.*x*) "
    "HTTP/1.1\r\n"
    "Host: x\r\nAuthorization: Bearer a.b.c\r\n\r\n",
    "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: x\r\nContent-Length: "
    "13\r\n\r\n{\"email\":\"a\"}",
    "POST /rest/v1/loans?on_conflict=id&columns=%22a%22,%22b%22 HTTP/1.1\r\nTransfer-Encoding: "
    "chunked\r\n\r\n"
    "5\r\nhello\r\n0\r\n\r\n",
    "select=id,profiles!loans_user_id_fkey(full_name)&order=due_date.desc.nullslast&limit=20&offset=40",
    "and=(a.gte.0,not.or(b.is.null,c.in.(\"x,y\",\"z\\\"q\")))&title=ilike.%50\\%\\_%",
    "eyJhbGciOiJub25lIn0.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.",
    "GET /%zz%?%%%&&==& HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
    // claims of a signed token with time claims out of range
    "{\"role\":\"anon\",\"exp\":1e300,\"nbf\":-1e300,\"iat\":9223372036854775807}",
    "{\"role\":\"anon\",\"exp\":9223372036854775807}",
    "GET /rest/v1/\xff\xc0\xaf HTTP/1.1\r\nHost: x\r\n\r\n",
};

std::uint64_t g_state = 0x9E3779B97F4A7C15ull;
// A xorshift step. The state must not start at zero, because zero would map to itself forever.
std::uint64_t next()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return g_state;
}

std::string mutate(std::string s)
{
    // The literal ends in a NUL of its own before the implicit terminator; sizeof minus 1 drops
    // just the latter, so NUL is one of the 16 choices.
    const char special[] = "()\",.*%\\!:&=?\r\n\0";
    int edits = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < edits; ++i) {
        // The position may equal the length, which suits an insertion at the end; the erase and
        // overwrite cases test for it first. An empty string can therefore still grow.
        std::size_t pos = s.empty() ? 0 : next() % (s.size() + 1);
        switch (next() % 4) {
        case 0:
            s.insert(pos, 1, special[next() % (sizeof special - 1)]);
            break;
        case 1:
            if (pos < s.size())
                s.erase(pos, 1 + next() % 8);
            break;
        case 2:
            if (pos < s.size())
                s[pos] = static_cast<char>(next() & 0xff);
            break;
        default:
            s.insert(pos, s.substr(0, next() % 32));
            break;
        }
    }
    return s;
}

TEST(RequestFuzzReplay, SeedsAndMutationsRunCleanly)
{
    for (const auto &seed : kSeeds)
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(seed.data()), seed.size());
    for (int i = 0; i < 20000; ++i) {
        std::string input = mutate(kSeeds[next() % kSeeds.size()]);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.data()), input.size());
    }
    // The entry reports a broken rule by aborting, which ends the test program, so arriving here
    // is the pass.
    SUCCEED();
}

} // namespace
