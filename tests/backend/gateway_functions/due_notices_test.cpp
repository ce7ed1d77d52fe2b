// The due-date reminder job, run in this process against the test cluster
// with its clock set.
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/asio/io_context.hpp>

#include "gw_types.h"
#include "jobs/due_notice_job.h"
#include "local_backend.h"

using pagora::test::LocalBackend;

namespace {

LocalBackend &backend()
{
    return LocalBackend::instance();
}

// The gateway's own login role on the test cluster.
std::string gatewayConninfo()
{
    auto &b = backend();
    // The setting may hold several directories separated by commas, and the connection string
    // needs one.
    std::string dir = b.sql("SELECT current_setting('unix_socket_directories')")[0];
    std::string port = b.sql("SELECT current_setting('port')")[0];
    // Takes the text before the first comma. Without a comma `find` gives npos and `substr`
    // returns the whole setting.
    return "host=" + dir.substr(0, dir.find(',')) + " port=" + port + " dbname=pagora user=authenticator";
}

// The runs are told this time instead of reading the real clock, and due dates are written as
// offsets from it.
const std::int64_t T = 1893456000; // 2030-01-01T00:00:00Z
constexpr std::int64_t kHour = 3600;

// Rows that the loans of these tests share. `copies` counts the book copies made so far and
// supplies the next accession number.
struct Library {
    std::string admin, category, title;
    int copies = 0;
};

Library &library()
{
    // Built on the first call and kept until the program ends, so the category and title are
    // inserted once and the copy counter runs on from test to test.
    static Library *l = [] {
        auto *x = new Library;
        auto &b = backend();
        x->admin = b.createUser("dnadmin01", "ADMIN").id;
        x->category =
            b.sql("INSERT INTO public.categories (code, name) VALUES ('DUE', 'Due tests') RETURNING id")[0];
        x->title = b.sql(
            "INSERT INTO public.book_titles (title, author, category_id) VALUES ('Optics', 'Hecht', $1) "
            "RETURNING id",
            {x->category})[0];
        return x;
    }();
    return *l;
}

// A loan of a fresh copy; `due` is unix seconds or 0 for none.
std::string loan(const std::string &userId, std::int64_t due, const std::string &status = "ACTIVE")
{
    auto &l = library();
    auto &b = backend();
    // Increments before use, giving DUE-1, DUE-2 and so on, so each loan gets a copy of its own.
    std::string acc = "DUE-" + std::to_string(++l.copies);
    b.sql("INSERT INTO public.book_copies (accession_number, title_id) VALUES ($1, $2)", {acc, l.title});
    // The parameters are sent as text, hence the casts. A due value of 0 is stored as NULL, and a
    // return date is set only when the status is RETURNED.
    return b.sql(
        "INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, due_date, status, "
        "return_date) "
        "VALUES ($1, $2, $3, CASE WHEN $4::bigint = 0 THEN NULL ELSE to_timestamp($4::bigint) END, $5, "
        "CASE WHEN $5 = 'RETURNED' THEN now() END) RETURNING id",
        {acc, userId, l.admin, std::to_string(due), status})[0];
}

// "<type> <loan id>" of the member's notifications, sorted.
std::vector<std::string> notices(const std::string &userId)
{
    auto rows = backend().sql(
        "SELECT type || ' ' || (data->>'loan_id') FROM public.notifications WHERE user_id = $1", {userId});
    // The query sets no order, so the rows are sorted to make them comparable with a fixed list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Puts an expected list in the same order as `notices`. The loan ids come from the database, so
// the order cannot be written down beforehand.
std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Bundles a job with what it needs. Members are destroyed in reverse order, so the job goes before
// the settings and the io_context it was built with. The last test changes `settings` after
// construction and expects the next run to follow the change.
struct Job {
    boost::asio::io_context ioc;
    gw::Settings settings;
    std::unique_ptr<gw::jobs::DueNoticeJob> job;
    Job()
    {
        settings.conninfo = gatewayConninfo();
        job = std::make_unique<gw::jobs::DueNoticeJob>(ioc, settings);
    }
};

} // namespace

// Walks one set of loans through several run times. `runOnce` returns the number of new notices,
// so a repeated run must return 0.
TEST(DueNotices, EachLoanAndDueDateIsRemindedOncePerKind)
{
    auto &b = backend();
    auto s1 = b.createUser("2025lib801", "STUDENT").id;
    auto s2 = b.createUser("2025lib802", "STUDENT").id;
    auto fac = b.createUser("fac801", "FACULTY").id;
    auto gone = b.createUser("2025lib803", "STUDENT", false).id;
    std::string soon = loan(s1, T + 12 * kHour);
    std::string later = loan(s1, T + 30 * kHour);
    std::string late = loan(s2, T - kHour);
    loan(fac, 0);                    // faculty: no due date
    loan(gone, T + kHour);           // inactive account
    loan(s2, T + kHour, "RETURNED"); // already back

    Job j;
    // Two notices: the loan due in 12 hours and the one an hour late. The loan due in 30 hours is
    // still too far off, and the last three loans must be left out.
    EXPECT_EQ(j.job->runOnce(T), 2);
    EXPECT_EQ(notices(s1), (std::vector<std::string>{"DUE_SOON " + soon}));
    EXPECT_EQ(notices(s2), (std::vector<std::string>{"OVERDUE " + late}));
    EXPECT_TRUE(notices(fac).empty());
    EXPECT_TRUE(notices(gone).empty());

    // The next hour writes nothing new.
    EXPECT_EQ(j.job->runOnce(T + kHour), 0);

    // Thirteen hours on: the first loan is overdue, the second due soon.
    EXPECT_EQ(j.job->runOnce(T + 13 * kHour), 2);
    // At T+13h the loan due at T+12h is an hour late and the one due at T+30h has 17 hours left.
    // The earlier DUE_SOON row stays beside the new OVERDUE one.
    EXPECT_EQ(notices(s1), sorted({"DUE_SOON " + soon, "DUE_SOON " + later, "OVERDUE " + soon}));
    EXPECT_EQ(j.job->runOnce(T + 14 * kHour), 0);

    // A renewal moves the due date: a new date is reminded again.
    b.sql("UPDATE public.loans SET due_date = to_timestamp($2::bigint) WHERE id = $1",
          {late, std::to_string(T + 20 * kHour)});
    // The new date is six hours ahead of this run, so the notice is DUE_SOON, although the same
    // loan was already reported as OVERDUE for its old date.
    EXPECT_EQ(j.job->runOnce(T + 14 * kHour), 1);
    EXPECT_EQ(notices(s2), sorted({"DUE_SOON " + late, "OVERDUE " + late}));
}

TEST(DueNotices, TheKeyDoesNotDependOnTheSessionTimeZone)
{
    auto &b = backend();
    auto s = b.createUser("2025lib804", "STUDENT").id;
    std::string id = loan(s, T + 2 * kHour);
    Job j;
    // The count covers the whole database. Loans left by the test above already have their notices
    // for these dates, so only the new loan is counted.
    EXPECT_EQ(j.job->runOnce(T), 1);
    // Rebuilds the key from the loan row: kind, loan id and due date, with the date written in UTC
    // and `+00` added by hand. In PostgreSQL's default date style the last part here is 2030-01-01
    // 02:00:00+00.
    EXPECT_EQ(b.sql("SELECT dedup_key FROM public.notifications WHERE user_id = $1", {s})[0],
              b.sql("SELECT 'DUE_SOON:' || id || ':' || (due_date AT TIME ZONE 'UTC')::text || '+00' FROM "
                    "public.loans "
                    "WHERE id = $1",
                    {id})[0]);
    // Another caller in another zone finds the same key and writes nothing.
    EXPECT_EQ(b.sql("SELECT set_config('TimeZone', 'Asia/Kolkata', false), "
                    "app_private.generate_due_notices(to_timestamp($1::bigint))",
                    {std::to_string(T)})
                  .size(),
              1u);
    // The call under the other time zone must not have added a second row for the same loan and
    // date.
    EXPECT_EQ(b.sql("SELECT count(*) FROM public.notifications WHERE user_id = $1", {s})[0], "1");
}

TEST(DueNotices, TheSettingsClockIsNowAndAnUnreachableDatabaseIsReported)
{
    auto &b = backend();
    auto s = b.createUser("2025lib805", "STUDENT").id;
    loan(s, T + 5 * kHour);
    Job j;
    // Calling `runOnce` without a time must take it from this clock. The loan is due five hours
    // after T, so one notice shows that T was used.
    j.settings.clock = [] { return T; };
    EXPECT_EQ(j.job->runOnce(), 1);
    EXPECT_EQ(notices(s).size(), 1u);

    Job broken;
    // A host that begins with a slash is a socket directory to libpq, and this one does not exist,
    // so connecting fails without a network.
    broken.settings.conninfo = "host=/nonexistent dbname=pagora user=authenticator connect_timeout=2";
    // A failed run gives nullopt, which callers can tell apart from 0, a run that worked and found
    // nothing to write.
    EXPECT_EQ(broken.job->runOnce(T), std::nullopt);
}
