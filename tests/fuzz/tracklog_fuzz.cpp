// Track text log lines from arbitrary bytes: each line read into a moving
// object's latest position and added as a point, then the track written
// out again and read back.

#include <cstdint>

#include "mapdoc/marker.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchive ar(CArchive::load, std::string(reinterpret_cast<const char*>(data), size));
    CMarker marker;
    while (marker.ReadTextLogLine(ar) == 0)
        marker.AddCurrentAsDot();
    std::string text;
    marker.ExportTextLog(text);
    CArchive again(CArchive::load, text);
    CMarker back;
    int lines = 0;
    while (back.ReadTextLogLine(again) == 0)
        ++lines;
    if (lines != marker.GetDotCount())
        __builtin_trap();
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    seeds->push_back(
        "1,\"139.41.30.5\",\"35.39.29.1\",3,\"A\",T,t,0,\"1#10:05\",2000/1/2_10:05:00,0/0/0_0:0:0,\"090\"\r\n");
    seeds->push_back("2,\"-3.-25.-45.-6\",\"0.00.00.-5\",6,\"B\",T,F,0,\"2#--:--\",0/0/0_0:0:0,"
                     "2038/1/19_12:14:08,\"\"\r\n\r\n3,1.2.3.4");
    seeds->push_back("\"1\",\"2147483647.99.99.9\",\"-2147483648.0.0.0\",65535,\"\x8E\xD4\",T,T,0,,"
                     "99999/99/99_99:99:99,1969/12/31_23:59:59,\"p\"\n");
}
