#include "core/db_pool.h"

#include "core/log.h"

#include <cerrno>
#include <sys/socket.h>

namespace gw {

namespace {

// A server restart or a terminated backend leaves an idle connection with an
// error message and then end-of-file on its socket; neither changes
// PQstatus() until the next query fails. Look before handing it out.
bool looksAlive(PGconn *c)
{
    if (PQstatus(c) != CONNECTION_OK)
        return false;
    if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)
        return false;
    char byte;
    ssize_t n = ::recv(PQsocket(c), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0)
        return false; // closed by the server
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK;
    return false; // unread data on an idle connection
}

// Reads what a request left in flight (the COMMIT of a read-only
// transaction) so the connection is idle again.
void finishPending(PGconn *c)
{
    while (PGresult *r = PQgetResult(c)) {
        ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK)
            log::write("deferred_command_failed", {log::str("error", PQresultErrorMessage(r))});
        PQclear(r);
    }
}

} // namespace

DbPool::DbPool(std::string conninfo, int size) : conninfo_(std::move(conninfo)), size_(size < 1 ? 1 : size) {}

DbPool::~DbPool()
{
    close();
}

void DbPool::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (PGconn *c : idle_)
        PQfinish(c);
    open_ -= static_cast<int>(idle_.size());
    idle_.clear();
    cv_.notify_all();
}

PGconn *DbPool::connect()
{
    PGconn *c = PQconnectdb(conninfo_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        log::write("db_connect_failed", {log::str("error", PQerrorMessage(c))});
        PQfinish(c);
        return nullptr;
    }
    // Hosted parity: timestamps in UTC; errors only, no notices on stderr.
    execOk(c, "SET TIME ZONE 'UTC'");
    PQsetNoticeProcessor(
        c, [](void *, const char *) {}, nullptr);
    return c;
}

bool DbPool::ping()
{
    PGconn *c = connect();
    if (!c)
        return false;
    {
        std::lock_guard lock(mutex_);
        ++open_;
    }
    release(c);
    return true;
}

DbPool::Lease DbPool::acquire(std::chrono::milliseconds wait)
{
    std::unique_lock lock(mutex_);
    auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (closed_)
            return {};
        if (!idle_.empty()) {
            PGconn *c = idle_.back();
            idle_.pop_back();
            lock.unlock();
            finishPending(c);
            if (!looksAlive(c) || PQtransactionStatus(c) != PQTRANS_IDLE) {
                PQreset(c);
                if (PQstatus(c) != CONNECTION_OK) {
                    PQfinish(c);
                    lock.lock();
                    --open_;
                    cv_.notify_one();
                    return {};
                }
                execOk(c, "SET TIME ZONE 'UTC'");
            }
            return Lease(this, c);
        }
        if (open_ < size_) {
            ++open_;
            lock.unlock();
            PGconn *c = connect();
            if (!c) {
                lock.lock();
                --open_;
                cv_.notify_one();
                return {};
            }
            return Lease(this, c);
        }
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() && open_ >= size_)
            return {};
    }
}

void DbPool::release(PGconn *conn)
{
    // A connection left inside a transaction (or broken) is rolled back or dropped.
    // A command still in flight (PQTRANS_ACTIVE) is read by the next acquire.
    if (PQstatus(conn) == CONNECTION_OK && PQpipelineStatus(conn) == PQ_PIPELINE_OFF &&
        PQtransactionStatus(conn) != PQTRANS_IDLE && PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        execOk(conn, "ROLLBACK");
    std::lock_guard lock(mutex_);
    // Left in pipeline mode only when it broke halfway: drop it.
    if (closed_ || PQstatus(conn) != CONNECTION_OK || PQpipelineStatus(conn) != PQ_PIPELINE_OFF) {
        PQfinish(conn);
        --open_;
    } else {
        idle_.push_back(conn);
    }
    cv_.notify_one();
}

DbPool::Lease::~Lease()
{
    if (pool_ && conn_)
        pool_->release(conn_);
}

bool execOk(PGconn *conn, const char *sql)
{
    Result r(PQexec(conn, sql));
    return r.ok();
}

Result execParams(PGconn *conn, const char *sql, const std::vector<std::string> &params)
{
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params) {
        // sent as a C string, a NUL would cut the value short: fail instead
        if (p.find('\0') != std::string::npos)
            return Result(PQmakeEmptyPGresult(conn, PGRES_FATAL_ERROR));
        values.push_back(p.c_str());
    }
    return Result(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0));
}

} // namespace gw
