#pragma once
// The gateway's socket server: HTTP/1.1 and websocket upgrades on one port.

#include <functional>
#include <memory>
#include <string>

#include "gw_types.h"

namespace gw {

class Server {
public:
    // `secret` is the token secret (see loadOrCreateSecret).
    Server(Settings settings, std::string secret);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Binds, then calls `onListening(url)` and serves until stop() or
    // SIGTERM/SIGINT. Returns the process exit code.
    int run(const std::function<void(const std::string &url)> &onListening);
    void stop();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace gw
