// The driver's mobile list file and its track logs from arbitrary bytes.

#include "gpsdriver/mobile.h"
#include "gpsdriver/mobilefile.h"
#include "gpsdriver/mobilelist.h"
#include "gpsdriver/tracklog.h"
#include "platform/base/files.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/support/picturewriters.h"

// Both readers get the same bytes, each into an empty list of its own, so what the first one
// leaves behind cannot colour the second. Their results are ignored: a run fails only through a
// crash or a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzFolder() + "/Mobile.dat";
    WriteBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    CMobileList list;
    LoadMobileFile(path, list);
    CMobileList logged;
    ReadTrackLog(path, logged);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    CMobileList list;
    for (int i = 0; i < 3; ++i) {
        auto unit = std::make_unique<CMobile>();
        unit->clientId = i + 1;
        unit->number = static_cast<uint16_t>(i + 1);
        unit->name = "unit";
        unit->phone = "0312345678";
        list.push_back(std::move(unit));
    }
    const std::string listPath = FuzzFolder() + "/seed.dat";
    const std::string logPath = FuzzFolder() + "/seed.plx";
    std::string bytes;
    // Each seed comes from the driver's own writer, so mutation starts from a well-formed file. A
    // failed save or read just leaves that seed out.
    if (SaveMobileFile(listPath, list) && ReadWholeFile(listPath, &bytes))
        seeds->push_back(bytes);
    if (WriteTrackLog(logPath, list) && ReadWholeFile(logPath, &bytes))
        seeds->push_back(bytes);
}
