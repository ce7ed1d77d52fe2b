#pragma once
// Realtime websocket hub: Phoenix channel messages (protocol 1.0.0) carrying
// postgres_changes of the published tables, fed by LISTEN/NOTIFY.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace gw {
struct Claims;
struct Settings;
} // namespace gw

namespace gw::realtime {

using TokenVerifier = std::function<std::optional<Claims>(const std::string &token)>;

class Hub {
public:
    Hub(boost::asio::io_context &ioc, const Settings &settings, TokenVerifier verifier);
    ~Hub();
    Hub(const Hub &) = delete;
    Hub &operator=(const Hub &) = delete;

    // Opens the hub's own database connection and starts listening. Returns
    // false when the database cannot be reached (the hub keeps retrying).
    bool start();
    // Closes every socket and the database connection.
    void stop();

    // Takes over an HTTP request that asks for a websocket upgrade. `place` is
    // kept until the socket closes (the server's count of open connections).
    void accept(boost::beast::tcp_stream &&stream,
                boost::beast::http::request<boost::beast::http::string_body> &&req,
                std::shared_ptr<void> place = nullptr);

    // When disabled, joins are refused with "RealtimeDisabled: realtime is disabled".
    void setEnabled(bool enabled);

    // Number of open sockets (for logs and tests).
    std::size_t socketCount() const;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace gw::realtime
