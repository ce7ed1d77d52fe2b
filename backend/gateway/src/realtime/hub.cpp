/*
 * Serves changes of public.notifications to WebSocket clients that join channels with
 * Phoenix-style JSON frames. A session keeps its channels, write queue and timers on its socket's
 * executor; a join or new token is checked against the database through the control feed and the
 * outcome is posted back. An accepted join enters the shared subscriber map. For each batch from
 * the changes feed, deliver() copies that map, matches filters in memory, closes channels of ended
 * sessions, asks PostgreSQL once per session and user what may be read, and posts the frames in
 * batch order. One mutex guards the shared state and is not held during database work.
 */
#include "realtime/hub.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>

#include "core/db_pool.h"
#include "core/http.h"
#include "core/log.h"
#include "core/tokens.h"
#include "gw_types.h"
#include "realtime/feed.h"
#include "realtime/filter.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace json = boost::json;

namespace gw::realtime {

namespace {

// A longer message makes the read fail, which ends the session through closed().
constexpr std::size_t kMaxFrameBytes = 5'000'000;
constexpr auto kSocketIdle = std::chrono::seconds(60); // no frame at all for this long closes the socket
constexpr std::size_t kMaxQueuedFrames = 10'000;       // a reader this far behind is dropped

class Session;

// One entry of a join's postgres_changes list. join() fills in the texts and the parsed filter; id
// and matcher are set later in the control feed's callback, where the column types are known, and
// hold only their defaults until then.
struct Binding {
    std::int64_t id = 0;
    std::string event; // *, INSERT, UPDATE, DELETE
    std::string schema, table, filterText;
    Filter filter;
    RowMatcher matcher; // the filter for the table's column types
};

// A joined channel as the feed thread sees it.
struct Subscriber {
    // Weak, so that an entry does not keep a closed socket alive; deliver() locks it when it has
    // something to send and skips the channel if the session is gone.
    std::weak_ptr<Session> session;
    std::uint64_t key = 0; // this join, so a stale entry is never confused with a rejoin
    std::string topic, joinRef;
    Claims claims;
    std::vector<Binding> bindings;
};

// Brings a client's ref to the form in which it is echoed: a string stays as it is, an integer
// becomes text (7 gives "7"), and an absent, null, fractional or other value becomes null.
json::value refValue(const json::value *v)
{
    if (!v || v->is_null())
        return nullptr;
    if (v->is_string())
        return *v;
    if (v->is_int64())
        return json::string(std::to_string(v->get_int64()));
    return nullptr;
}

std::string frame(std::string_view topic, std::string_view event, json::value payload, json::value ref,
                  json::value joinRef)
{
    json::object o;
    o["topic"] = topic;
    o["event"] = event;
    o["payload"] = std::move(payload);
    o["ref"] = std::move(ref);
    o["join_ref"] = std::move(joinRef);
    return json::serialize(o);
}

json::object reply(std::string_view status, json::value response)
{
    return json::object{{"status", status}, {"response", std::move(response)}};
}

// exp of a token that failed verification, only to word the refusal.
std::optional<std::int64_t> unverifiedExp(const std::string &token)
{
    // In "aaa.bbb.ccc" a is 3 and b is 7, so the part decoded below is "bbb", the claims. Without
    // a first dot b takes npos from a, so the single test covers either dot missing.
    auto a = token.find('.');
    auto b = a == std::string::npos ? a : token.find('.', a + 1);
    if (b == std::string::npos)
        return std::nullopt;
    std::string payload;
    if (!base64urlDecode(std::string_view(token).substr(a + 1, b - a - 1), payload))
        return std::nullopt;
    boost::system::error_code ec;
    json::value v = json::parse(payload, ec);
    if (ec || !v.is_object())
        return std::nullopt;
    const json::value *exp = v.as_object().if_contains("exp");
    if (!exp)
        return std::nullopt;
    return timeClaim(*exp);
}

} // namespace

// State shared by the hub, its sessions and the feeds' callbacks. Each session holds a shared_ptr
// to it, so it can outlive the Hub. It holds the sessions in turn, a cycle that Session::closed()
// breaks by erasing its own entry.
struct Hub::Impl : std::enable_shared_from_this<Hub::Impl> {
    // `io` and `s` are kept by reference and must outlive this object, which a session may keep
    // alive after the Hub is gone. The changes feed's callback also holds a plain pointer to it.
    Impl(asio::io_context &io, const Settings &s, TokenVerifier v)
        : ioc(io), settings(s), verifier(std::move(v)),
          feed(s.conninfo, [this](PGconn *c, const std::vector<Change> &batch) { deliver(c, batch); }),
          control(s.conninfo, nullptr)
    {
        const char *off = std::getenv("PAGORA_REALTIME_DISABLED");
        if (off && std::string_view(off) == "1")
            enabled = false;
        // The remainder is 0 to 89,999,999, so the first binding id lies between 10,000,000 and
        // 99,999,999. newBindingId() counts up from there, which keeps ids distinct across all
        // channels of this hub.
        std::random_device rd;
        nextId = 10'000'000 + static_cast<std::int64_t>(rd() % 90'000'000);
    }

    asio::io_context &ioc;
    const Settings &settings;
    TokenVerifier verifier;
    std::atomic<bool> enabled{true};
    std::atomic<bool> stopping{false};
    Feed feed;    // changes
    Feed control; // joins and token refreshes

    // Guards subscribers, sessions, nextKey and nextId. It is not recursive: nothing that locks
    // it, such as newKey() or Session::unregister(), may be called while it is held.
    std::mutex mutex;
    // Holds accepted joins only. Session::joined() adds an entry and Session::unregister() removes
    // it, so a join still being checked receives no changes.
    std::map<std::uint64_t, Subscriber> subscribers; // by join key
    std::set<std::shared_ptr<Session>> sessions;
    // Starts at 1 because a Channel::key of 0 means that the join has not been accepted yet.
    std::uint64_t nextKey = 1;
    std::int64_t nextId = 0;
    std::chrono::steady_clock::time_point lastSweep; // feed thread: the last check of every session

    std::uint64_t newKey()
    {
        std::lock_guard lock(mutex);
        return nextKey++;
    }
    std::int64_t newBindingId()
    {
        std::lock_guard lock(mutex);
        return nextId++;
    }

    // Feed thread: each change of the batch goes, in order, to every channel
    // that matches it and may read it.
    void deliver(PGconn *conn, const std::vector<Change> &batch);

    // Feed thread: the account behind `claims` is active.
    static bool activeAccount(PGconn *conn, const Claims &claims)
    {
        // The uuid test comes first because a malformed sub would make the ::uuid cast in the
        // query fail.
        if (claims.role != "authenticated" || !isUuid(claims.sub))
            return false;
        Result r =
            execParams(conn,
                       "SELECT EXISTS (SELECT 1 FROM public.profiles WHERE id = $1::uuid AND is_active "
                       "AND NOT requires_password_change AND role IN ('ADMIN','STUDENT','FACULTY'))",
                       {claims.sub});
        // A failed query gives false as well, so a database error refuses the account instead of
        // letting it through.
        return r.ok() && r.rows() == 1 && r.value(0, 0) == "t";
    }
};

namespace {

// A topic on one socket, from the join request on. While join number 5 is being checked, key is 0
// and pending is 5; once accepted, key is 5 too and the same number finds the entry in
// Hub::Impl::subscribers. An answer that carries another number belongs to a join that was left or
// replaced.
struct Channel {
    std::string topic, joinRef;
    std::uint64_t key = 0;     // 0 while the join is being checked
    std::uint64_t pending = 0; // the join being checked
    std::unique_ptr<asio::steady_timer> expiry;
};

// One client socket. Channels, queue and flags have no lock: they are used in handlers on the
// socket's executor, which must therefore run one handler at a time. Other threads go through
// send(), fail() and shutdown(), which post to it. Each pending operation holds a shared_ptr to
// the session and so keeps it alive until its handler has run.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<Hub::Impl> hub, beast::tcp_stream &&stream, std::string apikey)
        : hub_(std::move(hub)), ws_(std::move(stream)), apikey_(std::move(apikey))
    {
    }

    void start(boost::beast::http::request<boost::beast::http::string_body> &&req)
    {
        // The WebSocket layer has its own timeouts, set below. A deadline still set on the TCP
        // stream from the HTTP stage could otherwise cut the connection.
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout t{};
        t.handshake_timeout = std::chrono::seconds(10);
        t.idle_timeout = kSocketIdle;
        // No pings are sent to probe a quiet client, so a connection that stays idle for
        // kSocketIdle is closed, not kept open from this side.
        t.keep_alive_pings = false;
        ws_.set_option(t);
        ws_.read_message_max(kMaxFrameBytes);
        ws_.auto_fragment(false);
        ws_.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec)
                return self->closed();
            self->read();
        });
    }

    // Any thread: queue a frame for this socket.
    void send(std::string text)
    {
        asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            self->queue(std::move(text));
        });
    }

    // Any thread: a channel-level error for a joined channel, then phx_close.
    void fail(std::uint64_t key, std::string message)
    {
        asio::post(ws_.get_executor(), [self = shared_from_this(), key, message = std::move(message)] {
            // The channel is found by key and not by topic: if it was left or rejoined meanwhile,
            // no entry matches and nothing is sent. The return after closeChannel() is required,
            // because that call erases the map entry the loop stands on.
            for (auto &[topic, c] : self->channels_) {
                if (c.key != key)
                    continue;
                self->closeChannel(topic, message);
                return;
            }
        });
    }

    void shutdown()
    {
        asio::post(ws_.get_executor(), [self = shared_from_this()] {
            if (self->closing_ || self->done_)
                return;
            // From here on queue() takes nothing new. Frames already queued still go out, and the
            // write handler in writeNext() sends the close frame after the last of them.
            self->closing_ = true;
            // A close frame is a write: it waits for the frame being written.
            if (self->queue_.empty())
                self->sendClose();
        });
    }

private:
    void read()
    {
        ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec)
                return self->closed();
            // The text is copied out and the buffer emptied before the next read, which would
            // otherwise append to the old message. That read starts only after handle() returns,
            // so the messages of a socket are handled in the order they arrive.
            std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            self->handle(text);
            self->read();
        });
    }

    void sendClose()
    {
        ws_.async_close(websocket::close_code::going_away,
                        [self = shared_from_this()](beast::error_code) { self->closed(); });
    }

    void queue(std::string text)
    {
        if (done_ || closing_)
            return;
        // With 10,000 frames waiting the socket is closed directly, since a close frame would have
        // to wait behind them. The pending read and write then end with an error and run closed().
        if (queue_.size() >= kMaxQueuedFrames) {
            log::write("realtime_reader_too_slow", {});
            beast::error_code ec;
            beast::get_lowest_layer(ws_).socket().close(ec);
            return;
        }
        // The front element is the frame being written, so a size above 1 means that a write is
        // under way and its handler will take the next one. The write refers to the string's
        // memory, and a deque leaves its front in place when more is pushed at the back.
        queue_.push_back(std::move(text));
        if (queue_.size() == 1)
            writeNext();
    }

    void writeNext()
    {
        ws_.text(true);
        ws_.async_write(asio::buffer(queue_.front()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec)
                                return self->closed();
                            // The string may be released only now that its write has ended. After
                            // closed() nothing more is written; otherwise the queue is emptied
                            // first and a close that is waiting goes out last.
                            self->queue_.pop_front();
                            if (self->done_)
                                return;
                            if (!self->queue_.empty())
                                return self->writeNext();
                            if (self->closing_)
                                self->sendClose();
                        });
    }

    void closed()
    {
        // A failed accept, read or write and the end of a close all lead here, and several may do
        // so for one socket. Only the first does the work.
        if (done_)
            return;
        done_ = true; // the frame being written, if any, stays alive until its write ends
        for (auto &[topic, c] : channels_)
            unregister(c);
        channels_.clear();
        // Locked only after the loop, because unregister() takes the same mutex for each joined
        // channel.
        std::lock_guard lock(hub_->mutex);
        hub_->sessions.erase(shared_from_this());
    }

    void unregister(Channel &c)
    {
        // Stops the timer and ends delivery, but leaves the entry in channels_ for the caller to
        // erase. A join still being checked has key 0 and no subscriber to remove; its outcome is
        // dropped later by joined().
        if (c.expiry)
            c.expiry->cancel();
        if (!c.key)
            return;
        std::lock_guard lock(hub_->mutex);
        hub_->subscribers.erase(c.key);
    }

    void handle(const std::string &text)
    {
        boost::system::error_code ec;
        json::value v = json::parse(text, ec);
        // Text that is not a JSON object, or that lacks a string topic or event, is dropped
        // without an answer and the socket stays open.
        if (ec || !v.is_object())
            return;
        const json::object &m = v.as_object();
        const json::value *topicV = m.if_contains("topic");
        const json::value *eventV = m.if_contains("event");
        if (!topicV || !topicV->is_string() || !eventV || !eventV->is_string())
            return;
        std::string topic(topicV->get_string());
        std::string event(eventV->get_string());
        json::value ref = refValue(m.if_contains("ref"));
        json::value joinRef = refValue(m.if_contains("join_ref"));
        const json::value *payloadV = m.if_contains("payload");
        // A missing or malformed payload counts as empty: a join then asks for no changes and uses
        // the socket's apikey as its token.
        json::object payload = payloadV && payloadV->is_object() ? payloadV->as_object() : json::object{};

        if (topic == "phoenix") {
            if (event == "heartbeat")
                queue(frame("phoenix", "phx_reply", reply("ok", json::object{}), ref, nullptr));
            return;
        }
        if (event == "phx_join")
            return join(topic, payload, ref, joinRef);
        auto it = channels_.find(topic);
        if (it == channels_.end()) {
            queue(frame(topic, "phx_reply", reply("error", json::object{{"reason", "unmatched topic"}}), ref,
                        joinRef));
            return;
        }
        if (event == "phx_leave") {
            // This also covers a join still being checked. Once the entry is gone, joined() finds
            // no channel and stays silent, so the client gets no late answer to the join it left.
            unregister(it->second);
            channels_.erase(it);
            queue(frame(topic, "phx_reply", reply("ok", json::object{}), ref, joinRef));
            return;
        }
        if (event == "access_token") {
            const json::value *t = payload.if_contains("access_token");
            std::string token = t && t->is_string() ? std::string(t->get_string()) : std::string();
            // Publishable or secret API keys are not user tokens: ignored.
            if (token.rfind("sb_", 0) == 0)
                return;
            return refresh(topic, token);
        }
        // broadcast and presence are not served; nothing to answer.
    }

    void refuse(const std::string &topic, const json::value &ref, const json::value &joinRef,
                const std::string &reason)
    {
        queue(frame(topic, "phx_reply", reply("error", json::object{{"reason", reason}}), ref, joinRef));
    }

    void join(const std::string &topic, const json::object &payload, const json::value &ref,
              const json::value &joinRef)
    {
        // What needs no database is checked here at once; token, account and column checks go to
        // the control feed and return through joined(). A refusal in this first part leaves an
        // existing join on the topic untouched, while a later one finds the old join already
        // removed. The enabled flag is read only here, so channels joined earlier go on when it is
        // cleared.
        if (!hub_->enabled)
            return refuse(topic, ref, joinRef, "RealtimeDisabled: realtime is disabled");
        // The prefix has 9 characters, so "realtime:" alone is refused. Every topic in channels_
        // has passed this test, which is why topic.substr(9) is valid in later frames:
        // "realtime:news" gives "news".
        if (topic.rfind("realtime:", 0) != 0 || topic.size() == 9)
            return refuse(topic, ref, joinRef, "TopicNameRequired: You must provide a topic name");

        std::vector<Binding> bindings;
        const json::value *config = payload.if_contains("config");
        const json::value *changes =
            config && config->is_object() ? config->as_object().if_contains("postgres_changes") : nullptr;
        if (changes && changes->is_array()) {
            for (const json::value &c : changes->as_array()) {
                if (!c.is_object())
                    return refuse(topic, ref, joinRef, "InvalidFilter: a change entry must be an object");
                const json::object &o = c.as_object();
                // A member that is absent or not a string gives the default. An entry without an
                // event therefore asks for all events, and one without a table is refused below,
                // since the empty name is not the published one.
                auto str = [&](const char *k, const char *def) {
                    const json::value *x = o.if_contains(k);
                    return x && x->is_string() ? std::string(x->get_string()) : std::string(def);
                };
                Binding b;
                b.event = str("event", "*");
                b.schema = str("schema", "public");
                b.table = str("table", "");
                b.filterText = str("filter", "");
                if (b.event != "*" && b.event != "INSERT" && b.event != "UPDATE" && b.event != "DELETE")
                    return refuse(topic, ref, joinRef, "InvalidFilter: unknown event \"" + b.event + "\"");
                if (b.schema != "public" || b.table != "notifications")
                    return refuse(topic, ref, joinRef,
                                  "InvalidFilter: only public.notifications is published, not " + b.schema +
                                      "." + b.table);
                std::string error;
                auto f = parseFilter(b.filterText, error);
                if (!f)
                    return refuse(topic, ref, joinRef, "InvalidFilter: " + error);
                b.filter = std::move(*f);
                bindings.push_back(std::move(b));
            }
        }
        const json::value *t = payload.if_contains("access_token");
        // Without a token in the payload, the apikey sent when the socket was opened is used and
        // goes through the same checks.
        std::string token = t && t->is_string() ? std::string(t->get_string()) : apikey_;

        // A join on a joined topic replaces it.
        if (auto it = channels_.find(topic); it != channels_.end()) {
            unregister(it->second);
            channels_.erase(it);
        }
        Channel &ch = channels_[topic];
        ch.topic = topic;
        ch.joinRef = joinRef.is_string() ? std::string(joinRef.get_string()) : std::string();
        // The number is drawn before the check starts, so that its outcome can be told from that
        // of a later join on the same topic. key stays 0 until then, which refresh() and
        // unregister() read as having no subscriber yet.
        std::uint64_t key = hub_->newKey();
        ch.key = 0;
        ch.pending = key;
        auto self = shared_from_this();
        hub_->control.post([self, hub = hub_, topic, token, key, bindings = std::move(bindings), ref,
                            joinRef](PGconn *conn) mutable {
            // An empty reason means accepted. It can stay empty only when claims is set, and
            // joined() relies on that when it reads *claims. The order of the tests matters too,
            // as the account test needs both the claims and a connection.
            std::string reason;
            std::optional<Claims> claims = hub->verifier(token);
            if (!claims) {
                auto exp = unverifiedExp(token);
                std::int64_t now = hub->settings.now();
                reason = exp && *exp < now ? "InvalidJWTExpiration: Token has expired " +
                                                 std::to_string(now - *exp) + " seconds ago"
                                           : "InvalidJWTToken: the access token is not valid";
            } else if (!conn) {
                reason = "Unauthorized: the account could not be checked, the database is unavailable";
            } else if (!Hub::Impl::activeAccount(conn, *claims)) {
                reason = "Unauthorized: account is not active";
            } else {
                // One bad filter refuses the whole join, even when the bindings before it were
                // good. Each filter is checked before its matcher is built from the same columns.
                for (Binding &b : bindings) {
                    std::string error;
                    if (!checkFilter(conn, hub->control.columns(), b.filter, error)) {
                        reason = "InvalidFilter: " + error;
                        break;
                    }
                    b.matcher = RowMatcher(b.filter, hub->control.columns());
                    b.id = hub->newBindingId();
                }
            }
            asio::post(self->ws_.get_executor(), [self, topic, key, reason, claims = std::move(claims),
                                                  bindings = std::move(bindings), ref, joinRef]() mutable {
                self->joined(topic, key, reason, std::move(claims), std::move(bindings), ref, joinRef);
            });
        });
    }

    // Feed thread: columns exist and the values fit their types.
    static bool checkFilter(PGconn *conn, const std::vector<Column> &columns, const Filter &filter,
                            std::string &error)
    {
        // filterSql() requires column names that were checked against the table, so this loop has
        // to come before it.
        for (const Condition &c : filter) {
            bool known = std::any_of(columns.begin(), columns.end(),
                                     [&](const Column &k) { return k.name == c.column; });
            if (!known) {
                error = "column \"" + c.column + "\" does not exist in public.notifications";
                return false;
            }
        }
        std::vector<std::string> params;
        // The record built from '{}' is null in every column, so no notification is read and the
        // rows returned do not matter. The query is run for the error PostgreSQL raises when a
        // value does not fit its column, such as plain text for a uuid. That message becomes part
        // of the refusal.
        std::string sql = "SELECT 1 FROM jsonb_populate_record(NULL::public.notifications, '{}') r WHERE " +
                          filterSql(filter, params);
        Result r = execParams(conn, sql.c_str(), params);
        if (!r.ok()) {
            error = r.message();
            return false;
        }
        return true;
    }

    void joined(const std::string &topic, std::uint64_t key, const std::string &reason,
                std::optional<Claims> claims, std::vector<Binding> bindings, const json::value &ref,
                const json::value &joinRef)
    {
        // Back on the socket's executor with the outcome. A reason removes the channel and is sent
        // as the error; without one the subscriber is registered and the reply lists the binding
        // ids that later change frames refer to.
        auto it = channels_.find(topic);
        if (done_ || it == channels_.end() || it->second.pending != key)
            return; // left or replaced meanwhile
        if (!reason.empty()) {
            channels_.erase(it);
            return refuse(topic, ref, joinRef, reason);
        }
        Channel &ch = it->second;
        ch.key = key;
        json::array list;
        for (const Binding &b : bindings)
            list.push_back(json::object{{"id", b.id},
                                        {"event", b.event},
                                        {"schema", b.schema},
                                        {"table", b.table},
                                        {"filter", b.filterText}});
        // Read now, because the bindings are moved into the subscriber below.
        bool hasChanges = !bindings.empty();
        {
            std::lock_guard lock(hub_->mutex);
            Subscriber s;
            s.session = weak_from_this();
            s.key = key;
            s.topic = topic;
            s.joinRef = ch.joinRef;
            s.claims = *claims;
            s.bindings = std::move(bindings);
            hub_->subscribers[key] = std::move(s);
        }
        // The subscriber is already registered, yet a change cannot overtake this reply: send()
        // posts to this executor, where the present handler first queues its frames.
        queue(frame(topic, "phx_reply", reply("ok", json::object{{"postgres_changes", std::move(list)}}), ref,
                    joinRef));
        if (hasChanges)
            queue(frame(topic, "system",
                        json::object{{"message", "Subscribed to PostgreSQL"},
                                     {"status", "ok"},
                                     {"extension", "postgres_changes"},
                                     {"channel", topic.substr(9)}},
                        nullptr, joinRef));
        armExpiry(ch, claims->exp);
    }

    // Closes the channel when its token expires without a refresh.
    void armExpiry(Channel &ch, std::int64_t exp)
    {
        if (!ch.expiry)
            ch.expiry = std::make_unique<asio::steady_timer>(ws_.get_executor());
        // A refresh uses the same timer again. A wait still pending for the earlier token ends
        // with an error code, on which its handler returns without closing anything.
        ch.expiry->cancel();
        // With exp at 1,000 and the clock at 940 the timer runs for 60 seconds. An exp already
        // past gives 0 instead of a negative time, and the channel closes as soon as the handler
        // runs.
        std::int64_t left = std::max<std::int64_t>(0, exp - hub_->settings.now());
        ch.expiry->expires_after(std::chrono::seconds(left));
        ch.expiry->async_wait(
            [self = shared_from_this(), topic = ch.topic, key = ch.key](beast::error_code ec) {
                if (ec)
                    return;
                auto it = self->channels_.find(topic);
                if (it == self->channels_.end() || it->second.key != key)
                    return;
                self->closeChannel(topic, "Token has expired");
            });
    }

    // Takes the topic by value: callers may pass a key of the map it erases from.
    void closeChannel(std::string topic, const std::string &message)
    {
        auto it = channels_.find(topic);
        if (it == channels_.end())
            return;
        // Copied before the erase, which destroys the channel together with its joinRef.
        json::value joinRef =
            it->second.joinRef.empty() ? json::value(nullptr) : json::value(it->second.joinRef);
        unregister(it->second);
        channels_.erase(it);
        queue(frame(topic, "system",
                    json::object{{"message", message},
                                 {"status", "error"},
                                 {"extension", "system"},
                                 {"channel", topic.substr(9)}},
                    nullptr, joinRef));
        queue(frame(topic, "phx_close", json::object{}, nullptr, joinRef));
    }

    void refresh(const std::string &topic, const std::string &token)
    {
        // A new token is checked as in a join, but the bindings and their ids stay: only the
        // claims are replaced and the expiry timer restarted. A token that fails the check closes
        // the channel, even if the earlier one had time left.
        auto it = channels_.find(topic);
        if (it == channels_.end() || it->second.key == 0)
            return;
        std::uint64_t key = it->second.key;
        auto self = shared_from_this();
        hub_->control.post([self, hub = hub_, topic, token, key](PGconn *conn) {
            std::optional<Claims> claims = hub->verifier(token);
            std::string error;
            if (!claims) {
                auto exp = unverifiedExp(token);
                std::int64_t now = hub->settings.now();
                error = exp && *exp < now ? "InvalidJWTExpiration: Token has expired " +
                                                std::to_string(now - *exp) + " seconds ago"
                                          : "InvalidJWTToken: the access token is not valid";
            } else if (!conn || !Hub::Impl::activeAccount(conn, *claims)) {
                error = "Unauthorized: account is not active";
            }
            asio::post(self->ws_.get_executor(), [self, hub, topic, key, error, claims = std::move(claims)] {
                // Looked up again because the channel may have been left, replaced or closed while
                // the token was being checked.
                auto it = self->channels_.find(topic);
                if (self->done_ || it == self->channels_.end() || it->second.key != key)
                    return;
                if (!error.empty())
                    return self->closeChannel(topic, error);
                {
                    std::lock_guard lock(hub->mutex);
                    // The entry can be missing although the channel is still there, since
                    // Hub::stop() clears the map before the sockets have closed.
                    auto s = hub->subscribers.find(key);
                    if (s != hub->subscribers.end())
                        s->second.claims = *claims;
                }
                self->armExpiry(it->second, claims->exp);
            });
        });
    }

    std::shared_ptr<Hub::Impl> hub_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string apikey_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    std::map<std::string, Channel> channels_;
    bool done_ = false;
    bool closing_ = false;
};

} // namespace

namespace {

// A channel's bindings that a change of the batch may concern.
struct Hit {
    // Position of the change in the batch. A binding goes into one of the two lists below, or into
    // neither when its filter rules the row out.
    std::size_t change = 0;
    std::vector<std::int64_t> ids;          // the filter holds
    std::vector<const Binding *> undecided; // PostgreSQL evaluates the filter
};

// The channels of one signed-in session with what the batch may bring them.
struct Group {
    // Points into the copy of the subscribers that deliver() makes, as do the bindings in Hit, so
    // neither may be used after that call.
    const Claims *claims = nullptr;
    std::vector<std::pair<std::size_t, std::vector<Hit>>> channels; // subscriber index, hits
};

std::string uuidArray(const std::vector<std::string> &ids)
{
    // Builds the text form of a PostgreSQL array: a and b give "{a,b}", and no ids give "{}", a
    // valid empty array. Nothing is quoted, so callers must pass only strings that passed
    // isUuid().
    std::string out = "{";
    for (std::size_t i = 0; i < ids.size(); ++i)
        out += (i ? "," : "") + ids[i];
    return out + "}";
}

std::string literal(PGconn *conn, const std::string &text)
{
    // The result includes the surrounding quotes and is escaped for this connection's encoding.
    // libpq allocates it, hence the copy and PQfreemem. A failure throws, and deliver() does not
    // catch it, so the rest of the batch is given up.
    char *q = PQescapeLiteral(conn, text.data(), text.size());
    if (!q)
        throw std::runtime_error("cannot quote a value");
    std::string out(q);
    PQfreemem(q);
    return out;
}

// `sql` from filterSql with each $n replaced by its value quoted; one pass,
// so a value is never read again.
std::string inlineParams(PGconn *conn, const std::string &sql, const std::vector<std::string> &params)
{
    std::string out;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        // A $ without a digit after it is copied as it stands. Otherwise all digits that follow
        // are read, so $12 is the twelfth value and not the first followed by a 2. With the values
        // x and y, $2 becomes 'y'.
        if (sql[i] != '$' || i + 1 >= sql.size() || !std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
            out += sql[i];
            continue;
        }
        std::size_t n = 0;
        while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
            n = n * 10 + static_cast<std::size_t>(sql[++i] - '0');
        if (n == 0 || n > params.size())
            throw std::runtime_error("filter parameter out of range");
        out += literal(conn, params[n - 1]);
    }
    return out;
}

// One round trip as the group's subscriber (read only; claims and role for
// this statement's transaction only): which INSERT/UPDATE rows it may read, who it
// is, whether its account is active, and the undecided filters.
struct Visibility {
    bool ok = false;
    std::set<std::string> readable; // row ids
    std::string uid;
    bool active = false;
    std::vector<bool> filters; // in the order asked
};

Visibility checkAs(PGconn *conn, const Claims &claims, const std::vector<std::string> &rowIds,
                   const std::vector<std::pair<const Binding *, const std::string *>> &undecided)
{
    Visibility v;
    // Several statements sent as one simple query run in one transaction. The first makes settings
    // local to it, so the second runs under the subscriber's role and claims, and none of them
    // remain on the connection afterwards. A query with bound parameters may hold only one
    // statement, which is why every value is quoted into the text.
    std::string sql =
        "SELECT set_config('transaction_read_only', 'on', true), set_config('request.jwt.claims', " +
        literal(conn, claims.json) +
        ", true), set_config('role', 'authenticated', true); "
        "SELECT array_to_string(ARRAY(SELECT n.id::text FROM public.notifications n WHERE n.id = "
        "ANY(" +
        literal(conn, uuidArray(rowIds)) + "::uuid[])), ','), auth.uid()::text, app.is_active_account()";
    // Each undecided filter adds one column after the first three, so entry i is read back from
    // column i + 3. The row's JSON is turned into a table row again, which lets PostgreSQL compare
    // with the column's own type.
    for (const auto &[binding, row] : undecided) {
        std::vector<std::string> params;
        std::string where = filterSql(binding->filter, params);
        sql += ", EXISTS (SELECT 1 FROM jsonb_populate_record(NULL::public.notifications, " +
               literal(conn, *row) + "::jsonb) r WHERE " + inlineParams(conn, where, params) + ")";
    }
    if (!PQsendQuery(conn, sql.c_str()))
        return v;
    int statement = 0;
    bool failed = false;
    // libpq takes no further command on the connection until PQgetResult() has returned null, so
    // an error is only noted and the loop goes on reading.
    while (PGresult *r = PQgetResult(conn)) {
        Result res(r);
        ++statement;
        if (!res.ok()) {
            failed = true;
            continue;
        }
        if (statement != 2 || res.rows() != 1)
            continue;
        if (!res.isNull(0, 0)) {
            std::string ids = res.value(0, 0);
            // "a,b" gives "a" from start 0 and "b" from start 2; start then becomes 4 and the loop
            // ends. An empty text, the answer when no row is readable, leaves the set empty.
            for (std::size_t start = 0; start < ids.size();) {
                auto end = ids.find(',', start);
                if (end == std::string::npos)
                    end = ids.size();
                v.readable.insert(ids.substr(start, end - start));
                start = end + 1;
            }
        }
        v.uid = res.isNull(0, 1) ? std::string() : res.value(0, 1);
        v.active = res.value(0, 2) == "t";
        for (std::size_t i = 0; i < undecided.size(); ++i)
            v.filters.push_back(res.value(0, static_cast<int>(i + 3)) == "t");
    }
    v.ok = !failed && statement == 2;
    return v;
}

} // namespace

void Hub::Impl::deliver(PGconn *conn, const std::vector<Change> &batch)
{
    std::vector<Subscriber> subs;
    {
        // Copied so that the lock is not held during the queries below. A join, leave or token
        // refresh that happens meanwhile takes effect with the next batch.
        std::lock_guard lock(mutex);
        subs.reserve(subscribers.size());
        for (const auto &[key, s] : subscribers)
            subs.push_back(s);
    }
    if (subs.empty() || batch.empty())
        return;

    // Each change's rows read once.
    struct Parsed {
        json::value record, oldRecord;
        const json::object *row = nullptr; // record, or old_record for DELETE
    };
    // Sized once and never grown, because row points into the elements and would dangle if they
    // moved.
    std::vector<Parsed> parsed(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) {
        boost::system::error_code ec;
        parsed[i].record = json::parse(batch[i].record, ec);
        // Text that cannot be read as an object becomes {}. Both rows are then objects, as
        // as_object() below requires, and such a row matches no id or owner later.
        if (ec || !parsed[i].record.is_object())
            parsed[i].record = json::object{};
        parsed[i].oldRecord = json::parse(batch[i].oldRecord, ec);
        if (ec || !parsed[i].oldRecord.is_object())
            parsed[i].oldRecord = json::object{};
        const json::value &row = batch[i].type == "DELETE" ? parsed[i].oldRecord : parsed[i].record;
        parsed[i].row = &row.as_object();
    }

    // Filters first, in the gateway. A binding with an eq condition is found
    // by the row's value in that column; the others are tried on every change.
    struct Ref {
        std::size_t sub;
        const Binding *binding;
    };
    struct Index {
        const RowMatcher *reader = nullptr;
        std::unordered_map<std::string, std::vector<Ref>> byValue;
    };
    std::map<std::string, Index> indexes; // by column and type
    std::vector<Ref> scanned;
    std::set<std::tuple<std::string, std::string, std::string>> kinds; // schema, table, event of the batch
    for (const Change &ch : batch)
        kinds.emplace(ch.schema, ch.table, ch.type);
    // Marks each subscriber with a binding on the table and event of some change, whatever its
    // filter says. The session check uses this, so a channel whose filter keeps ruling rows out is
    // still closed once its session has ended.
    std::vector<bool> concerned(subs.size(), false);
    for (std::size_t si = 0; si < subs.size(); ++si) {
        for (const Binding &b : subs[si].bindings) {
            for (const auto &[schema, table, type] : kinds)
                if (b.schema == schema && b.table == table && (b.event == "*" || b.event == type))
                    concerned[si] = true;
            if (auto key = b.matcher.eqKey()) {
                // Bindings on the same column and type share an index, and the matcher of any of
                // them reads the row's key for all, so the first is kept as the reader. The zero
                // byte cannot occur in a column name and keeps name and number apart.
                Index &ix = indexes[key->column + '\0' + std::to_string(key->kind)];
                if (!ix.reader)
                    ix.reader = &b.matcher;
                ix.byValue[key->value].push_back({si, &b});
            } else
                scanned.push_back({si, &b});
        }
    }
    std::vector<std::vector<Hit>> hits(subs.size());
    std::vector<Ref> candidates;
    std::string key;
    for (std::size_t ci = 0; ci < batch.size(); ++ci) {
        const Change &ch = batch[ci];
        const std::string &text = ch.type == "DELETE" ? ch.oldRecord : ch.record;
        candidates = scanned;
        // With 1,000 bindings on user_id, each for another user, a readable value yields at most
        // one candidate instead of 1,000. A null value yields none. A value that cannot be read
        // here yields every binding of the index, so that no match is missed.
        for (const auto &[column, ix] : indexes) {
            Match m = ix.reader->rowKey(*parsed[ci].row, text, key);
            if (m == Match::Yes) {
                auto found = ix.byValue.find(key);
                if (found != ix.byValue.end())
                    candidates.insert(candidates.end(), found->second.begin(), found->second.end());
            } else if (m == Match::Unknown)
                for (const auto &[value, refs] : ix.byValue)
                    candidates.insert(candidates.end(), refs.begin(), refs.end());
        }
        // The lookup is only a first cut: the key covers neither schema, table and event nor the
        // filter's other conditions. Each candidate is therefore judged in full.
        for (const Ref &r : candidates) {
            const Binding &b = *r.binding;
            if (b.schema != ch.schema || b.table != ch.table || (b.event != "*" && b.event != ch.type))
                continue;
            Match m = b.matcher.match(*parsed[ci].row, text);
            if (m == Match::No)
                continue;
            std::vector<Hit> &list = hits[r.sub];
            // Changes are taken in order, so a subscriber's hit for this change can only be the
            // last in its list. Several bindings of one channel that match the same change share
            // that hit and later go out in one frame.
            if (list.empty() || list.back().change != ci) {
                list.emplace_back();
                list.back().change = ci;
            }
            if (m == Match::Yes)
                list.back().ids.push_back(b.id);
            else
                list.back().undecided.push_back(&b);
        }
    }

    // One statement checks every concerned session: an ended one closes its channels.
    // Sessions with something to receive are checked on every batch, the
    // others at most once a second.
    auto now = std::chrono::steady_clock::now();
    // After a sweep at 0.0 seconds, a batch at 0.4 checks only the sessions with hits, and one at
    // 1.1 sweeps again. The check depends on batches: while no change arrives, no session is
    // looked up.
    bool sweep = now - lastSweep >= std::chrono::seconds(1);
    if (sweep)
        lastSweep = now;
    std::set<std::string> sessionIds;
    for (std::size_t si = 0; si < subs.size(); ++si)
        if (concerned[si] && (sweep || !hits[si].empty()) && isUuid(subs[si].claims.sessionId))
            sessionIds.insert(subs[si].claims.sessionId);
    if (sessionIds.empty())
        return;
    Result ended =
        execParams(conn, "SELECT s::text FROM unnest($1::uuid[]) s WHERE NOT auth.session_is_live(s)",
                   {uuidArray({sessionIds.begin(), sessionIds.end()})});
    // Without an answer an ended session cannot be told from a live one, so nothing of this batch
    // is sent.
    if (!ended.ok()) {
        log::write("realtime_session_check_failed", {log::str("sqlstate", ended.sqlState())});
        return;
    }
    std::set<std::string> endedIds;
    for (int i = 0; i < ended.rows(); ++i)
        endedIds.insert(ended.value(i, 0));

    std::map<std::pair<std::string, std::string>, Group> groups; // by session and user
    for (std::size_t si = 0; si < subs.size(); ++si) {
        const Subscriber &s = subs[si];
        if (!concerned[si] || !isUuid(s.claims.sessionId))
            continue;
        // Tested before the hits, since the channels of an ended session close even when the batch
        // holds nothing for them.
        if (endedIds.count(s.claims.sessionId)) {
            if (auto session = s.session.lock())
                session->fail(s.key, "InvalidJWTToken: the session has ended");
            continue;
        }
        if (hits[si].empty())
            continue;
        // Channels of the same session and user share one round trip, made with the claims of the
        // first one found. The hits are moved out here and hits[si] is not read again.
        Group &g = groups[{s.claims.sessionId, s.claims.sub}];
        if (!g.claims)
            g.claims = &s.claims;
        g.channels.emplace_back(si, std::move(hits[si]));
    }

    // Row security decides, once per subscriber for the whole batch.
    struct Delivery {
        std::size_t change, subscriber;
        std::vector<std::int64_t> ids;
    };
    std::vector<Delivery> deliveries;
    for (auto &[who, g] : groups) {
        std::set<std::size_t> changes;
        std::vector<std::pair<const Binding *, const std::string *>> undecided;
        for (const auto &[si, list] : g.channels)
            for (const Hit &h : list) {
                changes.insert(h.change);
                for (const Binding *b : h.undecided) {
                    const Change &ch = batch[h.change];
                    undecided.emplace_back(b, ch.type == "DELETE" ? &ch.oldRecord : &ch.record);
                }
            }
        std::vector<std::string> rowIds;
        for (std::size_t ci : changes) {
            // A deleted row can no longer be selected, so it is not asked for; its owner decides
            // below.
            if (batch[ci].type == "DELETE")
                continue;
            const json::value *id = parsed[ci].row->if_contains("id");
            if (id && id->is_string() && isUuid(id->get_string()))
                rowIds.emplace_back(id->get_string());
        }
        Visibility v = checkAs(conn, *g.claims, rowIds, undecided);
        if (!v.ok) {
            log::write("realtime_visibility_failed", {});
            continue;
        }
        std::size_t next = 0; // position in v.filters, in the order asked
        for (auto &[si, list] : g.channels) {
            for (Hit &h : list) {
                // The answers are read in the order in which `undecided` was filled above:
                // channels, then hits, then bindings. If the first hit has two undecided bindings
                // and the second has one, they use positions 0, 1 and 2. No hit may be skipped
                // before its answers are read, or all later ones would shift.
                std::vector<std::int64_t> ids = std::move(h.ids);
                for (const Binding *b : h.undecided)
                    if (v.filters[next++])
                        ids.push_back(b->id);
                if (ids.empty())
                    continue;
                const Change &ch = batch[h.change];
                const json::object &row = *parsed[h.change].row;
                const json::value *id = row.if_contains("id");
                const json::value *user = row.if_contains("user_id");
                // A deletion goes to the active account named by user_id in the old row. An
                // inserted or updated row must be among the ids that the subscriber's own query
                // returned, so one deleted before that query ran is not delivered.
                bool visible = ch.type == "DELETE" ? (user && user->is_string() && !v.uid.empty() &&
                                                      user->get_string() == v.uid && v.active)
                                                   : (id && id->is_string() &&
                                                      v.readable.count(std::string(id->get_string())));
                if (!visible)
                    continue;
                // The bindings' ids in their join order, as before.
                std::vector<std::int64_t> ordered;
                // Ids decided by PostgreSQL were appended after the others. With bindings 11, 12
                // and 13, where 12 was undecided, ids holds 11, 13, 12 and this loop restores 11,
                // 12, 13.
                for (const Binding &b : subs[si].bindings)
                    if (std::find(ids.begin(), ids.end(), b.id) != ids.end())
                        ordered.push_back(b.id);
                deliveries.push_back({h.change, si, std::move(ordered)});
            }
        }
    }

    // Commit order for every channel.
    std::stable_sort(deliveries.begin(), deliveries.end(),
                     [](const Delivery &a, const Delivery &b) { return a.change < b.change; });
    json::array columns;
    for (const Column &c : feed.columns())
        columns.push_back(json::object{{"name", c.name}, {"type", c.type}});
    for (const Delivery &d : deliveries) {
        const Subscriber &s = subs[d.subscriber];
        // The socket may have closed since the copy was made. The locked pointer keeps the session
        // alive until its frame has been posted.
        auto session = s.session.lock();
        if (!session)
            continue;
        const Change &ch = batch[d.change];
        json::array idList;
        for (auto id : d.ids)
            idList.push_back(id);
        json::object data{{"schema", ch.schema},
                          {"table", ch.table},
                          {"commit_timestamp", ch.commitTimestamp},
                          {"type", ch.type},
                          {"columns", columns},
                          {"record", parsed[d.change].record},
                          {"old_record", parsed[d.change].oldRecord},
                          {"errors", nullptr}};
        json::object payload{{"ids", std::move(idList)}, {"data", std::move(data)}};
        session->send(frame(s.topic, "postgres_changes", std::move(payload), nullptr,
                            s.joinRef.empty() ? json::value(nullptr) : json::value(s.joinRef)));
    }
}

Hub::Hub(boost::asio::io_context &ioc, const Settings &settings, TokenVerifier verifier)
    : impl_(std::make_shared<Impl>(ioc, settings, std::move(verifier)))
{
}

Hub::~Hub()
{
    stop();
}

bool Hub::start()
{
    impl_->stopping = false;
    impl_->control.start();
    impl_->feed.start();
    // Both feeds are started whatever the state of the database. The result only tells whether the
    // server accepts connections at this moment.
    return PQping(impl_->settings.conninfo.c_str()) == PQPING_OK;
}

void Hub::stop()
{
    // Only the first call does the work, so the destructor adds nothing after an explicit stop().
    // start() clears the flag again.
    if (impl_->stopping.exchange(true))
        return;
    std::vector<std::shared_ptr<Session>> open;
    {
        // The copy keeps the sessions alive while they are shut down outside the lock. Clearing
        // the map ends delivery to the channels joined so far; a batch already being delivered
        // works on its own copy.
        std::lock_guard lock(impl_->mutex);
        open.assign(impl_->sessions.begin(), impl_->sessions.end());
        impl_->subscribers.clear();
    }
    for (auto &s : open)
        s->shutdown();
    impl_->feed.stop();
    impl_->control.stop();
}

void Hub::accept(boost::beast::tcp_stream &&stream,
                 boost::beast::http::request<boost::beast::http::string_body> &&req)
{
    if (impl_->stopping) {
        beast::error_code ec;
        stream.socket().close(ec);
        return;
    }
    // The header wins over the query parameter. The parameter is needed because browsers cannot
    // set headers of their own on a WebSocket request. If neither is given the key stays empty,
    // and a join then has to bring its own token.
    std::string apikey;
    if (auto it = req.find("apikey"); it != req.end())
        apikey = std::string(it->value());
    if (apikey.empty()) {
        std::string target(req.target());
        auto q = target.find('?');
        if (q != std::string::npos)
            queryValue(std::string_view(target).substr(q + 1), "apikey", apikey);
    }
    auto session = std::make_shared<Session>(impl_, std::move(stream), std::move(apikey));
    {
        // Added before the session starts, so that a handshake that fails at once finds its entry
        // to erase in closed().
        std::lock_guard lock(impl_->mutex);
        impl_->sessions.insert(session);
    }
    session->start(std::move(req));
}

void Hub::setEnabled(bool enabled)
{
    impl_->enabled = enabled;
}

std::size_t Hub::socketCount() const
{
    // Counts sockets from accept() until closed(), including those still in the handshake or
    // closing, whether or not they have joined a channel.
    std::lock_guard lock(impl_->mutex);
    return impl_->sessions.size();
}

} // namespace gw::realtime
