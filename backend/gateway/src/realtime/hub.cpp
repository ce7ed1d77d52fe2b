#include "realtime/hub.h"

#include "gw_types.h"

namespace gw::realtime {

struct Hub::Impl {
    bool enabled = true;
};

Hub::Hub(boost::asio::io_context&, const Settings&, TokenVerifier) : impl_(std::make_shared<Impl>()) {}
Hub::~Hub() = default;
bool Hub::start() { return true; }
void Hub::stop() {}
void Hub::accept(boost::beast::tcp_stream&& stream,
                 boost::beast::http::request<boost::beast::http::string_body>&&)
{
    boost::beast::error_code ec;
    stream.socket().close(ec);
}
void Hub::setEnabled(bool enabled) { impl_->enabled = enabled; }
std::size_t Hub::socketCount() const { return 0; }

}  // namespace gw::realtime
