/*
 * Starts a private PostgreSQL server for the lifetime of one object and hands out libpq
 * connections to it, with a helper that turns a failed statement into an exception. Construction
 * makes the folder, runs initdb and then pg_ctl; data directory, logs, socket and connection
 * string all derive from that folder's path. The destructor stops the server and deletes the
 * folder, so connections are of use only while the object lives.
 */
#pragma once
// A throwaway PostgreSQL 15 cluster in a temporary folder, reachable only over
// its unix socket. Under root the server runs as the "postgres" user.

#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace gwtest {

class TempCluster {
public:
    TempCluster()
    {
        char tmpl[] = "/tmp/gw-rest-XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("mkdtemp failed");
        dir_ = tmpl;
        std::string bin = pgBin();
        asOwnerPrefix_ = geteuid() == 0 ? "runuser -u postgres -- " : "";
        // initdb and the server refuse to run as root, so the postgres user must own the folder
        // before it writes there.
        if (geteuid() == 0)
            sh("chown postgres " + dir_);
        sh(asOwnerPrefix_ + bin + "/initdb -D " + dir_ +
           "/data -U postgres -A trust --no-sync -E UTF8 "
           "--locale=C >" +
           dir_ + "/initdb.log 2>&1");
        // -w waits until the server accepts connections, so connect() can be called as soon as the
        // constructor returns.
        sh(asOwnerPrefix_ + bin + "/pg_ctl -D " + dir_ + "/data -w -l " + dir_ +
           "/server.log -o \"-c listen_addresses='' -k " + dir_ +
           " -c fsync=off -c full_page_writes=off -c TimeZone=UTC\" start >/dev/null");
        started_ = true;
    }

    ~TempCluster()
    {
        // Immediate mode skips the shutdown checkpoint; the data is deleted right afterwards.
        if (started_)
            std::system(
                (asOwnerPrefix_ + pgBin() + "/pg_ctl -D " + dir_ + "/data -m immediate stop >/dev/null 2>&1")
                    .c_str());
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    TempCluster(const TempCluster &) = delete;
    TempCluster &operator=(const TempCluster &) = delete;

    std::string conninfo(const std::string &db = "postgres") const
    {
        // libpq takes a host starting with a slash as a socket folder, here the one given to the
        // server with -k.
        return "host=" + dir_ + " dbname=" + db + " user=postgres";
    }

    // The caller owns the connection and must PQfinish it.
    PGconn *connect(const std::string &db = "postgres") const
    {
        PGconn *c = PQconnectdb(conninfo(db).c_str());
        if (PQstatus(c) != CONNECTION_OK) {
            // The text belongs to the connection, so it is copied before PQfinish frees it.
            std::string msg = PQerrorMessage(c);
            PQfinish(c);
            throw std::runtime_error("connect failed: " + msg);
        }
        return c;
    }

    const std::string &dir() const { return dir_; }

private:
    std::string dir_;
    std::string asOwnerPrefix_;
    bool started_ = false;

    static std::string pgBin()
    {
        if (const char *b = std::getenv("PG_BIN"))
            return b;
        return "/usr/lib/postgresql/15/bin";
    }

    static void sh(const std::string &cmd)
    {
        if (std::system(cmd.c_str()) != 0)
            throw std::runtime_error("command failed: " + cmd);
    }
};

// Runs SQL that returns no rows; throws with the server's message.
inline void exec(PGconn *c, const std::string &sql)
{
    PGresult *r = PQexec(c, sql.c_str());
    ExecStatusType st = PQresultStatus(r);
    std::string msg = PQresultErrorMessage(r);
    PQclear(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(msg + " in: " + sql);
}

} // namespace gwtest
