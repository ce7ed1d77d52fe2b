// What the query builder puts on the wire, and how it reads answers, without a network.
#include "async/exception.h"
#include "backend_client/supabase.h"
#include "test_app.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace pagora::backend;

namespace {

using Pairs = QList<QPair<QString, QString>>;

// One row of the request table. The query is made by a function so that each row is built against
// the fixture's client when the loop reaches it.
struct Shape {
    const char *name;
    std::function<QueryBuilder(SupabaseClient &)> build;
    QByteArray method;
    QString path;
    // An ordered list rather than a map, because one column may appear twice and the order of
    // parameters is compared too.
    Pairs query;
    QByteArray prefer; // empty: no Prefer header
    QByteArray accept;
    QByteArray body; // empty: no body
};

class RequestBuilding : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApp(); }
    // Nothing is sent to this address; the tests stop at the built request or feed in an answer by
    // hand. The options are given by position, so they depend on the field order of ClientOptions.
    SupabaseClient client{QStringLiteral("http://127.0.0.1:9/"), QStringLiteral("anon-key"),
                          ClientOptions{std::make_shared<MemorySessionStore>(), true, false, 1000, {}}};
};

const QString kUid = QStringLiteral("6f1c7a3e-0000-4000-8000-000000000001");

// Text that is not a JSON object gives an empty object without an error, so a typing mistake in a
// row shows up as a body mismatch.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST_F(RequestBuilding, QueryShapesTheScreensUse)
{
    // Holds a comma and parentheses, which would split or close the or-list if they were not
    // inside double quotes.
    const QString search = quoteFilterValue(QStringLiteral("%a,b (c)%"));
    const std::vector<Shape> shapes = {
        {"profile at most one row",
         [](SupabaseClient &c) {
             // The spaces in the column list vanish on the wire. maybeSingle() keeps the ordinary
             // Accept type, so the limit of one row is enforced when the answer is read, not by
             // the server.
             return c.from("profiles")
                 .select("id, library_id, full_name, role, department, batch_year, is_active, "
                         "requires_password_change")
                 .eq("id", kUid)
                 .maybeSingle();
         },
         "GET",
         "/rest/v1/profiles",
         {{"select", "id,library_id,full_name,role,department,batch_year,is_active,requires_password_change"},
          {"id", "eq." + kUid}},
         "",
         "application/json",
         ""},
        {"catalogue page: inner embed, quoted or, order with nulls, range, exact count",
         [search](SupabaseClient &c) {
             // Both ends of range() are included: 20 to 39 gives offset 20 and limit 39 - 20 + 1 =
             // 20. The or_() call adds the outer parentheses itself, and nullsFirst = false is
             // written out as nullslast.
             return c.from("book_copies")
                 .select("*, book_titles!inner(id,title,categories(id,code))", {Count::exact})
                 .eq("book_titles.category_id", "cat-1")
                 .or_(QStringLiteral("accession_number.ilike.%1,location.ilike.%1").arg(search))
                 .order("accession_number", {.ascending = false, .nullsFirst = false})
                 .range(20, 39);
         },
         "GET",
         "/rest/v1/book_copies",
         {{"select", "*,book_titles!inner(id,title,categories(id,code))"},
          {"book_titles.category_id", "eq.cat-1"},
          {"or", "(accession_number.ilike.\"%a,b (c)%\",location.ilike.\"%a,b (c)%\")"},
          {"order", "accession_number.desc.nullslast"},
          {"offset", "20"},
          {"limit", "20"}},
         "count=exact",
         "application/json",
         ""},
        {"count only",
         [](SupabaseClient &c) {
             // The head option turns the request into HEAD, so the total has to come back in a
             // header. The boolean filter is written as the word false.
             return c.from("notifications")
                 .select("*", {.count = Count::exact, .head = true})
                 .eq("user_id", kUid)
                 .eq("is_read", false);
         },
         "HEAD",
         "/rest/v1/notifications",
         {{"select", "*"}, {"user_id", "eq." + kUid}, {"is_read", "eq.false"}},
         "count=exact",
         "application/json",
         ""},
        {"insert returning one object",
         [](SupabaseClient &c) {
             // Asking for columns after an insert switches Prefer from return=minimal to
             // return=representation. Unlike maybeSingle(), single() asks the server for one bare
             // object through the Accept type.
             return c.from("book_titles").insert(obj(R"({"title":"Dune"})")).select("id").single();
         },
         "POST",
         "/rest/v1/book_titles",
         {{"select", "id"}},
         "return=representation",
         "application/vnd.pgrst.object+json",
         R"({"title":"Dune"})"},
        {"insert of a list, nothing returned",
         [](SupabaseClient &c) {
             // The list goes out as one JSON array in a single request, and without select() no
             // rows are asked for in return.
             return c.from("notifications")
                 .insert(QJsonArray{obj(R"({"user_id":"u1"})"), obj(R"({"user_id":"u2"})")});
         },
         "POST",
         "/rest/v1/notifications",
         {},
         "return=minimal",
         "application/json",
         R"([{"user_id":"u1"},{"user_id":"u2"}])"},
        {"update by key",
         [](SupabaseClient &c) {
             // The changed fields travel in the body while the filter stays in the query, so the
             // two cannot be mixed up.
             return c.from("book_copies")
                 .update(obj(R"({"status":"LOST"})"))
                 .eq("accession_number", "GEN-01");
         },
         "PATCH",
         "/rest/v1/book_copies",
         {{"accession_number", "eq.GEN-01"}},
         "return=minimal",
         "application/json",
         R"({"status":"LOST"})"},
        {"delete by a quoted list",
         [](SupabaseClient &c) {
             // Each item is quoted, so the comma in A,1 does not split it, and the quote in B\"2
             // gets a backslash. A delete has no body.
             return c.from("book_copies").delete_().in("accession_number", QStringList{"A,1", "B\"2"});
         },
         "DELETE",
         "/rest/v1/book_copies",
         {{"accession_number", R"(in.("A,1","B\"2"))"}},
         "return=minimal",
         "application/json",
         ""},
        {"upsert on a column",
         [](SupabaseClient &c) {
             // The conflict column becomes a query parameter, while the merge rule is placed
             // before return=minimal in the same Prefer header.
             return c.from("notification_preferences")
                 .upsert(obj(R"({"user_id":"u1"})"), {.onConflict = "user_id"});
         },
         "POST",
         "/rest/v1/notification_preferences",
         {{"on_conflict", "user_id"}},
         "resolution=merge-duplicates,return=minimal",
         "application/json",
         R"({"user_id":"u1"})"},
        {"procedure with named parameters",
         [](SupabaseClient &c) {
             // The procedure name goes into the path and the arguments into the body. No Prefer
             // header is sent, unlike the table writes above.
             return c.rpc("issue_book", obj(R"({"p_accession_number":"GEN-01","p_target_user_id":"u1"})"));
         },
         "POST",
         "/rest/v1/rpc/issue_book",
         {},
         "",
         "application/json",
         R"({"p_accession_number":"GEN-01","p_target_user_id":"u1"})"},
        {"procedure without parameters sends an empty object",
         [](SupabaseClient &c) { return c.rpc("complete_password_change"); },
         "POST",
         "/rest/v1/rpc/complete_password_change",
         {},
         "",
         "application/json",
         "{}"},
        {"negated pattern twice on one column, null and instant filters",
         [](SupabaseClient &c) {
             // Two filters on one column must stay two parameters, since both conditions have to
             // hold. An empty QVariant becomes null. The instant is converted to UTC: midnight on
             // 5 March at an offset of 19800 seconds (5 h 30 min) is 18:30 on 4 March.
             return c.from("charges")
                 .select()
                 .not_("reason", "ilike", "%lost%")
                 .not_("reason", "ilike", "%damage%")
                 .is("settled_at", QVariant())
                 .gte("created_at", QDateTime(QDate(2025, 3, 5), QTime(0, 0), QTimeZone(19800)));
         },
         "GET",
         "/rest/v1/charges",
         {{"select", "*"},
          {"reason", "not.ilike.%lost%"},
          {"reason", "not.ilike.%damage%"},
          {"settled_at", "is.null"},
          {"created_at", "gte.2025-03-04T18:30:00.000Z"}},
         "",
         "application/json",
         ""},
        {"several orders, embedded order and limit",
         [](SupabaseClient &c) {
             // Repeated order() calls join into one comma-separated parameter in call order,
             // ascending by default. Naming a referenced table gives a separate parameter with
             // that prefix, so the limit of 5 for profiles does not collide with the outer limit
             // of 50.
             return c.from("library_opening_schedules")
                 .select("*, profiles:created_by_admin_id(full_name)")
                 .order("day_of_week")
                 .order("opening_time")
                 .order("full_name", {.referencedTable = "profiles"})
                 .limit(5, "profiles")
                 .limit(50);
         },
         "GET",
         "/rest/v1/library_opening_schedules",
         {{"select", "*,profiles:created_by_admin_id(full_name)"},
          {"order", "day_of_week.asc,opening_time.asc"},
          {"profiles.order", "full_name.asc"},
          {"profiles.limit", "5"},
          {"limit", "50"}},
         "",
         "application/json",
         ""},
    };

    for (const Shape &s : shapes) {
        // Adds the row's name to any failure inside this pass of the loop.
        SCOPED_TRACE(s.name);
        const RequestSpec spec = s.build(client).spec();
        EXPECT_EQ(spec.method, s.method);
        EXPECT_EQ(spec.path, s.path);
        EXPECT_EQ(spec.query, s.query);
        EXPECT_EQ(spec.header("Prefer"), s.prefer);
        EXPECT_EQ(spec.header("Accept"), s.accept);
        // A missing body and an empty one compare equal here; the Content-Type check below tells
        // them apart.
        EXPECT_EQ(spec.body.value_or(QByteArray()), s.body);
        // Content-Type must be present exactly when there is a body, so a GET, HEAD or DELETE
        // without one must not carry it.
        EXPECT_EQ(spec.header("Content-Type").isEmpty(), !spec.body.has_value());
    }
}

TEST_F(RequestBuilding, EveryKeyAndValueIsPercentEncoded)
{
    // The search text holds characters with a meaning of their own in an address: & would start a
    // new parameter, # would cut the query off, and + may be read as a space.
    const RequestSpec spec =
        client.from("profiles")
            .select("id, full_name")
            .or_(QStringLiteral("full_name.ilike.%1").arg(quoteFilterValue("%Ana & Bo=1+2#%")))
            .eq("library_id", "2026lib01")
            .spec();
    // Every reserved character inside a value is escaped, such as the comma as %2C, the quote as
    // %22 and + as %2B. The = and & that remain are the separators between names and values.
    EXPECT_EQ(spec.encodedQuery(), "select=id%2Cfull_name&or=%28full_name.ilike.%22%25Ana%20%26%20Bo%3D1%2B2%"
                                   "23%25%22%29&library_id=eq.2026lib01");
    // The address keeps that encoding (no re-normalisation by the URL type).
    const QUrl url = client.endpoint(spec.path, spec.encodedQuery());
    // The base address ends in a slash and the path begins with one, yet the result must contain
    // just one between them.
    EXPECT_EQ(url.toEncoded(), "http://127.0.0.1:9/rest/v1/profiles?" + spec.encodedQuery());
}

// Splits an or-list the way the server does: commas outside double quotes, with \" and \\ escapes.
QStringList splitOrItems(const QString &list)
{
    QStringList items;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        // Handled before the quote test so that an escaped quote does not end the quoted part.
        // Both characters are kept, and the index check stops a backslash at the very end from
        // reading past the text. For instance \"a\\\"b,c\",d splits into \"a\\\"b,c\" and d.
        if (quoted && c == QLatin1Char('\\') && i + 1 < list.size()) {
            current += c;
            current += list.at(++i);
            continue;
        }
        // The quote itself is still added to the item below, because unquote() looks for it.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            items << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last item has no comma after it, so it is added here; an empty list therefore gives one
    // empty item.
    items << current;
    return items;
}

// The value inside one quoted item, unescaped.
QString unquote(const QString &item)
{
    // Expects an item such as title.ilike.\"...\": reading starts after the first quote and stops
    // before the last character, which is taken to be the closing quote.
    const qsizetype start = item.indexOf(QLatin1Char('"'));
    QString out;
    for (qsizetype i = start + 1; i < item.size() - 1; ++i) {
        // Skips the backslash and takes the next character as it is, so an escaped quote or an
        // escaped backslash yields a single character.
        if (item.at(i) == QLatin1Char('\\'))
            ++i;
        out += item.at(i);
    }
    return out;
}

TEST(FilterText, TypedTextNeverChangesAnOrFilter)
{
    // Each entry tries to leave the quoted value in its own way: a comma, a closing parenthesis, a
    // quote, a trailing backslash, or a backslash placed before a quote. Plain and empty text are
    // there as ordinary cases.
    const QStringList typed = {
        "plain",           "a,b", "x),id.eq.(1", "say \"hi\"", "back\\slash\\", "\\\",title.eq.x",
        "dots.and:colons", "",
    };
    for (const QString &t : typed) {
        SCOPED_TRACE(t.toStdString());
        // The wildcards are added before quoting so that they end up inside the quotes along with
        // the typed text.
        const QString value = quoteFilterValue("%" + t + "%");
        const QStringList items = splitOrItems(QStringLiteral("title.ilike.%1,author.ilike.%1").arg(value));
        // More than two items would mean that typed text had added a condition; fewer would mean
        // that it had swallowed the comma between the two.
        ASSERT_EQ(items.size(), 2);
        EXPECT_TRUE(items.at(0).startsWith("title.ilike.\""));
        EXPECT_TRUE(items.at(1).startsWith("author.ilike.\""));
        // Undoing the quoting must give back the exact text, so nothing may be dropped or changed
        // to keep the filter intact.
        EXPECT_EQ(unquote(items.at(0)), "%" + t + "%");
    }
}

TEST(FilterText, HelpersTable)
{
    struct Case {
        QString got, want;
    };
    // The order of the two escapes matters. For 50% the pattern step gives 50\\%, and quoting then
    // doubles the backslash, so that after the server removes the quoting the pattern still holds
    // 50\\%. Select lists lose spaces and line breaks except inside double quotes, and list items
    // are quoted even when they are numbers.
    const Case cases[] = {
        {escapeLikePattern("50%_x\\y"), "50\\%\\_x\\\\y"},
        {escapeLikePattern("no wildcards"), "no wildcards"},
        {quoteFilterValue("%" + escapeLikePattern("50%") + "%"), "\"%50\\\\%%\""},
        {cleanSelectList("id, full_name,\n profiles!loans_user_id_fkey ( full_name )"),
         "id,full_name,profiles!loans_user_id_fkey(full_name)"},
        {cleanSelectList("\"my col\", a"), "\"my col\",a"},
        {filterValueText(true), "true"},
        {filterValueText(QVariant()), "null"},
        {filterValueText(42), "42"},
        {filterValueText(QDateTime(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc())),
         "2025-03-01T00:00:00.000Z"},
        {inListText(QVariantList{1, "b"}), "(\"1\",\"b\")"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.want);
}

// ---- reading answers ------------------------------------------------------

struct Answer {
    const char *name;
    std::function<QueryBuilder(SupabaseClient &)> build;
    int status;
    // Written as first-last/total, where a star stands for an unknown part; the count is taken
    // from the part after the slash.
    QByteArray contentRange;
    QByteArray body;
    QByteArray wantData; // compact JSON of the result's data
    std::optional<qint64> wantCount;
};

// Does the parsing that comes before QueryBuilder::interpret(), so that canned answers can be
// tried without a connection.
QueryResult interpretRaw(const RequestSpec &spec, int status, const QByteArray &range, const QByteArray &body)
{
    QJsonParseError err{};
    // QJsonDocument accepts only an array or object at the top level, so the body is wrapped in
    // brackets and the first element taken out again. That lets a bare \"GEN-08\" or null be read
    // like any other answer.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    // An empty body would turn into a valid empty array, so it is ruled out separately and
    // reported as not parsed.
    const bool ok = !body.trimmed().isEmpty() && err.error == QJsonParseError::NoError;
    return QueryBuilder::interpret(spec, status, range, ok ? doc.array().at(0) : QJsonValue(), ok, body);
}

QByteArray compact(const QJsonValue &v)
{
    // Uses the same wrapping in the other direction: the value is written as a one-element array,
    // then the first and last characters are cut off, so null becomes [null] and then null.
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

TEST_F(RequestBuilding, AnswersBecomeResults)
{
    // The requested range starts at row 40 while the answers below give a total of 45, so the same
    // query serves for a page with rows, an empty one and one past the end.
    auto page = [](SupabaseClient &c) {
        return c.from("book_copies").select("*", {Count::exact}).range(40, 59);
    };
    auto one = [](SupabaseClient &c) { return c.from("profiles").select().eq("id", "x").maybeSingle(); };
    // A 416 answer is read as an empty page with its total, not as an error, so paging too far
    // still reports 45. A total of * gives no count. For maybeSingle() an empty list becomes null
    // and a list of one becomes the object itself, while an empty body gives null data.
    const std::vector<Answer> answers = {
        {"page with total", page, 206, "0-1/45", R"([{"a":1},{"a":2}])", R"([{"a":1},{"a":2}])", 45},
        {"page past the end: 416", page, 416, "*/45",
         R"({"code":"PGRST103","message":"Requested range not satisfiable","details":null,"hint":null})",
         "[]", 45},
        {"page at the end: empty with total", page, 200, "*/45", "[]", "[]", 45},
        {"unknown total", page, 200, "0-1/*", R"([{"a":1}])", R"([{"a":1}])", std::nullopt},
        {"count only",
         [](SupabaseClient &c) {
             // The second positional value asks for a head request, so there is no body: data is
             // null and the 7 comes from the range header alone.
             return c.from("loans").select("*", {Count::exact, true});
         },
         200, "*/7", "", "null", 7},
        {"no row", one, 200, "*/*", "[]", "null", std::nullopt},
        {"one row", one, 200, "0-0/*", R"([{"id":"x"}])", R"({"id":"x"})", std::nullopt},
        {"void procedure", [](SupabaseClient &c) { return c.rpc("cancel_reservation"); }, 204, "", "", "null",
         std::nullopt},
        {"scalar procedure", [](SupabaseClient &c) { return c.rpc("generate_accession_number"); }, 200, "",
         "\"GEN-08\"", "\"GEN-08\"", std::nullopt},
        {"null procedure result", [](SupabaseClient &c) { return c.rpc("preview_next_accession_number"); },
         200, "", "null", "null", std::nullopt},
    };
    for (const Answer &a : answers) {
        SCOPED_TRACE(a.name);
        const QueryResult r = interpretRaw(a.build(client).spec(), a.status, a.contentRange, a.body);
        EXPECT_EQ(compact(r.data), a.wantData);
        EXPECT_EQ(r.count, a.wantCount);
    }
}

struct Refusal {
    const char *name;
    std::function<QueryBuilder(SupabaseClient &)> build;
    int status;
    QByteArray body;
    QString wantText; // toString() of the raised error
};

TEST_F(RequestBuilding, RefusalsBecomeErrorsWithTheirDisplayForm)
{
    auto one = [](SupabaseClient &c) {
        return c.from("profiles").select().eq("library_id", "x").maybeSingle();
    };
    auto rows = [](SupabaseClient &c) { return c.from("profiles").select(); };
    // Details given as JSON are printed in compact form, and absent fields appear as the word
    // null. A status of 300 counts as a refusal as well. Two rows for maybeSingle() raise an error
    // although the server answered 200, and a body that is not JSON becomes the message on a
    // failure status but a FormatException on success.
    const std::vector<Refusal> refusals = {
        {"procedure refusal", [](SupabaseClient &c) { return c.rpc("issue_book"); }, 400,
         R"({"code":"P0001","message":"Copy is not available","details":null,"hint":null})",
         "PostgrestException(message: Copy is not available, code: P0001, details: null, hint: null)"},
        {"details and hint as objects and text", rows, 300,
         R"({"code":"PGRST201","message":"Could not embed","details":[{"cardinality":"many-to-one"}],"hint":"Try changing"})",
         R"(PostgrestException(message: Could not embed, code: PGRST201, details: [{"cardinality":"many-to-one"}], hint: Try changing))"},
        {"two rows where at most one was asked for", one, 200, R"([{"id":1},{"id":2}])",
         "PostgrestException(message: Cannot coerce the result to a single JSON object, code: PGRST116, "
         "details: The result contains 2 rows, hint: null)"},
        {"gateway refusal without code", rows, 401, R"({"message":"Invalid API key"})",
         "PostgrestException(message: Invalid API key, code: null, details: null, hint: null)"},
        {"non-JSON error page", rows, 502, "<html>Bad gateway</html>",
         "PostgrestException(message: <html>Bad gateway</html>, code: null, details: null, hint: null)"},
        {"malformed success", rows, 200,
         "[{\"a\":", "FormatException: The backend's answer is not JSON: [{\"a\":"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        try {
            interpretRaw(r.build(client).spec(), r.status, "", r.body);
            // Reached when interpretRaw() returned normally; without it, a refusal that is wrongly
            // accepted would pass unnoticed.
            ADD_FAILURE() << "no error raised";
        } catch (const BackendException &e) {
            // Caught by reference to the base class, so toString() still gives the text of the
            // concrete error.
            EXPECT_EQ(e.toString(), r.wantText);
            EXPECT_EQ(pagora::errorText(e), r.wantText);
            // Errors raised while reading a 200 answer do not stand for a refusal by the server,
            // so their status is left unchecked.
            if (r.status != 200) {
                EXPECT_EQ(e.status(), r.status);
            }
        }
    }
}

TEST(ErrorText, DisplayFormsOtherScreensMatchOn)
{
    const AuthException auth(QStringLiteral("Invalid login credentials"), 400,
                             QStringLiteral("invalid_credentials"));
    EXPECT_EQ(
        auth.toString(),
        "AuthException(message: Invalid login credentials, statusCode: 400, code: invalid_credentials)");
    // message() gives the bare text for display, while toString() adds the type name, status and
    // code.
    EXPECT_EQ(auth.message(), "Invalid login credentials");

    // A function that is not deployed: the text carries both "404" and "NOT_FOUND".
    const FunctionException missing(
        404,
        QJsonDocument::fromJson(R"({"code":"NOT_FOUND","message":"Requested function was not found"})")
            .object(),
        QStringLiteral("Not Found"));
    EXPECT_EQ(
        missing.toString(),
        R"(FunctionException(status: 404, details: {"code":"NOT_FOUND","message":"Requested function was not found"}, reasonPhrase: Not Found))");
    // Status 0 goes with a request that got no answer. Details given as plain text are printed
    // without quotes, and a null reason is printed as the word null.
    const FunctionException offline(0, QStringLiteral("Connection refused"), QString());
    EXPECT_EQ(offline.toString(),
              "FunctionException(status: 0, details: Connection refused, reasonPhrase: null)");
    // The type name stays in front for this kind of error, so code that looks for NetworkException
    // in the stripped text still finds it.
    EXPECT_EQ(pagora::stripExceptionPrefix(NetworkException("Connection refused").toString()),
              "NetworkException: Connection refused");
}

} // namespace
