// Fuzz entry for the request path that runs before any database work: the
// HTTP parser with the gateway's limits, query values and the bearer check.
// (The REST query grammar has a fuzz target of its own.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "core/http.h"
#include "core/tokens.h"

namespace http = boost::beast::http;

namespace {

const gw::TokenVerifier &verifier()
{
    static const gw::TokenVerifier v("fuzz-secret-fuzz-secret-fuzz-secret-000",
                                     [] { return std::int64_t{1800000000}; });
    return v;
}

void exerciseQuery(std::string_view query)
{
    std::string value;
    gw::queryValue(query, "grant_type", value);
    gw::queryValue(query, "scope", value);
    (void)gw::percentDecode(query, true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);

    // The raw input as a token, as the claims of a signed token (time claims
    // of any shape) and as a query string.
    (void)verifier().verify(input);
    (void)verifier().verify(verifier().sign(input));
    exerciseQuery(input);
    // Any bytes become valid UTF-8 for log lines and error bodies.
    if (!gw::isValidUtf8(gw::toValidUtf8(input)) || !gw::isValidUtf8(gw::jsonQuote(input)))
        std::abort();

    // The raw input as an HTTP request.
    http::request_parser<http::string_body> parser;
    parser.body_limit(1 << 16);
    parser.header_limit(1 << 14);
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(input.data(), input.size()), ec);
    if (!ec && parser.is_done()) {
        const auto &req = parser.get();
        std::string target(req.target());
        auto q = target.find('?');
        if (q != std::string::npos)
            exerciseQuery(std::string_view(target).substr(q + 1));
        (void)gw::percentDecode(target.substr(0, q), false);
        auto auth = req.find(http::field::authorization);
        if (auth != req.end() && auth->value().size() > 7)
            (void)verifier().verify(auth->value().substr(7));
    }
    return 0;
}
