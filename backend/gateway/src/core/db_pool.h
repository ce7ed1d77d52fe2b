#pragma once
// A fixed-size pool of libpq connections of the gateway's login role.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <libpq-fe.h>

namespace gw {

class DbPool {
public:
    DbPool(std::string conninfo, int size);
    ~DbPool();
    DbPool(const DbPool &) = delete;
    DbPool &operator=(const DbPool &) = delete;

    class Lease {
    public:
        Lease() = default;
        Lease(Lease &&o) noexcept : pool_(o.pool_), conn_(o.conn_)
        {
            o.pool_ = nullptr;
            o.conn_ = nullptr;
        }
        Lease &operator=(Lease &&) = delete;
        ~Lease();
        PGconn *get() const { return conn_; }
        explicit operator bool() const { return conn_ != nullptr; }

    private:
        friend class DbPool;
        Lease(DbPool *pool, PGconn *conn) : pool_(pool), conn_(conn) {}
        DbPool *pool_ = nullptr;
        PGconn *conn_ = nullptr;
    };

    // A healthy connection, idle (no open transaction), or an empty lease when
    // none is free within `wait` or the database cannot be reached.
    Lease acquire(std::chrono::milliseconds wait);

    // Opens one connection now to see that the database answers.
    bool ping();

    void close();

private:
    void release(PGconn *conn);
    PGconn *connect();

    std::string conninfo_;
    int size_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<PGconn *> idle_;
    int open_ = 0; // connections handed out or idle
    bool closed_ = false;
};

// Runs a statement without parameters and tells whether it succeeded.
bool execOk(PGconn *conn, const char *sql);

// RAII wrapper for a PGresult.
struct Result {
    PGresult *res = nullptr;
    explicit Result(PGresult *r) : res(r) {}
    ~Result()
    {
        if (res)
            PQclear(res);
    }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    Result(Result &&o) noexcept : res(o.res) { o.res = nullptr; }
    ExecStatusType status() const { return PQresultStatus(res); }
    bool ok() const { return status() == PGRES_TUPLES_OK || status() == PGRES_COMMAND_OK; }
    int rows() const { return PQntuples(res); }
    std::string value(int row, int col) const { return PQgetvalue(res, row, col); }
    bool isNull(int row, int col) const { return PQgetisnull(res, row, col) != 0; }
    std::string sqlState() const
    {
        const char *s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        return s ? s : "";
    }
    std::string message() const
    {
        const char *s = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        return s ? s : "";
    }
};

// Runs `sql` with text parameters.
Result execParams(PGconn *conn, const char *sql, const std::vector<std::string> &params);

} // namespace gw
