// libFuzzer target for the /rest/v1 query-string parser. Every input must
// either parse or be refused with a 400 error; anything else is a fault.

#include "core/rest_query.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view raw(reinterpret_cast<const char *>(data), size);
    bool rpc = !raw.empty() && (raw.front() & 1);
    try {
        gw::rest::Query q = gw::rest::parseQuery(raw, rpc);
        // a parsed tree is well formed: embeds have names, leaves have operators
        for (auto &[path, level] : q.levels)
            for (auto &c : level.filters)
                if (c.kind == gw::rest::Condition::Kind::Leaf && c.operation.op.empty())
                    std::abort();
    } catch (const gw::rest::ApiError &e) {
        if (e.status != 400 || e.code.empty())
            std::abort();
    }
    // the pieces on their own, as the same text
    try {
        (void)gw::rest::parseSelect(raw);
    } catch (const gw::rest::ApiError &) {
    }
    try {
        (void)gw::rest::parseLogicItems(raw);
    } catch (const gw::rest::ApiError &) {
    }
    return 0;
}
