#pragma once
// Structured log: one JSON object per line on stderr. Callers pass only
// non-secret fields (never tokens, keys, passwords, bodies or query strings).

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace gw::log {

struct Field {
    std::string_view key;
    std::string value;
    bool raw = false; // value is a JSON number or literal
};

Field num(std::string_view key, long long v);
Field str(std::string_view key, std::string v);

void write(std::string_view event, std::initializer_list<Field> fields);

// Silences the log (tests).
void setEnabled(bool enabled);

} // namespace gw::log
