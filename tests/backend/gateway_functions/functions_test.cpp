// /functions/v1/<name> against a running gateway: answers, refusals and what
// each function leaves in the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include <boost/json.hpp>

#include "local_backend.h"

namespace json = boost::json;
using pagora::test::HttpReply;
using pagora::test::LocalBackend;

namespace {

LocalBackend &backend()
{
    return LocalBackend::instance();
}

// Posts through HTTP like a real client, so the gateway's token checks run before the function
// does. An empty token stands for a request without a bearer.
HttpReply call(const std::string &name, const std::string &body, const std::string &token)
{
    return backend().request("POST", "/functions/v1/" + name, body, token,
                             {{"Content-Type", "application/json"}});
}

// Lets replies be compared as JSON values, where spacing and the order of keys do not count. Text
// that does not parse becomes a JSON string, so a broken reply shows up as a failed comparison and
// not as an exception.
json::value parsed(const std::string &text)
{
    boost::system::error_code ec;
    json::value v = json::parse(text, ec);
    return ec ? json::value(text) : v;
}

std::string lower(std::string s)
{
    // The lambda takes an unsigned char because `std::tolower` is undefined for negative values,
    // which a plain char may hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Accounts shared by the cases: made once per program.
struct Accounts {
    LocalBackend::User admin, admin2, student, inactiveAdmin, pendingAdmin, target;
    std::string adminToken, studentToken, inactiveToken, pendingToken;
};

Accounts &accounts()
{
    // Runs on the first call and the object is kept until the program ends. The tests share these
    // accounts, so a test that deletes one must make its own. The password reset test changes the
    // password of `target`, after which the one stored here no longer signs in.
    static Accounts *a = [] {
        auto *x = new Accounts;
        auto &b = backend();
        x->admin = b.createUser("fnadmin01", "ADMIN");
        x->admin2 = b.createUser("fnadmin02", "ADMIN");
        x->student = b.createUser("2025lib901", "STUDENT");
        // The `false` makes the account inactive. In the next line the second `true` leaves a
        // password change pending on an otherwise active administrator.
        x->inactiveAdmin = b.createUser("fnadmin03", "ADMIN", false);
        x->pendingAdmin = b.createUser("fnadmin04", "ADMIN", true, true);
        x->target = b.createUser("2025lib902", "STUDENT");
        x->adminToken = b.signIn(x->admin).accessToken;
        x->studentToken = b.signIn(x->student).accessToken;
        // Signing in works for the inactive and the pending administrator too, so their refusal
        // has to come from the function call and not from a missing token.
        x->inactiveToken = b.signIn(x->inactiveAdmin).accessToken;
        x->pendingToken = b.signIn(x->pendingAdmin).accessToken;
        return x;
    }();
    return *a;
}

// The defaults form a valid request, so a test can spoil one field and know that this field caused
// the refusal.
std::string createBody(const std::string &id, const std::string &name = "Asha Rao",
                       const std::string &role = "STUDENT", const std::string &password = "Welcome2026")
{
    json::object o{{"library_id", id},        {"full_name", name},    {"role", role},
                   {"department", "Physics"}, {"batch_year", "2026"}, {"initial_password", password}};
    return json::serialize(o);
}

// Two separate refusals: an inactive administrator is told about the account's state, while
// members, the anonymous key and an administrator with a pending password get the text about
// privileges.
const std::string kNotStaff = R"({"error":"Unauthorized: Administrator privileges are required."})";
const std::string kInactive = R"({"error":"Unauthorized: this account is not active."})";

} // namespace

// Who may call: the gateway's token checks, then active staff only.
TEST(GatewayFunctions, CallersOtherThanActiveStaffAreRefused)
{
    auto &a = accounts();
    // The bodies are valid, so the refusals depend on the caller alone. A missing bearer gives
    // 401, a valid token without the rights gives 403. The last row uses a real administrator,
    // which shows that an unknown function name is answered with 404 even when the caller is
    // entitled.
    struct Case {
        const char *what;
        std::string name, body, token;
        int status;
        std::string reply;
    } cases[] = {
        {"no bearer", "admin-create-user", createBody("2026lib500"), "", 401,
         R"({"error":"Invalid or missing access token"})"},
        {"anonymous key", "admin-create-user", createBody("2026lib501"), backend().anonKey(), 403, kNotStaff},
        {"member", "admin-create-user", createBody("2026lib502"), a.studentToken, 403, kNotStaff},
        {"inactive admin", "admin-create-user", createBody("2026lib503"), a.inactiveToken, 403, kInactive},
        {"admin with a pending password", "admin-create-user", createBody("2026lib504"), a.pendingToken, 403,
         kNotStaff},
        {"member resets", "admin-user-account-action",
         R"({"action":"RESET_PASSWORD","target_user_id":")" + a.target.id + "\"}", a.studentToken, 403,
         kNotStaff},
        {"inactive deletes", "admin-user-account-action",
         R"({"action":"DELETE_USER","target_user_id":")" + a.target.id + "\"}", a.inactiveToken, 403,
         kInactive},
        {"member pushes", "send-push-notification",
         R"({"userId":"x","title":"t","body":"b","notificationId":""})", a.studentToken, 403, kNotStaff},
        {"not deployed", "no-such-function", "{}", a.adminToken, 404,
         R"({"code":"NOT_FOUND","message":"Requested function was not found"})"},
    };
    for (const auto &c : cases) {
        HttpReply r = call(c.name, c.body, c.token);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // Compares the whole reply, so an additional field in a refusal would fail as well.
        EXPECT_EQ(parsed(r.body), parsed(c.reply)) << c.what;
    }
    // Nothing was created by the refused calls.
    EXPECT_EQ(backend().sql("SELECT count(*) FROM public.profiles WHERE library_id LIKE '2026lib50_'")[0],
              "0");
}

TEST(GatewayFunctions, CreateUserStoresTheNormalisedAccountAndItsAudit)
{
    auto &a = accounts();
    // The ID is sent with spaces and capitals and must come back as "2026lib07", trimmed and in
    // lower case. The name is trimmed but keeps its capitals.
    HttpReply r = call("admin-create-user", createBody("  2026LIB07 ", "  Asha Rao "), a.adminToken);
    ASSERT_EQ(r.status, 201) << r.body;
    json::value v = parsed(r.body);
    // Checked first because `at` throws on a missing key. This way a wrong reply is reported with
    // its body.
    ASSERT_TRUE(v.is_object() && v.as_object().contains("user")) << r.body;
    const json::object &u = v.at("user").as_object();
    EXPECT_EQ(u.at("library_id"), "2026lib07");
    EXPECT_EQ(u.at("full_name"), "Asha Rao");
    EXPECT_EQ(u.at("role"), "STUDENT");
    EXPECT_EQ(u.at("department"), "Physics");
    EXPECT_EQ(u.at("batch_year"), "2026");
    EXPECT_EQ(u.at("is_active"), true);
    EXPECT_EQ(u.at("requires_password_change"), true);
    EXPECT_TRUE(u.at("created_at").is_string());
    std::string id(u.at("id").as_string());

    auto &b = backend();
    // The sign-in address is made from the normalised ID and the mail domain, not from the text
    // that was sent.
    EXPECT_EQ(b.sql("SELECT email FROM auth.users WHERE id = $1", {id})[0], "2026lib07@" + b.mailDomain());
    // Joins three values into one string to check them together: the acting administrator, the new
    // account's id and its library ID.
    EXPECT_EQ(b.sql("SELECT admin_id::text || ' ' || entity_id || ' ' || (details->>'library_id') FROM "
                    "public.audit_logs "
                    "WHERE action = 'REGISTER_USER' AND entity_id = $1",
                    {id})[0],
              a.admin.id + " " + id + " 2026lib07");
    // The new account signs in with its initial password.
    EXPECT_NO_THROW(b.signIn("2026lib07@" + b.mailDomain(), "Welcome2026"));

    // The same ID again, in another case: the client's own wording.
    HttpReply dup = call("admin-create-user", createBody("2026Lib07"), a.adminToken);
    // "2026Lib07" normalises to the ID already taken, so it is a conflict. The message quotes the
    // normalised form and not the spelling sent.
    EXPECT_EQ(dup.status, 409);
    EXPECT_EQ(parsed(dup.body), parsed(R"({"error":"Library ID \"2026lib07\" is already registered."})"));
}

// One spoiled field per row, each with its exact message. The refusals must leave no account
// behind.
TEST(GatewayFunctions, CreateUserRefusesBadInput)
{
    auto &a = accounts();
    // "202LIB01" passes the character rule and is stopped by the year rule, so the two are
    // separate checks. Roles are compared with regard to case, which makes "student" unknown, and
    // ADMIN is refused even though the caller is an administrator. A missing ID gets the same
    // answer as a malformed one.
    struct Case {
        const char *what;
        std::string body;
        int status;
        std::string error;
    } cases[] = {
        {"spaces in the ID", createBody("ab cd"), 400,
         "Library ID may contain only letters, digits, hyphens and underscores (2 to 32 characters)."},
        {"one character", createBody("a"), 400,
         "Library ID may contain only letters, digits, hyphens and underscores (2 to 32 characters)."},
        {"no ID", R"({"full_name":"X","role":"STUDENT","initial_password":"Welcome2026"})", 400,
         "Library ID may contain only letters, digits, hyphens and underscores (2 to 32 characters)."},
        {"three-digit year", createBody("202LIB01"), 400, "Library ID year must have four digits."},
        {"blank name", createBody("2026lib600", "   "), 400, "Full name is required."},
        {"administrator", createBody("2026lib601", "X", "ADMIN"), 400, "Role must be STUDENT or FACULTY."},
        {"unknown role", createBody("2026lib602", "X", "student"), 400, "Role must be STUDENT or FACULTY."},
        {"short password", createBody("2026lib603", "X", "STUDENT", "Short1"), 400,
         "Initial password must be 8 to 72 characters long."},
        {"long password", createBody("2026lib604", "X", "STUDENT", std::string(73, 'a')), 400,
         "Initial password must be 8 to 72 characters long."},
        {"not an object", "[1,2]", 400, "Request body must be a JSON object."},
        {"not JSON", "library_id=x", 400, "Request body must be a JSON object."},
    };
    for (const auto &c : cases) {
        HttpReply r = call("admin-create-user", c.body, a.adminToken);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        // Building the expected value as an object takes care of escaping and requires that
        // `error` is the sole key.
        EXPECT_EQ(parsed(r.body), json::value(json::object{{"error", c.error}})) << c.what;
    }
    // In LIKE the underscore stands for exactly one character, so the pattern covers 2026lib600 to
    // 2026lib604, the IDs that were well formed.
    EXPECT_EQ(backend().sql("SELECT count(*) FROM public.profiles WHERE library_id LIKE '2026lib60_'")[0],
              "0");
}

// "404" and "NOT_FOUND" mean "not deployed" to the client, which then purges
// on its own: no answer of the account action may carry them.
TEST(GatewayFunctions, AccountActionRefusalsNeverLookLikeAMissingFunction)
{
    auto &a = accounts();
    // A well-formed id that belongs to nobody and is full of 404s. If an answer repeated the
    // requested id, the search for "404" below would find it.
    const std::string unknownWith404 = "00000404-0404-4404-8404-000000000404";
    // An unknown target is answered with 409. A target that is not an id at all gets the same
    // status and text, so the caller sees one kind of failure for both.
    struct Case {
        const char *what;
        std::string body;
        int status;
        std::string error;
    } cases[] = {
        {"unknown action", R"({"action":"SUSPEND","target_user_id":")" + a.target.id + "\"}", 400,
         "Unknown account action."},
        {"no action", R"({"target_user_id":")" + a.target.id + "\"}", 400, "Unknown account action."},
        {"unknown target (reset)",
         R"({"action":"RESET_PASSWORD","target_user_id":")" + unknownWith404 + "\"}", 409,
         "Target user profile not found."},
        {"unknown target (delete)", R"({"action":"DELETE_USER","target_user_id":")" + unknownWith404 + "\"}",
         409, "Target user profile not found."},
        {"target not an id", R"({"action":"DELETE_USER","target_user_id":"404"})", 409,
         "Target user profile not found."},
        {"own password", R"({"action":"RESET_PASSWORD","target_user_id":")" + a.admin.id + "\"}", 409,
         "Use Change Password to change your own password."},
        {"body not an object", "\"RESET_PASSWORD\"", 400, "Request body must be a JSON object."},
    };
    for (const auto &c : cases) {
        HttpReply r = call("admin-user-account-action", c.body, a.adminToken);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
        EXPECT_EQ(parsed(r.body), json::value(json::object{{"error", c.error}})) << c.what;
        // Joins status and body so that one search covers both, in lower case so that NOT_FOUND is
        // found in any spelling. The message "profile not found" passes, because the search is for
        // the form with an underscore.
        std::string text = lower(std::to_string(r.status) + " " + r.body);
        EXPECT_EQ(text.find("404"), std::string::npos) << c.what;
        EXPECT_EQ(text.find("not_found"), std::string::npos) << c.what;
    }
}

TEST(GatewayFunctions, ResetPasswordSetsTheTemporaryPasswordAndEndsTheTargetsSessions)
{
    auto &a = accounts();
    auto &b = backend();
    // Opened before the reset, to show what happens to a session that already exists.
    auto targetSession = b.signIn(a.target);
    // Proves that the token works beforehand. Without this the 401 after the reset could have
    // another cause.
    ASSERT_EQ(b.request("GET", "/rest/v1/profiles?select=id", "", targetSession.accessToken).status, 200);

    HttpReply r =
        call("admin-user-account-action",
             R"({"action":"RESET_PASSWORD","target_user_id":")" + a.target.id + "\"}", a.adminToken);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(
        parsed(r.body),
        parsed(
            R"({"message":"Password reset. The account must choose a new password at its next sign-in."})"));
    // The reply must not reveal the temporary password, not even to the administrator who asked
    // for the reset.
    EXPECT_EQ(r.body.find(b.temporaryPassword()), std::string::npos);

    // The same request as before, now refused: the reset takes effect on a token already handed
    // out, without waiting for it to expire.
    EXPECT_EQ(b.request("GET", "/rest/v1/profiles?select=id", "", targetSession.accessToken).status, 401);
    // The old password must fail and the temporary one must work. The profile then has to carry
    // the flag that demands a new password.
    EXPECT_THROW(b.signIn(a.target), std::exception);
    EXPECT_NO_THROW(b.signIn(a.target.email, b.temporaryPassword()));
    EXPECT_EQ(
        b.sql("SELECT requires_password_change::text FROM public.profiles WHERE id = $1", {a.target.id})[0],
        "true");
    // This audit entry names the account by its library ID, whereas the REGISTER_USER and
    // DELETE_USER entries checked in this suite use the user id.
    EXPECT_EQ(
        b.sql("SELECT count(*) FROM public.audit_logs WHERE action = 'PASSWORD_CHANGED' AND entity_id = $1 "
              "AND details->>'context' = 'ADMIN_RESET'",
              {a.target.libraryId})[0],
        "1");
    // The gateway's log never holds the temporary password.
    std::ifstream log(b.dataDir() + "/gateway.log");
    // The additional parentheses around the first iterator keep the line from being read as a
    // function declaration.
    std::string logText((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // A log that is empty or could not be opened would let the next check pass without having
    // looked at anything.
    EXPECT_FALSE(logText.empty());
    EXPECT_EQ(logText.find(b.temporaryPassword()), std::string::npos);
}

TEST(GatewayFunctions, DeleteUserPurgesTheAccountInOneGoAndRefusesTheCallerItself)
{
    auto &a = accounts();
    auto &b = backend();
    // Uses an account of its own because it will be gone afterwards, while the shared ones are
    // needed by other tests.
    auto fresh = b.createUser("2025lib903", "STUDENT");
    // Gives the account a dependent row, so the purge has to remove more than the account itself.
    b.sql("INSERT INTO public.notifications (user_id, title) VALUES ($1, 'hello')", {fresh.id});

    HttpReply r = call("admin-user-account-action",
                       R"({"action":"DELETE_USER","target_user_id":")" + fresh.id + "\"}", a.adminToken);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(parsed(r.body), parsed(R"({"message":"User account permanently deleted."})"));
    // Adds the counts from the profile, the login and the notifications. Counts cannot be
    // negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(
        b.sql(
            "SELECT (SELECT count(*) FROM public.profiles WHERE id = $1) + (SELECT count(*) FROM auth.users "
            "WHERE id = $1) + (SELECT count(*) FROM public.notifications WHERE user_id = $1)",
            {fresh.id})[0],
        "0");
    // The audit entry has to outlive the account it names, and a completed deletion writes exactly
    // one.
    EXPECT_EQ(b.sql("SELECT count(*) FROM public.audit_logs WHERE action = 'DELETE_USER' AND entity_id = $1",
                    {fresh.id})[0],
              "1");

    // A second delete finds nothing; an administrator cannot delete itself.
    HttpReply again = call("admin-user-account-action",
                           R"({"action":"DELETE_USER","target_user_id":")" + fresh.id + "\"}", a.adminToken);
    // The account is gone, so this is the unknown target case again, with 409.
    EXPECT_EQ(again.status, 409);
    HttpReply self = call("admin-user-account-action",
                          R"({"action":"DELETE_USER","target_user_id":")" + a.admin.id + "\"}", a.adminToken);
    EXPECT_EQ(self.status, 409) << self.body;
    // The status alone would not show that nothing was deleted, so the caller's row is checked
    // too.
    EXPECT_EQ(b.sql("SELECT count(*) FROM public.profiles WHERE id = $1", {a.admin.id})[0], "1");
}

// The database's eligibility rules decide under a lock; the client's own checks
// cannot get past them.
TEST(GatewayFunctions, DeleteUserKeepsAnAccountWithLoansOrHistory)
{
    auto &a = accounts();
    auto &b = backend();
    // Two accounts for two separate reasons to refuse: `borrower` still has a book, `former` has
    // returned his and has nothing but history.
    auto borrower = b.createUser("2025lib904", "STUDENT");
    auto former = b.createUser("2025lib905", "STUDENT");
    std::string category =
        b.sql("INSERT INTO public.categories (code, name) VALUES ('FNT', 'Fn tests') RETURNING id")[0];
    std::string title =
        b.sql("INSERT INTO public.book_titles (title, author, category_id) VALUES ('Waves', 'Crawford', $1) "
              "RETURNING id",
              {category})[0];
    // One title with two copies, so that each of the two loans has its own copy.
    b.sql("INSERT INTO public.book_copies (accession_number, title_id) VALUES ('FNT-01', $1), ('FNT-02', $1)",
          {title});
    // Sets no status and no return date. The table's defaults must make this an active loan, which
    // the expected message counts as one.
    b.sql(
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id) VALUES ('FNT-01', $1, $2)",
        {borrower.id, a.admin.id});
    // A finished loan: nothing is left to return, yet the record has to be enough to block the
    // deletion.
    b.sql("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, status, return_date) "
          "VALUES ('FNT-02', $1, $2, 'RETURNED', now())",
          {former.id, a.admin.id});
    // The texts differ because the remedies do: an active loan can be returned first, while
    // history stays, so deactivating is offered instead.
    struct Case {
        const char *what;
        std::string id, error;
    } cases[] = {
        {"book on loan", borrower.id, "User has 1 active book loan(s) that must be returned first."},
        {"returned loans", former.id,
         "User has library history that must be kept. Deactivate the account instead."},
    };
    for (const auto &c : cases) {
        HttpReply r = call("admin-user-account-action",
                           R"({"action":"DELETE_USER","target_user_id":")" + c.id + "\"}", a.adminToken);
        EXPECT_EQ(r.status, 409) << c.what << ": " << r.body;
        EXPECT_EQ(parsed(r.body), json::value(json::object{{"error", c.error}})) << c.what;
        // The profile must still be there after the refusal, so a deletion that stops halfway
        // would be noticed.
        EXPECT_EQ(b.sql("SELECT count(*) FROM public.profiles WHERE id = $1", {c.id})[0], "1") << c.what;
    }
}

// An active administrator gets 200 with `sent` at 0 and a reason, so a client can tell that
// nothing was delivered without handling an error. The empty `notificationId` is accepted.
TEST(GatewayFunctions, PushAnswersThatNothingIsSent)
{
    HttpReply r =
        call("send-push-notification",
             R"({"userId":")" + accounts().student.id + R"(","title":"t","body":"b","notificationId":""})",
             accounts().adminToken);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(parsed(r.body),
              parsed(R"({"success":true,"sent":0,"reason":"Push delivery is not configured."})"));
}
