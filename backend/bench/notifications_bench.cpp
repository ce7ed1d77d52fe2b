// Notification feed benchmark: seeds members and notifications on a throwaway local backend and
// times, through the gateway as a signed-in administrator, one feed page (unfiltered, with each
// filter and with a search), the counters and a broadcast to all members through the procedure
// and through one array insert. Prints p50 and p95 in milliseconds.
//
//   pagora-notifications-bench [--members N] [--notifications N] [--runs N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "local_backend.h"

using Clock = std::chrono::steady_clock;
using pagora::test::LocalBackend;

namespace {

// p50 and p95 are samples picked from the sorted run times, not averages or interpolated values.
struct Figures {
    double p50 = 0;
    double p95 = 0;
};

// Calls once with -1 untimed, then with 0 to runs - 1, timing each call, so a callback can build a
// distinct request from its index. runs must be at least 1, because the percentiles index into the
// samples.
Figures measure(int runs, const std::function<void(int)> &once)
{
    std::vector<double> ms;
    once(-1); // warm-up
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        once(i);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // Picks the sample nearest to quantile q. With 30 runs, 0.5 gives 0.5 * 29 + 0.5 = 15, so
    // ms[15], and 0.95 gives 28.05, so ms[28], the second slowest. With 5 runs, 0.95 gives 4.3, so
    // ms[4], the slowest.
    auto at = [&](double q) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(q * (ms.size() - 1) + 0.5))];
    };
    return {at(0.5), at(0.95)};
}

// The p95 alone decides the verdict, and a value equal to the limit passes. SLOW is only printed;
// it does not change the exit code.
void print(const char *name, Figures f, double limit)
{
    std::printf("%-44s p50 %8.1f ms   p95 %8.1f ms   (limit %.0f ms) %s\n", name, f.p50, f.p95, limit,
                f.p95 <= limit ? "ok" : "SLOW");
}

int argument(int argc, char **argv, const std::string &name, int fallback)
{
    // Stops one short of the end so that argv[i + 1] is a real value. The first match wins, and
    // atoi turns text without a leading number into 0.
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// Ends the whole run on an answer outside 200 to 299, so that a quickly refused request cannot
// pass for a fast sample.
void expectOk(const pagora::test::HttpReply &r, const char *what)
{
    if (r.status < 200 || r.status >= 300) {
        std::fprintf(stderr, "%s failed: %d %s\n", what, r.status, r.body.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const int members = argument(argc, argv, "--members", 5000);
    const int notifications = argument(argc, argv, "--notifications", 200000);
    const int runs = argument(argc, argv, "--runs", 30);

    auto &backend = LocalBackend::instance();
    const LocalBackend::User admin = backend.createUser("bench-admin", "ADMIN");
    const std::string token = backend.signIn(admin).accessToken;

    std::printf("seeding %d members and %d notifications...\n", members, notifications);
    // One statement fills both tables: the inserted user ids flow from the CTE into profiles. The
    // library_id is the e-mail's part before the @, such as bench17. Roles are drawn at random, so
    // the student share is only about 80 percent.
    backend.sql(
        "WITH u AS (INSERT INTO auth.users (email, encrypted_password) SELECT 'bench' || g || '@bench.test', "
        "'x' FROM generate_series(1, $1::int) g RETURNING id, email) "
        "INSERT INTO public.profiles (id, library_id, full_name, role, requires_password_change) "
        "SELECT id, split_part(email, '@', 1), 'Bench Member ' || split_part(email, '@', 1), "
        "CASE WHEN random() < 0.8 THEN 'STUDENT' ELSE 'FACULTY' END, false FROM u",
        {std::to_string(members)});
    // Spreads rows over the non-admin profiles by modulo; the 1 + is there because SQL arrays
    // start at 1. Row 5 gets type 1 + 5 % 9 = 6, OVERDUE, and is unread because 5 % 3 is not 0. As
    // 9 is a multiple of 3, each type is either wholly read or wholly unread. Rows lie 13 seconds
    // apart, so 200000 of them span about 30 days.
    backend.sql(
        "WITH ids AS (SELECT array_agg(id) a, count(*)::int n FROM public.profiles WHERE role <> 'ADMIN') "
        "INSERT INTO public.notifications (user_id, type, title, message, is_read, created_at) "
        "SELECT ids.a[1 + g % ids.n], (ARRAY['ANNOUNCEMENT','RESERVATION_READY','RESERVATION_PENDING',"
        "'RESERVATION_CANCELLED','DUE_SOON','OVERDUE','LOAN_RENEWED','CHARGE_ADDED',"
        "'CLEARANCE_APPROVED'])[1 + g % 9], 'Notice ' || g, 'Message body number ' || g, g % 3 = 0, "
        "now() - make_interval(secs => g * 13) FROM generate_series(1, $1::int) g, ids",
        {std::to_string(notifications)});
    // Refreshes the planner's statistics after the bulk inserts, so the timed queries are planned
    // for the real table sizes.
    backend.sql("ANALYZE");

    auto rpc = [&](const std::string &name, const std::string &body) {
        const auto r = backend.request("POST", "/rest/v1/rpc/" + name, body, token);
        expectOk(r, name.c_str());
    };
    // The filters are appended after the null defaults, so a filtered request names that key twice
    // and relies on the last one winning. They are captured by value because the returned callback
    // outlives the argument.
    auto feed = [&](const std::string &filters) {
        return [&rpc, filters](int) {
            rpc("get_admin_notifications_feed", "{\"p_type_filter\":null,\"p_search_query\":null,\"p_role_"
                                                "filter\":null,\"p_is_read_filter\":null,"
                                                "\"p_limit\":20,\"p_offset\":0" +
                                                    filters + "}");
        };
    };
    print("feed page, unfiltered", measure(runs, feed("")), 150);
    print("feed page, type", measure(runs, feed(",\"p_type_filter\":\"OVERDUE\"")), 150);
    print("feed page, role", measure(runs, feed(",\"p_role_filter\":\"FACULTY\"")), 150);
    print("feed page, unread", measure(runs, feed(",\"p_is_read_filter\":false")), 150);
    // At 20 rows a page, offset 1000 skips 50 full pages.
    print("feed page, page 50", measure(runs, feed(",\"p_offset\":1000")), 150);
    // This ID is seeded only when --members is at least 4711.
    print("feed page, search (Library ID)", measure(runs, feed(",\"p_search_query\":\"bench4711\"")), 150);
    // With the default count, just one seeded message contains this text.
    print("feed page, search (rare text)", measure(runs, feed(",\"p_search_query\":\"number 199999\"")), 150);
    // Matches the text of each message whose number starts with 1: 111111 of the default 200000.
    print("feed page, search (common text)", measure(runs, feed(",\"p_search_query\":\"body number 1\"")),
          150);
    print("metrics", measure(runs, [&](int) { rpc("get_admin_notification_metrics", "{}"); }), 100);

    // A sixth of the runs but at least 3, so 30 runs give 5 broadcasts, plus the warm-up.
    const int broadcasts = std::max(3, runs / 6);
    print("broadcast to all members, procedure",
          measure(broadcasts,
                  [&](int i) {
                      // The key differs on each call, with the warm-up's -1 giving bench_0, so no
                      // run repeats an earlier broadcast's key.
                      rpc("send_admin_announcement", "{\"p_title\":\"Bench\",\"p_message\":\"Broadcast\",\"p_"
                                                     "target_audience\":\"ALL_MEMBERS\","
                                                     "\"p_delivery_channel\":\"IN_APP\",\"p_single_user_id\":"
                                                     "null,\"p_idempotency_key\":\"bench_" +
                                                         std::to_string(i + 1) + "\"}");
                  }),
          2000);
    print("broadcast to all members, one insert",
          measure(broadcasts,
                  [&](int) {
                      // Fetching the recipients and building the rows count towards the measured
                      // time, as does the insert.
                      const auto recipients = backend.request(
                          "GET",
                          "/rest/v1/profiles?select=id,role,is_active&is_active=eq.true&role=neq.ADMIN", {},
                          token);
                      expectOk(recipients, "recipients");
                      // Rows built from the ids in the answer: [{"id":"..."},...] -> one object per id.
                      std::string rows = "[";
                      size_t at = 0;
                      while ((at = recipients.body.find("\"id\":\"", at)) != std::string::npos) {
                          // Skips the 6 characters of the search pattern to reach the id. The
                          // pattern expects JSON without a space after the colon.
                          at += 6;
                          const size_t end = recipients.body.find('"', at);
                          // A size above 1 means a row already follows the opening bracket, so a
                          // comma is due.
                          if (rows.size() > 1)
                              rows += ',';
                          rows += "{\"user_id\":\"" + recipients.body.substr(at, end - at) +
                                  "\",\"type\":\"ANNOUNCEMENT\",\"title\":\"Bench\",\"message\":\"Insert\","
                                  "\"is_read\":false}";
                          at = end;
                      }
                      rows += "]";
                      expectOk(backend.request("POST", "/rest/v1/notifications", rows, token), "insert");
                  }),
          2000);
    LocalBackend::shutdown();
    return 0;
}
