/*
 * Reads the token secret from a file in the data folder, or makes one when that file does not
 * exist. An existing file is checked through its open descriptor, so type, mode and content all
 * belong to the same file. A new secret is written and synced under a temporary name, then
 * hard-linked to the final name, so a reader of the final name finds a whole file. When another
 * process has linked first, the call starts over and returns the secret stored by that process.
 */
#include "core/secrets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include "core/tokens.h"

namespace gw {

namespace {

// Creates each prefix of the path in turn: "/a/b" tries "/a", then "/a/b". Searching from pos + 1
// skips a leading slash. A folder that already exists counts as success and keeps its mode.
void makeDirs(const std::string &dir)
{
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            throw std::runtime_error("cannot create data folder " + partial + ": " + std::strerror(errno));
    }
}

std::string readAll(int fd)
{
    std::string out;
    char buf[256];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error(std::string("cannot read token secret: ") + std::strerror(errno));
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    // The file is stored with a newline at its end; left in place, it would make the value read
    // back differ from the one returned on creation.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace

std::string loadOrCreateSecret(const std::string &dataDir)
{
    if (dataDir.empty())
        throw std::runtime_error("no data folder given");
    makeDirs(dataDir);
    const std::string path = dataDir + "/jwt_secret";

    // O_NOFOLLOW makes a symbolic link fail with ELOOP, which ends in the throw below instead of
    // the creation path.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            throw std::runtime_error("token secret is not a regular file: " + path);
        }
        // The mask covers the group and other bits: 0640 leaves 040 and is refused, 0600 leaves 0.
        if ((st.st_mode & 077) != 0) {
            ::close(fd);
            throw std::runtime_error("token secret " + path + " is readable by others (mode must be 0600)");
        }
        std::string s = readAll(fd);
        ::close(fd);
        // Counted after trimming; a secret made below has 64 characters.
        if (s.size() < 32)
            throw std::runtime_error("token secret in " + path + " is too short");
        return s;
    }
    if (errno != ENOENT)
        throw std::runtime_error("cannot open token secret " + path + ": " + std::strerror(errno));

    unsigned char raw[48];
    if (RAND_bytes(raw, sizeof raw) != 1)
        throw std::runtime_error("no random bytes for the token secret");
    std::string secret = base64urlEncode(std::string_view(reinterpret_cast<char *>(raw), sizeof raw));

    // Write to a private temporary file, then link it in place: a concurrent
    // first start keeps whichever secret landed first.
    std::string tmp = path + ".tmp." + std::to_string(::getpid());
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create token secret " + tmp + ": " + std::strerror(errno));
    std::string line = secret + "\n";
    // A short write counts as a failure, and the sync comes before the file gets its final name.
    bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(tmp.c_str());
        throw std::runtime_error("cannot write token secret " + tmp);
    }
    int linked = ::link(tmp.c_str(), path.c_str());
    // Saved at once, because unlink may overwrite errno.
    int linkErr = errno;
    ::unlink(tmp.c_str());
    if (linked != 0) {
        if (linkErr == EEXIST)
            return loadOrCreateSecret(dataDir);
        throw std::runtime_error("cannot store token secret " + path + ": " + std::strerror(linkErr));
    }
    return secret;
}

} // namespace gw
