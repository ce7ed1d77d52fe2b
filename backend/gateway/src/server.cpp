/*
 * Serves HTTP for the gateway and hands websocket upgrades to the realtime hub. Server::run()
 * binds the port, creates the worker pool, hub and notice job, starts accepting, then blocks in
 * the io loop until shutdown() stops it. An accepted socket becomes a Connection that waits for a
 * request, reads it, has a worker call Gateway::handle, writes the answer and waits again while
 * keep-alive holds. Socket work stays on the io threads, and the answer is posted back to them
 * from the worker. Connections and shutdown() share the atomic counters and the stopping flag in
 * Server::Impl.
 */
#include "server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "core/gateway.h"
#include "core/log.h"

#ifdef GW_HAVE_FUNCTIONS
#include "functions/functions.h"
#endif
#ifdef GW_HAVE_REALTIME
#include "realtime/hub.h"
#endif
#ifdef GW_HAVE_JOBS
#include "jobs/due_notice_job.h"
#endif

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace gw {

// Held by shared_ptr because connections and pending handlers keep it alive through their own
// references. Member order matters: ioc comes before the acceptor and signal set built on it, and
// the hub and notice job, declared last, are destroyed first.
struct Server::Impl : std::enable_shared_from_this<Server::Impl> {
    Settings settings;
    std::unique_ptr<Gateway> gateway;
    asio::io_context ioc;
    // Optional because its size comes from the settings; run() fills it before the first accept,
    // and onRead() dereferences it without a check.
    std::optional<asio::thread_pool> workers;
    tcp::acceptor acceptor{ioc};
    asio::signal_set signals{ioc, SIGTERM, SIGINT};
    std::atomic<int> active{0}; // open connections
    // Counts from the hand-over to a worker until the answer is written or the connection closes.
    // shutdown() waits for it to reach zero.
    std::atomic<int> busy{0};   // requests being answered
    std::atomic<bool> stopping{false};
    // Needs no lock: only turnAway() touches it, and the next accept starts only after turnAway()
    // has returned.
    std::chrono::steady_clock::time_point lastTurnAwayLog{};
#ifdef GW_HAVE_REALTIME
    std::unique_ptr<realtime::Hub> hub;
#endif
#ifdef GW_HAVE_JOBS
    std::unique_ptr<jobs::DueNoticeJob> dueNotices;
#endif

    void accept();
    void turnAway(tcp::socket s);
    void shutdown();
};

namespace {

const std::string kRealtimePath = "/realtime/v1/websocket";

// RFC 6455 §4.1: the base64 encoding of 16 bytes, 24 characters ending in "==".
bool isWebSocketKey(std::string_view key)
{
    // The length test must come first, since substr(22) throws on a shorter string. Sixteen bytes
    // are 128 bits, which take 22 characters of 6 bits, and two '=' fill the last group of four.
    if (key.size() != 24 || key.substr(22) != "==")
        return false;
    return std::all_of(key.begin(), key.begin() + 22, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '/';
    });
}

// One client socket and the requests that arrive on it in turn. Nothing holds a list of these
// objects: each pending handler captures shared_from_this(), and the object dies when the last
// such handler is gone. The socket's executor is a strand, shared by timer_, so handlers of one
// connection never overlap and the plain members need no locks.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(std::shared_ptr<Server::Impl> server, tcp::socket socket)
        : server_(std::move(server)), stream_(std::move(socket)), timer_(stream_.get_executor())
    {
        ++server_->active;
        beast::error_code ec;
        // Fails if the peer has already gone; both strings then stay empty and the connection
        // carries on, to end at its first wait or read.
        auto ep = stream_.socket().remote_endpoint(ec);
        if (!ec) {
            peerAddress_ = ep.address().to_string();
            peer_ = peerAddress_ + ":" + std::to_string(ep.port());
        }
    }
    ~Connection()
    {
        // Covers a connection dropped without close(), so busy cannot stay raised. After close()
        // it does nothing, because busy_ is already false.
        idle();
        --server_->active;
    }

    // The first request gets the request time-out; later waits on the same connection use
    // idleTimeout.
    void start() { waitForRequest(server_->settings.requestTimeout); }

private:
    // Waits for the first byte of the next request, at most `wait`.
    void waitForRequest(std::chrono::milliseconds wait)
    {
        if (server_->stopping)
            return close();
        // A client may send its next request early, and the previous read may already have pulled
        // those bytes into buffer_. The socket would then not become readable for them, so waiting
        // here could run into the time-out.
        if (buffer_.size() > 0)
            return readRequest();
        timer_.expires_after(wait);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) {
                beast::error_code ignored;
                // Cancelling makes the wait below end with an error, which closes the connection
                // without an answer: no request has begun, so there is nothing to reply to.
                self->stream_.socket().cancel(ignored);
            }
        });
        stream_.socket().async_wait(tcp::socket::wait_read,
                                    [self = shared_from_this()](beast::error_code ec) {
                                        self->timer_.cancel();
                                        if (ec)
                                            return self->close();
                                        self->readRequest();
                                    });
    }

    void readRequest()
    {
        const Settings &s = server_->settings;
        // A Beast parser handles a single message, so each request needs a fresh one. buffer_ is
        // kept, as it may hold the start of this request.
        parser_.emplace();
        parser_->body_limit(s.maxBodyBytes);
        parser_->header_limit(static_cast<std::uint32_t>(s.maxHeaderBytes));
        // The whole request must arrive within the request time-out. The timer
        // only cancels the read, so the socket stays open for the 408 answer.
        timedOut_ = false;
        timer_.expires_after(s.requestTimeout);
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return;
            self->timedOut_ = true;
            beast::error_code ignored;
            self->stream_.socket().cancel(ignored);
        });
        started_ = std::chrono::steady_clock::now();
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec)
    {
        timer_.cancel();
        // Must come before the other tests: the timer's cancel also surfaces as a read error,
        // which would otherwise be answered with 400.
        if (timedOut_)
            return refuse(408, R"({"message":"Request timed out"})");
        // The client hung up, so there is nobody to answer.
        if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset)
            return close();
        if (ec == http::error::body_limit)
            return refuse(413, R"({"message":"Request body is too large"})");
        if (ec == http::error::header_limit)
            return refuse(431, R"({"message":"Request header fields are too large"})");
        if (ec)
            return refuse(400, R"({"message":"Bad request"})");

        auto &req = parser_->get();
        // A transfer coding other than a final chunked leaves the body's end
        // unknown: the bytes after the header could be read as another request.
        if (req.find(http::field::transfer_encoding) != req.end() && !parser_->chunked())
            return refuse(400, R"({"message":"Unsupported transfer coding"})");
        std::string target(req.target());
        auto q = target.find('?');
        std::string path = target.substr(0, q);

        // Both conditions are needed: the exact path, and upgrade headers. A plain GET on this
        // path goes to the gateway like any other request. For
        // "/realtime/v1/websocket?apikey=abc", path stops before the '?' and the query passed on
        // is "apikey=abc".
        if (path == kRealtimePath && beast::websocket::is_upgrade(req))
            return upgrade(path, q == std::string::npos ? "" : target.substr(q + 1));

        HttpRequest hr;
        hr.method = std::string(req.method_string());
        hr.path = path;
        if (q != std::string::npos)
            hr.query = target.substr(q + 1);
        for (const auto &f : req) {
            std::string name(f.name_string());
            for (auto &c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Names are lower-cased first, so "X-Tag: a" and "x-tag: b" meet under one key and
            // become "a, b", in order of arrival.
            auto [it, inserted] = hr.headers.emplace(name, std::string(f.value()));
            if (!inserted)
                it->second += ", " + std::string(f.value());
        }
        hr.body = std::move(req.body());
        hr.peer = peerAddress_;
        keepAlive_ = req.keep_alive();
        // Raised before the work is posted, so shutdown() also sees requests still queued for a
        // worker. busy_ remembers that this connection owes one decrement.
        ++server_->busy;
        busy_ = true;
        version_ = req.version();

        // Database work runs on the worker pool, never on the socket threads.
        asio::post(*server_->workers, [self = shared_from_this(), hr = std::move(hr)]() mutable {
            HttpResponse resp;
            try {
                resp = self->server_->gateway->handle(hr);
            } catch (const std::exception &e) {
                log::write("handler_exception", {log::str("error", e.what())});
                resp = HttpResponse::json(500, R"({"message":"Internal server error"})");
            }
            // Back to the strand before touching the stream or members, which the worker thread
            // must not do while socket handlers may run. The captured self keeps the connection
            // alive through both hops.
            asio::post(self->stream_.get_executor(),
                       [self, method = hr.method, path = hr.path, resp = std::move(resp)]() mutable {
                           self->write(method, path, std::move(resp));
                       });
        });
    }

    void upgrade(const std::string &path, const std::string &query)
    {
        // The header wins, and the query parameter is read only if the header is absent or empty.
        // Browsers cannot set custom headers on a websocket, so they need the query form.
        std::string apikey;
        auto it = parser_->get().find("apikey");
        if (it != parser_->get().end())
            apikey = std::string(it->value());
        if (apikey.empty())
            queryValue(query, "apikey", apikey);
        if (auto refusal = server_->gateway->checkApiKey(apikey)) {
            keepAlive_ = false;
            // onRead() branches off before it sets version_, so a refused upgrade has to take it
            // from the request here.
            version_ = parser_->get().version();
            return write("GET", path, std::move(*refusal));
        }
        // A missing header reads as an empty string and fails the length test, so it gets the same
        // 400.
        if (!isWebSocketKey(parser_->get()[http::field::sec_websocket_key])) {
            keepAlive_ = false;
            version_ = parser_->get().version();
            return write("GET", path, HttpResponse::json(400, R"({"message":"Invalid Sec-WebSocket-Key"})"));
        }
#ifdef GW_HAVE_REALTIME
        log::write("request", {log::str("method", "GET"), log::str("path", path), log::num("status", 101),
                               log::str("peer", peer_)});
        // The stream and the request now belong to the hub, so nothing here may use them
        // afterwards. With no handler pending, this Connection is destroyed once the current one
        // returns, which also lowers active.
        server_->hub->accept(std::move(stream_), parser_->release());
#else
        keepAlive_ = false;
        write("GET", path, HttpResponse::json(404, R"({"message":"Realtime is not available"})"));
#endif
    }

    void refuse(int status, const char *body)
    {
        // After a failed read it is unknown where the next request would begin, so the connection
        // cannot be reused. The version is fixed because the request line may not have been
        // parsed, and the path is logged empty for the same reason.
        keepAlive_ = false;
        version_ = 11;
        write(parser_ ? std::string(parser_->get().method_string()) : std::string(), "",
              HttpResponse::json(status, body));
    }

    void write(const std::string &method, const std::string &path, HttpResponse resp)
    {
        auto res = std::make_unique<http::response<http::string_body>>();
        res->version(version_);
        res->result(static_cast<unsigned>(resp.status));
        // insert() adds a field even when the name is already present, so repeated response
        // headers are all sent.
        for (auto &[n, v] : resp.headers)
            res->insert(n, v);
        bool head = method == "HEAD";
        std::size_t length = resp.body.size();
        if (!head)
            res->body() = std::move(resp.body);
        res->keep_alive(keepAlive_ && !server_->stopping);
        // A HEAD answer announces the length its body would have had: for a 120-byte body it says
        // 120 and sends none. 204 and 304 carry no Content-Length from here.
        if (resp.status != 204 && resp.status != 304)
            res->content_length(head ? length : res->body().size());
        // Measured from the start of the read, so it includes receiving the request and queueing
        // for a worker, but not the idle wait before it.
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started_);
        log::write("request", {log::str("method", method), log::str("path", path),
                               log::num("status", resp.status), log::num("us", elapsed.count()),
                               log::num("bytes", static_cast<long long>(length)), log::str("peer", peer_)});
        stream_.expires_after(server_->settings.requestTimeout);
        // Read now because the message is moved into the generator on the next line. The generator
        // owns it for the whole asynchronous write.
        bool keep = res->keep_alive();
        http::message_generator gen(std::move(*res));
        beast::async_write(stream_, std::move(gen),
                           [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
                               // Without this the write's deadline would stay set on stream_ and
                               // could fail a later read on a kept-alive connection.
                               self->stream_.expires_never();
                               self->idle();
                               if (ec || !keep)
                                   return self->close();
                               self->waitForRequest(self->server_->settings.idleTimeout);
                           });
    }

    void idle()
    {
        // The flag makes the decrement happen once per request, although the write handler,
        // close() and the destructor may all call this.
        if (busy_) {
            busy_ = false;
            --server_->busy;
        }
    }

    void close()
    {
        idle();
        // Errors are ignored: the peer may already have disconnected, and the socket is to be
        // closed either way.
        beast::error_code ec;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
        stream_.socket().close(ec);
    }

    // Declared first so that it is destroyed last: the stream and timer below belong to the
    // io_context inside Server::Impl. timer_ must also follow stream_, whose executor it is built
    // from.
    std::shared_ptr<Server::Impl> server_;
    beast::tcp_stream stream_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string peer_;
    std::string peerAddress_;
    bool keepAlive_ = true;
    bool timedOut_ = false;
    bool busy_ = false;
    unsigned version_ = 11;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

} // namespace

// Keeps one accept pending at a time, with each handler starting the next. New sockets get a
// strand of their own, so different connections can run in parallel on the io threads.
void Server::Impl::accept()
{
    acceptor.async_accept(
        asio::make_strand(ioc), [self = shared_from_this()](beast::error_code ec, tcp::socket s) {
            // Tested before ec because closing the acceptor in shutdown() ends the pending accept
            // with an error that should be neither logged nor retried.
            if (self->stopping)
                return;
            if (!ec) {
                // Only this chain creates connections, so the count cannot rise between the test
                // and the construction. With a limit of 100, a socket arriving at 99 is served and
                // one arriving at 100 is turned away.
                if (self->active.load() >= self->settings.maxConnections) {
                    self->turnAway(std::move(s));
                    return self->accept();
                }
                std::make_shared<Connection>(self, std::move(s))->start();
                return self->accept();
            }
            // Out of descriptors and the like: pause instead of spinning on the error.
            log::write("accept_failed", {log::str("error", ec.message())});
            auto timer = std::make_shared<asio::steady_timer>(self->ioc, std::chrono::milliseconds(100));
            // The handler captures the timer itself, since destroying it would cancel the pause.
            timer->async_wait([self, timer](beast::error_code) {
                if (!self->stopping)
                    self->accept();
            });
        });
}

// Past the connection cap: a short 503 without reading the request, then close.
void Server::Impl::turnAway(tcp::socket s)
{
    // The Content-Length is written by hand: the JSON text is 39 bytes, and the two must change
    // together.
    static const std::string answer = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                      "Content-Length: 39\r\nConnection: close\r\n\r\n"
                                      R"({"message":"Too many open connections"})";
    beast::error_code ec;
    // The send below is synchronous and runs in the accept chain. Non-blocking mode means a client
    // that does not read cannot hold up new connections; at worst it misses the answer.
    s.non_blocking(true, ec);
    s.send(asio::buffer(answer), 0, ec);
    s.shutdown(tcp::socket::shutdown_both, ec);
    s.close(ec);
    auto now = std::chrono::steady_clock::now();
    // At most one line per ten seconds, so a flood of connections does not flood the log as well.
    if (now - lastTurnAwayLog > std::chrono::seconds(10)) {
        lastTurnAwayLog = now;
        log::write("connection_refused",
                   {log::str("reason", "max_connections"), log::num("open_connections", active.load())});
    }
}

void Server::Impl::shutdown()
{
    // A signal and Server::stop() may both get here; only the first caller proceeds.
    if (stopping.exchange(true))
        return;
    log::write("shutdown", {log::num("open_connections", active.load()), log::num("busy", busy.load())});
    beast::error_code ec;
    acceptor.close(ec);
    signals.cancel(ec);
#ifdef GW_HAVE_REALTIME
    if (hub)
        hub->stop();
#endif
#ifdef GW_HAVE_JOBS
    if (dueNotices)
        dueNotices->stop();
#endif
    // Let answers in flight finish, for a short while; idle keep-alive
    // connections are simply closed when the loop stops.
    auto timer = std::make_shared<asio::steady_timer>(ioc);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The function captures the pointer to itself so that each timer handler can call it again.
    // That cycle would never be freed, so the final run clears it with nullptr.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, timer, deadline, tick] {
        // Checked every 20 ms, for five seconds at most. busy drops only when an answer has been
        // written, so zero means the handed-over requests are answered. A client still sending its
        // request is not waited for.
        if (busy.load() == 0 || std::chrono::steady_clock::now() >= deadline) {
            ioc.stop();
            *tick = nullptr;
            return;
        }
        timer->expires_after(std::chrono::milliseconds(20));
        timer->async_wait([tick](beast::error_code) {
            if (*tick)
                (*tick)();
        });
    };
    (*tick)();
}

// The gateway is built after the settings have been moved into Impl, because it is constructed
// from that stored copy.
Server::Server(Settings settings, std::string secret) : impl_(std::make_shared<Impl>())
{
    impl_->settings = std::move(settings);
    impl_->gateway = std::make_unique<Gateway>(impl_->settings, std::move(secret));
#ifdef GW_HAVE_FUNCTIONS
    // A plain pointer is enough here, as the callback is handed to the very gateway it points to.
    impl_->gateway->setFunctions([gwp = impl_->gateway.get()](const std::string &name, const Claims &caller,
                                                              const std::string &body, PGconn *conn) {
        return functions::invoke(name, caller, body, gwp->settings(), conn);
    });
#endif
}

Server::~Server() = default;

// Blocks until shutdown. Returns 2 if the address is invalid or the port cannot be opened, and 0
// after an orderly stop.
int Server::run(const std::function<void(const std::string &)> &onListening)
{
    Impl &s = *impl_;
    beast::error_code ec;
    auto address = asio::ip::make_address(s.settings.bindAddress, ec);
    if (ec) {
        log::write("bad_bind_address", {log::str("address", s.settings.bindAddress)});
        return 2;
    }
    tcp::endpoint ep{address, s.settings.port};
    // Each step runs only if the one before succeeded, so ec still holds the first failure when it
    // is logged.
    s.acceptor.open(ep.protocol(), ec);
    if (!ec)
        s.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor.bind(ep, ec);
    if (!ec)
        s.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        log::write("listen_failed", {log::str("address", s.settings.bindAddress),
                                     log::num("port", s.settings.port), log::str("error", ec.message())});
        return 2;
    }
    // Asked from the socket rather than the settings: with port 0 the system picks a free port,
    // and the URL must show the real one.
    unsigned short port = s.acceptor.local_endpoint().port();
    std::string url = "http://" + s.settings.bindAddress + ":" + std::to_string(port);
    if (s.settings.publicUrl.empty())
        s.gateway->setPublicUrl(url);

    // An unreachable database is logged but does not prevent start-up.
    if (!s.gateway->pool().ping())
        log::write("database_unreachable", {});
    // One worker per configured database connection, and at least one so that posted requests
    // always have a thread to run on.
    s.workers.emplace(static_cast<std::size_t>(std::max(1, s.settings.dbPoolSize)));

#ifdef GW_HAVE_REALTIME
    s.hub = std::make_unique<realtime::Hub>(
        s.ioc, s.gateway->settings(),
        [gwp = s.gateway.get()](const std::string &token) { return gwp->verifyLive(token); });
    s.hub->start();
#endif

#ifdef GW_HAVE_JOBS
    if (s.settings.jobsEnabled) {
        s.dueNotices = std::make_unique<jobs::DueNoticeJob>(s.ioc, s.gateway->settings());
        s.dueNotices->start();
    }
#endif

    s.signals.async_wait([self = impl_](beast::error_code e, int) {
        if (!e)
            self->shutdown();
    });
    // Accepting starts only once the workers and hub exist, since connections use both without
    // checking. The pending accept also gives ioc.run() work, so it does not return at once.
    s.accept();
    log::write("listening", {log::str("url", url)});
    if (onListening)
        onListening(url);

    std::vector<std::thread> threads;
    int n = std::max(1, s.settings.ioThreads);
    // Counts from 1 because the calling thread runs the loop too: ioThreads = 4 starts three
    // threads.
    for (int i = 1; i < n; ++i)
        threads.emplace_back([&s] { s.ioc.run(); });
    s.ioc.run();
    for (auto &t : threads)
        t.join();
    // Stopping the loop does not stop the workers. They are joined before the database pool
    // closes, so no request loses its connection midway; an answer finished this late is no longer
    // sent.
    s.workers->join();
    s.gateway->pool().close();
    log::write("stopped", {});
    return 0;
}

void Server::stop()
{
    // Returns at once; shutdown() runs later on an io thread, and the end is reached when run()
    // returns.
    asio::post(impl_->ioc, [self = impl_] { self->shutdown(); });
}

} // namespace gw
