#include "tests/support/privatebus.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t daemonPid = -1;
std::string address;

// Reads one line from fd within timeoutMs; bounded to a sane address length.
bool ReadLine(int fd, std::string& line, int timeoutMs)
{
    line.clear();
    while (line.size() < 4096) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            return !line.empty();
        line.push_back(c);
    }
    return false;
}

class PrivateBusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(PrivateBus::Start()) << "dbus-daemon did not start"; }
    void TearDown() override { PrivateBus::Stop(); }
};

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PrivateBusEnvironment);

}  // namespace

void UsePrivateBus()
{
    (void)environment;
}

bool PrivateBus::Start()
{
    if (daemonPid > 0)
        return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                              "--print-address=3", nullptr};
        execvp(argv[0], const_cast<char**>(argv));
        _exit(127);
    }
    close(fds[1]);
    std::string line;
    const bool ok = ReadLine(fds[0], line, 10000);
    close(fds[0]);
    if (!ok) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return false;
    }
    daemonPid = pid;
    address = line;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

void PrivateBus::Stop()
{
    if (daemonPid <= 0)
        return;
    kill(daemonPid, SIGTERM);
    waitpid(daemonPid, nullptr, 0);
    daemonPid = -1;
    address.clear();
}

bool PrivateBus::Running()
{
    return daemonPid > 0;
}

const std::string& PrivateBus::Address()
{
    return address;
}
