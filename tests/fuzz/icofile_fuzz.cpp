// ".ico" files from arbitrary bytes.

#include "mapdoc/tables/icofile.h"
#include "tests/fuzz/fuzzinput.h"

// Decodes the input as an icon file; no exception is expected, so a bad file has to come back as
// some CIcon. The seeds are built byte by byte, one for each colour depth.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CIcon icon = DecodeIcoFile(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)icon.IsNull();
    return 0;
}

namespace {

// Appends the low size bytes of v, lowest first: Le(out, 1, 2) adds 01 00.
void Le(std::string& out, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// One 4 x 4 entry of the given depth with a palette where it needs one.
std::string Entry(int bits)
{
    std::string d;
    Le(d, 40, 4);
    Le(d, 4, 4);
    // An icon's bitmap header counts colour and mask rows together, so 4 rows become 8.
    Le(d, 8, 4);
    Le(d, 1, 2);
    Le(d, bits, 2);
    d.append(24, '\0');
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            Le(d, static_cast<uint32_t>(i * 0x010203), 4);
    // Rows are padded to 32 bits: 24-bit pixels give (96 + 31) / 32 * 4 = 12 bytes, 1-bit pixels
    // 4.
    const int row = (4 * bits + 31) / 32 * 4;
    for (int i = 0; i < 4 * row; ++i)
        d.push_back(static_cast<char>(i * 37));
    d.append(16, '\x5A');
    return d;
}

}  // namespace

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    for (int bits : {1, 4, 8, 24, 32}) {
        const std::string entry = Entry(bits);
        std::string file;
        Le(file, 0, 2);
        Le(file, 1, 2);
        Le(file, 1, 2);
        file += std::string("\x04\x04\x00\x00\x01\x00", 6);
        Le(file, static_cast<uint32_t>(bits), 2);
        Le(file, static_cast<uint32_t>(entry.size()), 4);
        // The image starts after the 6-byte header and one 16-byte directory entry.
        Le(file, 22, 4);
        seeds->push_back(file + entry);
    }
}
