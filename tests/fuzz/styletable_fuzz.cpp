// The style file from arbitrary bytes.

#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/support/picturewriters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + "/style.sty";
    WriteBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    CStyleTable table;
    // The result is ignored, since a refused file is a normal outcome here.
    table.Load(path);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    // The table is saved just as constructed, so the seed has the layout of the table's own writer
    // without a style file being kept beside the test.
    CStyleTable table;
    const std::string path = FuzzFolder() + "/seed.sty";
    std::string bytes;
    if (table.Save(path) && ReadWholeFile(path, &bytes))
        seeds->push_back(bytes);
}
