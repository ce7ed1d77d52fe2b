#pragma once
// A small blocking websocket client speaking the channel frames as JSON.

#include <memory>
#include <optional>
#include <string>

#include <boost/json.hpp>

namespace rt_test {

class WsClient {
public:
    // `baseUrl` like http://127.0.0.1:5000; reads give up after `readTimeoutSeconds`.
    WsClient(const std::string &baseUrl, const std::string &apikey, int readTimeoutSeconds = 15);
    ~WsClient();

    void send(const boost::json::object &frame);
    // The next frame, or nullopt when the socket closed, failed or timed out.
    std::optional<boost::json::object> read();
    // Reads until a frame with this event (and topic, when given) arrives.
    std::optional<boost::json::object> until(const std::string &event, const std::string &topic = {});

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace rt_test
