#pragma once
// The realtime hub's database side: one connection of the gateway's role that
// LISTENs for outbox ids, reads the outbox in order, hands each change to the
// hub and deletes it once handed on. Also runs the hub's other database work
// (join checks) on the same thread, so the socket threads never wait on it.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <libpq-fe.h>

#include "realtime/filter.h"

namespace gw::realtime {

struct Change {
    std::int64_t id = 0;
    std::string schema, table, type; // type INSERT, UPDATE or DELETE
    std::string record, oldRecord;   // JSON objects ({} when absent)
    std::string commitTimestamp;     // e.g. 2025-11-19T00:22:40.877Z
};

using Column = ColumnType;

// The columns of the table named by $1 (regclass text): attname, typname,
// text ordered by bytes (t/f), deterministic collation (t/f), in column order.
extern const char *const kColumnsSql;

class Feed {
public:
    // `conn` is null when the database cannot be reached.
    using Task = std::function<void(PGconn *conn)>;
    using ChangeHandler = std::function<void(PGconn *conn, const Change &change)>;

    Feed(std::string conninfo, ChangeHandler onChange);
    ~Feed();
    Feed(const Feed &) = delete;
    Feed &operator=(const Feed &) = delete;

    void start();
    void stop();
    // Runs `task` on the feed's thread.
    void post(Task task);

    // Columns of public.notifications, read at each connect. Feed thread only.
    const std::vector<Column> &columns() const { return columns_; }

private:
    void run();
    PGconn *connect();
    void drain(PGconn *conn);
    void runTasks(PGconn *conn);
    void wake();

    std::string conninfo_;
    ChangeHandler onChange_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::deque<Task> tasks_;
    int wakeFd_ = -1;
    std::vector<Column> columns_;
};

} // namespace gw::realtime
