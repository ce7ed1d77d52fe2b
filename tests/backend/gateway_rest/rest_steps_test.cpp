// The pure steps of a table request: the plan read from the request and the
// answer built from the plan and a statement's result, without a database.

#include "core/rest_steps.h"

#include <gtest/gtest.h>

using namespace gw::rest;

namespace {

// The name must match exactly, case included. The marker for a missing header keeps it distinct
// from one sent with an empty value.
std::string headerOf(const Response &r, const std::string &name)
{
    for (auto &[k, v] : r.headers)
        if (k == name)
            return v;
    return "<absent>";
}

// The range header is set only when one is given, so the other cases run with no such header at
// all.
Request get(std::string method, std::string query = {}, std::string range = {})
{
    Request r;
    r.method = std::move(method);
    r.query = std::move(query);
    if (!range.empty())
        r.headers["range"] = std::move(range);
    return r;
}

// Stands in for what a statement returned: n rows on the page and total for the count. The
// inserted field keeps its default, and the upsert cases set it themselves.
Result rows(std::int64_t n, std::int64_t total = 0, std::string body = "[]")
{
    Result r;
    r.rows = n;
    r.total = total;
    r.totalNull = false;
    r.bodyNull = false;
    r.body = std::move(body);
    return r;
}

TEST(RestSteps, ReadAnswersFromPlanAndResult)
{
    struct Case {
        const char *name;
        Request req;
        const char *prefer;
        bool singular;
        Result result;
        int status;
        // The range runs from the offset to offset + rows - 1, so two rows at offset 4 give "4-5".
        // After the slash comes the total, or "*" when no count was asked for.
        const char *contentRange;
        // nullptr means the body is not compared, as for the error answers.
        const char *body;
    } cases[] = {
        {"a page of rows", get("GET", "limit=2&offset=4"), "", false, rows(2, 0, "[1,2]"), 200, "4-5/*",
         "[1,2]"},
        {"counted and partial", get("GET", "limit=2"), "count=exact", false, rows(2, 7, "[1,2]"), 206,
         "0-1/7", "[1,2]"},
        {"counted and whole", get("GET"), "count=exact", false, rows(3, 3, "[1,2,3]"), 200, "0-2/3",
         "[1,2,3]"},
        {"no rows", get("GET"), "", false, rows(0), 200, "*/*", "[]"},
        {"the Range header pages", get("GET", "", "10-14"), "", false, rows(5), 200, "10-14/*", "[]"},
        {"an offset past the count", get("GET", "offset=9"), "count=exact", false, rows(0, 3), 416, "*/3",
         nullptr},
        {"HEAD has no body", get("HEAD"), "count=exact", false, rows(1, 1, "x"), 200, "0-0/1", ""},
        {"one object", get("GET"), "", true, rows(1, 0, "{}"), 200, "0-0/*", "{}"},
        {"one object of two rows", get("GET"), "", true, rows(2), 406, "<absent>", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Query q = parseQuery(c.req.query);
        // The plan carries all that the answer needs from the request; readResponse gets nothing
        // else but the result.
        ReadPlan plan = planRead(c.req, q, parsePrefer(c.prefer), c.singular);
        Response r = readResponse(plan, c.result);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(headerOf(r, "Content-Range"), c.contentRange);
        if (c.body) {
            EXPECT_EQ(r.body, c.body);
        }
    }
    // a Range whose end is before its start is refused at planning
    EXPECT_THROW(planRead(get("GET", "", "5-2"), parseQuery(""), {}, false), ApiError);
}

TEST(RestSteps, WritesArePlannedWithoutTheDatabaseWhereNothingIsWritten)
{
    Request emptyInsert = get("POST");
    emptyInsert.body = "[]";
    WritePlan p = planWrite(emptyInsert, parseQuery(""), parsePrefer("return=representation"), false);
    // An answer already in the plan means no statement has to run. The check is fatal because the
    // optional is dereferenced next.
    ASSERT_TRUE(p.answered);
    EXPECT_EQ(p.answered->status, 201);
    EXPECT_EQ(p.answered->body, "[]");

    Request emptyPatch = get("PATCH");
    emptyPatch.body = "{}";
    // Without a wish for the rows, a change of nothing answers 204, as a minimal update does.
    p = planWrite(emptyPatch, parseQuery(""), {}, false);
    ASSERT_TRUE(p.answered);
    EXPECT_EQ(p.answered->status, 204);

    Request limitedDelete = get("DELETE", "limit=1");
    // A limit on a delete is refused at planning, before anything could be removed.
    EXPECT_THROW(planWrite(limitedDelete, parseQuery(limitedDelete.query), {}, false), ApiError);
    Request badJson = get("POST");
    badJson.body = "{";
    EXPECT_THROW(planWrite(badJson, parseQuery(""), {}, false), ApiError);
}

TEST(RestSteps, WriteAnswersFromPlanAndResult)
{
    auto plan = [](const char *method, const char *prefer, bool singular = false) {
        Request r = get(method);
        // One side has to be a std::string so that the text is compared and not two pointers. The
        // body gives POST and PATCH something to write, since an empty one would be answered at
        // planning.
        r.body = method == std::string("DELETE") ? "" : "{\"a\":1}";
        return planWrite(r, parseQuery(""), parsePrefer(prefer), singular);
    };
    // Both results hold one row, so the inserted count alone decides between 200 for a merged row
    // and 201 for a new one.
    Result merged = rows(1, 0, "[{}]");
    merged.inserted = 0;
    Result inserted = rows(1, 0, "[{}]");
    inserted.inserted = 1;
    struct Case {
        const char *name;
        WritePlan plan;
        Result result;
        int status;
        const char *contentRange;
        const char *applied;
    } cases[] = {
        {"insert", plan("POST", ""), rows(1), 201, "*/*", "<absent>"},
        {"upsert that updated", plan("POST", "resolution=merge-duplicates"), merged, 200, "*/*",
         "resolution=merge-duplicates"},
        {"upsert that inserted", plan("POST", "resolution=merge-duplicates"), inserted, 201, "*/*",
         "resolution=merge-duplicates"},
        {"ignored duplicate", plan("POST", "resolution=ignore-duplicates"), rows(0), 200, "*/*",
         "resolution=ignore-duplicates"},
        {"update, minimal", plan("PATCH", ""), rows(3), 204, "<absent>", "<absent>"},
        {"update with rows", plan("PATCH", "return=representation"), rows(3), 200, "0-2/*",
         "return=representation"},
        {"delete of nothing with rows", plan("DELETE", "return=representation"), rows(0), 200, "*/*",
         "return=representation"},
        {"one object of none", plan("PATCH", "return=representation", true), rows(0), 406, "<absent>",
         "<absent>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Response r = writeResponse(c.plan, c.result);
        EXPECT_EQ(r.status, c.status) << r.body;
        EXPECT_EQ(headerOf(r, "Content-Range"), c.contentRange);
        EXPECT_EQ(headerOf(r, "Preference-Applied"), c.applied);
    }
}

} // namespace
