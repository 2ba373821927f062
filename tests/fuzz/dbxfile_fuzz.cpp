// The import of an old custom-information file from arbitrary bytes.

#include <cstdint>
#include <cstring>

#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/dbxfile.h"
#include "tests/fuzz/customfuzz.h"
#include "tests/fuzz/fuzzinput.h"

// Runs an old-format import between a reset and a check of the program-wide lists. A
// CArchiveException ends the import but not the run: what was merged before it is still checked,
// then freed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResetCustomInfo();
    {
        CCustomInfoMerger merger;
        try {
            ImportPastBytes(std::string(reinterpret_cast<const char*>(data), size), "f", merger);
        } catch (const CArchiveException&) {
        }
    }
    CheckCustomInfo();
    ClearCustomInfo();
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    // Two records, the second with one extra block of a 64-byte unit.
    std::string file(128, '\0');
    // The explicit length copies the zero byte too, which a string copy would drop.
    std::memcpy(&file[0], "IP\x02\x00", 4);
    file[4] = 64;
    file[6] = 2;
    for (int r = 0; r < 2; ++r) {
        std::string record(512, '\0');
        record[2] = static_cast<char>(r);
        std::memcpy(&record[26], "face", 4);
        record[58] = 10;
        record[64] = 0x10;
        record[67] = 0x01;
        record[68] = 0x20;
        record[71] = 0x01;
        std::memcpy(&record[74], "name", 4);
        std::memcpy(&record[107], "text\r\nline", 10);
        std::memcpy(&record[369], "short", 5);
        // Record 0 gets no extra bytes and record 1 gets 64, matching the value of r stored in
        // byte 2; the file is 128 + 512 + 512 + 64 = 1216 bytes.
        file += record + std::string(r * 64, 'x');
    }
    seeds->push_back(file);
}
