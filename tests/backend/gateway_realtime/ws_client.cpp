/*
 * Drives one plain TCP websocket connection: the constructor resolves, connects and completes the
 * handshake, after which callers exchange frames in blocking style. Writes are synchronous, while
 * a read is started asynchronously and pumped on the private io_context, which is what gives it a
 * deadline. A read that times out closes the socket, so the client is of no use after that.
 */
#include "ws_client.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace json = boost::json;

namespace rt_test {

struct WsClient::Impl {
    asio::io_context ioc;
    beast::websocket::stream<asio::ip::tcp::socket> ws{ioc};
    std::chrono::seconds timeout{15};
};

WsClient::WsClient(const std::string &baseUrl, const std::string &apikey, int readTimeoutSeconds)
    : impl_(std::make_unique<Impl>())
{
    std::string hostPort = baseUrl.substr(baseUrl.find("://") + 3);
    std::string host = hostPort.substr(0, hostPort.rfind(':'));
    std::string port = hostPort.substr(hostPort.rfind(':') + 1);
    asio::ip::tcp::resolver resolver(impl_->ioc);
    asio::connect(impl_->ws.next_layer(), resolver.resolve(host, port));
    impl_->timeout = std::chrono::seconds(readTimeoutSeconds);
    // Connecting and this handshake throw on failure, so a client that was constructed is ready
    // for frames.
    impl_->ws.handshake(hostPort, "/realtime/v1/websocket?apikey=" + apikey + "&vsn=1.0.0");
}

WsClient::~WsClient()
{
    beast::error_code ec;
    impl_->ws.next_layer().close(ec);
}

void WsClient::send(const json::object &frame)
{
    impl_->ws.text(true);
    impl_->ws.write(asio::buffer(json::serialize(frame)));
}

bool WsClient::sendText(const std::string &text)
{
    beast::error_code ec;
    impl_->ws.text(true);
    impl_->ws.write(asio::buffer(text), ec);
    return !ec;
}

bool WsClient::sendBinary(const std::string &bytes)
{
    beast::error_code ec;
    impl_->ws.binary(true);
    impl_->ws.write(asio::buffer(bytes), ec);
    return !ec;
}

void WsClient::close()
{
    beast::error_code ec;
    impl_->ws.close(beast::websocket::close_code::normal, ec);
}

int WsClient::closeCode() const
{
    return impl_->ws.reason().code;
}

std::optional<json::object> WsClient::read()
{
    beast::flat_buffer buf;
    beast::error_code ec = asio::error::timed_out;
    bool done = false;
    impl_->ws.async_read(buf, [&](beast::error_code e, std::size_t) {
        ec = e;
        done = true;
    });
    // An io_context that ran out of work stays stopped; without this a second read would return at
    // once.
    impl_->ioc.restart();
    impl_->ioc.run_for(impl_->timeout);
    if (!done) {
        // Gave up waiting: the socket is of no further use.
        impl_->ws.next_layer().close(ec);
        // The pending handler refers to buf, ec and done on this stack frame, so it has to run,
        // aborted by the close, before the function returns.
        impl_->ioc.restart();
        impl_->ioc.run();
        return std::nullopt;
    }
    if (ec)
        return std::nullopt;
    if (std::getenv("RT_TEST_TRACE"))
        std::fprintf(stderr, "<< %s\n", beast::buffers_to_string(buf.data()).c_str());
    json::value v = json::parse(beast::buffers_to_string(buf.data()), ec);
    if (ec || !v.is_object())
        return std::nullopt;
    return v.as_object();
}

std::optional<json::object> WsClient::until(const std::string &event, const std::string &topic)
{
    // Frames that do not match are dropped, and the timeout starts anew with each read.
    for (;;) {
        auto f = read();
        if (!f)
            return std::nullopt;
        if (f->at("event").as_string() == event && (topic.empty() || f->at("topic").as_string() == topic))
            return f;
    }
}

} // namespace rt_test
