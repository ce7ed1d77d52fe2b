/*
 * Header look-up, percent-decoding, query parsing, UTF-8 checks and JSON quoting for the request
 * handlers. isValidUtf8, toValidUtf8 and jsonQuote all step through text with utf8Sequence, so
 * they agree on which bytes are malformed. The helpers keep no changing state between calls.
 */
#include "core/http.h"

#include <cctype>
#include <cstdio>

namespace gw {

// The map compares names exactly, so lowerName must be lower case. A found value lives as long as
// the request's entry; the fallback is static, so the reference never dangles for a missing
// header.
const std::string &HttpRequest::header(const std::string &lowerName) const
{
    static const std::string empty;
    auto it = headers.find(lowerName);
    return it == headers.end() ? empty : it->second;
}

HttpResponse HttpResponse::json(int status, std::string body)
{
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return r;
}

void HttpResponse::setHeader(std::string name, std::string value)
{
    // The first match keeps its place and spelling: setting "content-type" after json() changes
    // the value under "Content-Type" and adds no second header.
    for (auto &[n, v] : headers) {
        if (iequals(n, name)) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

const std::string *HttpResponse::findHeader(std::string_view name) const
{
    for (const auto &[n, v] : headers)
        if (iequals(n, name))
            return &v;
    return nullptr;
}

bool iequals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // std::tolower is undefined for negative values other than EOF, which a plain char above 0x7F
    // can be, hence the casts.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view in, bool plusAsSpace)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        // Both digits must be present, so a trailing "%4" is copied as it stands. "%41" gives 4 *
        // 16 + 1 = 65, an 'A'.
        if (c == '%' && i + 2 < in.size()) {
            int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Output is not decoded again: "%2541" becomes "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(plusAsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

// When the key is absent, out is left untouched. "a=1&a=2" gives "1", a bare "a" is found with an
// empty value, and "a=b=c" gives "b=c" because only the first '=' splits.
bool queryValue(std::string_view query, std::string_view key, std::string &out)
{
    while (!query.empty()) {
        auto amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        auto eq = pair.find('=');
        std::string name = percentDecode(pair.substr(0, eq));
        if (name == key) {
            out = eq == std::string_view::npos ? std::string{} : percentDecode(pair.substr(eq + 1));
            return true;
        }
    }
    return false;
}

// The caller must ensure i < s.size(), as the first byte is read unchecked.
std::size_t utf8Sequence(std::string_view s, std::size_t i)
{
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // overlong
        if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F; // past U+10FFFF
    } else
        return 0;
    // Must come before the reads of the following bytes, which would otherwise run past the end.
    if (i + n > s.size())
        return 0;
    if (at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    return n;
}

bool isValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8Sequence(s, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

std::string toValidUtf8(std::string_view s)
{
    if (isValidUtf8(s))
        return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8Sequence(s, i);
        if (n) {
            out.append(s.substr(i, n));
            i += n;
            continue;
        }
        // Only bytes from 0x80 up get here, and each becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and
        // 0x80 | 0x29 = 0xA9.
        auto c = static_cast<unsigned char>(s[i++]);
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

std::string jsonQuote(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out.push_back('"');
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            std::size_t n = utf8Sequence(s, i);
            if (n) {
                out.append(s.substr(i, n));
                // The loop's own ++i covers the last byte of the sequence.
                i += n - 1;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
    return out;
}

} // namespace gw
