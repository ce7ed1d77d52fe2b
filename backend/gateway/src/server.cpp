#include "server.h"

namespace gw {

struct Server::Impl {
    Settings settings;
};

Server::Server(Settings settings) : impl_(std::make_unique<Impl>()) { impl_->settings = std::move(settings); }
Server::~Server() = default;
int Server::run() { return 1; }
void Server::stop() {}

}  // namespace gw
