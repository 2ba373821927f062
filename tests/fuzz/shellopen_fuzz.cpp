// The shell-open execute text that another start of the program sends.
#include "platform/dde/shellopen.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A text may yield no path, but a path that does come out must be absolute; anything else
    // traps and counts as a crash.
    if (const std::optional<std::string> path = ParseShellOpenCommand(text))
        if (path->empty() || path->front() != '/')
            __builtin_trap();
    ShellOpenCommand(text);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    // This file name is not valid UTF-8, so the parser also meets raw high bytes.
    seeds->push_back("[open(\"/home/u/map/\x93\xfa\x96\x7b\x91\x53\x90\x7d.rxf\")]");
    seeds->push_back("[OPEN(\"/a b/c.RXF\")]");
    seeds->push_back("[open(\"relative.rxf\")]");
}
