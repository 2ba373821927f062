// The style file from arbitrary bytes.
#include <fstream>

#include "mapengine/styletable.h"
#include "platform/files.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + "/style.sty";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    CStyleTable table;
    table.Load(path);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    CStyleTable table;
    const std::string path = FuzzFolder() + "/seed.sty";
    std::string bytes;
    if (table.Save(path) && ReadWholeFile(path, &bytes))
        seeds->push_back(bytes);
}
