/*
 * Turns Windows program names into Unix executables and runs them, either detached or waited for
 * under a time limit. A name is first cut down to a bare file name, then looked for in the program
 * folder and finally on PATH. The detached start forks twice and learns through a pipe whether the
 * exec worked; the waiting variant leaves the process handling to QProcess.
 */
#include "platform/base/process.h"

#include "platform/base/paths.h"

#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool IsExecutableFile(const std::string& path)
{
    // The regular-file test is needed because access with X_OK also succeeds on a folder that may
    // be searched.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// "\Sabrel.exe" -> "Sabrel"; empty for names that could leave the folder.
std::string ProgramFileName(std::string_view windowsName)
{
    std::string name(windowsName);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    while (!name.empty() && name.front() == '/')
        name.erase(0, 1);
    if (name.size() >= 4) {
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (ext == ".exe")
            name.resize(name.size() - 4);
    }
    // Tested after the ending is cut, so "...exe", which becomes "..", is refused too. "..\x.exe"
    // fails on the '/' still inside it, and ".exe" alone ends up empty.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    return name;
}

}  // namespace

std::optional<std::string> FindProgram(std::string_view windowsName)
{
    const std::string name = ProgramFileName(windowsName);
    if (name.empty())
        return std::nullopt;
    // A match that is not an executable file does not end the search; PATH is tried next.
    if (std::optional<std::string> inFolder = FindPathNoCase(JoinPath(ProgramFolder(), name));
        inFolder && IsExecutableFile(*inFolder))
        return inFolder;
    return FindOnPath(name);
}

std::optional<std::string> FindOnPath(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return std::nullopt;
    const char* pathList = getenv("PATH");
    if (!pathList)
        return std::nullopt;
    const std::string_view list(pathList);
    size_t i = 0;
    while (i <= list.size()) {
        // A missing colon counts as one at the end of the list. For "/usr/bin:/bin" the colons are
        // taken at 8 and 13, so i goes 0, 9, 14 and the loop ends.
        const size_t colon = std::min(list.find(':', i), list.size());
        const std::string_view dir = list.substr(i, colon - i);
        i = colon + 1;
        // Empty and relative entries name the current folder; never search it.
        if (dir.empty() || dir.front() != '/')
            continue;
        const std::string candidate = JoinPath(dir, name);
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool StartProgram(std::string_view windowsName, const std::vector<std::string>& args)
{
    const std::optional<std::string> program = FindProgram(windowsName);
    if (!program)
        return false;

    // Everything the children use is built before fork: after it only
    // async-signal-safe calls are made.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back(*program);
    storage.insert(storage.end(), args.begin(), args.end());
    // These pointers lead into storage, which must stay unchanged until execv has used them.
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // Close-on-exec lets a successful execv close the last write end, which the parent reads as
    // end of file.
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0)
        return false;

    // Double fork: the program is reparented to init, so no zombie is left
    // and nothing needs to wait for it.
    const pid_t child = fork();
    if (child < 0) {
        close(status[0]);
        close(status[1]);
        return false;
    }
    if (child == 0) {
        close(status[0]);
        // A new session takes the program off the caller's controlling terminal.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            // The signal mask and ignored signals survive an exec, so both are put back;
            // IgnoreFileSizeSignal may have left SIGXFSZ ignored.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            signal(SIGPIPE, SIG_DFL);
            signal(SIGXFSZ, SIG_DFL);
            execv(argv[0], argv.data());
            const int error = errno;
            [[maybe_unused]] ssize_t n = write(status[1], &error, sizeof error);
            // _exit skips the exit handlers and the stdio buffers copied from the parent.
            _exit(127);
        }
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] ssize_t n = write(status[1], &error, sizeof error);
        }
        _exit(0);
    }
    // The parent's own write end must be closed first, or the read below would never see end of
    // file.
    close(status[1]);
    int waitStatus = 0;
    while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; an error number means it failed.
    int error = 0;
    ssize_t n;
    do {
        n = read(status[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    close(status[0]);
    return n == 0;
}

void IgnoreFileSizeSignal()
{
    signal(SIGXFSZ, SIG_IGN);
}

int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args, int timeoutMs)
{
    // A bare name would make QProcess search for the program itself.
    if (program.empty() || program.front() != '/')
        return -1;
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), list);
    if (!process.waitForStarted(timeoutMs))
        return -1;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // kill only sends the signal; this gives the process up to a second to end before the
        // QProcess is destroyed.
        process.waitForFinished(1000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
