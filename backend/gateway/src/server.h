#pragma once
// The gateway's socket server: HTTP/1.1 and websocket upgrades on one port.

#include <memory>

#include "gw_types.h"

namespace gw {

class Server {
public:
    explicit Server(Settings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds and serves until stop() or SIGTERM/SIGINT. Returns the exit code.
    int run();
    void stop();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace gw
