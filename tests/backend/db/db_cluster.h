// A throwaway PostgreSQL cluster for one test executable, plus a small libpq
// session that can act as any request role inside one rolled-back transaction.
#pragma once

#include <libpq-fe.h>

#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// Started once per executable (first use), stopped and removed at exit.
class Cluster {
public:
    static Cluster &instance();
    // libpq connection string for the cluster superuser on the migrated database.
    const std::string &conninfo() const { return conninfo_; }
    const std::string &dir() const { return dir_; }
    ~Cluster();

private:
    Cluster();
    std::string root_;
    std::string dir_;
    std::string conninfo_;
};

struct Result {
    bool ok = false;
    std::string sqlstate;
    std::string message;
    std::vector<std::vector<std::optional<std::string>>> rows;
    long affected = 0; // rows changed by INSERT, UPDATE or DELETE

    // First column of the first row ("" when null or absent).
    std::string value() const { return at(0, 0); }
    std::string at(size_t row, size_t col) const;
    bool isNull(size_t row, size_t col) const;
    size_t size() const { return rows.size(); }
};

// Who runs a statement: the role the gateway would switch to and the user id
// placed in the claims (empty for anon and for the table owner).
struct Actor {
    std::string role; // "anon", "authenticated", "service_role" or "" (table owner)
    std::string uid;
    static Actor owner() { return {"", ""}; }
    static Actor anon() { return {"anon", ""}; }
    static Actor user(const std::string &id) { return {"authenticated", id}; }
    static Actor service() { return {"service_role", ""}; }
};

class Session {
public:
    // Opens a connection; with `transaction` everything runs in one
    // transaction that is rolled back when the session ends.
    explicit Session(bool transaction = true);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Runs one statement as the actor. A failure is returned, not thrown, and
    // leaves the transaction usable (each statement has its own savepoint).
    Result run(const Actor &who, const std::string &sql,
               const std::vector<std::optional<std::string>> &params = {});
    // As the table owner; fails the test on error.
    Result must(const std::string &sql, const std::vector<std::optional<std::string>> &params = {});

    // Fixtures (as owner). Return the new row's key.
    std::string profile(const std::string &role, bool active = true, bool pendingPassword = false,
                        const std::string &name = "");
    std::string category(const std::string &code = "");
    std::string title(const std::string &categoryId, const std::string &price = "100.00",
                      const std::string &name = "A Title");
    std::string copy(const std::string &titleId, const std::string &status = "AVAILABLE");
    std::string loan(const std::string &accession, const std::string &userId, const std::string &staffId,
                     const std::string &status = "ACTIVE");

    // One statement as it is, outside the savepoint handling of run().
    Result raw(const std::string &sql) { return exec(sql, {}); }
    PGconn *raw() { return conn_; }

private:
    Result exec(const std::string &sql, const std::vector<std::optional<std::string>> &params);
    PGconn *conn_ = nullptr;
    bool transaction_ = false;
    int counter_ = 0;
};

// Runs backend/scripts/db with the arguments (the cluster folder is appended);
// returns its output, throws when it fails.
std::string dbScript(const std::string &command);

// A fresh unique suffix for keys (accession numbers, Library IDs, codes).
std::string unique(const std::string &prefix);

} // namespace dbtest
