// pagora-backend: the local backend's gateway.
//
//   pagora-backend [serve] [--db CONNINFO] [--bind ADDR] [--port N] [--data DIR]
//   pagora-backend keys [--data DIR] [--service]
//
// Settings also come from the environment: PAGORA_DB_CONNINFO, PAGORA_BACKEND_BIND,
// PAGORA_BACKEND_PORT, PAGORA_BACKEND_DATA, PAGORA_TEMPORARY_PASSWORD, PAGORA_MAIL_DOMAIN,
// PAGORA_MAX_BODY_BYTES, PAGORA_REQUEST_TIMEOUT_MS, PAGORA_IDLE_TIMEOUT_MS, PAGORA_DISABLED_FUNCTION,
// PAGORA_BACKEND_JOBS (0 turns the scheduled notification job off), PAGORA_MAX_CONNECTIONS,
// PAGORA_STATEMENT_TIMEOUT_MS, PAGORA_TRUST_PROXY_HEADER (1: the client address is the last
// X-Forwarded-For entry).

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

#include "core/log.h"
#include "core/secrets.h"
#include "core/tokens.h"
#include "server.h"

namespace {

// A variable set to the empty string counts as unset and gives the fallback.
std::string env(const char *name, std::string fallback = {})
{
    const char *v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

// The whole string must be a decimal number: "12x" is refused, though `out` already holds 12 by
// then, so callers must look at the result before using it.
bool parseNumber(const std::string &s, long long &out)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0';
}

int usage()
{
    std::cerr << "usage: pagora-backend [serve] [--db CONNINFO] [--bind ADDR] [--port N] [--data DIR]\n"
                 "       pagora-backend keys [--data DIR] [--service]\n";
    return 2;
}

// PAGORA_BACKEND_DATA wins over the home directory; without HOME the path falls under /tmp.
std::string defaultDataDir()
{
    std::string home = env("HOME", "/tmp");
    return env("PAGORA_BACKEND_DATA", home + "/.local/share/pagora-backend");
}

// Writes the listening address to <data>/gateway.url (for scripts), replacing it whole.
void writeUrlFile(const std::string &dataDir, const std::string &url)
{
    // The text goes to a temporary file that is renamed over the old one, so a script reading
    // gateway.url sees the old address or the new one, but no half-written line.
    std::string path = dataDir + "/gateway.url", tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string line = url + "\n";
    // A short write counts as a failure and leaves the previous gateway.url in place. Errors here
    // are not reported, and the gateway goes on serving.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    if (ok)
        ::rename(tmp.c_str(), path.c_str());
}

} // namespace

// Later sources override earlier ones: the defaults in Settings, then the environment, then the
// command line. Exit status 2 means wrong usage or no connection string, 1 that the secret could
// not be loaded.
int main(int argc, char **argv)
{
    std::string command = "serve";
    int i = 1;
    // A first argument without a leading dash is the command; otherwise it is read as an option
    // and the command stays "serve".
    if (argc > 1 && argv[1][0] != '-') {
        command = argv[1];
        i = 2;
    }

    gw::Settings s;
    s.conninfo = env("PAGORA_DB_CONNINFO");
    s.bindAddress = env("PAGORA_BACKEND_BIND", s.bindAddress);
    s.dataDir = defaultDataDir();
    s.temporaryPassword = env("PAGORA_TEMPORARY_PASSWORD");
    s.mailDomain = env("PAGORA_MAIL_DOMAIN", s.mailDomain);
    s.disabledFunction = env("PAGORA_DISABLED_FUNCTION");
    // Just the exact text "0" turns the job off; an unset or empty variable becomes "1".
    s.jobsEnabled = env("PAGORA_BACKEND_JOBS", "1") != "0";
    long long n = 0;
    if (parseNumber(env("PAGORA_BACKEND_PORT"), n))
        s.port = static_cast<unsigned short>(n);
    // A malformed or non-positive value is passed over silently and the default stays, unlike a
    // bad command-line option, which ends the program.
    if (parseNumber(env("PAGORA_MAX_BODY_BYTES"), n) && n > 0)
        s.maxBodyBytes = static_cast<std::size_t>(n);
    if (parseNumber(env("PAGORA_REQUEST_TIMEOUT_MS"), n) && n > 0)
        s.requestTimeout = std::chrono::milliseconds(n);
    if (parseNumber(env("PAGORA_IDLE_TIMEOUT_MS"), n) && n > 0)
        s.idleTimeout = std::chrono::milliseconds(n);
    if (parseNumber(env("PAGORA_MAX_CONNECTIONS"), n) && n > 0 && n <= 1'000'000)
        s.maxConnections = static_cast<int>(n);
    if (parseNumber(env("PAGORA_STATEMENT_TIMEOUT_MS"), n) && n > 0 && n <= 3'600'000)
        s.statementTimeout = std::chrono::milliseconds(n);
    s.trustProxyHeader = env("PAGORA_TRUST_PROXY_HEADER") == "1";
    bool service = false;

    for (; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the option's value and moves `i` past it. A lambda cannot return from main, so a
        // missing value exits the process directly with the usage status.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::exit(usage());
            }
            return argv[++i];
        };
        if (a == "--db")
            s.conninfo = next();
        else if (a == "--bind")
            s.bindAddress = next();
        else if (a == "--port") {
            // parseNumber runs first, so the range test sees a fresh `n`. Port 0 is allowed and
            // asks for a free port.
            if (!parseNumber(next(), n) || n < 0 || n > 65535)
                return usage();
            s.port = static_cast<unsigned short>(n);
        } else if (a == "--data")
            s.dataDir = next();
        else if (a == "--public-url")
            s.publicUrl = next();
        else if (a == "--service")
            service = true;
        else
            return usage();
    }

    std::string secret;
    try {
        // Loaded before the command is looked at, because both keys and serve work from the same
        // secret.
        secret = gw::loadOrCreateSecret(s.dataDir);
    } catch (const std::exception &e) {
        std::cerr << "pagora-backend: " << e.what() << "\n";
        return 1;
    }

    if (command == "keys") {
        gw::TokenVerifier verifier(secret, nullptr);
        auto keys = gw::deriveKeys(verifier);
        std::cout << (service ? keys.service : keys.anon) << std::endl;
        return 0;
    }
    if (command != "serve")
        return usage();
    // Checked after the keys command has returned, so printing a key needs no database settings.
    if (s.conninfo.empty()) {
        std::cerr << "pagora-backend: no database connection string (--db or PAGORA_DB_CONNINFO)\n";
        return 2;
    }

    gw::Server server(s, std::move(secret));
    return server.run([&](const std::string &url) {
        writeUrlFile(s.dataDir, url);
        // std::endl flushes, so a script reading the output through a pipe gets the line at once.
        std::cout << "pagora-backend listening on " << url << std::endl;
    });
}
