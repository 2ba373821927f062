// Serial bytes through the line assembly and the position parser of every
// receiver model (the first byte picks the model).
#include "gpsdriver/gpsparser.h"
#include "gpsdriver/lineassembler.h"
#include "tests/fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int model = data[0] % 9;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    NmeaMemory memory;
    CGpsParser parser(memory);
    parser.Init(model);
    LineAssembler lines;
    std::vector<std::string> done;
    // Polls of uneven sizes, as reads of the port arrive.
    for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step % 97 + 13)
        lines.Feed(bytes.substr(at, step), done);
    for (const std::string& line : done) {
        GpsRecord record{};
        if (parser.Parse(record, line))
            CGpsParser::IsValidPosition(record);
    }
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    for (char model = 0; model < 8; ++model)
        seeds->push_back(std::string(1, model) +
                         "$GPGGA,123519,3540.1234,N,13945.5678,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
                         "$GPRMC,123519,A,3540.123,N,13945.567,E,022.4,084.4,230394,003.1,W*6A\r\n"
                         "$GPGLL,3540.12,N,13945.56,E,123519,A\r\n");
}
