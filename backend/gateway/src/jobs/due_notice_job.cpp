/*
 * Runs a database function on a timer and logs how many notifications it wrote. Control goes round
 * a loop: the timer fires on the io_context, hands the blocking database work to a one-thread
 * pool, and the finished run posts back to the timer's executor to arm the next wait. Each step
 * checks the running flag, so clearing it ends the loop. Handlers share ownership of the state,
 * and a mutex keeps scheduled and direct runs apart.
 */
#include "jobs/due_notice_job.h"

#include <atomic>
#include <mutex>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "core/db_pool.h"
#include "core/log.h"
#include "gw_types.h"

namespace asio = boost::asio;

namespace gw::jobs {

struct DueNoticeJob::Impl : std::enable_shared_from_this<DueNoticeJob::Impl> {
    Impl(asio::io_context &ioc, const Settings &s) : settings(s), timer(ioc) {}

    const Settings &settings;
    asio::steady_timer timer;
    asio::thread_pool worker{1};
    std::chrono::seconds period{3600};
    std::atomic<bool> running{false};
    std::mutex runMutex; // one run at a time

    // The period counts from the end of one run to the start of the next, because the timer is
    // re-armed after run() returns; a slow run delays its successor and cannot overlap it.
    void schedule(std::chrono::steady_clock::duration after)
    {
        timer.expires_after(after);
        timer.async_wait([self = shared_from_this()](const boost::system::error_code &ec) {
            // A cancelled wait arrives with ec set; the flag covers a wait that had already
            // expired when stop() cleared it.
            if (ec || !self->running)
                return;
            asio::post(self->worker, [self] {
                if (!self->running)
                    return;
                self->run(std::nullopt);
                asio::post(self->timer.get_executor(), [self] {
                    if (self->running)
                        self->schedule(self->period);
                });
            });
        });
    }

    std::optional<int> run(std::optional<std::int64_t> now)
    {
        std::lock_guard lock(runMutex);
        if (!now && settings.clock)
            now = settings.now();
        PGconn *conn = PQconnectdb(settings.conninfo.c_str());
        // libpq wants PQfinish even after a failed connect, so the guard stands before the status
        // check and covers each return below.
        struct Closer {
            PGconn *c;
            ~Closer() { PQfinish(c); }
        } closer{conn};
        if (PQstatus(conn) != CONNECTION_OK) {
            log::write("due_notices_failed", {log::str("error", "database unreachable")});
            return std::nullopt;
        }
        PQsetNoticeProcessor(
            conn, [](void *, const char *) {}, nullptr);
        // The dedup keys carry the due date as text: always in UTC.
        if (!execOk(conn, "SET TIME ZONE 'UTC'") || !execOk(conn, "BEGIN") ||
            !execOk(conn, "SET LOCAL ROLE service_role")) {
            log::write("due_notices_failed", {log::str("error", "could not start the transaction")});
            return std::nullopt;
        }
        Result r = now ? execParams(conn, "SELECT app_private.generate_due_notices(to_timestamp($1::bigint))",
                                    {std::to_string(*now)})
                       : Result(PQexec(conn, "SELECT app_private.generate_due_notices()"));
        if (!r.ok() || r.rows() != 1) {
            log::write("due_notices_failed", {log::str("sqlstate", r.sqlState())});
            execOk(conn, "ROLLBACK");
            return std::nullopt;
        }
        int written = std::stoi(r.value(0, 0));
        Result c(PQexec(conn, "COMMIT"));
        // COMMIT on a failed transaction still reports PGRES_COMMAND_OK but carries the tag
        // ROLLBACK, so the tag is what proves that the rows were kept.
        if (c.status() != PGRES_COMMAND_OK || std::string_view(PQcmdStatus(c.res)) != "COMMIT") {
            log::write("due_notices_failed", {log::str("error", "commit failed")});
            return std::nullopt;
        }
        log::write("due_notices", {log::num("written", written)});
        return written;
    }
};

DueNoticeJob::DueNoticeJob(asio::io_context &ioc, const Settings &settings)
    : impl_(std::make_shared<Impl>(ioc, settings))
{
}

DueNoticeJob::~DueNoticeJob()
{
    stop();
}

void DueNoticeJob::setPeriod(std::chrono::seconds period)
{
    impl_->period = period;
}

void DueNoticeJob::start()
{
    // jobsEnabled is tested first, so a disabled job leaves the flag false and stop() then has
    // nothing to do.
    if (!impl_->settings.jobsEnabled || impl_->running.exchange(true))
        return;
    impl_->schedule(std::chrono::seconds(5));
}

void DueNoticeJob::stop()
{
    if (!impl_->running.exchange(false))
        return;
    // The copy keeps the state alive for the posted cancel, which may run after the job object is
    // gone.
    auto self = impl_;
    asio::post(impl_->timer.get_executor(), [self] { self->timer.cancel(); });
    impl_->worker.join();
}

std::optional<int> DueNoticeJob::runOnce(std::optional<std::int64_t> now)
{
    return impl_->run(now);
}

} // namespace gw::jobs
