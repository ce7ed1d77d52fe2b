#pragma once
// Transport-neutral HTTP request and response as the gateway's handlers see them.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gw {

struct HttpRequest {
    std::string method;                         // upper case
    std::string path;                           // percent-encoded, without the query
    std::string query;                          // raw, without '?'
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
    std::string peer; // the client's address (no port)

    // Header value or "" when absent.
    const std::string &header(const std::string &lowerName) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    static HttpResponse json(int status, std::string body);
    void setHeader(std::string name, std::string value);
    const std::string *findHeader(std::string_view name) const; // case-insensitive
};

// Decodes %XX escapes; '+' becomes a space when plusAsSpace. Bad escapes are kept as they are.
std::string percentDecode(std::string_view in, bool plusAsSpace = true);

// First value of `key` in a raw query string (decoded), or nullopt-like empty with found=false.
bool queryValue(std::string_view query, std::string_view key, std::string &out);

// Length of the well-formed UTF-8 sequence at s[i] (1 to 4), 0 when the bytes
// there are not one (stray continuation, overlong form, surrogate, past U+10FFFF, cut short).
std::size_t utf8Sequence(std::string_view s, std::size_t i);
bool isValidUtf8(std::string_view s);
// `s` with each byte that is not part of a well-formed sequence replaced by
// the character of the same number (U+0080 to U+00FF), so the text is valid
// UTF-8 and still shows which bytes came.
std::string toValidUtf8(std::string_view s);

// Writes `s` as a JSON string literal, quotes included; bytes that are not
// UTF-8 are written as \u00XX, so the literal is always valid JSON.
std::string jsonQuote(std::string_view s);

bool iequals(std::string_view a, std::string_view b);

} // namespace gw
