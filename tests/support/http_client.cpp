// Minimal blocking HTTP/1.1 client for loopback tests (Connection: close).
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "local_backend.h"

namespace pagora::test {

namespace {

bool parseBase(const std::string &baseUrl, std::string &host, unsigned short &port)
{
    const std::string prefix = "http://";
    if (baseUrl.rfind(prefix, 0) != 0)
        return false;
    std::string rest = baseUrl.substr(prefix.size());
    auto slash = rest.find('/');
    // The path must go first, or a colon inside it would be taken for the port separator.
    if (slash != std::string::npos)
        rest = rest.substr(0, slash);
    auto colon = rest.rfind(':');
    if (colon == std::string::npos)
        return false;
    host = rest.substr(0, colon);
    port = static_cast<unsigned short>(std::stoi(rest.substr(colon + 1)));
    return true;
}

// On success the caller owns the blocking socket and must close it. On failure the result is -1,
// `error` is filled and no descriptor stays open.
int connectTo(const std::string &baseUrl, std::string &error)
{
    std::string host;
    unsigned short port = 0;
    if (!parseBase(baseUrl, host, port)) {
        error = "bad address " + baseUrl;
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 || (ntohl(addr.sin_addr.s_addr) >> 24) != 127) {
        error = "only loopback addresses are allowed: " + host;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        // errno has to be read before close, which may overwrite it.
        error = std::string("connect: ") + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string &data)
{
    std::size_t off = 0;
    while (off < data.size()) {
        // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a write to a
        // closed peer into an error return; the default SIGPIPE would end the test program.
        ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// A time-out is not an error here: the bytes received so far are returned and `peerClosed` stays
// false.
std::string readUntilClose(int fd, std::chrono::milliseconds timeout, bool *peerClosed = nullptr)
{
    if (peerClosed)
        *peerClosed = false;
    std::string out;
    // Fixed once for the whole read, so a peer that trickles single bytes cannot stretch the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[16384];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is an orderly close, a negative value a failure such as a reset; both are reported
        // as closed.
        if (n <= 0) {
            if (peerClosed)
                *peerClosed = true;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

} // namespace

// Does not fold case itself: httpRequest stores lower-case names, so "Content-Type" finds nothing.
// An absent header and an empty one look the same.
std::string HttpReply::header(const std::string &lowerName) const
{
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

// Throws when it cannot connect, unlike httpRequest, which reports through the reply. The time-out
// covers the reading only.
std::string rawExchange(const std::string &baseUrl, const std::string &bytes,
                        std::chrono::milliseconds timeout, bool *peerClosed)
{
    std::string error;
    int fd = connectTo(baseUrl, error);
    if (fd < 0)
        throw std::runtime_error(error);
    sendAll(fd, bytes);
    std::string out = readUntilClose(fd, timeout, peerClosed);
    ::close(fd);
    return out;
}

RawConnection::RawConnection(const std::string &baseUrl)
{
    std::string error;
    // When this throws, the destructor does not run; connectTo has already closed its socket by
    // then.
    fd_ = connectTo(baseUrl, error);
    if (fd_ < 0)
        throw std::runtime_error(error);
}

RawConnection::~RawConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawConnection::send(const std::string &bytes)
{
    return sendAll(fd_, bytes);
}

// Bytes beyond one answer stay in `pending_`, so two answers received together come out in two
// calls, the second without touching the socket. An incomplete answer also stays there after a
// time-out, and a later call can finish it.
std::string RawConnection::readAnswer(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char buf[16384];
    for (;;) {
        auto headEnd = pending_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::string head = pending_.substr(0, headEnd);
            // Only this copy is folded for the search; the returned answer keeps its original
            // case.
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            std::size_t length = 0;
            // The leading line break ties the match to the start of a header line, so
            // "x-content-length:" does not count. It is part of the 17 characters skipped; stoul
            // then passes over the space and stops at the line end.
            auto pos = head.find("\r\ncontent-length:");
            if (pos != std::string::npos)
                length = std::stoul(head.substr(pos + 17));
            // The 4 is the blank-line separator: a head of 40 bytes with length 5 makes 49.
            std::size_t total = headEnd + 4 + length;
            if (pending_.size() >= total) {
                std::string answer = pending_.substr(0, total);
                pending_.erase(0, total);
                return answer;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd p{fd_, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return {};
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return {};
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

// Reads past `pending_`, so bytes that arrive during this wait are lost to a later readAnswer.
bool RawConnection::waitClosed(std::chrono::milliseconds timeout)
{
    bool closed = false;
    readUntilClose(fd_, timeout, &closed);
    return closed;
}

HttpReply httpRequest(const std::string &baseUrl, const std::string &method, const std::string &target,
                      const Headers &headers, const std::string &body, std::chrono::milliseconds timeout)
{
    HttpReply reply;
    int fd = connectTo(baseUrl, reply.error);
    if (fd < 0)
        return reply;
    // "Connection: close" is what ends readUntilClose promptly; on a kept-open connection it would
    // wait out the time-out.
    std::string req = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    bool hasType = false;
    for (const auto &[n, v] : headers) {
        req += n + ": " + v + "\r\n";
        std::string lower = n;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        hasType = hasType || lower == "content-type";
    }
    if (!body.empty() && !hasType)
        req += "Content-Type: application/json\r\n";
    // An empty POST, PUT or PATCH still announces length 0, so the server knows that no body
    // follows.
    if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH")
        req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    req += "\r\n" + body;
    if (!sendAll(fd, req)) {
        reply.error = "send failed";
        ::close(fd);
        return reply;
    }
    std::string raw = readUntilClose(fd, timeout);
    ::close(fd);

    auto headEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) {
        reply.error = raw.empty() ? "no answer" : "malformed answer";
        return reply;
    }
    // "HTTP/1.1 " is 9 characters long, so the three status digits start at index 9.
    reply.status = std::stoi(raw.substr(9, 3));
    std::size_t pos = raw.find("\r\n") + 2;
    // `headEnd` is the line break after the last header, so each search for a line end succeeds
    // and the loop stops once `pos` has moved past it.
    while (pos < headEnd) {
        auto eol = raw.find("\r\n", pos);
        std::string line = raw.substr(pos, eol - pos);
        pos = eol + 2;
        auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        std::string value = line.substr(colon + 1);
        // For a blank value the search gives npos, and the erase then empties the string.
        value.erase(0, value.find_first_not_of(' '));
        // A repeated name keeps the last value only.
        reply.headers[name] = value;
    }
    reply.body = raw.substr(headEnd + 4);
    auto len = reply.headers.find("content-length");
    // Drops bytes beyond the declared length; a shorter body stays as it came. The length in a
    // HEAD answer describes a body that is not sent.
    if (len != reply.headers.end() && method != "HEAD") {
        std::size_t n = std::stoul(len->second);
        if (reply.body.size() > n)
            reply.body.resize(n);
    }
    return reply;
}

} // namespace pagora::test
