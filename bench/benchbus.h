#pragma once
// A private session bus for a benchmark run and the DDE test peer on it.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

// A dbus-daemon that dies with this process; its address becomes the session bus.
inline void StartPrivateBus()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(fds[1], 3);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string address;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (address.size() < 4096 && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        address.push_back(c);
    close(fds[0]);
    if (address.empty())
        throw std::runtime_error("dbus-daemon did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

// Starts tools/ddepeer with the commands and returns what it printed up to
// its "ready" line.
inline QByteArray StartDdePeer(QProcess& peer, const QStringList& commands)
{
    peer.start(QCoreApplication::applicationDirPath() + "/../tools/bin/ddepeer", commands);
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("ready\n") && t.elapsed() < 10000 && peer.waitForReadyRead(1000))
        out += peer.readAllStandardOutput();
    if (!out.contains("ready\n"))
        throw std::runtime_error("ddepeer did not start");
    return out;
}
