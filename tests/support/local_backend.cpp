/*
 * Sets up a throwaway folder with its own PostgreSQL cluster and a gateway process, and lets tests
 * reach them over HTTP and SQL. The constructor's order matters: folder, cleanup helper, database,
 * migration, keys, gateway, since later steps use the folder and the connection string left by
 * earlier ones. Starting the gateway means forking it and reading its output until it names its
 * address, which then serves as the base for requests. The stored process id tells whether there
 * is a gateway to stop, and the stored port lets a restart keep the address. Cleanup is done by
 * the destructor, with a detached helper as backup.
 */
#include "local_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

#include <libpq-fe.h>

namespace pagora::test {

namespace {

#ifdef PAGORA_BACKEND_PROGRAM
const char *const kProgram = PAGORA_BACKEND_PROGRAM;
#else
const char *const kProgram = "";
#endif
const std::string kDbScript = std::string(PAGORA_SOURCE_DIR) + "/backend/scripts/db";

std::unique_ptr<LocalBackend> g_backend;
// Guards creation and removal of the instance, not the calls made on it.
std::mutex g_mutex;

// A single quote cannot be escaped inside single quotes, so the string is closed, an escaped quote
// added and the string reopened: it's becomes 'it'\''s'.
std::string quote(const std::string &s)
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

// Runs a shell command built only from our own paths; returns its stdout.
std::string run(const std::string &cmd)
{
    std::string out;
    // Merging stderr puts the command's own diagnostics into the exception text; on success they
    // are part of the returned string too.
    FILE *p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        throw std::runtime_error("cannot run " + cmd);
    std::array<char, 4096> buf{};
    std::size_t n;
    // Reads to end of file before pclose, so the command cannot block on a full pipe or lose its
    // reader.
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    // This is a wait status, not an exit code: exit 1 appears as 256.
    int rc = ::pclose(p);
    if (rc != 0)
        throw std::runtime_error("command failed (" + std::to_string(rc) + "): " + cmd + "\n" + out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string randomText(std::size_t n)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device rd;
    std::string s;
    // Subtracting 1 from sizeof keeps the terminating zero byte out of the choice.
    for (std::size_t i = 0; i < n; ++i)
        s.push_back(alphabet[rd() % (sizeof alphabet - 1)]);
    return s;
}

// Limits by size, not by lines: the last 2000 bytes. A file that cannot be read gives an empty
// string.
std::string lastLines(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    return s.size() > 2000 ? s.substr(s.size() - 2000) : s;
}

// A text search, not a parser. It needs compact JSON without a space after the colon, takes the
// first match and stops at the next quote, so it suits values without escapes. {"id":"a1"} with
// key id gives a1.
std::string jsonString(const std::string &body, const std::string &key)
{
    std::string needle = "\"" + key + "\":\"";
    auto pos = body.find(needle);
    if (pos == std::string::npos)
        return {};
    pos += needle.size();
    auto end = body.find('"', pos);
    return body.substr(pos, end - pos);
}

} // namespace

LocalBackend &LocalBackend::instance()
{
    std::lock_guard lock(g_mutex);
    if (!g_backend)
        g_backend.reset(new LocalBackend());
    return *g_backend;
}

// References obtained from instance() dangle after this; a later instance() would build a new
// backend.
void LocalBackend::shutdown()
{
    std::lock_guard lock(g_mutex);
    g_backend.reset();
}

LocalBackend::LocalBackend()
{
    // Tested first, so this failure leaves no folder or process behind.
    if (std::string(kProgram).empty())
        throw std::runtime_error("the gateway is not built (PAGORA_BUILD_BACKEND=OFF)");
    // Has to be a writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/pagora-test-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    const char *domain = std::getenv("PAGORA_MAIL_DOMAIN");
    mailDomain_ = domain && *domain ? domain : "library.pagora.test";
    // The fixed parts guarantee an upper-case letter, a lower-case letter and a digit whatever
    // randomText returns; the length is 13.
    temporaryPassword_ = "Tmp" + randomText(9) + "7";
    // Needs `dir_`, and comes before the cluster so that a crash during init or migration is
    // cleaned up too.
    startReaper();

    try {
        std::string db = quote(kDbScript) + " ";
        std::string dbDir = quote(dir_ + "/db");
        run("PAGORA_DB_FSYNC=off " + db + "init " + dbDir);
        conninfo_ = run(db + "start " + dbDir);
        run(db + "migrate " + dbDir);
        // The conninfo line is the last one of the start output.
        auto nl = conninfo_.rfind('\n');
        // run has already trimmed the final newline, so the last one left stands before the last
        // line; one-line output is kept whole.
        if (nl != std::string::npos)
            conninfo_ = conninfo_.substr(nl + 1);
        anonKey_ = run(quote(kProgram) + " keys --data " + quote(dir_));
        serviceKey_ = run(quote(kProgram) + " keys --service --data " + quote(dir_));
        startGateway(0);
    } catch (...) {
        // The destructor does not run for a constructor that throws, so both servers are stopped
        // here. The folder is left to the helper, which acts when this process ends.
        stopGateway();
        if (std::system((quote(kDbScript) + " stop " + quote(dir_ + "/db") + " >/dev/null 2>&1").c_str()) !=
            0) {
        }
        throw;
    }
}

LocalBackend::~LocalBackend()
{
    // The gateway goes before the database it uses, and the cluster stops before its files are
    // removed. Failures are ignored, as a destructor must not throw.
    stopGateway();
    if (std::system((quote(kDbScript) + " stop " + quote(dir_ + "/db") + " >/dev/null 2>&1").c_str()) != 0) {
    }
    if (!std::getenv("PAGORA_TEST_KEEP") && std::system(("rm -rf " + quote(dir_)).c_str()) != 0) {
    }
}

// A detached helper that stops the cluster and removes the folder once this
// process is gone, even when it crashed or was killed by a time-out.
void LocalBackend::startReaper()
{
    int fds[2];
    // The helper's cat blocks on the read end until the last write end closes, which the kernel
    // does however this process dies. O_CLOEXEC keeps other started programs, and the helper
    // itself, from holding a write end that would delay this.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const char *keep = std::getenv("PAGORA_TEST_KEEP") ? "keep" : "";
    std::string script = kDbScript;
    // The paths travel as $0 and $1 rather than inside the script text, so they need no quoting.
    const char *args[] = {
        "/bin/sh",
        "-c",
        "cat >/dev/null; \"$0\" stop \"$1/db\" >/dev/null 2>&1; [ -n \"$2\" ] || rm -rf \"$1\"",
        script.c_str(),
        dir_.c_str(),
        keep,
        nullptr};
    pid_t pid = ::fork();
    // setsid takes the helper out of the test's process group, so a Ctrl-C or a group kill does
    // not end it too.
    if (pid == 0) {
        ::setsid();
        ::dup2(fds[0], 0);
        // Otherwise the helper would hold the test's output open, and a runner that reads it to
        // the end would keep waiting.
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execv("/bin/sh", const_cast<char *const *>(args));
        ::_exit(127);
    }
    ::close(fds[0]);
    reaperFd_ = fds[1]; // closed by exit, normal or not
}

// Only the user changes; 18 is the length of "user=authenticator". Without that text the string is
// returned unchanged.
std::string LocalBackend::superConninfo() const
{
    std::string s = conninfo_;
    auto pos = s.find("user=authenticator");
    if (pos != std::string::npos)
        s.replace(pos, 18, "user=postgres");
    return s;
}

// A port for the gateway below the kernel's ephemeral range, so no outgoing
// connection or port-0 bind of another process takes it while the gateway
// restarts. 0 (the kernel picks) when that range leaves no room.
unsigned short LocalBackend::pickPort()
{
    // Stays in force when the range file cannot be opened.
    unsigned low = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    range >> low;
    if (low < 3072)
        return 0;
    // With low = 32768 the choice is 20480 to 32767; with low = 10000 it is 2048 to 9999. The
    // check above leaves at least 1024 candidates.
    unsigned first = low > 22528 ? low - 12288 : 2048;
    static std::mt19937 rng{std::random_device{}()};
    return static_cast<unsigned short>(first + rng() % (low - first));
}

// A given port gets one attempt, because the caller counts on that address. Port 0 allows up to 20
// picks.
void LocalBackend::startGateway(unsigned short port)
{
    bool portTaken = false;
    if (port != 0) {
        if (!tryStartGateway(port, portTaken))
            throw std::runtime_error("the gateway did not start:\n" + lastLines(dir_ + "/gateway.log"));
        return;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (tryStartGateway(pickPort(), portTaken))
            return;
        // A failure unrelated to the port would just repeat, at up to 30 seconds a try.
        if (!portTaken)
            break;
    }
    throw std::runtime_error("the gateway did not start:\n" + lastLines(dir_ + "/gateway.log"));
}

// Starts the gateway and waits until it prints that it listens. `portTaken`
// tells a failure to bind the port from other failures.
bool LocalBackend::tryStartGateway(unsigned short port, bool &portTaken)
{
    portTaken = false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::string log = dir_ + "/gateway.log";
    std::string portText = std::to_string(port);
    // The log is appended to across starts. Remembering its size keeps a bind failure of an
    // earlier attempt from being blamed on this one.
    std::streamoff logStart = 0;
    {
        std::ifstream in(log, std::ios::ate);
        if (in)
            logStart = in.tellg();
    }
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child leaves only through exec or _exit, so the test program's exit handlers do not run
    // twice. The death signal ends the gateway if the test dies first.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(fds[1], 1);
        int lfd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (lfd >= 0)
            ::dup2(lfd, 2);
        ::setenv("PAGORA_DB_CONNINFO", conninfo_.c_str(), 1);
        ::setenv("PAGORA_TEMPORARY_PASSWORD", temporaryPassword_.c_str(), 1);
        // No scheduled writes behind the tests' backs unless a test asks for them.
        ::setenv("PAGORA_BACKEND_JOBS", "0", 0);
        ::execl(kProgram, kProgram, "serve", "--data", dir_.c_str(), "--port", portText.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Stored before the wait, so that stopGateway can end a gateway that does not report. As the
    // parent's write end is closed, an early exit shows as end of file at once, not after the full
    // deadline.
    gatewayPid_ = pid;

    // The gateway prints its address once it listens.
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::string marker = "listening on ";
    // One read may bring just part of the line, so it collects until the newline.
    while (out.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0)
            break;
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        char buf[256];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    auto pos = out.find(marker);
    if (pos == std::string::npos) {
        // Waits for the process to exit, so its log is complete when read below.
        stopGateway();
        std::ifstream in(log);
        in.seekg(logStart);
        std::stringstream tail;
        tail << in.rdbuf();
        portTaken = tail.str().find("\"listen_failed\"") != std::string::npos;
        return false;
    }
    url_ = out.substr(pos + marker.size());
    url_ = url_.substr(0, url_.find('\n'));
    port_ = static_cast<unsigned short>(std::stoi(url_.substr(url_.rfind(':') + 1)));
    return true;
}

int LocalBackend::stopGateway()
{
    // Makes a second call harmless, and matters for kill: a pid of -1 would signal every process
    // this user may signal.
    if (gatewayPid_ <= 0)
        return -1;
    ::kill(gatewayPid_, SIGTERM);
    int status = 0;
    ::waitpid(gatewayPid_, &status, 0);
    gatewayPid_ = -1;
    return status;
}

int LocalBackend::restartGateway()
{
    int status = stopGateway();
    // `port_` still holds the port of the last successful start, so `url_` stays the same for the
    // tests.
    startGateway(port_);
    return status;
}

// `conninfo_` is not read again, so the cluster has to return at the same address for the gateway
// and sql() to find it.
void LocalBackend::restartDatabase()
{
    std::string db = quote(kDbScript) + " ";
    std::string dbDir = quote(dir_ + "/db");
    run(db + "stop " + dbDir);
    run(db + "start " + dbDir);
}

std::string LocalBackend::tokenSecret() const
{
    std::ifstream in(dir_ + "/jwt_secret");
    std::string s;
    std::getline(in, s);
    return s;
}

HttpReply LocalBackend::request(const std::string &method, const std::string &target, const std::string &body,
                                const std::string &bearer, Headers extra) const
{
    Headers h{{"apikey", anonKey_}};
    if (!bearer.empty())
        h.emplace_back("Authorization", "Bearer " + bearer);
    // Appended, not replaced: an extra apikey goes out as a second header beside the default one.
    for (auto &e : extra)
        h.push_back(std::move(e));
    return httpRequest(url_, method, target, h, body);
}

// Opens a connection for each call, so temporary tables, settings and open transactions do not
// carry over to the next.
std::vector<std::string> LocalBackend::sql(const std::string &query,
                                           const std::vector<std::string> &params) const
{
    PGconn *c = PQconnectdb(superConninfo().c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::string e = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot connect: " + e);
    }
    std::vector<const char *> values;
    for (const auto &p : params)
        values.push_back(p.c_str());
    // No parameter types are given, so the server infers them; that is why callers write casts
    // such as $1::uuid. The final 0 asks for results as text.
    PGresult *r = PQexecParams(c, query.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                               nullptr, nullptr, 0);
    auto st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        // Copied before the clean-up, because libpq owns the message and frees it with the result.
        std::string e = PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        throw std::runtime_error("SQL failed: " + e);
    }
    std::vector<std::string> rows;
    // SQL NULL also comes out as an empty string. A statement without result rows gives an empty
    // vector.
    for (int i = 0; i < PQntuples(r); ++i)
        rows.emplace_back(PQnfields(r) > 0 ? PQgetvalue(r, i, 0) : "");
    PQclear(r);
    PQfinish(c);
    return rows;
}

LocalBackend::User LocalBackend::createUser(const std::string &libraryId, const std::string &role,
                                            bool active, bool requiresPasswordChange,
                                            const std::string &password)
{
    User u;
    u.libraryId = libraryId;
    // The id is folded before the address is built: "LIB-7" becomes "lib-7" in both the profile
    // and the email.
    for (auto &ch : u.libraryId)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    u.email = u.libraryId + "@" + mailDomain_;
    u.password = password;
    std::string flag = requiresPasswordChange ? "true" : "false";
    // at(0) throws if the call returns no row, so `u.id` is not left unset unnoticed.
    u.id = sql("SELECT auth.create_user($1, $2, jsonb_build_object('requires_password_change', $3::boolean), "
               "'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, $3::boolean)",
               {u.email, password, flag})
               .at(0);
    // Without a profile row there is nowhere to store `active`, so it has no effect here.
    if (role.empty())
        return u;
    sql("INSERT INTO public.profiles (id, library_id, full_name, role, is_active, requires_password_change, "
        "email) "
        "VALUES ($1::uuid, $2, $3, $4, $5::boolean, $6::boolean, $7)",
        {u.id, u.libraryId, "Test " + u.libraryId, role, active ? "true" : "false", flag, u.email});
    return u;
}

LocalBackend::Session LocalBackend::signIn(const std::string &email, const std::string &password) const
{
    // Values are inserted unescaped, so an email or password must not contain quotes or
    // backslashes.
    std::string body = "{\"email\":\"" + email + "\",\"password\":\"" + password + "\"}";
    HttpReply r = request("POST", "/auth/v1/token?grant_type=password", body);
    if (r.status != 200)
        throw std::runtime_error("sign-in failed: " + std::to_string(r.status) + " " + r.body);
    Session s;
    s.accessToken = jsonString(r.body, "access_token");
    s.refreshToken = jsonString(r.body, "refresh_token");
    // jsonString takes the first match, so the search starts at the user object; an "id" earlier
    // in the answer would win otherwise. Without that object the user id stays empty.
    auto userPos = r.body.find("\"user\":");
    s.userId = userPos == std::string::npos ? std::string() : jsonString(r.body.substr(userPos), "id");
    return s;
}

} // namespace pagora::test
