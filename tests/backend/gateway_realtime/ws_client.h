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
    // Sends one text or binary frame as given; false when the socket failed.
    bool sendText(const std::string &text);
    bool sendBinary(const std::string &bytes);
    // Closes with a close frame (1000) and waits for the server's.
    void close();
    // The code of the close frame the server sent, 0 when none came.
    int closeCode() const;
    // The next frame, or nullopt when the socket closed, failed or timed out.
    std::optional<boost::json::object> read();
    // Reads until a frame with this event (and topic, when given) arrives.
    std::optional<boost::json::object> until(const std::string &event, const std::string &topic = {});

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace rt_test
