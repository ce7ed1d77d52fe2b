/*
 * Starts one temporary PostgreSQL cluster per test executable and runs statements on it over libpq
 * as a chosen actor. The first Session or dbScript() call reaches Cluster::instance(), which
 * creates, starts and migrates the cluster through the shell script; later sessions only connect.
 * Fixtures go through must() to run(), which adds the role, the claims and a savepoint or
 * transaction, and then to exec(), which talks to libpq. Sessions opened without a transaction
 * leave their rows behind for later tests, so unique() keeps fixture keys apart.
 */
#include "db_cluster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace dbtest {

namespace {

// Inside single quotes the shell treats every character but the quote itself literally, so a quote
// closes the string, adds an escaped one and reopens it: it's becomes 'it'\''s'.
std::string shellQuote(const std::string &s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Runs the cluster script; returns its standard output, throws on failure.
std::string script(const std::string &args)
{
    // args reaches the shell unchanged, so callers quote paths themselves. Standard error is
    // merged in so that the exception can show why the script failed.
    const std::string cmd = std::string(PAGORA_DB_SCRIPT) + " " + args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run " + cmd);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    const int rc = pclose(p);
    if (rc != 0)
        throw std::runtime_error(cmd + " failed:\n" + out);
    return out;
}

} // namespace

Cluster &Cluster::instance()
{
    // Built on first use, and the language makes that initialization thread-safe; the destructor
    // runs at normal exit.
    static Cluster c;
    return c;
}

Cluster::Cluster()
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    char tmpl[] = "/tmp/pagora-dbtest-XXXXXX";
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    dir_ = root_ + "/db";
    // fsync off: a throwaway cluster need not survive a crash
    setenv("PAGORA_DB_FSYNC", "off", 1);
    // The scripts inherit these variables, so they are set before the first call. The port must
    // match the one in conninfo_.
    setenv("PAGORA_DB_PORT", "5433", 1);
    script("init " + shellQuote(dir_));
    script("start " + shellQuote(dir_));
    script("migrate " + shellQuote(dir_));
    // A host that begins with a slash is taken by libpq as the folder of a Unix socket.
    conninfo_ = "host=" + dir_ + " port=5433 dbname=pagora user=postgres";
}

Cluster::~Cluster()
{
    try {
        script("stop " + shellQuote(dir_));
    } catch (...) {
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string Result::at(size_t row, size_t col) const
{
    if (row >= rows.size() || col >= rows[row].size() || !rows[row][col])
        return {};
    return *rows[row][col];
}

bool Result::isNull(size_t row, size_t col) const
{
    return row >= rows.size() || col >= rows[row].size() || !rows[row][col];
}

Session::Session(bool transaction) : transaction_(transaction)
{
    conn_ = PQconnectdb(Cluster::instance().conninfo().c_str());
    if (PQstatus(conn_) != CONNECTION_OK) {
        // Copied first, because PQfinish frees the message along with the connection.
        std::string err = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw std::runtime_error("connect failed: " + err);
    }
    PQsetNoticeProcessor(
        conn_, [](void *, const char *) {}, nullptr);
    if (transaction_)
        exec("BEGIN", {});
}

Session::~Session()
{
    if (conn_) {
        if (transaction_)
            exec("ROLLBACK", {});
        PQfinish(conn_);
    }
}

Result Session::exec(const std::string &sql, const std::vector<std::optional<std::string>> &params)
{
    // These pointers borrow from params, which outlives the call; a null pointer sends SQL NULL.
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params)
        values.push_back(p ? p->c_str() : nullptr);
    // Parameter types are left to the server to infer, and the final 0 asks for text results, so a
    // boolean arrives as "t" or "f".
    PGresult *r = PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    Result out;
    const auto st = PQresultStatus(r);
    out.ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (out.ok) {
        const char *n = PQcmdTuples(r);
        out.affected = (n && *n) ? std::atol(n) : 0;
    }
    if (!out.ok) {
        const char *code = PQresultErrorField(r, PG_DIAG_SQLSTATE);
        const char *msg = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        out.sqlstate = code ? code : "";
        // An error raised by the client library, such as a lost connection, may lack the server's
        // fields, so the connection's own message stands in.
        out.message = msg ? msg : PQerrorMessage(conn_);
    } else if (st == PGRES_TUPLES_OK) {
        const int n = PQntuples(r), m = PQnfields(r);
        for (int i = 0; i < n; ++i) {
            std::vector<std::optional<std::string>> row;
            for (int j = 0; j < m; ++j) {
                if (PQgetisnull(r, i, j))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(std::string(PQgetvalue(r, i, j)));
            }
            out.rows.push_back(std::move(row));
        }
    }
    PQclear(r);
    return out;
}

Result Session::run(const Actor &who, const std::string &sql,
                    const std::vector<std::optional<std::string>> &params)
{
    const bool sp = transaction_;
    if (!sp)
        exec("BEGIN", {});
    else
        exec("SAVEPOINT stmt", {});
    std::string claims = "{}";
    if (!who.role.empty()) {
        claims =
            "{\"role\":\"" + who.role + "\"" + (who.uid.empty() ? "" : ",\"sub\":\"" + who.uid + "\"") + "}";
        exec("SELECT set_config('request.jwt.claims', $1, true)", {claims});
        // SET takes no parameters, so the role name is joined into the text. LOCAL ends it with
        // the transaction.
        exec("SET LOCAL ROLE " + who.role, {});
    }
    Result r = exec(sql, params);
    if (!r.ok) {
        // A failed statement aborts the transaction until it is rolled back. Going back to the
        // savepoint also undoes the role and claims set after it, but keeps the savepoint itself,
        // hence the release.
        exec(sp ? "ROLLBACK TO SAVEPOINT stmt" : "ROLLBACK", {});
        if (sp)
            exec("RELEASE SAVEPOINT stmt", {});
    } else if (sp) {
        exec("RELEASE SAVEPOINT stmt", {});
    } else {
        // A deferred constraint can fail as late as COMMIT, so that error replaces the statement's
        // success.
        Result c = exec("COMMIT", {});
        if (!c.ok)
            return c;
    }
    // Releasing a savepoint keeps SET LOCAL values, so without this reset the next owner statement
    // would still run under the old role.
    if (sp && !who.role.empty()) {
        exec("RESET ROLE", {});
        exec("SELECT set_config('request.jwt.claims', '', true)", {});
    }
    return r;
}

Result Session::must(const std::string &sql, const std::vector<std::optional<std::string>> &params)
{
    Result r = run(Actor::owner(), sql, params);
    // EXPECT lets the test go on after a failure; value() on the returned result is then "".
    EXPECT_TRUE(r.ok) << sql << "\n" << r.message;
    return r;
}

std::string dbScript(const std::string &command)
{
    return script(command + " " + shellQuote(Cluster::instance().dir()));
}

std::string unique(const std::string &prefix)
{
    static std::atomic<int> n{0};
    // With process id 51234 the first "adm" key is "adm1234x1". The x keeps the two numbers from
    // running together.
    return prefix + std::to_string(getpid() % 10000) + "x" + std::to_string(++n);
}

std::string Session::profile(const std::string &role, bool active, bool pendingPassword,
                             const std::string &name)
{
    const std::string lid = unique(role == "ADMIN" ? "adm" : role == "FACULTY" ? "fct" : "stu");
    // The auth.users row comes first because the profile reuses its generated id.
    const std::string id =
        must("INSERT INTO auth.users (email, encrypted_password) VALUES ($1, 'x') RETURNING id",
             {lid + "@library.pagora.test"})
            .value();
    must("INSERT INTO public.profiles (id, library_id, full_name, role, is_active, requires_password_change, "
         "email) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7)",
         {id, lid, name.empty() ? "Person " + lid : name, role, active ? "true" : "false",
          pendingPassword ? "true" : "false", lid + "@library.pagora.test"});
    return id;
}

std::string Session::category(const std::string &code)
{
    std::string c = code.empty() ? unique("C") : code;
    for (auto &ch : c)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return must("INSERT INTO public.categories (code, name) VALUES ($1, $1 || ' books') RETURNING id", {c})
        .value();
}

std::string Session::title(const std::string &categoryId, const std::string &price, const std::string &name)
{
    return must("INSERT INTO public.book_titles (title, author, price, category_id) VALUES ($1, 'An Author', "
                "$2, $3) "
                "RETURNING id",
                {name, price, categoryId})
        .value();
}

std::string Session::copy(const std::string &titleId, const std::string &status)
{
    const std::string acc = unique("ACC-");
    must("INSERT INTO public.book_copies (accession_number, title_id, status, condition) VALUES ($1, $2, $3, "
         "'GOOD')",
         {acc, titleId, status});
    return acc;
}

std::string Session::loan(const std::string &accession, const std::string &userId, const std::string &staffId,
                          const std::string &status)
{
    // $4 serves twice: it is the stored status, and it sets return_date for RETURNED, which stays
    // null otherwise.
    return must("INSERT INTO public.loans (accession_number, user_id, issued_by_admin_id, status, due_date, "
                "return_date) "
                "VALUES ($1, $2, $3, $4, now() + interval '14 days', CASE WHEN $4 = 'RETURNED' THEN now() "
                "END) "
                "RETURNING id",
                {accession, userId, staffId, status})
        .value();
}

} // namespace dbtest
