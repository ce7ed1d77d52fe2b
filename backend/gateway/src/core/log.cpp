/*
 * Writes each event to stderr as one line of JSON, with a timestamp and the event name ahead of
 * the caller's fields. num and str build those fields, and write quotes their values unless they
 * are marked raw. The line is complete before the mutex is taken, so the lock covers only the
 * output and keeps lines from different threads apart.
 */
#include "core/log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "core/http.h"

namespace gw::log {

namespace {
std::atomic<bool> g_enabled{true};
std::mutex g_mutex;

std::string timestamp()
{
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}
} // namespace

Field num(std::string_view key, long long v)
{
    // The true marks the value raw: it goes out unquoted, so it must already be valid JSON.
    return Field{key, std::to_string(v), true};
}
Field str(std::string_view key, std::string v)
{
    return Field{key, std::move(v), false};
}

void setEnabled(bool enabled)
{
    g_enabled = enabled;
}

void write(std::string_view event, std::initializer_list<Field> fields)
{
    if (!g_enabled)
        return;
    std::string line = "{\"ts\":\"" + timestamp() + "\",\"event\":" + jsonQuote(event);
    for (const auto &f : fields) {
        line += "," + jsonQuote(f.key) + ":";
        line += f.raw ? f.value : jsonQuote(f.value);
    }
    line += "}\n";
    std::lock_guard lock(g_mutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace gw::log
