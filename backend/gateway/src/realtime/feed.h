#pragma once
// The realtime hub's database side: one connection of the gateway's role that
// LISTENs for outbox ids, reads the outbox in order, hands each batch of
// changes to the hub and deletes them once handed on. Without a handler it
// only runs posted tasks (the hub's join checks) on a connection and thread
// of its own, so neither the socket threads nor the joins wait on deliveries.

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
    using BatchHandler = std::function<void(PGconn *conn, const std::vector<Change> &changes)>;

    // A null `onBatch` makes a task runner that does not listen.
    Feed(std::string conninfo, BatchHandler onBatch);
    ~Feed();
    Feed(const Feed &) = delete;
    Feed &operator=(const Feed &) = delete;

    void start();
    void stop();
    // Runs `task` on the feed's thread, between batches.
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
    BatchHandler onBatch_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::mutex mutex_;
    std::deque<Task> tasks_;
    int wakeFd_ = -1;
    std::vector<Column> columns_;
};

} // namespace gw::realtime
