// A file set's commit marker and temporary file names, as found on disk:
// parsed, and a marker finished in a folder of its own; refused or done,
// never a crash or a move out of the folder.
#include "platform/base/files.h"
#include "platform/base/fileset.h"
#include "platform/base/paths.h"
#include "platform/base/staletemp.h"
#include "tests/fuzz/fuzzinput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FileSetMoves moves;
    if (ParseFileSetMarker(bytes, &moves)) {
        for (const auto& [temp, target] : moves)
            if (temp.find('/') != std::string::npos || target.find('/') != std::string::npos)
                __builtin_trap();
    }
    std::string target;
    long pid = 0;
    ParseTempFileName(bytes, &target, &pid);

    const std::string folder = JoinPath(FuzzFolder(), "set");
    mkdir(folder.c_str(), 0700);
    if (FILE* marker = std::fopen(JoinPath(folder, ".a.commit").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), marker);
        std::fclose(marker);
    }
    RecoverFileSets(folder);
    RemoveStaleTempFiles(folder, [](std::string_view) { return true; });
    unlink(JoinPath(folder, ".a.commit").c_str());
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    seeds->push_back(FormatFileSetMarker({{".a.md.12.AbC123", "a.md"}, {".a.mix.12.xYz789", "a.mix"}}));
    seeds->push_back(".PlennaSystem.ini.4242.q1W2e3");
}
