// Gateway benchmark: the same reads and writes through the gateway (HTTP,
// keep-alive) and as SQL over libpq, on one throwaway local backend, in one
// run. Prints requests per second, p50/p95 and the ratio gateway / direct.
// Then realtime deliveries through websocket clients.
//
//   pagora-gateway-bench [--clients N] [--requests N] [--copies N] [--pairs N] [--realtime-only 1]

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>
#include <libpq-fe.h>

#include "core/tokens.h"
#include "local_backend.h"

namespace json = boost::json;
using Clock = std::chrono::steady_clock;
using pagora::test::LocalBackend;

namespace {

// ---- a keep-alive HTTP/1.1 client ------------------------------------------

class HttpConn {
public:
    explicit HttpConn(const std::string &baseUrl) : url_(baseUrl) { open(); }
    ~HttpConn() { ::close(fd_); }
    HttpConn(const HttpConn &) = delete;
    HttpConn &operator=(const HttpConn &) = delete;

    // Returns the status; the body goes to `body`. A keep-alive connection
    // that the gateway closed while idle is opened again once.
    int exchange(const std::string &method, const std::string &target,
                 const std::vector<std::string> &headers, const std::string &reqBody, std::string &body)
    {
        // A runtime_error here comes from send() or recv() in once(). A malformed status or length
        // raises std::invalid_argument or std::out_of_range instead, which are no runtime_errors,
        // so those reach the caller without a second try. If the second try fails as well, its
        // error goes up too.
        try {
            return once(method, target, headers, reqBody, body);
        } catch (const std::runtime_error &) {
            ::close(fd_);
            // Bytes left over from the old connection would otherwise be parsed as the start of
            // the new response.
            buf_.clear();
            open();
            return once(method, target, headers, reqBody, body);
        }
    }

private:
    void open()
    {
        std::string hp = url_.substr(url_.find("://") + 3);
        host_ = hp;
        std::string ip = hp.substr(0, hp.rfind(':'));
        int port = std::stoi(hp.substr(hp.rfind(':') + 1));
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            throw std::runtime_error("connect failed");
        // With Nagle's algorithm on, a small request could wait for the acknowledgement of earlier
        // data, and that wait would show up as latency.
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }

    // Sends one request and reads exactly one response. Responses are told apart by Content-Length
    // alone, so buf_ has to begin at a response boundary on entry; the erase at the end restores
    // that for the next call.
    int once(const std::string &method, const std::string &target, const std::vector<std::string> &headers,
             const std::string &reqBody, std::string &body)
    {
        std::string req = method + " " + target + " HTTP/1.1\r\nHost: " + host_ + "\r\n";
        for (const auto &h : headers)
            req += h + "\r\n";
        // A POST states its length even when the body is empty, so that the server knows where the
        // request ends.
        if (!reqBody.empty() || method == "POST")
            req += "Content-Type: application/json\r\nContent-Length: " + std::to_string(reqBody.size()) +
                   "\r\n";
        req += "\r\n" + reqBody;
        // send() may accept just part of the data, so the loop goes on from `off` until the whole
        // request is out. MSG_NOSIGNAL turns a write to a closed connection into an error return;
        // otherwise SIGPIPE would end the process and exchange() could not reconnect.
        for (std::size_t off = 0; off < req.size();) {
            ssize_t n = ::send(fd_, req.data() + off, req.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            off += static_cast<std::size_t>(n);
        }
        std::size_t headerEnd;
        // The header may arrive in pieces, or together with part of the body, so the search runs
        // over all that has been buffered so far.
        while ((headerEnd = buf_.find("\r\n\r\n")) == std::string::npos)
            fill();
        std::string head = buf_.substr(0, headerEnd);
        // In "HTTP/1.1 200 OK" the version and the space take nine characters, so the three from
        // index 9 are "200".
        int status = std::stoi(head.substr(9, 3));
        std::size_t length = 0;
        // Header names are case-insensitive, so the search runs on a lower-case copy.
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // The leading line break ties the match to the start of a header line. The pattern is 17
        // characters long, hence cl + 17; std::stoul skips the space after the colon and stops at
        // the line end. Without the header the body counts as empty.
        auto cl = lower.find("\r\ncontent-length:");
        if (cl != std::string::npos)
            length = std::stoul(lower.substr(cl + 17));
        // The 4 is the blank line "\r\n\r\n" that ends the header. With headerEnd = 120 and length
        // = 50, at least 174 bytes must be buffered before the body can be cut out.
        while (buf_.size() < headerEnd + 4 + length)
            fill();
        body = buf_.substr(headerEnd + 4, length);
        buf_.erase(0, headerEnd + 4 + length);
        return status;
    }

    // Appends what one recv() gives, blocking until there is something. Zero means that the peer
    // closed the connection; it is treated like an error, which is what makes exchange()
    // reconnect.
    void fill()
    {
        char tmp[65536];
        ssize_t n = ::recv(fd_, tmp, sizeof tmp, 0);
        if (n <= 0)
            throw std::runtime_error("connection closed");
        buf_.append(tmp, static_cast<std::size_t>(n));
    }

    std::string url_;
    int fd_ = -1;
    std::string host_;
    // Received bytes not yet consumed. They outlive a single fill(), since one recv() may bring
    // more than the caller was looking for.
    std::string buf_;
};

// ---- libpq ------------------------------------------------------------------

PGconn *connectDb(const std::string &conninfo)
{
    // The caller owns the connection and has to release it with PQfinish.
    PGconn *c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK)
        throw std::runtime_error(std::string("db: ") + PQerrorMessage(c));
    return c;
}

// Runs one statement and returns the first column of the first row as text. No rows, no columns
// and an SQL NULL all come back as an empty string, so a caller can't tell them apart.
// PQexecParams takes a single statement per call, which is why BEGIN, SET and COMMIT are separate
// calls elsewhere.
std::string exec(PGconn *c, const std::string &sql, const std::vector<std::string> &params = {})
{
    // These pointers refer to the strings in `params`, which live until the call has returned. No
    // parameter types are given, so the server infers them from the SQL; hence casts such as
    // $1::uuid in the statements.
    std::vector<const char *> v;
    for (const auto &p : params)
        v.push_back(p.c_str());
    PGresult *r =
        PQexecParams(c, sql.c_str(), static_cast<int>(v.size()), nullptr, v.data(), nullptr, nullptr, 0);
    auto st = PQresultStatus(r);
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        // The message belongs to the result, so it is copied before PQclear frees it.
        std::string e = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error("SQL failed: " + e + " in " + sql.substr(0, 80));
    }
    // PQgetvalue points into the result too; the value must be copied into `out` before PQclear.
    std::string out = PQntuples(r) > 0 && PQnfields(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    PQclear(r);
    return out;
}

// ---- measuring ----------------------------------------------------------------

struct Figures {
    std::size_t requests = 0;
    double seconds = 0, rps = 0, p50 = 0, p95 = 0; // latencies in ms
    // -1 means not measured; main() prints the CPU line just for values above 0.
    double cpuSeconds = -1;                        // gateway CPU, when measured
};

// CPU seconds (user + system) of a process.
double cpuOf(int pid)
{
    if (pid <= 0)
        return -1;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the program name in parentheses, which may itself hold spaces or
    // parentheses. Splitting therefore starts after the last ')'.
    auto close = s.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Skipping ") " makes v[0] the third field of the stat line, the state. User and system time
    // are fields 14 and 15, so they land in v[11] and v[12].
    std::istringstream fields(s.substr(close + 2));
    std::string f;
    std::vector<std::string> v;
    while (fields >> f)
        v.push_back(f);
    if (v.size() < 13)
        return -1;
    // Both values are clock ticks. With 100 ticks per second, 250 user and 50 system ticks give
    // 3.0 seconds.
    return (std::stod(v[11]) + std::stod(v[12])) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The gateway serving `dataDir`.
int gatewayPid(const std::string &dataDir)
{
    // Scans the process list for a command line that holds both the program name and the data
    // directory; the directory tells this run's backend from another one on the same machine.
    // Returns -1 when nothing matches, and the last match if there are several.
    DIR *d = ::opendir("/proc");
    if (!d)
        return -1;
    int found = -1;
    while (dirent *e = ::readdir(d)) {
        // Entries that are no process directories, such as "meminfo", give 0 and are skipped.
        int pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline");
        // The arguments are separated by NUL bytes. The std::string keeps them, so find() also
        // sees the arguments after the first.
        std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmd.find("pagora-backend") != std::string::npos && cmd.find(dataDir) != std::string::npos)
            found = pid;
    }
    ::closedir(d);
    return found;
}

// Runs `op(client, i)` `perClient` times on each of `clients` threads.
template <typename Op> Figures measure(int clients, std::size_t perClient, int cpuPid, Op op)
{
    std::vector<std::vector<double>> lat(static_cast<std::size_t>(clients));
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::mutex errorMutex;
    std::string error;
    double cpu0 = 0;
    Clock::time_point start;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Each thread writes to its own vector, so samples need no lock; reserving up front
            // keeps reallocation out of the timed loop.
            auto &mine = lat[static_cast<std::size_t>(c)];
            mine.reserve(perClient);
            ++ready;
            while (!go)
                std::this_thread::yield();
            // An exception that left the thread function would end the process. It is caught here,
            // ends this client's loop, and its text is kept for the caller; the other clients run
            // on to their end.
            try {
                for (std::size_t i = 0; i < perClient; ++i) {
                    auto t0 = Clock::now();
                    op(c, i);
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                }
            } catch (const std::exception &e) {
                std::lock_guard lock(errorMutex);
                if (error.empty())
                    error = e.what();
            }
        });
    }
    // The clock starts when every thread exists and is spinning, so thread creation doesn't count.
    // The CPU reading and `start` are taken before `go` is set, or the first requests could be
    // missed.
    while (ready < clients)
        std::this_thread::yield();
    cpu0 = cpuOf(cpuPid);
    start = Clock::now();
    go = true;
    for (auto &t : threads)
        t.join();
    // The threads are joined, so `error` can be read without the mutex. A run with any failure
    // gives no figures at all.
    if (!error.empty())
        throw std::runtime_error(error);
    Figures f;
    // Wall time runs until the slowest client has finished, so the rate covers the whole run and
    // not an average of the clients' own rates.
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (cpuPid > 0)
        f.cpuSeconds = cpuOf(cpuPid) - cpu0;
    std::vector<double> all;
    for (auto &v : lat)
        all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    f.requests = all.size();
    f.rps = static_cast<double>(all.size()) / f.seconds;
    // Takes the sample at index p * n of the sorted list: with 200 samples p95 is index 190, the
    // 191st smallest. The min() keeps the index inside the list, and an empty list gives 0.
    auto pct = [&](double p) {
        return all.empty() ? 0
                           : all[std::min(all.size() - 1,
                                          static_cast<std::size_t>(p * static_cast<double>(all.size())))];
    };
    f.p50 = pct(0.50);
    f.p95 = pct(0.95);
    return f;
}

void row(const char *name, const char *path, const Figures &f)
{
    std::printf("%-34s %-22s %8zu %10.0f %9.2f %9.2f\n", name, path, f.requests, f.rps, f.p50, f.p95);
}

// Divides the figures of `g` by those of `d`. For requests per second a value above 1 means that
// the gateway was faster, for the latencies that it was slower. A zero divisor prints 0.
void ratio(const Figures &g, const Figures &d, const char *against)
{
    std::printf("%-34s gateway / %-12s %8s %10.2f %9.2f %9.2f\n", "", against, "",
                d.rps > 0 ? g.rps / d.rps : 0, d.p50 > 0 ? g.p50 / d.p50 : 0, d.p95 > 0 ? g.p95 / d.p95 : 0);
}

std::string arg(int argc, char **argv, const char *name, const char *def)
{
    // The loop stops one short of the end, so a name given last without a value falls back to the
    // default. If a name appears twice, the first one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name)
            return argv[i + 1];
    return def;
}

// Turns a status of 300 or more into an exception, which measure() collects, so failed requests
// never enter the figures as fast ones.
void check(int status, const std::string &body, const char *what)
{
    if (status >= 300)
        throw std::runtime_error(std::string(what) + " answered " + std::to_string(status) + ": " + body);
}

// ---- realtime: many websocket clients on one io_context -----------------------

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

// Arrival time of each delivered row, by its title.
struct Arrivals {
    // Guards `at` and `count`: the io_context thread adds while the benchmark thread waits.
    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::string, Clock::time_point> at;
    std::size_t count = 0;

    void add(const std::string &title)
    {
        {
            std::lock_guard lock(mutex);
            // emplace() keeps the first arrival of a title, so a row delivered twice neither moves
            // its time nor raises `count`. Titles must therefore differ between all cases that
            // share this object.
            if (at.emplace(title, Clock::now()).second)
                ++count;
        }
        changed.notify_all();
    }
    // Waits until `title` arrived; its arrival time, or nullopt after `timeout`.
    std::optional<Clock::time_point> wait(const std::string &title, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        // The condition is tested before sleeping, so a row that arrived before the call returns
        // at once. The result is the time noted on arrival, not the time of waking, so waiting for
        // rows in a fixed order does not distort their latencies.
        if (!changed.wait_for(lock, timeout, [&] { return at.count(title) > 0; }))
            return std::nullopt;
        return at[title];
    }
    // Waits until `n` rows arrived in all; false after `timeout`.
    bool waitCount(std::size_t n, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return count >= n; });
    }
};

// One websocket connection with one or more joined topics. Call open() first, then run(), and
// close() at the end. The object must be held by a shared_ptr, because the pending handlers keep
// it alive through shared_from_this().
class RtClient : public std::enable_shared_from_this<RtClient> {
public:
    RtClient(asio::io_context &ioc, Arrivals &arrivals) : ws_(ioc), arrivals_(arrivals) {}

    // Blocking: connect and join each topic with its filter; returns once every
    // join was answered ok.
    void open(const std::string &url, const std::string &apikey, const std::string &token,
              const std::vector<std::pair<std::string, std::string>> &topicFilters)
    {
        // Uses blocking calls on the caller's thread. No asynchronous operation is pending on this
        // stream yet, so the running io_context does not touch it.
        std::string hostPort = url.substr(url.find("://") + 3);
        asio::ip::tcp::resolver resolver(ws_.get_executor());
        beast::get_lowest_layer(ws_).connect(
            *resolver
                 .resolve(hostPort.substr(0, hostPort.rfind(':')), hostPort.substr(hostPort.rfind(':') + 1))
                 .begin());
        ws_.handshake(hostPort, "/realtime/v1/websocket?apikey=" + apikey + "&vsn=1.0.0");
        ws_.text(true);
        int ref = 0;
        for (const auto &[topic, filter] : topicFilters) {
            json::object change{
                {"event", "*"}, {"schema", "public"}, {"table", "notifications"}, {"filter", filter}};
            json::object payload{{"config", json::object{{"postgres_changes", json::array{change}}}},
                                 {"access_token", token}};
            // Each join gets its own number, starting at 1, used both as the message reference and
            // as the join reference.
            std::string r = std::to_string(++ref);
            ws_.write(asio::buffer(json::serialize(json::object{{"topic", topic},
                                                                {"event", "phx_join"},
                                                                {"payload", payload},
                                                                {"ref", r},
                                                                {"join_ref", r}})));
        }
        // All joins are sent before the replies are read, and replies are counted, not matched by
        // topic. Messages with another event are dropped here, so rows to be timed must be
        // inserted after open() has returned.
        for (std::size_t answered = 0; answered < topicFilters.size();) {
            beast::flat_buffer buf;
            ws_.read(buf);
            json::value v = json::parse(beast::buffers_to_string(buf.data()));
            if (v.at("event") != "phx_reply")
                continue;
            if (v.at("payload").at("status") != "ok")
                throw std::runtime_error("join refused: " + json::serialize(v));
            ++answered;
        }
    }

    // Starts reading (deliveries) and sending heartbeats, on the io_context.
    void run()
    {
        // Created here, so close() may be called only after run(): it cancels this timer without a
        // null check.
        timer_ = std::make_unique<asio::steady_timer>(ws_.get_executor());
        read();
        heartbeat();
    }

    void close()
    {
        // Posted to the stream's executor, so the socket is closed on the thread that runs the
        // handlers and not while one of them uses it. `self` keeps the object alive although the
        // caller drops its own pointer right after.
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            beast::error_code ec;
            // Ends the pending wait, whose handler holds a reference to this object; otherwise
            // that could keep it alive for up to 20 seconds more. Closing the socket ends the
            // pending read in the same way.
            self->timer_->cancel();
            beast::get_lowest_layer(self->ws_).socket().close(ec);
        });
    }

private:
    void read()
    {
        // The next read starts from this handler, so there is never more than one read pending, as
        // the websocket stream requires. An error, including the one caused by close(), ends the
        // chain and gives up its reference.
        ws_.async_read(buf_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return;
            std::string text = beast::buffers_to_string(self->buf_.data());
            // async_read appends to the buffer, so without this the next message would be parsed
            // together with this one.
            self->buf_.consume(self->buf_.size());
            // A cheap text search spares the JSON parse for replies and heartbeats. The text may
            // also occur in other messages, so the event field is checked after parsing.
            if (text.find("\"postgres_changes\"") != std::string::npos) {
                boost::system::error_code pe;
                json::value v = json::parse(text, pe);
                if (!pe && v.at("event") == "postgres_changes")
                    self->arrivals_.add(
                        std::string(v.at("payload").at("data").at("record").at("title").as_string()));
            }
            self->read();
        });
    }

    void heartbeat()
    {
        timer_->expires_after(std::chrono::seconds(20));
        // The timer is set again only after the write has completed, so two heartbeats can't be
        // written at the same time.
        timer_->async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return;
            // Held in a member because async_write uses the bytes until it completes; a local
            // string would be gone by then.
            self->beat_ = json::serialize(json::object{
                {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", json::object{}}, {"ref", "hb"}});
            self->ws_.async_write(asio::buffer(self->beat_), [self](beast::error_code wec, std::size_t) {
                if (!wec)
                    self->heartbeat();
            });
        });
    }

    websocket::stream<beast::tcp_stream> ws_;
    Arrivals &arrivals_;
    beast::flat_buffer buf_;
    std::string beat_;
    std::unique_ptr<asio::steady_timer> timer_;
};

struct BenchMember {
    std::string id, token;
};

// `n` active student members with a live session each, made in bulk, and
// their access tokens.
std::vector<BenchMember> benchMembers(LocalBackend &b, const std::string &prefix, int n,
                                      const std::string &templateToken)
{
    // The template token supplies a full set of claims. Per member just the user and session ids
    // are replaced and the claims signed again, which saves a sign-in for each of thousands of
    // members.
    gw::TokenVerifier verifier(b.tokenSecret(), nullptr);
    json::object claims = json::parse(verifier.verify(templateToken).claims.json).as_object();
    auto rows = b.sql(
        "WITH u AS (INSERT INTO auth.users (email, encrypted_password) "
        "  SELECT $1 || g || '@bench.test', 'x' FROM generate_series(1, $2::int) g RETURNING id, email), "
        "p AS (INSERT INTO public.profiles (id, library_id, full_name, role, is_active, "
        "requires_password_change, "
        "  email) SELECT id, split_part(email, '@', 1), 'Bench', 'STUDENT', true, false, email FROM u "
        "RETURNING id), "
        "s AS (INSERT INTO auth.sessions (user_id) SELECT id FROM p RETURNING id, user_id) "
        "SELECT user_id || ' ' || id FROM s",
        {prefix, std::to_string(n)});
    std::vector<BenchMember> out;
    for (const auto &r : rows) {
        BenchMember m;
        // Each row is "user id, space, session id". Both come from the same session row, so they
        // belong together whatever order the rows have.
        m.id = r.substr(0, r.find(' '));
        claims["sub"] = m.id;
        claims["session_id"] = r.substr(r.find(' ') + 1);
        m.token = verifier.sign(json::serialize(claims));
        out.push_back(std::move(m));
    }
    return out;
}

// Takes the list by value, because sorting must not change the caller's order: the burst case
// still reads its first and last row from it. With p = 1.0 the index is clamped to the last
// element, the maximum.
double pctOf(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

double msSince(Clock::time_point t0, Clock::time_point t1)
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void realtimeCases(LocalBackend &b, const std::string &templateToken)
{
    asio::io_context ioc;
    // Without this guard run() would return as soon as no handler is pending, which is the case
    // before the first client and between two cases.
    auto guard = asio::make_work_guard(ioc);
    std::thread io([&] { ioc.run(); });
    Arrivals arrivals;
    std::vector<std::shared_ptr<RtClient>> clients;
    auto stopAll = [&] {
        for (auto &c : clients)
            c->close();
        clients.clear();
    };
    const auto timeout = std::chrono::seconds(30);
    std::printf("\nrealtime (websocket clients; each wait gives up after %lld s)\n",
                static_cast<long long>(timeout.count()));
    // Errors are printed and not passed on, so the cleanup below still runs. Leaving with `io`
    // unjoined would end the process.
    try {
        // ---- 50 rows for one member beside 500 channels that match nobody
        {
            auto one = benchMembers(b, "rtburst", 1, templateToken).front();
            std::vector<std::pair<std::string, std::string>> topics;
            // The filters use fresh random ids that belong to no member, so these 500 channels
            // cost matching work but receive nothing. They share one connection with the channel
            // that does match.
            for (int i = 0; i < 500; ++i)
                topics.emplace_back("realtime:idle" + std::to_string(i),
                                    "user_id=eq." + b.sql("SELECT gen_random_uuid()::text")[0]);
            topics.emplace_back("realtime:own", "user_id=eq." + one.id);
            auto c = std::make_shared<RtClient>(ioc, arrivals);
            c->open(b.url(), b.anonKey(), one.token, topics);
            c->run();
            clients.push_back(c);
            // Taken before the insert, so the latencies include the SQL statement itself.
            auto t0 = Clock::now();
            b.sql("INSERT INTO public.notifications (user_id, title) SELECT $1::uuid, 'burst' || g "
                  "FROM generate_series(1, 50) g",
                  {one.id});
            std::vector<double> lat;
            // Waits in title order, so the "first" and "last" printed below are the times of
            // burst1 and burst50. The loop ends at the first missing row; later ones are then not
            // counted as delivered.
            for (int g = 1; g <= 50; ++g) {
                auto at = arrivals.wait("burst" + std::to_string(g), timeout);
                if (!at)
                    break;
                lat.push_back(msSince(t0, *at));
            }
            std::printf("%-44s first %8.1f ms  median %8.1f ms  last %8.1f ms  (%zu of 50 delivered)\n",
                        "50-row burst beside 500 idle channels", lat.empty() ? 0 : lat.front(),
                        pctOf(lat, 0.5), lat.empty() ? 0 : lat.back(), lat.size());
            stopAll();
            // stopAll() merely posts the closes. The pause lets them take effect before the next
            // case starts joining.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }

        // ---- K members, each on its own channel; one insert for one of them
        auto subscribed = benchMembers(b, "rtsub", 2000, templateToken);
        auto others = benchMembers(b, "rtother", 3000, templateToken);
        // A fixed seed picks the same sequence of members in every run.
        std::mt19937 rng(7);
        std::size_t opened = 0;
        for (std::size_t k : {1u, 100u, 1000u, 2000u}) {
            auto j0 = Clock::now();
            // Clients stay open from one K to the next, so just the difference is added: 1, 99,
            // 900 and 1000. The join time printed for K=1000 therefore covers 900 joins.
            for (; opened < k; ++opened) {
                const auto &m = subscribed[opened];
                auto c = std::make_shared<RtClient>(ioc, arrivals);
                c->open(b.url(), b.anonKey(), m.token,
                        {{"realtime:notifications:" + m.id, "user_id=eq." + m.id}});
                c->run();
                clients.push_back(c);
            }
            double joinMs = msSince(j0, Clock::now());
            std::vector<double> lat;
            const int samples = 20;
            for (int s = 0; s < samples; ++s) {
                const auto &m = subscribed[rng() % k];
                // K is part of the title, so "k1-3" and "k100-3" are different keys in `arrivals`.
                std::string title = "k" + std::to_string(k) + "-" + std::to_string(s);
                auto t0 = Clock::now();
                b.sql("INSERT INTO public.notifications (user_id, title) VALUES ($1::uuid, $2)",
                      {m.id, title});
                auto at = arrivals.wait(title, timeout);
                if (!at)
                    break;
                lat.push_back(msSince(t0, *at));
            }
            std::string label = "one insert, K=" + std::to_string(k) + " channels";
            std::printf(
                "%-44s p50 %8.1f ms  p95 %8.1f ms  max %8.1f ms  (%zu of %d delivered; joins took %.0f "
                "ms)\n",
                label.c_str(), pctOf(lat, 0.5), pctOf(lat, 0.95), pctOf(lat, 1.0), lat.size(), samples,
                joinMs);
            // After a row that did not arrive in time, larger K are not tried. `opened` then stays
            // below 2000 and the broadcast is skipped, unless the miss was at K=2000 itself.
            if (lat.size() < static_cast<std::size_t>(samples))
                break;
        }

        // ---- a broadcast: one row for each of 2000 subscribed + 3000 not subscribed
        if (opened == 2000) {
            // Builds PostgreSQL array literals such as "{id1,id2}", so 2000 and 3000 ids travel as
            // two text parameters.
            std::string subIds = "{", otherIds = "{";
            for (std::size_t i = 0; i < subscribed.size(); ++i)
                subIds += (i ? "," : "") + subscribed[i].id;
            for (std::size_t i = 0; i < others.size(); ++i)
                otherIds += (i ? "," : "") + others[i].id;
            subIds += "}";
            otherIds += "}";
            // `count` also holds the rows of the earlier cases, so the wait below is for 2000 more
            // than this value.
            std::size_t before = arrivals.count;
            auto t0 = Clock::now();
            // Writes 5000 rows in random order, so those that a client waits for are mixed with
            // the 3000 that match no channel.
            b.sql("INSERT INTO public.notifications (user_id, title) "
                  "SELECT u, 'bc-' || u FROM unnest($1::uuid[] || $2::uuid[]) u ORDER BY random()",
                  {subIds, otherIds});
            bool all = arrivals.waitCount(before + 2000, std::chrono::seconds(60));
            auto t1 = Clock::now();
            std::size_t got = arrivals.count - before;
            // Rows still in the outbox count as not yet read. With none left after 4 s the rate
            // printed is 5000 / 4 = 1250 changes per second, although just 2000 of them were
            // delivered.
            long left = std::stol(b.sql("SELECT count(*) FROM realtime.outbox")[0]);
            double s = msSince(t0, t1) / 1000;
            std::printf(
                "%-44s %s %.2f s  (%zu of 2000 delivered; %.0f changes/s read, %ld left in the outbox)\n",
                "broadcast 2000 subscribed + 3000 others", all ? "all delivered in" : "gave up after", s, got,
                static_cast<double>(5000 - left) / s, left);
        }
    } catch (const std::exception &e) {
        std::printf("realtime case failed: %s\n", e.what());
    }
    stopAll();
    guard.reset();
    // stop() makes run() return even if handlers are still pending, so the join below does not
    // wait for open connections.
    ioc.stop();
    io.join();
    // A gateway still working through the outbox would not stop in time.
    if (b.sql("SELECT count(*) FROM realtime.outbox")[0] != "0") {
        std::printf("(changes still waiting: the gateway is killed)\n");
        int pid = gatewayPid(b.dataDir());
        // The check matters: gatewayPid() returns -1 when it finds nothing, and kill() with -1
        // would signal every process this user may signal.
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must be at least 1: the request total is divided by it, and the first member is used by the
    // later cases.
    const int clients = std::stoi(arg(argc, argv, "--clients", "8"));
    const std::size_t requests = std::stoul(arg(argc, argv, "--requests", "20000"));
    const int copies = std::stoi(arg(argc, argv, "--copies", "100000"));
    const std::size_t pages = std::stoul(arg(argc, argv, "--pages", "300"));
    const std::size_t pairs = std::stoul(arg(argc, argv, "--pairs", "300"));
    const bool realtimeOnly = arg(argc, argv, "--realtime-only", "0") == "1";
    // Line buffering shows each result as it is printed, also when the output goes to a pipe, and
    // keeps it in order with the text written through std::cout. It has to be set before the first
    // output.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        std::cout << "Starting a throwaway local backend..." << std::endl;
        auto &b = LocalBackend::instance();
        // The realtime cases create their own members, so the catalogue seed can be skipped.
        if (realtimeOnly) {
            auto someone = b.createUser("rtbenchmember", "STUDENT");
            realtimeCases(b, b.signIn(someone).accessToken);
            LocalBackend::shutdown();
            return 0;
        }
        // If the process is not found this is -1; measure() then leaves the CPU time unmeasured
        // and the CPU line is not printed.
        const int pid = gatewayPid(b.dataDir());

        // ---- seed
        std::cout << "Seeding " << copies << " copies..." << std::endl;
        auto admin = b.createUser("benchadmin", "ADMIN");
        std::string adminId = admin.id;
        // Makes eight categories with the codes BA to BH, which the titles below pick by g % 8.
        b.sql("INSERT INTO public.categories (code, name) SELECT 'B' || chr(65 + g), 'Bench ' || g FROM "
              "generate_series(0, 7) g");
        // Ten copies per title: 100000 copies give 10000 titles, and copy 10000 gets title 1 +
        // 10000 % 10000 = 1. The lower bound of 1 keeps that modulo from dividing by zero for
        // fewer than ten copies.
        const int titles = std::max(1, copies / 10);
        b.sql("INSERT INTO public.book_titles (title, author, publisher, price, category_id, language, "
              "subject, isbn) "
              "SELECT 'Title ' || g, 'Author ' || (g % 997), 'Press', 100 + g % 50, "
              "(SELECT id FROM public.categories WHERE code = 'B' || chr(65 + g % 8)), 'English', 'Subject', "
              "lpad(g::text, 13, '9') FROM generate_series(1, $1::int) g",
              {std::to_string(titles)});
        // lpad cuts longer texts: from 1,000,000 on, the code keeps all its digits.
        b.sql(
            "INSERT INTO public.book_copies (accession_number, title_id, location, status, condition) "
            "SELECT 'BEN-' || lpad(g::text, greatest(6, length(g::text)), '0'), t.id, 'Shelf ' || (g % 40), "
            "'AVAILABLE', 'GOOD' "
            "FROM generate_series(1, $1::int) g JOIN (SELECT id, row_number() OVER (ORDER BY title) AS n "
            "FROM public.book_titles) t ON t.n = 1 + g % $2::int",
            {std::to_string(copies), std::to_string(titles)});
        // Gives the planner current statistics after the bulk inserts, so both paths are measured
        // with plans that fit the real table sizes.
        b.sql("ANALYZE");
        std::vector<std::string> titleIds;
        {
            PGconn *c = connectDb([&] {
                std::string dir = b.sql("SELECT current_setting('unix_socket_directories')")[0];
                // The setting may list several directories separated by commas, of which the first
                // is used. A host that begins with a slash makes libpq connect over the Unix
                // socket in that directory.
                std::string port = b.sql("SELECT current_setting('port')")[0];
                return "host=" + dir.substr(0, dir.find(',')) + " port=" + port +
                       " dbname=pagora user=postgres";
            }());
            PGresult *r = PQexec(c, "SELECT id FROM public.book_titles ORDER BY random() LIMIT 1000");
            for (int i = 0; i < PQntuples(r); ++i)
                titleIds.emplace_back(PQgetvalue(r, i, 0));
            PQclear(r);
            PQfinish(c);
        }
        std::vector<LocalBackend::User> members;
        for (int c = 0; c < clients; ++c)
            members.push_back(b.createUser("benchfac" + std::to_string(c), "FACULTY"));

        auto session = b.signIn(admin);
        gw::TokenVerifier verifier(b.tokenSecret(), nullptr);
        // The claims of the very token the HTTP requests carry are set on the SQL connections, so
        // both paths run as the same user.
        std::string claims = verifier.verify(session.accessToken).claims.json;
        std::string dir = b.sql("SELECT current_setting('unix_socket_directories')")[0];
        std::string conninfo = "host=" + dir.substr(0, dir.find(',')) +
                               " port=" + b.sql("SELECT current_setting('port')")[0] +
                               " dbname=pagora user=authenticator";
        std::vector<std::string> headers{"apikey: " + b.anonKey(),
                                         "Authorization: Bearer " + session.accessToken};
        std::vector<std::string> countHeaders = headers;
        // Asks the gateway for the total number of rows; the direct page query does the same work
        // with its own count(*).
        countHeaders.push_back("Prefer: count=exact");

        // One gateway connection and two database connections per client:
        // "bare" has the role and claims set once, "tx" runs every request in
        // a transaction with role and claims, as the gateway does.
        std::vector<std::unique_ptr<HttpConn>> http;
        std::vector<PGconn *> bare, tx;
        for (int c = 0; c < clients; ++c) {
            http.push_back(std::make_unique<HttpConn>(b.url()));
            bare.push_back(connectDb(conninfo));
            // The last argument, false, keeps the claims for the whole connection; inTx() passes
            // true, which limits them to the transaction. They are set before SET ROLE, while the
            // connection still has its login role.
            exec(bare.back(), "SELECT set_config('request.jwt.claims', $1, false)", {claims});
            exec(bare.back(), "SET ROLE authenticated");
            tx.push_back(connectDb(conninfo));
        }
        // One measured call makes six round trips: BEGIN, role, claims with the session check,
        // role, the query, COMMIT. The token is also verified on each call, so that cost is part
        // of the figure. SET LOCAL and the claims lapse at COMMIT, so the next call starts clean.
        auto inTx = [&](PGconn *c, bool readOnly, const std::string &sql,
                        const std::vector<std::string> &params) {
            exec(c, readOnly ? "BEGIN READ ONLY" : "BEGIN");
            exec(c, "SET LOCAL ROLE service_role");
            exec(c,
                 "SELECT auth.session_is_live($1::uuid) FROM (SELECT set_config('request.jwt.claims', $2, "
                 "true)) s",
                 {verifier.verify(session.accessToken).claims.sessionId, claims});
            exec(c, "SET LOCAL ROLE authenticated");
            std::string out = exec(c, sql, params);
            exec(c, "COMMIT");
            return out;
        };
        // Spreads the clients over the list: with 1000 ids client 0 starts at index 0, client 1 at
        // 7919 % 1000 = 919 and client 2 at 838, and each moves on by one per request. The list
        // must not be empty.
        auto pick = [&](int c, std::size_t i) {
            return titleIds[(static_cast<std::size_t>(c) * 7919 + i) % titleIds.size()];
        };

        std::printf("\n%-34s %-22s %8s %10s %9s %9s\n", "case", "path", "requests", "req/s", "p50 ms",
                    "p95 ms");

        // ---- single-row GET
        const std::string rowSql =
            "SELECT coalesce(json_agg(t), '[]')::text FROM (SELECT * FROM public.book_titles "
            "WHERE id = $1) t";
        // Client c uses connection c alone, since HttpConn has no lock and two threads on one
        // connection would mix their responses.
        auto gwGet = [&](int c, std::size_t i) {
            std::string body;
            int st = http[static_cast<std::size_t>(c)]->exchange(
                "GET", "/rest/v1/book_titles?select=*&id=eq." + pick(c, i), headers, "", body);
            check(st, body, "single-row GET");
        };
        // The figures of the warm-up runs are thrown away; they fill caches before the timed run.
        // Every path measured with many clients but the transaction one has its own.
        measure(clients, 200, -1, gwGet); // warm-up
        // The total is shared out by integer division: 20000 requests and 8 clients make 2500
        // each. This is the one run that gets the gateway's pid and so its CPU time.
        Figures g1 = measure(clients, requests / static_cast<std::size_t>(clients), pid, gwGet);
        measure(clients, 200, -1,
                [&](int c, std::size_t i) { exec(bare[static_cast<std::size_t>(c)], rowSql, {pick(c, i)}); });
        Figures d1 =
            measure(clients, requests / static_cast<std::size_t>(clients), -1, [&](int c, std::size_t i) {
                exec(bare[static_cast<std::size_t>(c)], rowSql, {pick(c, i)});
            });
        Figures t1 =
            measure(clients, requests / static_cast<std::size_t>(clients), -1, [&](int c, std::size_t i) {
                inTx(tx[static_cast<std::size_t>(c)], true, rowSql, {pick(c, i)});
            });
        std::string label = "single-row GET (" + std::to_string(clients) + " clients)";
        row(label.c_str(), "gateway", g1);
        row("", "direct SQL", d1);
        row("", "direct SQL, per-req tx", t1);
        ratio(g1, d1, "direct");
        ratio(g1, t1, "direct tx");
        // CPU seconds over wall seconds: 10 s of CPU in a 5 s run is 2 cores busy, and 8000
        // requests per second then make 4000 per core. An unmeasured run gives a negative value
        // here, which the next test filters out.
        double busy = g1.cpuSeconds / g1.seconds;
        if (g1.cpuSeconds > 0)
            std::printf("%-34s gateway CPU %.2f cores busy: %.0f req/s per gateway core\n", "", busy,
                        g1.rps / busy);
        Figures g1s = measure(1, 2000, -1, gwGet);
        Figures d1s = measure(1, 2000, -1, [&](int, std::size_t i) { exec(bare[0], rowSql, {pick(0, i)}); });
        row("single-row GET (1 client)", "gateway", g1s);
        row("", "direct SQL", d1s);
        ratio(g1s, d1s, "direct");

        // ---- catalogue page with embeds and exact count
        const std::string select =
            "accession_number,title_id,location,status,condition,book_titles(id,title,author,publisher,price,"
            "category_id,"
            "language,subject,isbn,image_url,categories(id,code,name,current_sequence))";
        const std::string pageSql =
            "SELECT (SELECT count(*) FROM public.book_copies)::text || ' ' || coalesce(json_agg(x), "
            "'[]')::text FROM ("
            " SELECT c.accession_number, c.title_id, c.location, c.status, c.condition,"
            " (SELECT to_jsonb(t2) FROM (SELECT t.id, t.title, t.author, t.publisher, t.price, "
            "t.category_id, t.language,"
            "   t.subject, t.isbn, t.image_url, (SELECT to_jsonb(k2) FROM (SELECT k.id, k.code, k.name, "
            "k.current_sequence"
            "   FROM public.categories k WHERE k.id = t.category_id) k2) AS categories"
            "   FROM public.book_titles t WHERE t.id = c.title_id) t2) AS book_titles"
            " FROM (SELECT * FROM public.book_copies c ORDER BY c.accession_number LIMIT 20 OFFSET $1::int) c"
            " ORDER BY c.accession_number) x";
        // 37 and 50 share no factor, so any 50 calls in a row visit 50 different pages: i = 1
        // gives offset 740, i = 2 gives 480. The largest offset is 980, so full pages need 1000
        // copies.
        auto offset = [](std::size_t i) { return std::to_string((i * 37 % 50) * 20); };
        auto gwPage = [&](int, std::size_t i) {
            std::string body;
            int st = http[0]->exchange("GET",
                                       "/rest/v1/book_copies?select=" + select +
                                           "&order=accession_number.asc&offset=" + offset(i) + "&limit=20",
                                       countHeaders, "", body);
            check(st, body, "catalogue page");
        };
        measure(1, 20, -1, gwPage);
        Figures g2 = measure(1, pages, -1, gwPage);
        Figures d2 = measure(1, pages, -1, [&](int, std::size_t i) { exec(bare[0], pageSql, {offset(i)}); });
        std::string pageLabel = "catalogue page, " + std::to_string(copies) + " copies";
        row(pageLabel.c_str(), "gateway", g2);
        row("", "direct SQL", d2);
        ratio(g2, d2, "direct");

        // ---- issue + return
        const std::string member = members[0].id;
        // Gives the seeded form of the number: i = 0 is BEN-000001 and i = 999 is BEN-001000,
        // after which it starts again. The copies used must exist, so a small seed limits how many
        // pairs can run.
        auto acc = [](std::size_t i) {
            char b[16];
            std::snprintf(b, sizeof b, "BEN-%06zu", 1 + i % 1000);
            return std::string(b);
        };
        // One sample is two requests, so the printed rate counts pairs. The return makes the copy
        // available again, which lets the warm-up and the timed run use the same numbers.
        auto gwPair = [&](int, std::size_t i) {
            std::string body;
            json::object issue{{"p_accession_number", acc(i)}, {"p_target_user_id", member}};
            check(http[0]->exchange("POST", "/rest/v1/rpc/issue_book", headers, json::serialize(issue), body),
                  body, "issue_book");
            json::object ret{{"p_accession_number", acc(i)}};
            check(http[0]->exchange("POST", "/rest/v1/rpc/return_book", headers, json::serialize(ret), body),
                  body, "return_book");
        };
        auto dPair = [&](int, std::size_t i) {
            // Shifted by 500 so that both paths use different copies: with 300 pairs the gateway
            // takes numbers 1 to 300 and direct SQL 501 to 800.
            exec(bare[0], "SELECT public.issue_book($1, $2::uuid)::text", {acc(i + 500), member});
            exec(bare[0], "SELECT public.return_book($1)::text", {acc(i + 500)});
        };
        measure(1, 10, -1, gwPair);
        Figures g3 = measure(1, pairs, -1, gwPair);
        Figures d3 = measure(1, pairs, -1, dPair);
        row("issue + return (one pair)", "gateway", g3);
        row("", "direct SQL", d3);
        ratio(g3, d3, "direct");

        // Comes last because it may kill the gateway, after which no HTTP case could run.
        realtimeCases(b, b.signIn(members[0]).accessToken);

        std::printf(
            "\nMachine: %u hardware threads; the gateway runs 4 socket threads and 8 database workers.\n",
            std::thread::hardware_concurrency());
        std::printf("Targets: single-row GET >= 1000 req/s per gateway core at <= 1.5x direct latency; "
                    "catalogue page "
                    "p95 <= 30 ms; issue + return p95 <= 20 ms.\n");
        std::printf("Realtime targets: one insert p95 <= 50 ms at K=2000; broadcast <= 10 s; "
                    "burst's last row <= 1 s.\n");
        // The benchmark's own database and HTTP connections are closed before the backend is shut
        // down.
        for (auto *c : bare)
            PQfinish(c);
        for (auto *c : tx)
            PQfinish(c);
        http.clear();
        LocalBackend::shutdown();
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "pagora-gateway-bench: " << e.what() << std::endl;
        LocalBackend::shutdown();
        return 1;
    }
}
