// The sign-in limit counts per client address and e-mail. This run trusts the
// proxy header (PAGORA_TRUST_PROXY_HEADER=1), so each request names its address.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "local_backend.h"

using pagora::test::LocalBackend;

namespace {

// Returns just the HTTP status, which is what the limit changes. An empty `from` leaves the header
// out, so the gateway has to fall back on the socket's address.
int grant(const LocalBackend &b, const std::string &email, const std::string &password,
          const std::string &from)
{
    std::string body = boost::json::serialize(boost::json::object{{"email", email}, {"password", password}});
    pagora::test::Headers extra;
    if (!from.empty())
        extra.emplace_back("X-Forwarded-For", from);
    return b.request("POST", "/auth/v1/token?grant_type=password", body, "", extra).status;
}

TEST(SignInLimit, GuessesFromOneAddressDoNotLockTheAccountOutElsewhere)
{
    auto &b = LocalBackend::instance();
    auto admin = b.createUser("admin77", "ADMIN");
    // Ten wrong passwords must each still be judged as a password (400). The next request from
    // this address is then refused with 429, even with the right password.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(grant(b, admin.email, "Wrong1234", "203.0.113.7"), 400);
    struct Case {
        const char *name;
        std::string from;
        int status;
    } cases[] = {
        {"the guessing address", "203.0.113.7", 429},
        {"the guessing address behind another proxy hop", "198.51.100.9, 203.0.113.7", 429},
        {"another address", "198.51.100.9", 200},
        {"the client entry before the proxy's does not count", "203.0.113.7, 198.51.100.10", 200},
        {"no header: the socket's address", "", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(grant(b, admin.email, admin.password, c.from), c.status);
    }
}

} // namespace
