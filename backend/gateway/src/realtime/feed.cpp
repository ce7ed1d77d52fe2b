/*
 * Moves changes from the outbox table to a handler and runs posted tasks, both on one thread that
 * owns the connection. run() connects, polls the wake descriptor and the database socket, then
 * runs the queued tasks and drains the outbox when a notification came in. post() and stop() reach
 * that thread through the wake descriptor, and the task queue is the state guarded by the mutex.
 * While the database is away, tasks are called with a null connection and connecting is retried
 * with growing pauses.
 */
#include "realtime/feed.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "core/db_pool.h"
#include "core/log.h"

namespace gw::realtime {

namespace {

// Must equal the LIMIT in kReadOutbox: drain() takes a shorter result as the end of the outbox.
constexpr int kBatch = 500;

// Rows re-read in this session's zone (UTC), so time stamps look the same
// whoever wrote them.
const char *const kReadOutbox =
    "SELECT id, schema_name, table_name, type, "
    "CASE WHEN record = '{}' OR (schema_name, table_name) <> ('public', 'notifications') THEN record "
    "ELSE to_jsonb(jsonb_populate_record(NULL::public.notifications, record)) END::text, "
    "CASE WHEN old_record = '{}' OR (schema_name, table_name) <> ('public', 'notifications') THEN old_record "
    "ELSE to_jsonb(jsonb_populate_record(NULL::public.notifications, old_record)) END::text, "
    "to_char(commit_timestamp AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') "
    "FROM realtime.outbox ORDER BY id LIMIT 500";

} // namespace

// Bytewise order holds for the C and POSIX collations, named directly or inherited as the default
// of a libc database. Types without a collation, such as uuid, find no pg_collation row, and
// coalesce gives them false and true.
const char *const kColumnsSql =
    "SELECT a.attname, t.typname, "
    "coalesce(co.collname IN ('C', 'POSIX') OR (co.collname = 'default' AND (SELECT d.datlocprovider = 'c' "
    "AND d.datcollate IN ('C', 'POSIX') FROM pg_database d WHERE d.datname = current_database())), false), "
    "coalesce(co.collisdeterministic, true) "
    "FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid LEFT JOIN pg_collation co ON co.oid = "
    "a.attcollation "
    "WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

Feed::Feed(std::string conninfo, BatchHandler onBatch)
    : conninfo_(std::move(conninfo)), onBatch_(std::move(onBatch))
{
    // Non-blocking, so neither a wake nor the read that clears it can hang its thread.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

Feed::~Feed()
{
    // The thread must be joined before the descriptor it polls is closed.
    stop();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void Feed::start()
{
    if (running_.exchange(true))
        return;
    thread_ = std::thread([this] { run(); });
}

void Feed::stop()
{
    if (!running_.exchange(false))
        return;
    // Cuts the current poll short; otherwise the join could wait out the retry pause of up to five
    // seconds.
    wake();
    if (thread_.joinable())
        thread_.join();
}

void Feed::post(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake();
}

void Feed::wake()
{
    std::uint64_t one = 1;
    // The write can fail when the counter is full, but then the descriptor is readable already and
    // the thread wakes anyway.
    if (wakeFd_ >= 0 && ::write(wakeFd_, &one, sizeof one) < 0) {
    }
}

PGconn *Feed::connect()
{
    PGconn *c = PQconnectdb(conninfo_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PQfinish(c);
        return nullptr;
    }
    PQsetNoticeProcessor(
        c, [](void *, const char *) {}, nullptr);
    // LISTEN is issued for a feed with a handler; a plain task runner has no use for
    // notifications. A failure of any statement here counts as no connection, so run() tries again
    // later.
    if (!execOk(c, "SET TIME ZONE 'UTC'") || !execOk(c, "SET ROLE service_role") ||
        (onBatch_ && !execOk(c, "LISTEN pagora_realtime"))) {
        PQfinish(c);
        return nullptr;
    }
    Result cols = execParams(c, kColumnsSql, {"public.notifications"});
    if (!cols.ok()) {
        PQfinish(c);
        return nullptr;
    }
    columns_.clear();
    for (int i = 0; i < cols.rows(); ++i)
        columns_.push_back(
            {cols.value(i, 0), cols.value(i, 1), cols.value(i, 2) == "t", cols.value(i, 3) == "t"});
    return c;
}

void Feed::runTasks(PGconn *conn)
{
    for (;;) {
        Task t;
        {
            std::lock_guard lock(mutex_);
            if (tasks_.empty())
                return;
            // The task leaves the queue and the lock is released before it runs, so a task may
            // itself call post() without a deadlock.
            t = std::move(tasks_.front());
            tasks_.pop_front();
        }
        try {
            t(conn);
        } catch (const std::exception &e) {
            log::write("realtime_task_failed", {log::str("error", e.what())});
        }
    }
}

// Reads, hands over and deletes up to 500 rows a round. With 1200 rows waiting the rounds take
// 500, 500 and 200, and the short last one ends the loop; exactly 500 rows cost one more, empty
// query.
void Feed::drain(PGconn *conn)
{
    for (;;) {
        Result r(PQexec(conn, kReadOutbox));
        if (!r.ok()) {
            log::write("realtime_outbox_failed", {log::str("sqlstate", r.sqlState())});
            return;
        }
        if (r.rows() == 0)
            return;
        // Collects the ids as an array literal such as {7,8,9}, so the delete removes exactly the
        // rows that were read and not those added meanwhile.
        std::string ids = "{";
        std::vector<Change> batch(static_cast<std::size_t>(r.rows()));
        for (int i = 0; i < r.rows(); ++i) {
            Change &ch = batch[static_cast<std::size_t>(i)];
            ch.id = std::stoll(r.value(i, 0));
            ch.schema = r.value(i, 1);
            ch.table = r.value(i, 2);
            ch.type = r.value(i, 3);
            ch.record = r.value(i, 4);
            ch.oldRecord = r.value(i, 5);
            ch.commitTimestamp = r.value(i, 6);
            if (i)
                ids += ',';
            ids += r.value(i, 0);
        }
        ids += '}';
        try {
            onBatch_(conn, batch);
        } catch (const std::exception &e) {
            // A handler that throws does not hold up the outbox: the batch is logged as failed and
            // deleted below like a delivered one.
            log::write("realtime_delivery_failed", {log::str("error", e.what())});
        }
        Result del = execParams(conn, "DELETE FROM realtime.outbox WHERE id = ANY($1::bigint[])", {ids});
        if (!del.ok()) {
            log::write("realtime_outbox_failed", {log::str("sqlstate", del.sqlState())});
            // Looping on after a failed delete would read and deliver the same rows again at once;
            // they wait for the next drain instead.
            return;
        }
        if (r.rows() < kBatch)
            return;
    }
}

void Feed::run()
{
    PGconn *conn = nullptr;
    // Doubles after each failed attempt: 200, 400, 800, 1600, 3200, then 5000 ms at most. A
    // successful connect resets it.
    auto retry = std::chrono::milliseconds(200);
    while (running_) {
        if (!conn) {
            conn = connect();
            if (conn) {
                retry = std::chrono::milliseconds(200);
                if (onBatch_) {
                    log::write("realtime_listening", {});
                    drain(conn); // changes made while nobody listened
                }
            }
        }
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {conn ? PQsocket(conn) : -1, POLLIN, 0}};
        int timeout = conn ? 1000 : static_cast<int>(retry.count());
        ::poll(fds, conn ? 2 : 1, timeout);
        // The read sets the counter back to zero, so several wakes collapse into one and the next
        // poll can sleep again.
        if (fds[0].revents & POLLIN) {
            std::uint64_t n;
            if (::read(wakeFd_, &n, sizeof n) < 0) {
            }
        }
        if (!running_)
            break;
        if (!conn) {
            runTasks(nullptr);
            retry = std::min(retry * 2, std::chrono::milliseconds(5000));
            continue;
        }
        bool notified = false;
        if (fds[1].revents) {
            if (!PQconsumeInput(conn) || PQstatus(conn) != CONNECTION_OK) {
                log::write("realtime_connection_lost", {});
                PQfinish(conn);
                conn = nullptr;
                // Queued tasks are told of the lost connection now, with a null pointer, and do
                // not wait for a reconnect.
                runTasks(nullptr);
                continue;
            }
            // The payload is not used: one notification or many lead to the same drain of the
            // outbox.
            while (PGnotify *n = PQnotifies(conn)) {
                notified = true;
                PQfreemem(n);
            }
        }
        runTasks(conn);
        // Notifications read while the tasks or a drain ran wait in libpq's queue.
        while (onBatch_) {
            // The queries in a drain may already have pulled new notifications off the socket,
            // where poll would no longer see them. The loop therefore drains until a pass finds
            // none.
            if (!PQconsumeInput(conn))
                break;
            while (PGnotify *n = PQnotifies(conn)) {
                PQfreemem(n);
                notified = true;
            }
            if (!notified)
                break;
            notified = false;
            drain(conn);
        }
    }
    if (conn)
        PQfinish(conn);
    // Tasks still queued at the stop are called once with null, so their posters get an answer.
    runTasks(nullptr);
}

} // namespace gw::realtime
