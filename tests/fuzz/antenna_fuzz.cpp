// The antenna assessment's texts kept in icons (station and point records,
// measured levels) from arbitrary bytes, and the report built from them.

#include "mapdoc/antennarecords.h"
#include "platform/text/cp932.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const StationRecords stations = ReadStationNote(text);
    (void)StationNoteText(stations);
    const PointSettings point = ReadPointText(text);
    (void)PointText(point);
    ReportInput in;
    in.measured = ReadMeasuredNote(text);
    in.name = text.substr(0, 40);
    (void)MeasuredNoteText(in.measured);
    (void)ReportLines(in);
    (void)StationScore(stations[0], 10, 0, point);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    seeds->push_back("NHK:1:  500.0: 1000.0:1:1200\r\n" + Utf8ToCp932("民放") + ":25:12.50000:3.00000:5:7\r\n");
    seeds->push_back("350:2:4:1:0");
    seeds->push_back(Utf8ToCp932("ＮＨＫ教育テレビ") + ":1: 62.2\r\n::  0.0\r\n");
}
