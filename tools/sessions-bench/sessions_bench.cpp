// Times the sessions counters (four count-only reads) and the session list (100 rows with the
// creator) through SupabaseSessionsRepository against a throwaway local backend seeded with
// sessions. Prints p50 and p95 of each.
//
//   pagora-sessions-bench [--sessions N] [--rounds N]

#include "async/testing.h"
#include "backend_client/supabase.h"
#include "features/admin/repositories/sessions_repository.h"
#include "local_backend.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using pagora::test::LocalBackend;

namespace {

// Both values are in milliseconds.
struct Figures {
    double p50;
    double p95;
};

// Runs the calls one after another and keeps every duration, so the percentiles come from real
// samples and not from an estimate. An exception from a call leaves at once, and no figures are
// returned.
Figures timeRounds(int rounds, const std::function<void()> &run)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // Picks the sample at index q * size, rounded down. With 10 rounds, p50 is index 5 and p95 is
    // index 9 (9.5 cut to 9). The min keeps the index inside the list.
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * ms.size()))]; };
    return {at(0.50), at(0.95)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int sessions = 10000;
    int rounds = 200;
    // Arguments are read as name and value pairs. A last name without a value is ignored, and so
    // is a pair with an unknown name.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sessions"))
            sessions = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::atoi(argv[i + 1]);
    }
    try {
        auto &backend = LocalBackend::instance();
        const LocalBackend::User admin = backend.createUser("bench-admin", "ADMIN");
        // Spreads the sessions around the current time, one every 3 hours and 2 hours long, so
        // they do not overlap. With 10000 sessions the offset g - 5000 runs from -4999 to 5000.
        // The status follows g % 3: remainder 0 gives PLANNED, 1 ACTIVE, 2 COMPLETED; the PLANNED
        // rows are also the ones that are not regular.
        backend.sql(
            "INSERT INTO public.library_sessions (starts_at, ends_at, is_regular, status, "
            "created_by_admin_id) "
            "SELECT now() + (g - $1::int / 2) * interval '3 hours', now() + (g - $1::int / 2) * "
            "interval '3 hours' + interval '2 hours', g % 3 <> 0, (ARRAY['PLANNED','ACTIVE','COMPLETED'])"
            "[1 + g % 3], $2::uuid FROM generate_series(1, $1::int) g",
            {std::to_string(sessions), admin.id});
        // Refreshes the planner's statistics after the bulk insert, so the timed queries are not
        // planned from outdated row counts.
        backend.sql("ANALYZE public.library_sessions");

        pagora::backend::ClientOptions options;
        options.sessionStore = std::make_shared<pagora::backend::MemorySessionStore>();
        options.autoRefreshToken = false;
        pagora::backend::SupabaseClient client(QString::fromStdString(backend.url()),
                                               QString::fromStdString(backend.anonKey()), options);
        pagora::testing::runTask(client.start());
        // Signing in comes before the reads, so the repository works with the admin's session.
        pagora::testing::runTask(client.auth().signInWithPassword(QString::fromStdString(admin.email),
                                                                  QString::fromStdString(admin.password)));
        SupabaseSessionsRepository repository(&client);
        pagora::testing::runTask(repository.fetchSessionsMetrics()); // warm up
        pagora::testing::runTask(repository.fetchSessions({}));

        const Figures counters =
            timeRounds(rounds, [&] { pagora::testing::runTask(repository.fetchSessionsMetrics()); });
        // Overwritten in each round, so the printed count is that of the last one.
        int rows = 0;
        const Figures list = timeRounds(rounds, [&] {
            rows = static_cast<int>(pagora::testing::runTask(repository.fetchSessions({})).size());
        });
        std::printf("sessions stored: %d, rounds: %d\n", sessions, rounds);
        std::printf("four counter reads together: p50 %.1f ms, p95 %.1f ms (target p95 <= 40 ms)\n",
                    counters.p50, counters.p95);
        std::printf(
            "session list (%d rows with the creator): p50 %.1f ms, p95 %.1f ms (target p95 <= 30 ms)\n", rows,
            list.p50, list.p95);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sessions bench failed: %s\n", e.what());
        LocalBackend::shutdown();
        return 1;
    }
    // The client and repository live inside the try block, so they are already destroyed when the
    // backend is shut down, here as well as in the handler.
    LocalBackend::shutdown();
    return 0;
}
