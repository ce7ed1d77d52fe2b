// Auth over the running gateway: grants, forged tokens, refresh rotation and
// reuse, logout, password updates, rate limit, API keys.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <boost/json.hpp>

#include "core/tokens.h"
#include "local_backend.h"

namespace json = boost::json;
using pagora::test::HttpReply;
using pagora::test::LocalBackend;

namespace {

// One counter serves all prefixes: if the first two calls pass "2026lib" and "fac", they give
// "2026lib1" and "fac2". The atomic increment keeps the numbers distinct even when threads call at
// the same time, and the count starts again from 1 with each run of the process.
std::string uniqueId(const char *prefix)
{
    static std::atomic<int> n{0};
    return std::string(prefix) + std::to_string(++n);
}

// A reply that is not JSON, or is JSON but not an object, becomes an empty object instead of an
// exception. A check made through str() then compares against "" and fails with a readable
// message, while a direct at() on the result throws.
json::object body(const HttpReply &r)
{
    boost::system::error_code ec;
    json::value v = json::parse(r.body, ec);
    if (ec || !v.is_object())
        return {};
    return v.as_object();
}

// Returns "" for a missing key and also for a value that is not a string, so comparing with a
// non-empty text covers presence, type and content in one step. It cannot tell an absent key from
// an empty string.
std::string str(const json::object &o, const char *key)
{
    auto *v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// Building the body through the serializer matters for odd input: a NUL byte inside the password
// is sent as a JSON escape and does not end the string early, which the password test relies on.
std::string grantBody(const std::string &email, const std::string &password)
{
    return json::serialize(json::object{{"email", email}, {"password", password}});
}

// No access token is passed here, only the refresh token in the body. It goes through the
// serializer, so "", "{}" and a token ending in NUL all arrive as JSON strings and not as broken
// bodies.
HttpReply refresh(const LocalBackend &b, const std::string &token)
{
    return b.request("POST", "/auth/v1/token?grant_type=refresh_token",
                     json::serialize(json::object{{"refresh_token", token}}));
}

HttpReply getUser(const LocalBackend &b, const std::string &token)
{
    return b.request("GET", "/auth/v1/user", "", token);
}

// The REST counterpart of getUser. The two refuse the same bad token differently, 403 from the
// auth endpoint and 401 from REST, so tests that end a session usually probe both.
HttpReply restRead(const LocalBackend &b, const std::string &token)
{
    return b.request("GET", "/rest/v1/profiles?select=id&limit=1", "", token);
}

// Runs one table of sign-in attempts against three accounts. The inactive account and the one
// without a profile must still get tokens, so sign-in itself does not depend on the state of the
// profile. A wrong password and an unknown e-mail must give identical answers, so the reply does
// not reveal which accounts exist.
TEST(AuthGrant, PasswordGrantAnswersAsTheClientExpects)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "STUDENT");
    auto inactive = b.createUser(uniqueId("2026lib"), "STUDENT", false);
    auto profileless = b.createUser(uniqueId("2026lib"), "");
    std::string upper = user.email;
    // toupper is undefined for negative values, hence the cast to unsigned char first. The
    // upper-case address is later sent with spaces around it and must still find the account.
    for (auto &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case {
        const char *name;
        std::string query;
        std::string body;
        int status;
        const char *code; // "" for success
        const char *message;
    } cases[] = {
        {"correct", "grant_type=password", grantBody(user.email, user.password), 200, "", ""},
        {"e-mail in another case, padded", "grant_type=password",
         grantBody("  " + upper + " ", user.password), 200, "", ""},
        {"inactive account may sign in", "grant_type=password", grantBody(inactive.email, inactive.password),
         200, "", ""},
        {"account without a profile may sign in", "grant_type=password",
         grantBody(profileless.email, profileless.password), 200, "", ""},
        {"wrong password", "grant_type=password", grantBody(user.email, "Wrong1234"), 400,
         "invalid_credentials", "Invalid login credentials"},
        {"unknown e-mail answers the same", "grant_type=password",
         grantBody("nobody@" + b.mailDomain(), "Wrong1234"), 400, "invalid_credentials",
         "Invalid login credentials"},
        {"password missing", "grant_type=password", R"({"email":"x@y.test"})", 400, "validation_failed",
         "Missing email or password"},
        {"body not JSON", "grant_type=password", "email=x", 400, "validation_failed",
         "Missing email or password"},
        {"password not a string", "grant_type=password", R"({"email":"x@y.test","password":12345678})", 400,
         "validation_failed", "Missing email or password"},
        {"unknown grant", "grant_type=magic", "{}", 400, "invalid_credentials", "unsupported_grant_type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply r = b.request("POST", "/auth/v1/token?" + c.query, c.body);
        // This has to be an ASSERT: with an unexpected status the at() calls below could throw on
        // missing keys. It also ends the test, so the cases after a mismatch do not run.
        ASSERT_EQ(r.status, c.status) << r.body;
        auto o = body(r);
        if (c.status == 200) {
            EXPECT_EQ(str(o, "token_type"), "bearer");
            EXPECT_EQ(o.at("expires_in").to_number<std::int64_t>(), 3600);
            // The length is fixed by the test; the refresh test expects the same 160 characters
            // from a rotated token.
            EXPECT_EQ(str(o, "refresh_token").size(), 160u);
            EXPECT_FALSE(str(o, "access_token").empty());
            EXPECT_EQ(o.at("user").as_object().at("aud").as_string(), "authenticated");
            EXPECT_EQ(o.at("user").as_object().at("app_metadata").as_object().at("provider").as_string(),
                      "email");
        } else {
            EXPECT_EQ(str(o, "code"), c.code);
            EXPECT_EQ(str(o, "message"), c.message);
            // The same text must appear under both "message" and "msg", and the error code must be
            // in the body as well as in the x-sb-error-code header.
            EXPECT_EQ(str(o, "msg"), c.message);
            EXPECT_EQ(r.header("x-sb-error-code"), c.code);
        }
    }
}

// Verifies a real access token locally with the gateway's own secret, then compares its claims
// with the account that signed in.
TEST(AuthGrant, AccessTokenCarriesTheClaimsRowSecurityReads)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("fac"), "FACULTY");
    auto s = b.signIn(user);
    gw::TokenVerifier v(b.tokenSecret(), nullptr);
    gw::TokenCheck c = v.verify(s.accessToken);
    ASSERT_TRUE(c) << c.message;
    EXPECT_EQ(c.claims.role, "authenticated");
    EXPECT_EQ(c.claims.sub, user.id);
    EXPECT_EQ(c.claims.email, user.email);
    // The raw payload is parsed again to reach aud, iss, iat and exp.
    auto claims = json::parse(c.claims.json).as_object();
    EXPECT_EQ(claims.at("aud").as_string(), "authenticated");
    EXPECT_EQ(claims.at("iss").as_string(), b.url() + "/auth/v1");
    // Comparing exp with iat checks the lifetime without reading a clock. It must equal the
    // expires_in of 3600 that the password grant reports.
    EXPECT_EQ(claims.at("exp").to_number<std::int64_t>() - claims.at("iat").to_number<std::int64_t>(), 3600);
    EXPECT_EQ(getUser(b, s.accessToken).status, 200);
}

// Most tokens here are derived from one that works, with one property altered, and each is sent to
// the auth, REST and function endpoints. The account is an ADMIN, so a refusal by the function
// cannot be put down to a missing role.
TEST(AuthTokens, ForgedExpiredAndForeignTokensAreRefusedEverywhere)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "ADMIN");
    auto s = b.signIn(user);
    // This verifier holds the gateway's secret, so what it signs carries a valid signature and can
    // only be refused for its claims. The second verifier does the reverse: unchanged claims under
    // another key.
    gw::TokenVerifier real(b.tokenSecret(), nullptr);
    gw::TokenVerifier foreign("not-the-gateway-secret-not-the-gateway-secret", nullptr);
    auto claims = json::parse(real.verify(s.accessToken).claims.json).as_object();
    // Copies the claims before changing one of them, so no case sees the change made for another.
    auto with = [&](const char *key, json::value v) {
        json::object c = claims;
        c[key] = std::move(v);
        return json::serialize(c);
    };
    // The times lie 120 seconds in the past and 600 seconds ahead, so the short delay between
    // building the table and sending a request cannot change the outcome.
    std::int64_t now = real.now();
    // A token has the form header.payload.signature. For "h.p.s" this leaves "p.s", the next line
    // cuts that to "p", and the search from the end yields "s".
    std::string payload = s.accessToken.substr(s.accessToken.find('.') + 1);
    payload = payload.substr(0, payload.find('.'));
    std::string sig = s.accessToken.substr(s.accessToken.rfind('.') + 1);

    struct Case {
        const char *name;
        std::string token;
        // REST separates two kinds of refusal: PGRST303 for a well-signed token whose times are
        // wrong, PGRST301 for one whose signature, algorithm or form is not accepted.
        const char *restCode;
    } cases[] = {
        {"expired", real.sign(with("exp", now - 120)), "PGRST303"},
        {"issued in the future", real.sign(with("iat", now + 600)), "PGRST303"},
        {"signed with another secret", foreign.sign(json::serialize(claims)), "PGRST301"},
        {"alg none", gw::base64urlEncode(R"({"alg":"none","typ":"JWT"})") + "." + payload + ".", "PGRST301"},
        {"role raised, signature kept",
         s.accessToken.substr(0, s.accessToken.find('.')) + "." +
             gw::base64urlEncode(with("role", "service_role")) + "." + sig,
         "PGRST301"},
        {"not a token", "garbage", "PGRST301"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpReply u = getUser(b, c.token);
        EXPECT_EQ(u.status, 403) << u.body;
        EXPECT_EQ(str(body(u), "code"), "bad_jwt");
        HttpReply r = restRead(b, c.token);
        EXPECT_EQ(r.status, 401) << r.body;
        EXPECT_EQ(str(body(r), "code"), c.restCode);
        EXPECT_NE(r.header("www-authenticate").find("invalid_token"), std::string::npos);
        HttpReply f = b.request("POST", "/functions/v1/admin-create-user", "{}", c.token);
        EXPECT_EQ(f.status, 401);
        EXPECT_EQ(f.body, R"({"error":"Invalid or missing access token"})");
    }
    // The genuine token still works.
    EXPECT_EQ(restRead(b, s.accessToken).status, 200);
}

TEST(AuthTokens, NoBearerOnUserEndpoints)
{
    auto &b = LocalBackend::instance();
    for (const char *method : {"GET", "PUT"}) {
        // Only PUT gets a body; GET is sent with an empty one.
        HttpReply r = b.request(method, "/auth/v1/user", method[0] == 'P' ? "{}" : "");
        EXPECT_EQ(r.status, 401) << method;
        EXPECT_EQ(str(body(r), "code"), "no_authorization");
        EXPECT_EQ(str(body(r), "message"), "This endpoint requires a valid Bearer token");
    }
    // The anonymous key is a valid token but names no user.
    EXPECT_EQ(b.request("GET", "/auth/v1/user", "", b.anonKey()).status, 403);
    EXPECT_EQ(b.request("POST", "/auth/v1/logout").status, 401);
}

// The order of steps carries the test: rotate once, repeat the spent token while that is still
// tolerated, age the rows, then repeat it again. The last repeat ends the session, so everything
// that needs a live session must come before it.
TEST(AuthRefresh, RotatesAndRevokesTheSessionOnLateReuse)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "STUDENT");
    auto s = b.signIn(user);

    HttpReply first = refresh(b, s.refreshToken);
    ASSERT_EQ(first.status, 200) << first.body;
    std::string r2 = str(body(first), "refresh_token");
    std::string a2 = str(body(first), "access_token");
    EXPECT_NE(r2, s.refreshToken);
    EXPECT_EQ(r2.size(), 160u);

    // Within the grace period a spent token still answers (a client retry).
    HttpReply retry = refresh(b, s.refreshToken);
    EXPECT_EQ(retry.status, 200) << retry.body;

    // Past the grace period: age the successors instead of waiting.
    b.sql("UPDATE auth.refresh_tokens SET created_at = created_at - interval '1 minute' "
          "WHERE session_id IN (SELECT id FROM auth.sessions WHERE user_id = $1::uuid)",
          {s.userId});
    // The same token was accepted a moment ago; only the stored ages have changed since.
    HttpReply reuse = refresh(b, s.refreshToken);
    EXPECT_EQ(reuse.status, 400);
    EXPECT_EQ(str(body(reuse), "code"), "refresh_token_already_used");
    EXPECT_EQ(str(body(reuse), "message"), "Invalid Refresh Token: Already Used");

    // The whole session is gone: its newest refresh token and its access tokens.
    HttpReply after = refresh(b, r2);
    EXPECT_EQ(after.status, 400);
    EXPECT_EQ(str(body(after), "code"), "refresh_token_not_found");
    // The access token a2 is still well within its hour, so its refusal shows that the session is
    // checked and not just the signature and expiry.
    EXPECT_EQ(getUser(b, a2).status, 403);
    EXPECT_EQ(restRead(b, a2).status, 401);

    // The NUL is added as std::string(1, '\0') because a "\0" literal would be read as an empty C
    // string and append nothing.
    for (const std::string &bad :
         {std::string(), std::string("unknown-token"), std::string("{}"), r2 + std::string(1, '\0')}) {
        HttpReply r = refresh(b, bad);
        EXPECT_EQ(r.status, 400) << bad;
        EXPECT_EQ(str(body(r), "code"), "refresh_token_not_found");
    }
}

// Opens three sessions for one user and ends them in three ways: a by scope=local, d by
// scope=others sent from c, and c by a logout without a scope. After each step the test checks
// which sessions live on.
TEST(AuthLogout, EndsSessionsAndTheirAccessTokensAtOnce)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "ADMIN");
    auto a = b.signIn(user), c = b.signIn(user), d = b.signIn(user);

    HttpReply local = b.request("POST", "/auth/v1/logout?scope=local", "", a.accessToken);
    EXPECT_EQ(local.status, 204);
    EXPECT_TRUE(local.body.empty());
    EXPECT_EQ(getUser(b, a.accessToken).status, 403);
    HttpReply rest = restRead(b, a.accessToken);
    EXPECT_EQ(rest.status, 401);
    // The token is still correctly signed and unexpired. It shares the code PGRST301 with forged
    // tokens, so the message is what identifies an ended session.
    EXPECT_EQ(str(body(rest), "code"), "PGRST301");
    EXPECT_EQ(str(body(rest), "message"), "JWT session has ended");
    // Functions check the session too: the ended one is refused, the live one reaches the function.
    HttpReply endedFn = b.request("POST", "/functions/v1/admin-create-user", "[]", a.accessToken);
    EXPECT_EQ(endedFn.status, 401);
    EXPECT_EQ(endedFn.body, R"({"error":"Invalid or missing access token"})");
    // A status of 400 instead of 401 means the token was accepted and the request was turned down
    // later. The "[]" body thus proves the point without creating an account.
    HttpReply liveFn = b.request("POST", "/functions/v1/admin-create-user", "[]", c.accessToken);
    EXPECT_EQ(liveFn.status, 400) << liveFn.body;
    EXPECT_EQ(refresh(b, a.refreshToken).status, 400);
    EXPECT_EQ(getUser(b, c.accessToken).status, 200);

    // The calling session is spared: c keeps working while d is ended from outside.
    EXPECT_EQ(b.request("POST", "/auth/v1/logout?scope=others", "", c.accessToken).status, 204);
    EXPECT_EQ(getUser(b, c.accessToken).status, 200);
    EXPECT_EQ(getUser(b, d.accessToken).status, 403);

    // An unknown scope must end nothing; the next logout with the same token still gets 204, which
    // it could not if the session were gone.
    EXPECT_EQ(b.request("POST", "/auth/v1/logout?scope=sideways", "", c.accessToken).status, 400);
    EXPECT_EQ(b.request("POST", "/auth/v1/logout", "", c.accessToken).status, 204);
    EXPECT_EQ(getUser(b, c.accessToken).status, 403);
    EXPECT_EQ(refresh(b, c.refreshToken).status, 400);
    // A second logout with the dead token is refused, not an error of the server.
    EXPECT_EQ(b.request("POST", "/auth/v1/logout", "", c.accessToken).status, 403);
}

// The refusals run first because the checks after them need the original password and both
// sessions intact. Then one accepted change is made and its effect on each session and on both
// passwords is checked.
TEST(AuthUser, PasswordUpdateFollowsTheRulesAndEndsOtherSessions)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "STUDENT", true, true);
    auto s = b.signIn(user), other = b.signIn(user);

    struct Case {
        const char *name;
        std::string body;
        int status;
        const char *code;
        // nullptr means that only the status and code are checked.
        const char *message;
    } refusals[] = {
        {"the temporary password", json::serialize(json::object{{"password", b.temporaryPassword()}}), 422,
         "weak_password", "New password cannot be the temporary password."},
        {"too short", R"({"password":"ab1"})", 422, "weak_password",
         "New password must be at least 8 characters long."},
        {"no digit", R"({"password":"abcdefghij"})", 422, "weak_password",
         "New password must contain both letters and numbers."},
        {"e-mail change", R"({"email":"new@x.test"})", 422, "validation_failed", nullptr},
        {"data not an object", R"({"data":[1]})", 422, "validation_failed", nullptr},
        // values PostgreSQL cannot store are refused before it sees them
        {"data holding a NUL", R"({"data":{"note":"a\u0000b"}})", 422, "validation_failed", nullptr},
        {"data key holding a NUL", R"({"data":{"a\u0000":1}})", 422, "validation_failed", nullptr},
        {"data number out of range", R"({"data":{"n":1e999}})", 422, "validation_failed", nullptr},
        {"nested data number out of range", R"({"data":{"list":[1,{"n":-1e999}]}})", 422, "validation_failed",
         nullptr},
        {"password holding a NUL", R"({"password":"Brand9new\u0000tail"})", 422, "weak_password", nullptr},
        {"not JSON", "password=x", 400, "bad_json", nullptr},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(c.name);
        HttpReply r = b.request("PUT", "/auth/v1/user", c.body, s.accessToken);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(str(body(r), "code"), c.code);
        // The guard is needed because comparing a std::string with a null pointer is undefined.
        if (c.message) {
            EXPECT_EQ(str(body(r), "message"), c.message);
        }
    }
    // Nothing was changed by the refusals, and a NUL does not cut a password short.
    EXPECT_NO_THROW(b.signIn(user));
    // If the text were cut at the NUL, what remained would be the correct password and the answer
    // would be 200 instead of 400.
    EXPECT_EQ(b.request("POST", "/auth/v1/token?grant_type=password",
                        grantBody(user.email, user.password + std::string(1, '\0') + "tail"))
                  .status,
              400);

    // Password and metadata change in a single request, and the reply must already show the new
    // flag.
    HttpReply ok =
        b.request("PUT", "/auth/v1/user",
                  R"({"password":"Brand9new","data":{"requires_password_change":false}})", s.accessToken);
    ASSERT_EQ(ok.status, 200) << ok.body;
    EXPECT_FALSE(body(ok).at("user_metadata").as_object().at("requires_password_change").as_bool());
    // The session that made the change stays valid, while the user's other session ends at once.
    EXPECT_EQ(getUser(b, s.accessToken).status, 200);
    EXPECT_EQ(getUser(b, other.accessToken).status, 403);
    EXPECT_THROW(b.signIn(user.email, user.password), std::runtime_error);
    EXPECT_NO_THROW(b.signIn(user.email, "Brand9new"));
    // The same new password a second time is accepted (a retried forced change).
    EXPECT_EQ(b.request("PUT", "/auth/v1/user", R"({"password":"Brand9new"})", s.accessToken).status, 200);
    // Query results come back as text, and PostgreSQL writes a true boolean as "t".
    EXPECT_EQ(
        b.sql("SELECT password_changed_at IS NOT NULL FROM auth.users WHERE id = $1::uuid", {user.id}).at(0),
        "t");
}

// Ten wrong passwords each get the ordinary 400; the eleventh attempt gets 429 although its
// password is right. The account is new, so failures from other tests do not count towards its ten
// and its lock does not disturb them.
TEST(AuthGrant, TooManyFailuresAreRefusedEvenWithTheRightPassword)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "STUDENT");
    // An ASSERT, because the check below means something only after exactly ten plain failures. A
    // limit that set in earlier would stop the test here.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(b.request("POST", "/auth/v1/token?grant_type=password", grantBody(user.email, "Wrong1234"))
                      .status,
                  400);
    HttpReply r =
        b.request("POST", "/auth/v1/token?grant_type=password", grantBody(user.email, user.password));
    EXPECT_EQ(r.status, 429);
    EXPECT_EQ(str(body(r), "code"), "over_request_rate_limit");
    EXPECT_EQ(str(body(r), "message"), "Too many sign-in attempts. Please wait and try again.");
    // a proxy header is not trusted unless a setting says so: the address is still the socket's
    EXPECT_EQ(b.request("POST", "/auth/v1/token?grant_type=password", grantBody(user.email, user.password),
                        "", {{"X-Forwarded-For", "198.51.100.9"}})
                  .status,
              429);
    // Another account is not affected.
    auto other = b.createUser(uniqueId("2026lib"), "STUDENT");
    // This sign-in comes from the same machine as the failures, so the limit cannot rest on the
    // address alone.
    EXPECT_NO_THROW(b.signIn(other));
}

// Calls httpRequest directly to decide itself which apikey header is sent. The checks run for a
// missing key, an altered key, and then both valid keys.
TEST(Gateway, ApiKeyIsRequiredOnEveryService)
{
    auto &b = LocalBackend::instance();
    const char *paths[] = {"/auth/v1/user", "/rest/v1/profiles", "/functions/v1/admin-create-user",
                           "/rest/v1/"};
    for (const char *p : paths) {
        SCOPED_TRACE(p);
        HttpReply none = pagora::test::httpRequest(b.url(), "GET", p);
        EXPECT_EQ(none.status, 401);
        EXPECT_EQ(none.body, R"({"message":"No API key found in request"})");
        HttpReply bad = pagora::test::httpRequest(b.url(), "GET", p, {{"apikey", b.anonKey() + "x"}});
        EXPECT_EQ(bad.status, 401);
        EXPECT_EQ(bad.body, R"({"message":"Invalid API key"})");
    }
    // The API key alone is enough for the REST root; no bearer token is sent.
    EXPECT_EQ(pagora::test::httpRequest(b.url(), "GET", "/rest/v1/", {{"apikey", b.anonKey()}}).status, 200);
    EXPECT_EQ(pagora::test::httpRequest(b.url(), "GET", "/rest/v1/", {{"apikey", b.serviceKey()}}).status,
              200);
    // The answer is 404 and not 401, so b.request gets past the key check and the path itself is
    // what is unknown.
    EXPECT_EQ(b.request("GET", "/nowhere").status, 404);
}

// Covers the refusals a function call can meet: 401 without a bearer token, 405 for the wrong
// method, 404 for an unknown name, and 401 once the session has ended. The middle two use a valid
// admin token, so the token cannot be their cause.
TEST(Gateway, FunctionCallsAreCheckedBeforeTheyRun)
{
    auto &b = LocalBackend::instance();
    auto admin = b.createUser(uniqueId("2026lib"), "ADMIN");
    auto s = b.signIn(admin);
    HttpReply none = b.request("POST", "/functions/v1/admin-create-user", "{}");
    EXPECT_EQ(none.status, 401);
    EXPECT_EQ(b.request("GET", "/functions/v1/admin-create-user", "", s.accessToken).status, 405);
    HttpReply unknown = b.request("POST", "/functions/v1/no-such-function", "{}", s.accessToken);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(str(body(unknown), "code"), "NOT_FOUND");
    // A signed-out session cannot call functions either.
    ASSERT_EQ(b.request("POST", "/auth/v1/logout", "", s.accessToken).status, 204);
    EXPECT_EQ(b.request("POST", "/functions/v1/admin-create-user", "{}", s.accessToken).status, 401);
}

TEST(Gateway, SessionsSurviveARestart)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "STUDENT");
    auto s = b.signIn(user);
    // Saved before the restart so that the last check uses the old key, whatever anonKey() returns
    // afterwards.
    std::string anon = b.anonKey();
    b.restartGateway();
    EXPECT_EQ(getUser(b, s.accessToken).status, 200);
    // The refresh token was issued before the restart, so it must be known from storage and not
    // from the memory of the old process.
    HttpReply r = refresh(b, s.refreshToken);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(pagora::test::httpRequest(b.url(), "GET", "/rest/v1/", {{"apikey", anon}}).status, 200);
}

} // namespace

namespace {

TEST(Gateway, ConcurrentRequestsShareThePoolWithoutLeakingState)
{
    auto &b = LocalBackend::instance();
    auto admin = b.createUser(uniqueId("2026lib"), "ADMIN");
    auto s = b.signIn(admin);
    std::atomic<int> ok{0}, refused{0}, wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference, which holds because all threads are joined before those variables
        // go out of scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; ++i) {
                // Every third request fails inside its transaction; the next one on
                // the same connection must not see that failure or its role.
                bool fail = (t + i) % 3 == 0;
                HttpReply r =
                    fail ? b.request("GET", "/rest/v1/no_such_table?select=id", "", s.accessToken)
                         : b.request("GET", "/rest/v1/profiles?select=id&limit=1", "", s.accessToken);
                // A missing table must give a 4xx. A 5xx, or a success where a failure was due,
                // counts as wrong.
                if (fail && r.status >= 400 && r.status < 500)
                    ++refused;
                else if (!fail && r.status == 200)
                    ++ok;
                else
                    ++wrong;
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ok.load() + refused.load(), 16 * 12);
    // Anonymous requests after all that still run as anon, which may not read profiles.
    HttpReply anon = b.request("GET", "/rest/v1/profiles?select=id");
    EXPECT_EQ(anon.status, 401) << anon.body;
    EXPECT_EQ(str(body(anon), "code"), "42501");
}

TEST(Gateway, RecoversAtOnceFromADatabaseRestart)
{
    auto &b = LocalBackend::instance();
    auto user = b.createUser(uniqueId("2026lib"), "STUDENT");
    auto s = b.signIn(user);
    // Fill the pool with idle connections.
    std::vector<std::thread> threads;
    // Sending eight requests at once makes the gateway use several connections. Joining the
    // threads before the restart ensures that no request is in flight when the database goes down.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] { getUser(b, s.accessToken); });
    for (auto &t : threads)
        t.join();

    b.restartDatabase();
    // Every request must succeed, the first included, so a connection broken by the restart may
    // not surface as an error to the client.
    for (int i = 0; i < 10; ++i) {
        HttpReply r = getUser(b, s.accessToken);
        EXPECT_EQ(r.status, 200) << "request " << i << ": " << r.body;
    }
}

} // namespace
