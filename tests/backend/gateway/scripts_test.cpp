// backend/scripts/local-backend: first start creates and prints the secrets
// once, a second start reuses the data, stop stops everything; a gateway that
// was killed and not yet reaped does not count as running.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "local_backend.h"

namespace {

// Drives the start script through the shell, as a user would, and judges it by its exit status,
// its printed lines, the files it leaves and whether the gateway answers. Each test works in a
// fresh temporary directory and passes the same environment with each command, so start, status
// and stop all act on the same data. Values such as the address and the key are picked out of the
// output by their labels, so a changed label in the script breaks the tests. The status held here
// is a raw wait status, where 0 means a normal exit with code 0, or -1 if the command could not be
// launched.
struct Outcome {
    int status;
    std::string out;
};

// Reads until end of file, which comes only when each holder of the pipe's write end has closed
// it. A background process that kept the script's output open would therefore make this call hang
// after the script itself had ended.
Outcome run(const std::string &cmd)
{
    Outcome r{-1, {}};
    FILE *p = ::popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    r.status = ::pclose(p);
    return r;
}

// Gives the rest of the line after the first match, or an empty string if the label is absent.
// Without a final newline the count becomes huge and substr stops at the end of the text.
std::string lineAfter(const std::string &out, const std::string &prefix)
{
    auto pos = out.find(prefix);
    if (pos == std::string::npos)
        return {};
    pos += prefix.size();
    return out.substr(pos, out.find('\n', pos) - pos);
}

// A file that cannot be examined gives 0, which can never equal the expected 0600.
unsigned modeOf(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(LocalBackendScript, FirstStartPrintsOnceAndASecondStartReusesTheData)
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/pagora-script-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string data = std::string(tmpl) + "/data";
    const std::string script = std::string(PAGORA_SOURCE_DIR) + "/backend/scripts/local-backend";
    const std::string env = "PAGORA_BACKEND_DATA='" + data + "' PAGORA_BACKEND_PORT=0 PAGORA_BACKEND_BIN='" +
                            PAGORA_BACKEND_PROGRAM + "' PAGORA_DEMO=0 PAGORA_ADMIN_LIBRARY_ID=admin7 " +
                            "PAGORA_ADMIN_PASSWORD=Boot1234x PAGORA_TEMPORARY_PASSWORD= PAGORA_DB_FSYNC=off ";
    auto cli = [&](const char *cmd) { return run(env + "'" + script + "' " + cmd); };
    // Stops and removes everything even when an assertion ends the test early.
    struct Cleanup {
        // The stored lambda refers to the locals above it. Being declared after them, the guard is
        // destroyed first, while they are still alive.
        std::function<void()> f;
        ~Cleanup() { f(); }
    } cleanup{[&] {
        cli("stop");
        // The empty branch uses up the result of the call: a directory that cannot be removed does
        // not fail the test.
        if (std::system(("rm -rf '" + std::string(tmpl) + "'").c_str()) != 0) {
        }
    }};

    Outcome first = cli("start");
    ASSERT_EQ(first.status, 0) << first.out;
    std::string url = lineAfter(first.out, "Local backend running at ");
    std::string key = lineAfter(first.out, "Anonymous key: ");
    std::string temp = lineAfter(first.out, "Temporary password for new and reset accounts: ");
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << first.out;
    // Two dots separate the three parts of a signed token: header, claims and signature.
    EXPECT_EQ(std::count(key.begin(), key.end(), '.'), 2) << first.out;
    EXPECT_GE(temp.size(), 8u) << first.out;
    // The ID was passed in as admin7, so this also checks that it is put in upper case.
    EXPECT_NE(first.out.find("Library ID: ADMIN7"), std::string::npos) << first.out;
    EXPECT_EQ(modeOf(data + "/jwt_secret"), 0600u);
    EXPECT_EQ(modeOf(data + "/temporary_password"), 0600u);

    auto signIn = [&](const std::string &address, const std::string &apikey) {
        return pagora::test::httpRequest(address, "POST", "/auth/v1/token?grant_type=password",
                                         {{"apikey", apikey}},
                                         R"({"email":"admin7@library.pagora.test","password":"Boot1234x"})")
            .status;
    };
    EXPECT_EQ(signIn(url, key), 200);

    Outcome status = cli("status");
    EXPECT_EQ(status.status, 0);
    EXPECT_EQ(lineAfter(status.out, "Local backend running at "), url);

    EXPECT_EQ(cli("stop").status, 0);
    EXPECT_NE(cli("status").status, 0);

    Outcome second = cli("start");
    ASSERT_EQ(second.status, 0) << second.out;
    // The same key on the second start shows that the signing secret was read back and not made
    // anew.
    EXPECT_EQ(lineAfter(second.out, "Anonymous key: "), key);
    EXPECT_EQ(second.out.find("Temporary password"), std::string::npos) << second.out;
    // Looks for the value itself, so printing it under another label is caught too.
    EXPECT_EQ(second.out.find(temp), std::string::npos) << "the temporary password is shown again";
    EXPECT_EQ(second.out.find("One-time password"), std::string::npos) << second.out;
    // The address is read again because no fixed port is requested, while the key and password are
    // those of the first start, so the account must have survived the restart.
    EXPECT_EQ(signIn(lineAfter(second.out, "Local backend running at "), key), 200);

    EXPECT_EQ(cli("stop").status, 0);
}

TEST(LocalBackendScript, AKilledGatewayNotYetReapedIsNotRunning)
{
    // The gateway outlives the script; as the subreaper this test becomes its
    // parent and, by not waiting for it, keeps it a zombie once it is killed.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    char tmpl[] = "/tmp/pagora-script-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string data = std::string(tmpl) + "/data";
    const std::string script = std::string(PAGORA_SOURCE_DIR) + "/backend/scripts/local-backend";
    const std::string env =
        "PAGORA_BACKEND_DATA='" + data + "' PAGORA_BACKEND_PORT=0 PAGORA_BACKEND_BIN='" +
        PAGORA_BACKEND_PROGRAM + "' PAGORA_DEMO=0 PAGORA_ADMIN_LIBRARY_ID=admin8 " +
        "PAGORA_ADMIN_PASSWORD=Boot1234x PAGORA_TEMPORARY_PASSWORD=Temp1234x PAGORA_DB_FSYNC=off ";
    auto cli = [&](const char *cmd) { return run(env + "'" + script + "' " + cmd); };
    struct Cleanup {
        std::function<void()> f;
        ~Cleanup() { f(); }
    } cleanup{[&] {
        cli("stop");
        if (std::system(("rm -rf '" + std::string(tmpl) + "'").c_str()) != 0) {
        }
        // Collects the zombies kept so far without blocking: the loop ends at 0 when the remaining
        // children still run and at -1 when there are none. It comes before the subreaper role is
        // given up.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }};

    Outcome first = cli("start");
    ASSERT_EQ(first.status, 0) << first.out;
    // Stays 0 if the pid file cannot be read. The assertion after it is essential, since kill with
    // pid 0 would send SIGKILL to the test's own process group.
    int pid = 0;
    std::ifstream(data + "/gateway.pid") >> pid;
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    // Dead but not reaped: still a process for kill -0.
    for (int i = 0; i < 100; ++i) {
        // The state letter follows the program name in parentheses, so ") Z" marks a zombie. The
        // loop allows up to 100 rounds of 20 ms, about 2 s.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        if (all.find(") Z") != std::string::npos)
            break;
        ::usleep(20000);
    }
    // Signal 0 only asks whether the pid exists, and a zombie still passes. If it had been reaped,
    // the checks below would prove nothing about zombies.
    ASSERT_EQ(::kill(pid, 0), 0) << "the gateway was reaped";

    EXPECT_NE(cli("status").status, 0) << "a zombie counted as running";
    Outcome again = cli("start");
    ASSERT_EQ(again.status, 0) << again.out;
    std::string url = lineAfter(again.out, "Local backend running at ");
    int newPid = 0;
    std::ifstream(data + "/gateway.pid") >> newPid;
    // The zombie still occupies its pid, so the system cannot hand the same number to the new
    // gateway. Equal numbers would mean that the pid file was never rewritten.
    EXPECT_NE(newPid, pid);
    // Any HTTP status will do; what counts is that something answers at the printed address.
    EXPECT_GT(pagora::test::httpRequest(url, "GET", "/rest/v1/",
                                        {{"apikey", lineAfter(again.out, "Anonymous key: ")}})
                  .status,
              0)
        << "nothing answers at " << url;
    EXPECT_EQ(cli("status").status, 0);
    EXPECT_EQ(cli("stop").status, 0);
}

} // namespace
