// Token signing and verification, API keys, the secret file, password rules.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "core/auth.h"
#include "core/http.h"
#include "core/secrets.h"
#include "core/tokens.h"

namespace {

// The tests replace the clock with this instant and write token times relative to it, so the
// results do not depend on the day they run.
constexpr std::int64_t kNow = 1800000000;
const std::string kSecret = "a-test-secret-of-sufficient-length-0123456789";

// Each call gives a new verifier with the same secret and clock, so a token signed in one place
// verifies in another.
gw::TokenVerifier verifier()
{
    return gw::TokenVerifier(kSecret, [] { return kNow; });
}

std::string b64(const std::string &s)
{
    return gw::base64urlEncode(s);
}

// `extra` is pasted directly before the closing brace, so it has to start with a comma, as in
// `,"nbf":1800000120`. With the default it adds nothing.
std::string userClaims(std::int64_t exp, const std::string &extra = "")
{
    return R"({"sub":"11111111-2222-3333-4444-555555555555","role":"authenticated",)"
           R"("session_id":"66666666-7777-8888-9999-000000000000","exp":)" +
           std::to_string(exp) + extra + "}";
}

// A member's claims with the time claims written as given.
std::string memberClaims(const std::string &times)
{
    return R"({"sub":"11111111-2222-3333-4444-555555555555","role":"authenticated",)"
           R"("session_id":"66666666-7777-8888-9999-000000000000",)" +
           times + "}";
}

// The same signature with the unused low bits of its last character changed.
std::string withLooseTrailingBits(const std::string &token)
{
    // The characters stand in base64url order, so an index in this string is the six-bit value of
    // the character. `static` builds it once.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string t = token;
    // XOR with 1 flips the lowest of the six bits, turning A (0) into B (1) or Z (25) into Y (24).
    // The token has to end in a character of the alphabet, since `find` would otherwise give npos
    // and the index would lie outside the string.
    t.back() = alphabet[alphabet.find(t.back()) ^ 1];
    return t;
}

struct VerifyCase {
    const char *name;
    std::string token;
    gw::TokenError error;
    const char *message; // expected message prefix, "" to skip
};

// Table test: each row is a token, the error it must give and, where set, the start of the
// message. One verifier serves for signing and checking, so a row that signs with it passes the
// signature check and is refused for its claims.
TEST(TokenVerifier, RefusesEveryBadToken)
{
    auto v = verifier();
    std::string good = v.sign(userClaims(kNow + 3600));
    // A signed token has exactly two dots, so the text between the first and the last is the
    // payload. The length leaves out both dots, hence the minus one.
    std::string goodPayload = good.substr(good.find('.') + 1, good.rfind('.') - good.find('.') - 1);
    std::string goodSig = good.substr(good.rfind('.') + 1);
    // Shares the clock and differs in the secret alone, so a token from it can fail on nothing but
    // the signature.
    gw::TokenVerifier other("another-secret-another-secret-another", [] { return kNow; });

    // A payload with the role raised to service_role, keeping the old signature.
    std::string forgedPayload = b64(R"({"role":"service_role","exp":)" + std::to_string(kNow + 3600) + "}");
    // The fourth character completes a group of three bytes, so its six bits are all data. The
    // changed text still decodes and must fail as Signature, unlike a change in the spare bits of
    // the last character, which must fail as Malformed. Choosing between A and B guarantees that
    // the character really changes.
    std::string flippedSig = goodSig;
    flippedSig[3] = flippedSig[3] == 'A' ? 'B' : 'A';

    // The rows also fix the order of the checks. A wrong algorithm is reported as Algorithm even
    // when the signature is missing or does not match. The expiry allowance lies between the two
    // skew rows: 29 seconds past `exp` is accepted, 31 is not. A double such as 1.8000036e9 is
    // accepted because its value is whole, while 1800003600.5 is refused.
    const VerifyCase cases[] = {
        {"valid", good, gw::TokenError::None, ""},
        {"empty", "", gw::TokenError::Missing, "Empty JWT"},
        {"two parts", "abc.def", gw::TokenError::Malformed, "Expected 3 parts in JWT; got 2"},
        {"four parts", good + ".x", gw::TokenError::Malformed, "Expected 3 parts in JWT; got 4"},
        {"bad base64", "!!.@@.##", gw::TokenError::Malformed, ""},
        {"alg none, no signature", b64(R"({"alg":"none","typ":"JWT"})") + "." + goodPayload + ".",
         gw::TokenError::Algorithm, "JWT algorithm"},
        {"alg none with a signature", b64(R"({"alg":"none"})") + "." + goodPayload + "." + goodSig,
         gw::TokenError::Algorithm, ""},
        {"alg HS512", b64(R"({"alg":"HS512","typ":"JWT"})") + "." + goodPayload + "." + goodSig,
         gw::TokenError::Algorithm, ""},
        {"alg missing", b64(R"({"typ":"JWT"})") + "." + goodPayload + "." + goodSig,
         gw::TokenError::Algorithm, ""},
        {"tampered payload", good.substr(0, good.find('.')) + "." + forgedPayload + "." + goodSig,
         gw::TokenError::Signature, ""},
        {"tampered signature", good.substr(0, good.rfind('.') + 1) + flippedSig, gw::TokenError::Signature,
         ""},
        {"no signature", good.substr(0, good.rfind('.') + 1), gw::TokenError::Signature, ""},
        {"other secret", other.sign(userClaims(kNow + 3600)), gw::TokenError::Signature, ""},
        {"expired beyond skew", v.sign(userClaims(kNow - 31)), gw::TokenError::Expired, "JWT expired"},
        {"expired within skew", v.sign(userClaims(kNow - 29)), gw::TokenError::None, ""},
        {"nbf in the future", v.sign(userClaims(kNow + 3600, ",\"nbf\":" + std::to_string(kNow + 120))),
         gw::TokenError::NotYetValid, "JWT not yet valid"},
        {"iat in the future", v.sign(userClaims(kNow + 3600, ",\"iat\":" + std::to_string(kNow + 120))),
         gw::TokenError::NotYetValid, "JWT issued at future"},
        {"no exp", v.sign(R"({"role":"anon"})"), gw::TokenError::Malformed, ""},
        {"exp as text", v.sign(R"({"role":"anon","exp":"soon"})"), gw::TokenError::Malformed, ""},
        {"unknown role", v.sign(R"({"role":"postgres","exp":)" + std::to_string(kNow + 60) + "}"),
         gw::TokenError::Role, ""},
        {"no role", v.sign(R"({"exp":)" + std::to_string(kNow + 60) + "}"), gw::TokenError::Role, ""},
        {"user token without session",
         v.sign(R"({"role":"authenticated","sub":"11111111-2222-3333-4444-555555555555","exp":)" +
                std::to_string(kNow + 60) + "}"),
         gw::TokenError::Malformed, ""},
        {"payload not an object", v.sign("[1,2]"), gw::TokenError::Malformed, ""},
        // time claims are whole seconds in range; no arithmetic on anything else
        {"exp 1e300", v.sign(memberClaims(R"("exp":1e300)")), gw::TokenError::Malformed, "JWT claims"},
        {"exp the largest integer", v.sign(memberClaims(R"("exp":9223372036854775807)")),
         gw::TokenError::Malformed, "JWT claims"},
        {"exp the smallest integer", v.sign(memberClaims(R"("exp":-9223372036854775808)")),
         gw::TokenError::Malformed, "JWT claims"},
        {"exp above the unsigned range", v.sign(memberClaims(R"("exp":18446744073709551615)")),
         gw::TokenError::Malformed, "JWT claims"},
        {"exp negative", v.sign(memberClaims(R"("exp":-1)")), gw::TokenError::Malformed, "JWT claims"},
        {"exp with a fraction", v.sign(memberClaims(R"("exp":1800003600.5)")), gw::TokenError::Malformed,
         "JWT claims"},
        {"exp a whole number written as a double", v.sign(memberClaims(R"("exp":1.8000036e9)")),
         gw::TokenError::None, ""},
        {"nbf -1e300", v.sign(memberClaims(R"("exp":1800003600,"nbf":-1e300)")), gw::TokenError::Malformed,
         "JWT claims"},
        {"iat the largest integer", v.sign(memberClaims(R"("exp":1800003600,"iat":9223372036854775807)")),
         gw::TokenError::Malformed, "JWT claims"},
        {"member token, signature with loose trailing bits", withLooseTrailingBits(good),
         gw::TokenError::Malformed, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        gw::TokenCheck check = v.verify(c.token);
        EXPECT_EQ(check.error, c.error);
        // `rfind` with position 0 can match only at the start of the message, so 0 means the
        // prefix is there and npos means it is not. Text after the prefix is left open.
        if (*c.message) {
            EXPECT_EQ(check.message.rfind(c.message, 0), 0u) << check.message;
        }
    }
}

TEST(TokenVerifier, ValidTokenGivesItsClaims)
{
    auto v = verifier();
    gw::TokenCheck c = v.verify(v.sign(userClaims(kNow + 100, R"(,"email":"a@b.test")")));
    // Stops here if the token was refused, since the claims below mean nothing without an accepted
    // token.
    ASSERT_TRUE(c);
    EXPECT_EQ(c.claims.role, "authenticated");
    EXPECT_EQ(c.claims.sub, "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(c.claims.sessionId, "66666666-7777-8888-9999-000000000000");
    EXPECT_EQ(c.claims.email, "a@b.test");
    EXPECT_EQ(c.claims.exp, kNow + 100);

    // `expiredFor` counts from `exp` itself and not from the end of the skew allowance, so a token
    // 300 seconds past its time reports the full 300.
    gw::TokenCheck expired = v.verify(v.sign(userClaims(kNow - 300)));
    EXPECT_EQ(expired.expiredFor, 300);
}

TEST(ApiKeys, AreStableVerifiableAndDistinct)
{
    auto v = verifier();
    // Derives twice from one verifier: equal inputs must give the same key, and the two roles must
    // give different ones.
    gw::ApiKeys a = gw::deriveKeys(v), b = gw::deriveKeys(v);
    EXPECT_EQ(a.anon, b.anon);
    EXPECT_NE(a.anon, a.service);
    // The keys are ordinary tokens: the verifier that derived them accepts them and reads the role
    // from the claims.
    EXPECT_EQ(v.verify(a.anon).claims.role, "anon");
    EXPECT_EQ(v.verify(a.service).claims.role, "service_role");
    // A different secret must lead to a different key, so changing the secret also changes the API
    // keys.
    gw::TokenVerifier other("another-secret-another-secret-another", [] { return kNow; });
    EXPECT_NE(gw::deriveKeys(other).anon, a.anon);
}

TEST(Base64url, RoundTripsEveryLengthAndRefusesForeignCharacters)
{
    // Grows by one byte a round and is checked before each addition, so lengths 0 to 39 are
    // covered, with each remainder of a division by three. The values wrap at 256 (250, then 31,
    // then 68), which brings in bytes above 127 as well.
    std::string bytes;
    for (int i = 0; i < 40; ++i) {
        std::string out;
        ASSERT_TRUE(gw::base64urlDecode(gw::base64urlEncode(bytes), out));
        EXPECT_EQ(out, bytes);
        bytes.push_back(static_cast<char>(i * 37 + 250));
    }
    // The bad inputs cover three kinds: characters of ordinary base64 (`+`, `/`, `=`), lengths
    // that leave a single character over ("a", "abcde"), whose six bits cannot make a byte, and
    // set bits in the unused tail.
    std::string out;
    // "AB" and "AAB" leave set bits after the last whole byte: only "AA" and "AAA" are canonical
    for (const char *bad : {"ab+c", "ab/c", "ab=c", "a", "abcde", "AB", "AAB"})
        EXPECT_FALSE(gw::base64urlDecode(bad, out)) << bad;
}

TEST(Secret, CreatedPrivateOnceThenReusedAndRefusedWhenOthersCanRead)
{
    // `mkdtemp` writes the chosen name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/gw-secret-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // Neither `nested` nor `data` exists yet, so the first call has to create the directories as
    // well as the file.
    std::string dir = std::string(tmpl) + "/nested/data";
    std::string first = gw::loadOrCreateSecret(dir);
    EXPECT_GE(first.size(), 32u);
    struct stat st {};
    ASSERT_EQ(stat((dir + "/jwt_secret").c_str(), &st), 0);
    // The mask drops the file type bits from `st_mode`. What is left must be read and write for
    // the owner and nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(gw::loadOrCreateSecret(dir), first);

    // 0644 lets group and others read the file. Loading must then throw, and neither accept the
    // secret nor quietly replace it.
    chmod((dir + "/jwt_secret").c_str(), 0644);
    EXPECT_THROW(gw::loadOrCreateSecret(dir), std::runtime_error);
    EXPECT_EQ(std::system(("rm -rf " + std::string(tmpl)).c_str()), 0);
}

TEST(PasswordRules, RefuseWithTheClientsTexts)
{
    const std::string temp = "Welcome2024";
    // The lower limit counts characters and the upper one counts bytes: 70 letters and "123" make
    // 73 bytes and are refused, while "12" makes exactly 72 and is accepted. The temporary
    // password is matched without regard to case, but one changed digit ("Welcome2025") is enough
    // to pass.
    struct Case {
        std::string password;
        const char *refusal; // nullptr: accepted
    } cases[] = {
        {"abc123", "New password must be at least 8 characters long."},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "a1",
         "New password must be at least 8 characters long."}, // 6 characters, 10 bytes
        {"abcdefgh", "New password must contain both letters and numbers."},
        {"12345678", "New password must contain both letters and numbers."},
        {"welcome2024", "New password cannot be the temporary password."},
        {"WELCOME2024", "New password cannot be the temporary password."},
        {std::string(70, 'a') + "123", "New password must be at most 72 bytes long."},
        {std::string(70, 'a') + "12", nullptr},
        {"Welcome2025", nullptr},
        {"s3cure-pass", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.password);
        auto r = gw::checkNewPassword(c.password, temp);
        if (c.refusal) {
            // An assertion and not an expectation, because the next line reads the optional and
            // must not do so when it is empty.
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, c.refusal);
        } else {
            // GoogleTest evaluates the streamed part only when the check fails, which is when `r`
            // holds a text, so `*r` is not read while empty.
            EXPECT_FALSE(r.has_value()) << *r;
        }
    }
    // With an empty temporary password there is nothing to compare with, and an ordinary password
    // must still be accepted.
    EXPECT_FALSE(gw::checkNewPassword("anything1", "").has_value());
}

TEST(JsonQuote, WritesValidJsonForAnyBytesAndKeepsUtf8)
{
    // A byte that is not part of valid UTF-8 is written as its own escape, so the cut sequence E2
    // 82 becomes two escapes, while whole characters pass through unchanged. The "stray byte"
    // input is split into two literals because a hex escape takes in every hex digit that follows,
    // and `b` is one.
    struct Case {
        const char *name;
        std::string in;
        const char *out;
    } cases[] = {
        {"plain", "abc", R"("abc")"},
        {"quote and control", "a\"\n\x01", R"("a\"\n\u0001")"},
        {"two-byte character", "\xC3\xA9", "\"\xC3\xA9\""},
        {"four-byte character", "\xF0\x9F\x93\x9A", "\"\xF0\x9F\x93\x9A\""},
        {"stray byte",
         "a\xff"
         "b",
         R"("a\u00ffb")"},
        {"cut sequence", "\xE2\x82", R"("\u00e2\u0082")"},
        {"overlong slash", "\xC0\xAF", R"("\u00c0\u00af")"},
        {"surrogate", "\xED\xA0\x80", R"("\u00ed\u00a0\u0080")"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string q = gw::jsonQuote(c.in);
        EXPECT_EQ(q, c.out);
        // The error code overload reports a bad text without throwing, so the remaining rows still
        // run. Only the code matters here, not the parsed value.
        boost::system::error_code ec;
        (void)boost::json::parse(q, ec);
        EXPECT_FALSE(ec) << q;
        EXPECT_EQ(gw::isValidUtf8(c.in), std::string_view(c.out).find("\\u00") == std::string_view::npos ||
                                             std::string_view(c.name) == "quote and control");
        EXPECT_TRUE(gw::isValidUtf8(gw::toValidUtf8(c.in)));
    }
}

// Covers lookup and decoding together. The key must match as a whole, so `grant_typex` does not
// answer for `grant_type`, and the first of two equal keys wins. A plus becomes a space and `%2B`
// a plus, while incomplete escapes such as `%zz` and `%4` stay as written. A key without an equals
// sign is found with an empty value.
TEST(QueryString, DecodesValuesAndFindsTheFirstKey)
{
    struct Case {
        const char *query;
        const char *key;
        bool found;
        const char *value;
    } cases[] = {
        {"grant_type=password", "grant_type", true, "password"},
        {"a=1&grant_type=refresh_token&grant_type=password", "grant_type", true, "refresh_token"},
        {"scope=%6Fthers", "scope", true, "others"},
        {"x=a+b%2Bc", "x", true, "a b+c"},
        {"x=%zz%4", "x", true, "%zz%4"},
        {"flag", "flag", true, ""},
        {"grant_typex=1", "grant_type", false, ""},
        {"", "grant_type", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        std::string v;
        EXPECT_EQ(gw::queryValue(c.query, c.key, v), c.found);
        // The value is compared for found keys only, so the table makes no promise about the
        // output string after a miss.
        if (c.found) {
            EXPECT_EQ(v, c.value);
        }
    }
}

} // namespace
