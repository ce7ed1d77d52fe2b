#pragma once
// A throwaway local backend for a test executable: its own PostgreSQL cluster
// (migrated, no demo data) and a gateway on a free loopback port. Started on
// first use, stopped when the test program ends (see main.cpp).

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pagora::test {

struct HttpReply {
    int status = 0;                             // 0: no answer
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
    std::string error; // transport failure, when status is 0

    std::string header(const std::string &lowerName) const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// One HTTP/1.1 exchange with a loopback address such as "http://127.0.0.1:5000".
HttpReply httpRequest(const std::string &baseUrl, const std::string &method, const std::string &target,
                      const Headers &headers = {}, const std::string &body = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Sends raw bytes and reads until the peer closes or `timeout` passes;
// `peerClosed` tells which of the two ended the read.
std::string rawExchange(const std::string &baseUrl, const std::string &bytes,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30),
                        bool *peerClosed = nullptr);

// A kept-open client connection, for tests that need a request answered on it
// before they go on (an idle keep-alive client, a slow sender).
class RawConnection {
public:
    explicit RawConnection(const std::string &baseUrl); // throws when it cannot connect
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool send(const std::string &bytes);
    // Reads one whole answer (head and Content-Length body); empty when none
    // arrived within `timeout`.
    std::string readAnswer(std::chrono::milliseconds timeout);
    // True when the peer closes within `timeout` (bytes it still sends are dropped).
    bool waitClosed(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    std::string pending_;
};

class LocalBackend {
public:
    // Starts the backend on first call; throws std::runtime_error when it cannot.
    static LocalBackend &instance();
    // Stops it when it was started (called by the test main).
    static void shutdown();

    const std::string &url() const { return url_; }
    const std::string &anonKey() const { return anonKey_; }
    const std::string &serviceKey() const { return serviceKey_; }
    const std::string &dataDir() const { return dir_; }
    const std::string &temporaryPassword() const { return temporaryPassword_; }
    const std::string &mailDomain() const { return mailDomain_; }
    // The token secret, for tests that forge or age tokens.
    std::string tokenSecret() const;

    // A request with apikey = anon key and, when given, the bearer token.
    HttpReply request(const std::string &method, const std::string &target, const std::string &body = {},
                      const std::string &bearer = {}, Headers extra = {}) const;

    // Runs SQL as the cluster superuser with text parameters; returns the
    // first column of each row. Throws on error.
    std::vector<std::string> sql(const std::string &query, const std::vector<std::string> &params = {}) const;

    struct User {
        std::string id;
        std::string libraryId;
        std::string email;
        std::string password;
    };
    // An auth user with a profile (role ADMIN, STUDENT or FACULTY); an empty
    // role gives an account without a profile row.
    User createUser(const std::string &libraryId, const std::string &role, bool active = true,
                    bool requiresPasswordChange = false, const std::string &password = "Passw0rd42");

    struct Session {
        std::string accessToken;
        std::string refreshToken;
        std::string userId;
    };
    // Password grant; throws when it is refused.
    Session signIn(const std::string &email, const std::string &password) const;
    Session signIn(const User &user) const { return signIn(user.email, user.password); }

    // Stops (SIGTERM) and starts the gateway on the same port and data
    // (sessions stay valid). Returns the stopped gateway's wait status.
    int restartGateway();

    // Stops and starts the database cluster (the gateway keeps running).
    void restartDatabase();

    ~LocalBackend();

private:
    LocalBackend();
    void startGateway(unsigned short port);
    bool tryStartGateway(unsigned short port, bool &portTaken);
    static unsigned short pickPort();
    int stopGateway();
    std::string superConninfo() const;
    void startReaper();

    std::string dir_;
    std::string url_;
    std::string anonKey_;
    std::string serviceKey_;
    std::string temporaryPassword_;
    std::string mailDomain_;
    std::string conninfo_;
    int gatewayPid_ = -1;
    int reaperFd_ = -1;
    unsigned short port_ = 0;
};

} // namespace pagora::test
