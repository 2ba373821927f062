// serialpeer: a GPS receiver or a Hayes modem on a pseudo-terminal.
//
//   serialpeer receiver FILE [INTERVAL_MS]
//       replays each line of FILE as a sentence (CR LF added), one every
//       INTERVAL_MS (default 1000), over and over;
//   serialpeer modem [REPLY_FILE] [RESULT]
//       answers every dial and ATA with RESULT (default "CONNECT 9600") and
//       every line the far unit receives with the lines of REPLY_FILE;
//       typing "ring" or "hangup" rings the line or hangs the far unit up.
//
// It prints the setting that points a COM port at the terminal, such as
// PLENNA_COM1=/dev/pts/3, and runs until interrupted.

#include "platform/base/clock.h"
#include "tests/support/serialrig.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t stopped = 0;

constexpr std::streamoff kScriptMax = 1 << 20;
constexpr size_t kLineMax = 4096;

bool ReadLines(const char* path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    if (in.tellg() > kScriptMax) {
        fprintf(stderr, "serialpeer: %s is larger than %lld bytes\n", path, static_cast<long long>(kScriptMax));
        return false;
    }
    in.seekg(0);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (line.size() > kLineMax) {
            fprintf(stderr, "serialpeer: a line of %s is longer than %zu bytes\n", path, kLineMax);
            return false;
        }
        if (!line.empty())
            lines.push_back(line);
    }
    return true;
}

// A line typed on standard input, when one is complete.
bool TypedLine(std::string& pending, std::string& line)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 0) == 1 && (in.revents & POLLIN)) {
        char buffer[256];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0 && pending.size() < kLineMax)
            pending.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = pending.find('\n');
    if (end == std::string::npos)
        return false;
    line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return true;
}

int Usage()
{
    fprintf(stderr,
            "usage: serialpeer receiver FILE [INTERVAL_MS]\n"
            "       serialpeer modem [REPLY_FILE] [RESULT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string mode = argv[1];
    if ((mode != "receiver" && mode != "modem") || (mode == "receiver" && argc < 3) || argc > 4)
        return Usage();

    PtyPair pty;
    if (!pty.Valid()) {
        fprintf(stderr, "serialpeer: no pseudo-terminal\n");
        return 1;
    }
    Clock& clock = TheClock();
    ScriptedReceiver receiver(pty, clock);
    ScriptedModem modem(pty, clock);

    if (mode == "receiver") {
        std::vector<std::string> sentences;
        if (!ReadLines(argv[2], sentences) || sentences.empty()) {
            fprintf(stderr, "serialpeer: no sentences in %s\n", argv[2]);
            return 1;
        }
        const long interval = argc > 3 ? strtol(argv[3], nullptr, 10) : 1000;
        if (interval < 1 || interval > 3600000)
            return Usage();
        for (const std::string& sentence : sentences)
            receiver.Sentence(sentence).Pause(static_cast<uint32_t>(interval));
    } else {
        ScriptedModem::Call call;
        call.result = argc > 3 ? argv[3] : "CONNECT 9600";
        if (argc > 2 && !ReadLines(argv[2], call.reply)) {
            fprintf(stderr, "serialpeer: cannot read %s\n", argv[2]);
            return 1;
        }
        modem.SetDefaultCall(call);
        modem.SetIncoming(call);
    }

    std::signal(SIGINT, [](int) { stopped = 1; });
    std::signal(SIGTERM, [](int) { stopped = 1; });
    printf("PLENNA_COM1=%s\n", pty.SlavePath().c_str());
    fflush(stdout);

    std::string typed, line;
    while (!stopped) {
        if (mode == "receiver") {
            receiver.Pump();
            if (receiver.Done())
                receiver.Rewind();
        } else {
            while (TypedLine(typed, line)) {
                if (line == "ring")
                    modem.Ring();
                else if (line == "hangup")
                    modem.RemoteHangUp();
            }
            modem.Pump();
        }
        usleep(20000);
    }
    return 0;
}
