// /rest/v1 over a throwaway cluster: each case is one request (as one caller,
// in one transaction) with the status, headers and body it must answer.

#include "core/rest.h"
#include "core/rest_catalog.h"
#include "temp_cluster.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

// The case tables leave trailing fields to their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace json = boost::json;
using gw::rest::Request;
using gw::rest::Response;

// These are macros and not constants so that the compiler can join them to neighbouring literals:
// "eq." T1 becomes one filter value. The seeded rows have to carry the same ids, because callers'
// claims and expected bodies are built from them.
#define ADMIN "a0000000-0000-0000-0000-000000000001"
#define M1 "b1000000-0000-0000-0000-000000000001"
#define M2 "b2000000-0000-0000-0000-000000000002"
#define CAT1 "c1000000-0000-0000-0000-000000000001"
#define CAT2 "c2000000-0000-0000-0000-000000000002"
#define T1 "d1000000-0000-0000-0000-000000000001"
#define T2 "d2000000-0000-0000-0000-000000000002"
// The embed cases expect this title to have no copies. Write cases attach new copies to it, so a
// follow-up read by title_id shows just what the request added.
#define T5 "d5000000-0000-0000-0000-000000000005"
// Ascending issue_date puts L2 before L1, so an offset of 1 leaves L1 for staff. Member1 can read
// L1 but not L2.
#define L1 "e1000000-0000-0000-0000-000000000001"
#define L2 "e2000000-0000-0000-0000-000000000002"
// N1 is visible to Member1 and N2 is not, which lets the write cases tell a hidden row from a
// changed one.
#define N1 "f1000000-0000-0000-0000-000000000001"
#define N2 "f2000000-0000-0000-0000-000000000002"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Member1 and Admin share one database role and differ only in the subject claim, so any
// difference in their results comes from that subject. A new value needs a branch in claims() and
// a look at role(), which treats unlisted values as authenticated.
enum class Who { Anon, Member1, Admin, Service };

// Percent-encodes bytes other than letters, digits and - _ . ~ so that the case tables can hold
// query text in plain form. It works on bytes, not characters: an opening parenthesis (0x28)
// becomes %28, and a two-byte UTF-8 character becomes two escapes.
std::string encode(const std::string &s)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: isalnum is undefined for negative values, and c >> 4 must stay
    // within 0 to 15 to index the hex table.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Keeps the order of the pairs and any repeated key, which a map would lose. The case with two
// status filters needs that: it becomes status=neq.LOST&status=neq.ISSUED. Names and values are
// both encoded, so an & or = inside a value cannot split the query.
std::string queryString(const Pairs &q)
{
    std::string s;
    for (auto &[k, v] : q)
        s += (s.empty() ? "" : "&") + encode(k) + "=" + encode(v);
    return s;
}

// Encodes with the URL alphabet and no padding, the form that JWT parts use. Bits gather in buf
// eight at a time and leave in groups of six, highest first.
std::string b64url(const std::string &in)
{
    static const char *tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned buf = 0;
    int bits = 0;
    for (unsigned char c : in) {
        // Bits already written are not cleared. They move up and off the top of the unsigned
        // value, and the mask of 63 picks out just the six wanted ones.
        buf = (buf << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += tbl[(buf >> bits) & 63];
        }
    }
    // Two or four bits may be left over; they are padded on the right with zeros to six. The
    // single byte M (77) first gives 77 >> 2 = 19, T, then its last two bits, 01, become 16, Q, so
    // the result is TQ.
    if (bits)
        out += tbl[(buf << (6 - bits)) & 63];
    return out;
}

// One request as the tables write it. The path is a table name, or rpc/ and a function name. The
// query stays unencoded and the authorization header is left out, because send() supplies both.
struct Call {
    const char *method;
    const char *path;
    Pairs query;
    Pairs headers;
    const char *body = "";
};

// The status must match exactly. Headers that the answer carries beyond the listed ones are not
// looked at, so an empty list checks none.
struct Expect {
    int status;
    Pairs headers;    // each must be present with this value
    const char *body; // JSON compared as a value; "" = empty body; nullptr = not checked
};

// Fields are filled by position, so a new field belongs at the end with a default, or the existing
// tables shift.
struct Case {
    const char *name;
    Who who;
    Call call;
    Expect expect;
    // optional read in the same transaction afterwards (as the same caller)
    std::optional<Call> then = std::nullopt;
    // Compared by the same rules as expect.body: the nullptr default leaves the follow-up body
    // unchecked, though its status must still be below 300.
    const char *thenBody = nullptr;
};

// Runs case tables against one database shared by the suite. Isolation comes from run(), which
// rolls back after each case, so cases start from the same rows whatever ran before them.
// Statements that a test executes directly on conn_ outside a case are not undone and stay for
// later tests.
class RestProtocol : public ::testing::Test {
protected:
    // Runs once for the suite and not per test, since starting a cluster and loading the schema is
    // slow.
    static void SetUpTestSuite()
    {
        cluster_ = std::make_unique<gwtest::TempCluster>();
        conn_ = cluster_->connect();
        std::ifstream f(GW_REST_SCHEMA_SQL);
        std::stringstream ss;
        // The script is sent as one string, so nothing here has to split it at semicolons, which
        // may also occur inside function bodies.
        ss << f.rdbuf();
        gwtest::exec(conn_, ss.str());
        // Set outside a transaction, so the rollback after a case does not undo it. It fixes the
        // zone in which the server prints timestamps with a zone and reads those given without an
        // offset.
        gwtest::exec(conn_, "SET TimeZone = 'UTC'");
    }
    static void TearDownTestSuite()
    {
        // The connection is closed before the cluster that serves it goes away.
        PQfinish(conn_);
        conn_ = nullptr;
        cluster_.reset();
    }

    // Turns a Call into a Request and passes it straight to the handler, with no HTTP server in
    // between. begin() must have run for the same caller, because the role in force on the
    // connection is set there; the token only repeats the claims.
    static Response send(Who who, const Call &c)
    {
        Request r;
        r.method = c.method;
        r.path = c.path;
        r.query = queryString(c.query);
        for (auto &[k, v] : c.headers)
            r.headers[k] = v;
        // Written after the loop so that the token belongs to the caller of the case even when the
        // case lists an authorization header itself.
        r.headers["authorization"] = "Bearer " + token(who);
        r.body = c.body;
        return gw::rest::handle(conn_, r);
    }

    // The claims that both the token and the request.jwt.claims setting carry, so the two cannot
    // disagree. Anon and Service have no sub, which means there is no user id for row policies to
    // match.
    static std::string claims(Who who)
    {
        switch (who) {
        case Who::Anon:
            return R"({"role":"anon"})";
        case Who::Member1:
            return R"({"role":"authenticated","sub":")" M1 R"("})";
        case Who::Admin:
            return R"({"role":"authenticated","sub":")" ADMIN R"("})";
        case Who::Service:
            return R"({"role":"service_role"})";
        }
        // The switch has no default, which lets the compiler warn about a new Who without a
        // branch. This line covers a value outside the enum.
        return "{}";
    }
    // The result must be the same word as the role claim in claims(), as one sets the database
    // role and the other is what the token says.
    static std::string role(Who who)
    {
        return who == Who::Anon ? "anon" : who == Who::Service ? "service_role" : "authenticated";
    }
    static std::string token(Who who)
    {
        // Has the three dot-separated parts of a JWT, but the last is fixed text, so it serves
        // only code that reads the claims without checking a signature.
        return b64url(R"({"alg":"HS256"})") + "." + b64url(claims(who)) + ".sig";
    }

    // Like the gateway: one transaction, role and claims set locally.
    static void begin(Who who)
    {
        // Must come first: SET LOCAL and a local set_config last until the end of the transaction
        // and have no lasting effect outside one.
        gwtest::exec(conn_, "BEGIN");
        // SET takes no bind parameters, so the name is joined into the text; role() can yield just
        // three fixed words.
        gwtest::exec(conn_, "SET LOCAL ROLE " + role(who));
        std::string c = claims(who);
        const char *v[] = {c.c_str()};
        // Passing the claims as a parameter avoids quoting the JSON. The final true makes the
        // setting local to the transaction, so end() clears it.
        PGresult *r = PQexecParams(conn_, "SELECT set_config('request.jwt.claims', $1, true)", 1, nullptr, v,
                                   nullptr, nullptr, 0);
        PQclear(r);
        // Placed after the role and claims so that rolling back to it keeps both. A follow-up read
        // after a failed request therefore still runs as the same caller.
        gwtest::exec(conn_, "SAVEPOINT request");
    }
    // A failed statement leaves the transaction aborted: undo the request, as the gateway does.
    static void afterRequest()
    {
        // In an aborted transaction further statements fail with 25P02, so a follow-up read could
        // not run. After a success nothing is undone and that read sees the changes. Rolling back
        // to a savepoint keeps it in place, so this can be called again after the follow-up.
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
            gwtest::exec(conn_, "ROLLBACK TO SAVEPOINT request");
    }
    // Rolls back after successes too, which removes written rows together with the role and
    // claims.
    static void end() { gwtest::exec(conn_, "ROLLBACK"); }

    // Compares names without regard to case, as HTTP does, and returns the first match. A missing
    // header gives a marker text, so a failed comparison shows that it was absent and not empty.
    static std::string headerOf(const Response &r, const std::string &name)
    {
        for (auto &[k, v] : r.headers) {
            std::string a = k, b = name;
            // The cast to unsigned char is needed because tolower is undefined for negative char
            // values.
            for (auto &ch : a)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            for (auto &ch : b)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (a == b)
                return v;
        }
        return "<absent>";
    }

    // Compares parsed values, so white space and the order of object keys do not matter, while the
    // order of array items does. A price printed as 12.50 equals 12.5.
    static void expectBody(const std::string &got, const char *want)
    {
        if (!want)
            return;
        // Handled apart because an empty text is not valid JSON and would fail to parse.
        if (!*want) {
            EXPECT_EQ(got, "");
            return;
        }
        boost::system::error_code ec;
        json::value g = json::parse(got, ec);
        // ASSERT leaves this function only. run() carries on to end(), so the next case still
        // begins in a fresh transaction.
        ASSERT_FALSE(ec) << "body is not JSON: " << got;
        EXPECT_EQ(g, json::parse(want)) << "body: " << got;
    }

    // Takes each case through the same steps: open the transaction, send, undo a failed statement,
    // compare, optionally read again, roll back. The order matters because all cases share one
    // connection. The checks here are EXPECTs, so one failing case does not hide those after it.
    static void run(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            // Puts the name of the case in failure messages, which would otherwise all point at
            // the same lines below.
            SCOPED_TRACE(c.name);
            begin(c.who);
            Response r = send(c.who, c.call);
            afterRequest();
            EXPECT_EQ(r.status, c.expect.status) << r.body;
            for (auto &[k, v] : c.expect.headers)
                EXPECT_EQ(headerOf(r, k), v) << k;
            expectBody(r.body, c.expect.body);
            // The follow-up runs as the same caller, so row security applies to it as well. An
            // empty list can mean that a row is hidden and not that it is gone, as when Member1
            // reads N2.
            if (c.then) {
                Response t = send(c.who, *c.then);
                afterRequest();
                EXPECT_LT(t.status, 300) << t.body;
                expectBody(t.body, c.thenBody);
            }
            // BEGIN inside an open transaction merely warns, so without this the changes and role
            // of one case would reach the next.
            end();
        }
    }

    // Static because googletest builds a new fixture object for each test, while the cluster and
    // connection have to outlive them all.
    static std::unique_ptr<gwtest::TempCluster> cluster_;
    static PGconn *conn_;
};

std::unique_ptr<gwtest::TempCluster> RestProtocol::cluster_;
PGconn *RestProtocol::conn_ = nullptr;

// Asks for the exact total, which replaces the * after the slash in Content-Range with a number.
// It can change the status too: a counted page that is part of a larger result answers 206.
const Pairs kCount = {{"prefer", "count=exact"}};
// Asks for a bare object in place of an array; a result of no rows or several is refused with 406.
const Pairs kSingle = {{"accept", "application/vnd.pgrst.object+json"}};

// Checks how filter text is split, unquoted and unescaped. Commas and parentheses separate items
// inside or=(...), so a value holding them must be in double quotes, where a backslash protects
// the next character. That is why a literal % needs one backslash in title=ilike. but two inside a
// quoted or-value: the quotes use up one, and LIKE needs the other. An asterisk stands for % in
// both places. Text that looks like SQL must match as plain text, or match nothing.
TEST_F(RestProtocol, FilterGrammar)
{
    run({
        {"quoted or-value with commas and parentheses",
         Who::Anon,
         {"GET",
          "book_titles",
          {{"select", "title"}, {"or", "(title.ilike.\"%a, Gamma (2%\",author.ilike.\"%a, Gamma (2%\")"}}},
         {200, {{"Content-Range", "0-0/*"}}, R"([{"title":"Beta, Gamma (2nd) ed"}])"}},
        {"quoted or-value with an escaped quote",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"or", R"((author.ilike."%O\"Bri%",title.eq."x"))"}}},
         {200, {}, R"([{"title":"Beta, Gamma (2nd) ed"}])"}},
        {"SQL in a quoted value is only text",
         Who::Anon,
         {"GET",
          "book_titles",
          {{"select", "title"}, {"or", R"((title.ilike."%'); DROP TABLE book_titles; --%"))"}}},
         {200, {{"Content-Range", "*/*"}}, "[]"}},
        {"* inside a quoted or-value is a wildcard",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"or", R"((title.ilike."*LPH*"))"}}},
         {200, {}, R"([{"title":"Alpha"}])"}},
        {"an encoded & and = stay inside the value",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"or", R"((title.ilike."%&select=id,author%"))"}}},
         {200, {}, "[]"}},
        {"escaped % and _ match literally",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"title", R"(ilike.%50\%\_%)"}}},
         {200, {}, R"([{"title":"50%_x"}])"}},
        {"escaped % and _ inside a quoted or-value",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"or", R"((title.ilike."%50\\%\\_%"))"}}},
         {200, {}, R"([{"title":"50%_x"}])"}},
        {"unescaped % and _ are wildcards",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"title", "ilike.50%_%"}, {"order", "title"}}},
         {200, {}, R"([{"title":"50%_x"},{"title":"50ab"}])"}},
        {"* is the same as %",
         Who::Anon,
         {"GET", "book_titles", {{"select", "title"}, {"title", "ilike.*LPH*"}}},
         {200, {}, R"([{"title":"Alpha"}])"}},
        {"an ISO instant in an or-value is not split",
         Who::Admin,
         {"GET",
          "loans",
          {{"select", "id"},
           {"or", "(issue_date.gte.2025-03-01T18:30:00.000Z,return_date.gte.2025-03-04T00:00:00.000Z)"}}},
         {200, {}, R"([{"id":")" L2 R"("}])"}},
        {"not.ilike excludes null",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number"}, {"status", "not.ilike.%lost%"}, {"order", "accession_number"}}},
         {200, {}, R"([{"accession_number":"A-1"},{"accession_number":"A-2"},{"accession_number":"B-1"}])"}},
        {"repeated keys are ANDed",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number"}, {"status", "neq.LOST"}, {"status", "neq.ISSUED"}}},
         {200, {}, R"([{"accession_number":"A-1"}])"}},
        {"in with quoted items",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number"},
           {"accession_number", R"(in.("A-1","B-1","x,y"))"},
           {"order", "accession_number.desc"}}},
         {200, {}, R"([{"accession_number":"B-1"},{"accession_number":"A-1"}])"}},
        {"nested not.and inside or",
         Who::Anon,
         {"GET",
          "book_titles",
          {{"select", "title"},
           {"or", "(title.eq.Alpha,not.and(price.is.null,title.neq.50ab))"},
           {"order", "title"}}},
         {200, {}, R"([{"title":"50ab"},{"title":"Alpha"},{"title":"Beta, Gamma (2nd) ed"}])"}},
        {"a value that is no uuid",
         Who::Anon,
         {"GET", "book_titles", {{"id", "eq.nope"}}},
         {400,
          {},
          R"({"code":"22P02","message":"invalid input syntax for type uuid: \"nope\"","details":null,"hint":null})"}},
        {"unknown operator", Who::Anon, {"GET", "book_titles", {{"title", "equals.x"}}}, {400, {}, nullptr}},
        {"unknown column",
         Who::Anon,
         {"GET", "book_titles", {{"select", "nope"}}},
         {400,
          {},
          R"({"code":"42703","message":"column book_titles.nope does not exist","details":null,"hint":null})"}},
        {"unknown table",
         Who::Anon,
         {"GET", "bookz", {}},
         {404,
          {},
          R"({"code":"PGRST205","message":"Could not find the table 'public.bookz' in the schema cache","details":null,"hint":null})"}},
        {"another schema by profile header",
         Who::Anon,
         {"GET", "users", {}, {{"accept-profile", "auth"}}},
         {406,
          {},
          R"({"code":"PGRST106","message":"The schema must be one of the following: public","details":null,"hint":null})"}},
        {"a table name cannot reach another schema", Who::Anon, {"GET", "auth.uid", {}}, {404, {}, nullptr}},
    });
}

// Checks the shape and effect of related rows named in select. A to-one relation gives an object
// or null, a to-many relation an array that may be empty. A filter with the embed's name in front
// shapes the embed and leaves its parents in place: with category_id equal to CAT2, A-1 stays and
// shows null. Parents are dropped by !inner, or by a condition on the embed itself such as
// not.is.null; then B-1 alone remains and the count is 1.
TEST_F(RestProtocol, Embeds)
{
    // Two foreign keys lead from loans to profiles, so a plain profiles(...) answers 300 until a
    // constraint or column name picks one. For !inner the rows are counted before the array is
    // paged: offset 5 leaves Alpha with an empty list but keeps it, while a title without copies
    // is dropped. With limit 1 and offset 1, the descending list A-2, A-1 yields A-1. In the case
    // with several conditions, Due soon fails the first group, as it has a profile and another
    // title, so two rows count.
    run({
        {"many-to-one nests objects three levels deep",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,book_titles(title,categories(code))"},
           {"accession_number", "eq.A-1"}}},
         {200,
          {},
          R"([{"accession_number":"A-1","book_titles":{"title":"Alpha","categories":{"code":"GEN"}}}])"}},
        {"!inner with an embedded filter narrows rows and count",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,book_titles!inner(title)"}, {"book_titles.category_id", "eq." CAT2}},
          kCount},
         {200,
          {{"Content-Range", "0-0/1"}},
          R"([{"accession_number":"B-1","book_titles":{"title":"Beta, Gamma (2nd) ed"}}])"}},
        {"without !inner the embedded filter only shapes the embed",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,book_titles(title)"},
           {"book_titles.category_id", "eq." CAT2},
           {"accession_number", "in.(A-1,B-1)"},
           {"order", "accession_number"}}},
         {200,
          {},
          R"([{"accession_number":"A-1","book_titles":null},{"accession_number":"B-1","book_titles":{"title":"Beta, Gamma (2nd) ed"}}])"}},
        {"FK-name hints with an alias; the unaliased key is the table",
         Who::Admin,
         {"GET",
          "loans",
          {{"select", "id,borrower:profiles!loans_user_id_fkey(full_name),book_copies!loans_accession_number_"
                      "fkey(accession_number)"},
           {"id", "eq." L1}}},
         {200,
          {},
          R"([{"id":")" L1
          R"(","borrower":{"full_name":"Mia Member"},"book_copies":{"accession_number":"A-2"}}])"}},
        {"hint and !inner in the other order",
         Who::Admin,
         {"GET",
          "loans",
          {{"select", "id,p:profiles!inner!loans_issued_by_admin_id_fkey(full_name)"}, {"id", "eq." L1}}},
         {200, {}, R"([{"id":")" L1 R"(","p":{"full_name":"Ada Admin"}}])"}},
        {"an FK column names the row it references",
         Who::Admin,
         {"GET", "loans", {{"select", "profiles:issued_by_admin_id(full_name)"}, {"id", "eq." L2}}},
         {200, {}, R"([{"profiles":{"full_name":"Ada Admin"}}])"}},
        {"two foreign keys without a hint are ambiguous",
         Who::Admin,
         {"GET", "loans", {{"select", "id,profiles(full_name)"}}},
         {300, {}, nullptr}},
        {"no relationship",
         Who::Anon,
         {"GET", "categories", {{"select", "id,loans(id)"}}},
         {400, {}, nullptr}},
        {"one-to-many is an array, ordered by its own order",
         Who::Anon,
         {"GET",
          "book_titles",
          {{"select", "title,book_copies(accession_number)"},
           {"id", "in.(" T1 "," T5 ")"},
           {"book_copies.order", "accession_number.desc"},
           {"order", "title"}}},
         {200,
          {},
          R"([{"title":"Alpha","book_copies":[{"accession_number":"A-2"},{"accession_number":"A-1"}]},{"title":"No copies","book_copies":[]}])"}},
        {"row security hides embedded rows as null",
         Who::Member1,
         {"GET",
          "loans",
          {{"select", "id,issuer:profiles!loans_issued_by_admin_id_fkey(full_name),borrower:profiles!loans_"
                      "user_id_fkey(full_name)"}}},
         {200, {}, R"([{"id":")" L1 R"(","issuer":null,"borrower":{"full_name":"Mia Member"}}])"}},
        {"profiles!inner drops rows without a profile, in rows and count",
         Who::Admin,
         {"GET",
          "notifications",
          {{"select", "title,profiles!inner(full_name)"}, {"order", "title"}},
          kCount},
         {200,
          {{"Content-Range", "0-1/2"}},
          R"([{"title":"Due soon","profiles":{"full_name":"Mia Member"}},{"title":"Overdue","profiles":{"full_name":"Max Member"}}])"}},
        {"an embed is-null filter is an anti-join",
         Who::Admin,
         {"GET", "notifications", {{"select", "title,profiles(id)"}, {"profiles", "is.null"}}},
         {200, {}, R"([{"title":"Announcement","profiles":null}])"}},
        {"a filter on an embed that is not selected",
         Who::Anon,
         {"GET", "book_copies", {{"select", "accession_number"}, {"book_titles.title", "eq.Alpha"}}},
         {400, {}, nullptr}},
        // conditions below the root that name an embed (joined laterally there)
        {"an embed filter below the root names a nested embed",
         Who::Anon,
         {"GET",
          "categories",
          {{"select", "code,book_titles(title,book_copies(accession_number))"},
           {"book_titles.book_copies.status", "eq.ISSUED"},
           {"book_titles.book_copies", "not.is.null"},
           {"order", "code"},
           {"book_titles.order", "title"}}},
         {200,
          {},
          R"([{"code":"GEN","book_titles":[{"title":"Alpha","book_copies":[{"accession_number":"A-2"}]}]},)"
          R"({"code":"SCI","book_titles":[{"title":"Beta, Gamma (2nd) ed","book_copies":[{"accession_number":"B-1"}]}]}])"}},
        {"!inner two levels deep narrows each level",
         Who::Anon,
         {"GET",
          "categories",
          {{"select", "code,book_titles!inner(title,book_copies!inner(accession_number))"},
           {"book_titles.book_copies.status", "eq.LOST"}}},
         {200,
          {},
          R"([{"code":"GEN","book_titles":[{"title":"50ab","book_copies":[{"accession_number":"D-1"}]}]}])"}},
        {"a paged array below the root still counts all its rows for !inner",
         Who::Anon,
         {"GET",
          "categories",
          {{"select", "code,book_titles(title,book_copies!inner(accession_number))"},
           {"book_titles.title", "in.(Alpha,No copies)"},
           {"book_titles.book_copies.order", "accession_number.desc"},
           {"book_titles.book_copies.limit", "1"},
           {"book_titles.book_copies.offset", "1"},
           {"code", "eq.GEN"}}},
         {200,
          {},
          R"([{"code":"GEN","book_titles":[{"title":"Alpha","book_copies":[{"accession_number":"A-1"}]}]}])"}},
        {"a paged array past its rows is empty but its rows still count",
         Who::Anon,
         {"GET",
          "book_titles",
          {{"select", "title,book_copies!inner(accession_number)"},
           {"book_copies.offset", "5"},
           {"title", "eq.Alpha"}}},
         {200, {}, R"([{"title":"Alpha","book_copies":[]}])"}},
        {"a to-one embed below the root named by a filter",
         Who::Admin,
         {"GET",
          "loans",
          {{"select", "id,book_copies(accession_number,book_titles(title))"},
           {"book_copies.book_titles", "not.is.null"},
           {"book_copies.book_titles.title", "eq.Alpha"},
           {"order", "issue_date"}}},
         {200,
          {},
          R"([{"id":")" L2 R"(","book_copies":null},)"
          R"({"id":")" L1 R"(","book_copies":{"accession_number":"A-2","book_titles":{"title":"Alpha"}}}])"}},
        {"the root naming one embed in several conditions",
         Who::Admin,
         {"GET",
          "notifications",
          {{"select", "title,profiles(full_name)"},
           {"or", "(profiles.is.null,title.eq.Overdue)"},
           {"and", "(or(profiles.not.is.null,title.eq.Announcement))"},
           {"order", "title"}},
          kCount},
         {200,
          {{"Content-Range", "0-1/2"}},
          R"([{"title":"Announcement","profiles":null},{"title":"Overdue","profiles":{"full_name":"Max Member"}}])"}},
        {"star with an embed",
         Who::Anon,
         {"GET", "categories", {{"select", "*,book_titles(title)"}, {"code", "eq.SCI"}}},
         {200,
          {},
          R"([{"id":")" CAT2
          R"(","code":"SCI","name":"Science","book_titles":[{"title":"Beta, Gamma (2nd) ed"}]}])"}},
    });
}

TEST_F(RestProtocol, PagingAndCounts)
{
    run({
        {"a middle page of 45 rows with a count",
         Who::Admin,
         {"GET",
          "audit_logs",
          {{"select", "id"}, {"order", "id"}, {"limit", "20"}, {"offset", "20"}},
          kCount},
         {206, {{"Content-Range", "20-39/45"}}, nullptr}},
        {"the last page",
         Who::Admin,
         {"GET",
          "audit_logs",
          {{"select", "id"}, {"order", "id"}, {"limit", "20"}, {"offset", "40"}},
          kCount},
         {206, {{"Content-Range", "40-44/45"}}, R"([{"id":41},{"id":42},{"id":43},{"id":44},{"id":45}])"}},
        {"a page past the end with a count",
         Who::Admin,
         {"GET", "audit_logs", {{"limit", "20"}, {"offset", "100"}}, kCount},
         {416,
          {{"Content-Range", "*/45"}},
          R"({"code":"PGRST103","message":"Requested range not satisfiable","details":"An offset of 100 was requested, but there are only 45 rows.","hint":null})"}},
        {"an offset equal to the total",
         Who::Admin,
         {"GET", "audit_logs", {{"limit", "20"}, {"offset", "45"}}, kCount},
         {206, {{"Content-Range", "*/45"}}, "[]"}},
        {"a page past the end without a count",
         Who::Admin,
         {"GET", "audit_logs", {{"limit", "20"}, {"offset", "100"}}},
         {200, {{"Content-Range", "*/*"}}, "[]"}},
        {"Range header",
         Who::Admin,
         {"GET",
          "audit_logs",
          {{"select", "id"}, {"order", "id"}},
          {{"range-unit", "items"}, {"range", "0-19"}, {"prefer", "count=exact"}}},
         {206, {{"Content-Range", "0-19/45"}}, nullptr}},
        {"open-ended Range header",
         Who::Admin,
         {"GET", "audit_logs", {{"select", "id"}, {"order", "id.desc"}}, {{"range", "43-"}}},
         {200, {{"Content-Range", "43-44/*"}}, R"([{"id":2},{"id":1}])"}},
        {"HEAD counts without a body",
         Who::Admin,
         {"HEAD", "audit_logs", {{"action", "like.ACTION_1*"}}, kCount},
         {200, {{"Content-Range", "0-10/11"}}, ""}},
        {"HEAD count of nothing",
         Who::Member1,
         {"HEAD", "notifications", {{"is_read", "eq.true"}}, kCount},
         {200, {{"Content-Range", "*/0"}}, ""}},
        {"no silent row cap",
         Who::Admin,
         {"HEAD", "audit_logs", {}, {}},
         {200, {{"Content-Range", "0-44/*"}}, ""}},
        {"order with nulls last and first",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number"}, {"order", "status.desc.nullslast,accession_number"}}},
         {200,
          {},
          R"([{"accession_number":"D-1"},{"accession_number":"A-2"},{"accession_number":"B-1"},{"accession_number":"A-1"},{"accession_number":"C-1"}])"}},
        {"nulls first",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number"}, {"order", "status.asc.nullsfirst"}, {"limit", "1"}}},
         {200, {}, R"([{"accession_number":"C-1"}])"}},
        {"bad order",
         Who::Anon,
         {"GET", "book_copies", {{"order", "status.asc.nullslasttt"}}},
         {400, {}, nullptr}},
        {"a page after an offset carries the embeds of its own rows",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,book_titles(title,categories(code))"},
           {"order", "accession_number.desc"},
           {"limit", "2"},
           {"offset", "2"}},
          kCount},
         {206,
          {{"Content-Range", "2-3/5"}},
          R"([{"accession_number":"B-1","book_titles":{"title":"Beta, Gamma (2nd) ed","categories":{"code":"SCI"}}},)"
          R"({"accession_number":"A-2","book_titles":{"title":"Alpha","categories":{"code":"GEN"}}}])"}},
        {"an offset with !inner counts and skips only the rows that match",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,book_titles!inner(title)"},
           {"book_titles.title", "eq.Alpha"},
           {"order", "accession_number"},
           {"offset", "1"}},
          kCount},
         {206,
          {{"Content-Range", "1-1/2"}},
          R"([{"accession_number":"A-2","book_titles":{"title":"Alpha"}}])"}},
        {"an offset ordered by a column that is not the key",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,status"},
           {"order", "status.desc.nullslast,accession_number"},
           {"limit", "2"},
           {"offset", "2"}}},
         {200,
          {},
          R"([{"accession_number":"B-1","status":"ISSUED"},{"accession_number":"A-1","status":"AVAILABLE"}])"}},
        {"an offset over a two-column key keeps the order and its rows",
         Who::Anon,
         {"GET", "shelf_marks", {{"order", "shelf.desc,slot"}, {"limit", "2"}, {"offset", "1"}}, kCount},
         {206,
          {{"Content-Range", "1-2/4"}},
          R"([{"shelf":"A","slot":1,"note":"a1"},{"shelf":"A","slot":2,"note":"a2"}])"}},
        {"an offset over a table without a key",
         Who::Anon,
         {"GET", "reading_log", {{"select", "reader"}, {"order", "pages.desc"}, {"offset", "1"}}},
         {200, {}, R"([{"reader":"cy"},{"reader":"bob"}])"}},
        {"an offset under row security skips only the rows the caller may read",
         Who::Member1,
         {"GET", "loans", {{"select", "id"}, {"order", "issue_date"}, {"offset", "1"}}, kCount},
         {206, {{"Content-Range", "*/1"}}, "[]"}},
        {"the same offset for staff",
         Who::Admin,
         {"GET", "loans", {{"select", "id"}, {"order", "issue_date"}, {"offset", "1"}}, kCount},
         {206, {{"Content-Range", "1-1/2"}}, R"([{"id":"e1000000-0000-0000-0000-000000000001"}])"}},
        {"an offset over a one-to-many embed",
         Who::Anon,
         {"GET",
          "book_titles",
          {{"select", "title,book_copies(accession_number)"},
           {"book_copies.order", "accession_number.desc"},
           {"order", "title.desc"},
           {"limit", "2"},
           {"offset", "1"}}},
         {200,
          {},
          R"([{"title":"Beta, Gamma (2nd) ed","book_copies":[{"accession_number":"B-1"}]},)"
          R"({"title":"Alpha","book_copies":[{"accession_number":"A-2"},{"accession_number":"A-1"}]}])"}},
    });
}

// With the object media type a result must be exactly one row. None or two give 406 with PGRST116
// and the number of rows in details. On a write the refusal must also leave the data as it was,
// which the follow-up reads check: both copies of T1 are still on Shelf 1, and all three
// notifications are still there. A single written row comes back as an object with its embeds,
// with 201 for an insert and 200 for an update.
TEST_F(RestProtocol, SingleObject)
{
    // The fixture undoes a request only when its transaction is in the error state. A handler that
    // answered 406 but left the update applied in a healthy transaction would therefore be caught,
    // as the next read would show Gone. The delete filter matches Due soon and Overdue but not
    // Announcement, so it too has two rows to refuse.
    run({
        {"one row as an object",
         Who::Anon,
         {"GET",
          "book_copies",
          {{"select", "accession_number,status"}, {"accession_number", "eq.A-1"}},
          kSingle},
         {200,
          {{"Content-Type", "application/vnd.pgrst.object+json; charset=utf-8"}},
          R"({"accession_number":"A-1","status":"AVAILABLE"})"}},
        {"no row",
         Who::Anon,
         {"GET", "book_copies", {{"accession_number", "eq.none"}}, kSingle},
         {406,
          {},
          R"({"code":"PGRST116","message":"Cannot coerce the result to a single JSON object","details":"The result contains 0 rows","hint":null})"}},
        {"two rows",
         Who::Anon,
         {"GET", "book_copies", {{"title_id", "eq." T1}}, kSingle},
         {406,
          {},
          R"({"code":"PGRST116","message":"Cannot coerce the result to a single JSON object","details":"The result contains 2 rows","hint":null})"}},
        {"insert returning one object",
         Who::Admin,
         {"POST",
          "book_titles",
          {{"select", "title,categories(code)"}},
          {{"prefer", "return=representation"}, {"accept", "application/vnd.pgrst.object+json"}},
          R"({"title":"Gamma","category_id":")" CAT1 R"("})"},
         {201, {}, R"({"title":"Gamma","categories":{"code":"GEN"}})"}},
        {"an update of two rows asked as one object changes nothing",
         Who::Admin,
         {"PATCH",
          "book_copies",
          {{"title_id", "eq." T1}},
          {{"prefer", "return=representation"}, {"accept", "application/vnd.pgrst.object+json"}},
          R"({"location":"Gone"})"},
         {406, {}, nullptr},
         Call{"GET", "book_copies", {{"select", "location"}, {"title_id", "eq." T1}}},
         R"([{"location":"Shelf 1"},{"location":"Shelf 1"}])"},
        {"a delete of two rows asked as one object deletes nothing",
         Who::Admin,
         {"DELETE",
          "notifications",
          {{"user_id", "not.is.null"}},
          {{"prefer", "return=representation"}, {"accept", "application/vnd.pgrst.object+json"}}},
         {406, {}, nullptr},
         Call{"GET", "notifications", {{"select", "title"}, {"order", "title"}}},
         R"([{"title":"Announcement"},{"title":"Due soon"},{"title":"Overdue"}])"},
        {"an update of one row as one object, with an embed",
         Who::Admin,
         {"PATCH",
          "book_titles",
          {{"id", "eq." T1},
           {"select", "title,categories(code),book_copies(accession_number)"},
           {"book_copies.order", "accession_number"}},
          {{"prefer", "return=representation"}, {"accept", "application/vnd.pgrst.object+json"}},
          R"({"title":"Alpha 2"})"},
         {200,
          {},
          R"({"title":"Alpha 2","categories":{"code":"GEN"},"book_copies":[{"accession_number":"A-1"},{"accession_number":"A-2"}]})"}},
    });
}

// Checks the answers to inserts, updates and deletes along with what they leave in the tables. An
// insert answers 201, and an upsert that meets an existing row 200, whether it merges or ignores
// it. Updates and deletes answer 204 with no body, or 200 with the rows when return=representation
// is asked for. An update that reaches no row is no error: Member1 patching N2 gets 204. The
// unfiltered patch by the same caller returns N1 alone, because row security narrows it.
TEST_F(RestProtocol, Writes)
{
    // In the atomic case the second object repeats the key A-1, so the first, N-1, must not remain
    // either. Objects in one array need the same keys unless columns= lists them; with
    // missing=default, row a then gets enabled=false and row b a null message. The upserts on
    // system_maintenance name no on_conflict column, yet the existing id global is recognised.
    // Duplicate and foreign-key conflicts give 409, and bad values or unknown columns 400. A
    // missing right gives 401 to anon and 403 to a signed-in caller.
    run({
        {"insert without representation",
         Who::Admin,
         {"POST",
          "book_copies",
          {},
          {{"prefer", "return=minimal"}},
          R"({"accession_number":"N-1","title_id":")" T5 R"("})"},
         {201, {}, ""},
         Call{"GET", "book_copies", {{"select", "accession_number,status"}, {"title_id", "eq." T5}}},
         R"([{"accession_number":"N-1","status":null}])"},
        {"bulk insert returning",
         Who::Admin,
         {"POST",
          "book_copies",
          {{"select", "accession_number"}},
          {{"prefer", "return=representation"}},
          R"([{"accession_number":"N-1","title_id":")" T5 R"("},{"accession_number":"N-2","title_id":")" T5
          R"("}])"},
         {201,
          {{"Content-Type", "application/json; charset=utf-8"}},
          R"([{"accession_number":"N-1"},{"accession_number":"N-2"}])"}},
        {"bulk insert is atomic",
         Who::Admin,
         {"POST",
          "book_copies",
          {},
          {},
          R"([{"accession_number":"N-1","title_id":")" T5 R"("},{"accession_number":"A-1","title_id":")" T5
          R"("}])"},
         {409, {}, nullptr},
         Call{"GET", "book_copies", {{"select", "accession_number"}, {"title_id", "eq." T5}}},
         "[]"},
        {"unknown column in the body",
         Who::Admin,
         {"POST", "book_copies", {}, {}, R"({"accession_number":"N-1","colour":"red"})"},
         {400,
          {},
          R"({"code":"PGRST204","message":"Could not find the 'colour' column of 'book_copies' in the schema cache","details":null,"hint":null})"}},
        {"objects with different keys",
         Who::Admin,
         {"POST",
          "book_copies",
          {},
          {},
          R"([{"accession_number":"N-1","title_id":")" T5 R"("},{"accession_number":"N-2"}])"},
         {400, {}, nullptr}},
        {"columns= gives missing keys their defaults with missing=default",
         Who::Admin,
         {"POST",
          "system_maintenance",
          {{"columns", "id,enabled,message"}},
          {{"prefer", "missing=default,return=representation"}},
          R"([{"id":"a","message":"m"},{"id":"b","enabled":true}])"},
         {201, {}, R"([{"id":"a","enabled":false,"message":"m"},{"id":"b","enabled":true,"message":null}])"}},
        {"invalid JSON", Who::Admin, {"POST", "book_copies", {}, {}, "{nope"}, {400, {}, nullptr}},
        {"not-null violation",
         Who::Admin,
         {"POST", "book_copies", {}, {}, R"({"accession_number":"N-1"})"},
         {400, {}, nullptr}},
        {"foreign-key violation",
         Who::Admin,
         {"POST",
          "book_copies",
          {},
          {},
          R"({"accession_number":"N-1","title_id":"00000000-0000-0000-0000-000000000000"})"},
         {409, {}, nullptr}},
        {"upsert inserts",
         Who::Member1,
         {"POST",
          "notification_preferences",
          {{"on_conflict", "user_id"}},
          {{"prefer", "resolution=merge-duplicates,return=representation"}},
          R"({"user_id":")" M1 R"(","push_enabled":false})"},
         {201,
          {{"Preference-Applied", "resolution=merge-duplicates, return=representation"}},
          R"([{"user_id":")" M1 R"(","email_enabled":true,"push_enabled":false}])"}},
        {"upsert on conflict updates",
         Who::Admin,
         {"POST",
          "system_maintenance",
          {},
          {{"prefer", "resolution=merge-duplicates"}},
          R"({"id":"global","enabled":true,"message":"Back soon"})"},
         {200, {{"Preference-Applied", "resolution=merge-duplicates"}}, ""},
         Call{"GET", "system_maintenance", {{"select", "enabled,message"}}},
         R"([{"enabled":true,"message":"Back soon"}])"},
        {"upsert ignoring duplicates",
         Who::Admin,
         {"POST",
          "system_maintenance",
          {},
          {{"prefer", "resolution=ignore-duplicates"}},
          R"({"id":"global","enabled":true})"},
         {200, {}, ""},
         Call{"GET", "system_maintenance", {{"select", "enabled"}}},
         R"([{"enabled":false}])"},
        {"update by filter",
         Who::Admin,
         {"PATCH",
          "book_copies",
          {{"accession_number", "eq.A-1"}},
          {},
          R"({"location":"Shelf 9","status":"LOST"})"},
         {204, {}, ""},
         Call{"GET", "book_copies", {{"select", "location,status"}, {"accession_number", "eq.A-1"}}},
         R"([{"location":"Shelf 9","status":"LOST"}])"},
        {"update returning",
         Who::Member1,
         {"PATCH",
          "notifications",
          {{"select", "id,is_read"}},
          {{"prefer", "return=representation"}},
          R"({"is_read":true})"},
         {200, {}, R"([{"id":")" N1 R"(","is_read":true}])"}},
        {"a member cannot update another member's row",
         Who::Member1,
         {"PATCH", "notifications", {{"id", "eq." N2}}, {}, R"({"is_read":true})"},
         {204, {}, ""},
         Call{"GET", "notifications", {{"id", "eq." N2}}},
         "[]"},
        {"delete returning",
         Who::Admin,
         {"DELETE",
          "notifications",
          {{"id", "eq." N2}, {"select", "title"}},
          {{"prefer", "return=representation"}}},
         {200, {}, R"([{"title":"Overdue"}])"}},
        {"delete",
         Who::Admin,
         {"DELETE", "book_copies", {{"accession_number", "in.(C-1,D-1)"}}},
         {204, {}, ""},
         Call{"GET", "book_copies", {{"select", "accession_number"}, {"accession_number", "in.(C-1,D-1)"}}},
         "[]"},
        {"anon without the right",
         Who::Anon,
         {"POST", "book_copies", {}, {}, R"({"accession_number":"N-1","title_id":")" T5 R"("})"},
         {401, {}, nullptr}},
        {"a signed-in caller without the right",
         Who::Member1,
         {"POST", "categories", {}, {}, R"({"id":")" CAT1 R"(","code":"X","name":"X"})"},
         {403, {}, nullptr}},
        {"a check violation",
         Who::Admin,
         {"PATCH", "book_copies", {{"accession_number", "eq.A-1"}}, {}, R"({"status":"WEIRD"})"},
         {400, {}, nullptr}},
    });
}

// Checks functions called under rpc/, by POST with an object of named arguments or by GET with
// query parameters. The function is found by its name and the set of keys: a=2 alone answers 12,
// as b then defaults to 10, while an extra key zz matches nothing and gives 404. The result type
// sets the form of the body: a bare value for a scalar, including null, an array of rows for a
// set, and an empty 204 for void.
TEST_F(RestProtocol, Procedures)
{
    // GET is accepted for a stable function but answers 405 for a volatile one, since a GET should
    // not change data; DELETE gets 405 too. A raised exception gives 400 with its message, detail
    // and hint, and a PT code picks the status itself, so PT402 answers 402. The teapot function
    // sets status, header and body through its error, and a similar error that is not JSON turns
    // into 500. The read after mark_all_read shows one row, as Member1 sees just its own.
    run({
        {"named arguments",
         Who::Anon,
         {"POST", "rpc/add_numbers", {}, {}, R"({"a":2,"b":3})"},
         {200, {}, "5"}},
        {"an omitted argument takes its default",
         Who::Anon,
         {"POST", "rpc/add_numbers", {}, {}, R"({"a":2})"},
         {200, {}, "12"}},
        {"a key set that matches no function",
         Who::Anon,
         {"POST", "rpc/add_numbers", {}, {}, R"({"a":2,"zz":1})"},
         {404, {}, nullptr}},
        {"unknown function",
         Who::Anon,
         {"POST", "rpc/no_such_fn", {}, {}, "{}"},
         {404,
          {},
          R"({"code":"PGRST202","message":"Could not find the function public.no_such_fn() in the schema cache","details":"Searched for the function public.no_such_fn without parameters, but no matches were found in the schema cache.","hint":null})"}},
        {"void answers 204",
         Who::Member1,
         {"POST", "rpc/mark_all_read", {}, {}, "{}"},
         {204, {}, ""},
         Call{"GET", "notifications", {{"select", "is_read"}}},
         R"([{"is_read":true}])"},
        {"set-returning function",
         Who::Anon,
         {"POST", "rpc/titles_by_category", {}, {}, R"({"p_category_id":")" CAT2 R"("})"},
         {200,
          {},
          R"([{"id":")" T2
          R"(","title":"Beta, Gamma (2nd) ed","author":"O\"Brien","price":12.50,"category_id":")" CAT2
          R"("}])"}},
        {"jsonb result",
         Who::Anon,
         {"POST", "rpc/copy_summary", {}, {}, R"({"p_accession_number":"A-1"})"},
         {200, {}, R"({"accession_number":"A-1","status":"AVAILABLE"})"}},
        {"scalar text, and a null result",
         Who::Anon,
         {"POST", "rpc/category_code", {}, {}, R"({"p_category_id":")" CAT1 R"("})"},
         {200, {}, R"("GEN")"}},
        {"null result",
         Who::Anon,
         {"POST", "rpc/category_code", {}, {}, R"({"p_category_id":"00000000-0000-0000-0000-000000000000"})"},
         {200, {}, "null"}},
        {"RAISE EXCEPTION becomes P0001",
         Who::Member1,
         {"POST", "rpc/refuse", {}, {}, R"({"p_reason":"it's \"odd\"; --"})"},
         {400,
          {},
          R"({"code":"P0001","message":"Refused: it's \"odd\"; --","details":"the detail","hint":"the hint"})"}},
        {"custom status",
         Who::Member1,
         {"POST", "rpc/pay_first", {}, {}, "{}"},
         {402, {}, R"({"code":"PT402","message":"Payment required","details":null,"hint":null})"}},
        {"a raised error with its own status, headers and body",
         Who::Anon,
         {"POST", "rpc/teapot", {}, {}, "{}"},
         {418,
          {{"X-Kind", "teapot"}},
          R"({"code":"T1","message":"Short and stout","details":"d","hint":null})"}},
        {"a raised error that is not JSON",
         Who::Anon,
         {"POST", "rpc/broken_raise", {}, {}, "{}"},
         {500, {}, nullptr}},
        {"privilege refusal, signed in",
         Who::Member1,
         {"POST", "rpc/staff_only", {}, {}, "{}"},
         {403, {}, nullptr}},
        {"privilege refusal, anon", Who::Anon, {"POST", "rpc/staff_only", {}, {}, "{}"}, {401, {}, nullptr}},
        {"GET of a stable function",
         Who::Anon,
         {"GET", "rpc/add_numbers", {{"a", "1"}, {"b", "1"}}},
         {200, {}, "2"}},
        {"GET of a volatile function", Who::Anon, {"GET", "rpc/mark_all_read", {}}, {405, {}, nullptr}},
        {"other verbs", Who::Anon, {"DELETE", "rpc/add_numbers", {}}, {405, {}, nullptr}},
        {"a bad argument value",
         Who::Anon,
         {"POST", "rpc/category_code", {}, {}, R"({"p_category_id":"x"})"},
         {400, {}, nullptr}},
        {"a body that is not an object",
         Who::Anon,
         {"POST", "rpc/add_numbers", {}, {}, "[1]"},
         {400, {}, nullptr}},
    });
}

// A table created after the catalogue was read is found on first use.
TEST_F(RestProtocol, CatalogueReloadsOnUnknownNames)
{
    // Makes sure the catalogue has been read before the counter is sampled, so that a first load
    // is not charged to the unknown names.
    run({{"warm the cache",
          Who::Anon,
          {"GET", "categories", {{"select", "code"}, {"limit", "1"}}},
          {200, {}, nullptr}}});
    // unknown names in a burst read the catalogue at most once per interval
    std::uint64_t before = gw::rest::catalogLoads();
    // Forty misses in a row: if each caused a reload, the counter would rise by forty. The check
    // assumes that the burst fits into one reload interval.
    std::vector<Case> unknown;
    for (int i = 0; i < 40; ++i)
        unknown.push_back({"unknown table", Who::Anon, {"GET", "no_such_table", {}}, {404, {}, nullptr}});
    run(unknown);
    // The counter is cumulative, so the difference is what counts. One load is allowed because the
    // first miss may find that the interval has already passed.
    EXPECT_LE(gw::rest::catalogLoads() - before, 1u);

    // Runs outside a case, so it is committed and later requests can see it. The grant is needed
    // because the cases below read the table as anon.
    gwtest::exec(
        conn_,
        "CREATE TABLE shelves (id integer PRIMARY KEY, label text); INSERT INTO shelves VALUES (1, 'S1');"
        "GRANT SELECT ON shelves TO anon");
    // a table created since is found once the interval has passed
    std::this_thread::sleep_for(gw::rest::kMinReloadInterval + std::chrono::milliseconds(100));
    // This is the first request to name shelves. The wait above is slightly longer than the
    // interval, so a reload during the burst no longer holds back the one needed here.
    run({{"new table", Who::Anon, {"GET", "shelves", {}}, {200, {}, R"([{"id":1,"label":"S1"}])"}}});
    // a column that went away is refused by the database once, then by the fresh catalogue
    gwtest::exec(conn_, "ALTER TABLE shelves DROP COLUMN label");
    // The order of these cases matters. For the first, the cached catalogue still lists label, so
    // the database is what refuses it, and the body is left unchecked. That failure has to refresh
    // the catalogue, after which the second case expects the exact message. The last names no
    // columns and must return id alone.
    run({{"dropped column", Who::Anon, {"GET", "shelves", {{"select", "label"}}}, {400, {}, nullptr}},
         {"dropped column, fresh catalogue",
          Who::Anon,
          {"GET", "shelves", {{"select", "label"}}},
          {400,
           {},
           R"({"code":"42703","message":"column shelves.label does not exist","details":null,"hint":null})"}},
         {"the rest still reads", Who::Anon, {"GET", "shelves", {}}, {200, {}, R"([{"id":1}])"}}});
}

} // namespace
