/*
 * Builds picture files as byte strings, so that tests can choose header fields, palettes, code
 * streams and markers one by one, and decodes JPEG streams with libjpeg for comparison. BMP, GIF
 * and SPG bytes are put together by hand with the little-endian Put16 and Put32, while JPEG
 * encoding goes through CompressSamples, which takes its settings from a callback. The two JPEG
 * decoders turn libjpeg's fatal errors into an empty result by a longjmp out of the library.
 * WriteBytes and ReadBytes move finished strings to and from disk.
 */
#include "tests/support/picturewriters.h"

#include <csetjmp>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <stdexcept>

#include <jpeglib.h>

// Each channel follows its own formula, wrapped to 8 bits, and green depends on y alone. At (1, 2)
// red is 13, green 27 and blue 45, which gives 0x0D1B2D.
uint32_t LopsidedColor(int x, int y)
{
    const uint32_t r = uint32_t(x * 7 + y * 3) & 0xFF;
    const uint32_t g = uint32_t(y * 11 + 5) & 0xFF;
    const uint32_t b = uint32_t(x * x + 2 * y + 40) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

// Overwrites in place or grows the string as needed, filling a gap with zeros. An offset equal to
// the current size therefore appends, which WriteGif relies on.
void Put16(std::string& bytes, size_t offset, uint16_t value)
{
    if (bytes.size() < offset + 2)
        bytes.resize(offset + 2);
    bytes[offset] = char(value & 0xFF);
    bytes[offset + 1] = char(value >> 8);
}

void Put32(std::string& bytes, size_t offset, uint32_t value)
{
    if (bytes.size() < offset + 4)
        bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Reads through at(), so an offset too close to the end throws std::out_of_range. The step through
// uint8_t keeps bytes above 0x7F from being sign-extended.
uint32_t Get32(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(bytes.at(offset + i))) << (8 * i);
    return v;
}

namespace {

// Pictures above 8 bits have no colour table, whatever clrUsed says. A clrUsed of 0 stands for the
// full table, such as 16 entries at 4 bits.
size_t PaletteEntries(const BmpPicture& p)
{
    if (p.bitCount > 8)
        return 0;
    return p.clrUsed ? p.clrUsed : size_t{1} << p.bitCount;
}

// BMP rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
// 32 is 4, so the row takes 16 bytes.
size_t Stride(int width, int bits) { return (size_t(width) * bits + 31) / 32 * 4; }

}  // namespace

// File header, 40-byte info header, then four bytes per palette entry: a full 4-bit palette gives
// 14 + 40 + 64 = 118.
size_t BmpBitsOffset(const BmpPicture& p) { return 14 + 40 + 4 * PaletteEntries(p); }

std::string WriteBmp(const BmpPicture& p)
{
    const size_t stride = Stride(p.width, p.bitCount);
    const size_t bitsOffset = BmpBitsOffset(p);
    const size_t imageSize = stride * size_t(p.height);
    std::string b;
    b += "BM";
    Put32(b, 2, uint32_t(bitsOffset + imageSize));
    Put32(b, 6, 0);
    Put32(b, 10, uint32_t(bitsOffset));
    Put32(b, 14, 40);
    Put32(b, 18, uint32_t(p.width));
    // A negative height marks rows stored from the top down; the row loop below must follow the
    // same flag.
    Put32(b, 22, uint32_t(p.topDown ? -p.height : p.height));
    Put16(b, 26, 1);
    Put16(b, 28, uint16_t(p.bitCount));
    Put32(b, 30, 0);
    Put32(b, 34, uint32_t(imageSize));
    Put32(b, 38, 2835);
    Put32(b, 42, 2835);
    Put32(b, 46, p.clrUsed);
    Put32(b, 50, 0);
    for (size_t i = 0; i < PaletteEntries(p); ++i) {
        // A palette shorter than the table is filled up with black, so the pixel rows still begin
        // at bitsOffset.
        const uint32_t c = i < p.palette.size() ? p.palette[i] : 0;
        b += char(c & 0xFF);
        b += char((c >> 8) & 0xFF);
        b += char((c >> 16) & 0xFF);
        b += char(0);
    }
    for (int fileRow = 0; fileRow < p.height; ++fileRow) {
        // Bottom-up files start with the last picture row: at height 3, file row 0 holds y = 2.
        const int y = p.topDown ? fileRow : p.height - 1 - fileRow;
        // The row starts as zeros, which supplies the padding, the fourth byte of 32-bit pixels
        // and clean bits for the OR in the packed formats.
        std::string row(stride, '\0');
        for (int x = 0; x < p.width; ++x) {
            const uint32_t v = p.pixel(x, y);
            switch (p.bitCount) {
            case 1:
                // The leftmost pixel goes to the highest bit, so x = 0 uses bit 7 and x = 9 uses
                // bit 6 of the second byte.
                row[x / 8] = char(uint8_t(row[x / 8]) | ((v & 1) << (7 - x % 8)));
                break;
            case 4:
                // Even columns take the high half of the byte, odd columns the low half.
                row[x / 2] = char(uint8_t(row[x / 2]) | ((v & 15) << (x % 2 ? 0 : 4)));
                break;
            case 8:
                row[x] = char(v);
                break;
            case 16: {
                // Keeps the top five bits of each channel, red highest: 0xFF8040 becomes 31, 16
                // and 8, packed as 0x7E08.
                const uint16_t w = uint16_t((((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31));
                row[2 * x] = char(w & 0xFF);
                row[2 * x + 1] = char(w >> 8);
                break;
            }
            default: {
                const size_t n = size_t(p.bitCount / 8);
                row[n * x] = char(v & 0xFF);
                row[n * x + 1] = char((v >> 8) & 0xFF);
                row[n * x + 2] = char((v >> 16) & 0xFF);
                break;
            }
            }
        }
        b += row;
    }
    return b;
}

std::string WriteRawBmp(const RawBmp& p)
{
    // Masks take room of their own only after a 40-byte header. Longer headers have fields for
    // them, so there they add nothing to the offset.
    const size_t maskBytes = p.headerSize == 40 ? 4 * p.masks.size() : 0;
    const size_t bitsOffset = 14 + p.headerSize + maskBytes + p.colors.size();
    std::string b = "BM";
    Put32(b, 2, uint32_t(bitsOffset + p.bits.size()));
    Put32(b, 6, 0);
    Put32(b, 10, uint32_t(bitsOffset));
    Put32(b, 14, p.headerSize);
    Put32(b, 18, uint32_t(p.width));
    Put32(b, 22, uint32_t(p.height));
    Put16(b, 26, 1);
    Put16(b, 28, p.bitCount);
    Put32(b, 30, p.compression);
    // The run-length compressions 1 and 2 state the size of their data; for the others the field
    // is left 0.
    Put32(b, 34, p.compression == 1 || p.compression == 2 ? uint32_t(p.bits.size()) : 0);
    Put32(b, 38, 2835);
    Put32(b, 42, 2835);
    Put32(b, 46, p.clrUsed);
    Put32(b, 50, 0);
    // Brings the header to its stated size before the masks go in at byte 54, which is just past a
    // 40-byte header but inside a longer one.
    b.resize(14 + p.headerSize, '\0');
    for (size_t i = 0; i < p.masks.size(); ++i)
        Put32(b, 14 + 40 + 4 * i, p.masks[i]);
    // Fixes the length at the place where the colours must start, so that bitsOffset holds.
    b.resize(14 + p.headerSize + maskBytes, '\0');
    return b + p.colors + p.bits;
}

// The older 12-byte header has 16-bit sizes and palette entries of three bytes, so data starts at
// 14 + 12 = 26 plus the triples. The rows are taken as they are: the caller must have padded them
// to four bytes.
std::string WriteCoreBmp(uint16_t width, uint16_t height, uint16_t bitCount, const std::string& triples,
                         const std::string& rows)
{
    std::string b = "BM";
    Put32(b, 2, uint32_t(26 + triples.size() + rows.size()));
    Put32(b, 6, 0);
    Put32(b, 10, uint32_t(26 + triples.size()));
    Put32(b, 14, 12);
    Put16(b, 18, width);
    Put16(b, 20, height);
    Put16(b, 22, 1);
    Put16(b, 24, bitCount);
    return b + triples + rows;
}

namespace {

// Packs codes of varying width into bytes, lowest bits first as GIF wants. Fewer than 8 bits stay
// in acc_ between calls, so a 12-bit code always fits. Writing 4 and then 1, both in 3 bits,
// leaves 4 | 1 << 3, and Flush emits that as 0x0C.
class BitWriter {
public:
    // The code must fit in the given bits, as higher ones would run into the next code.
    void Put(int code, int bits)
    {
        acc_ |= uint32_t(code) << count_;
        count_ += bits;
        while (count_ >= 8) {
            out.push_back(char(acc_ & 0xFF));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    // Pads the last byte with zero bits; adds nothing when the codes ended on a byte boundary.
    void Flush()
    {
        if (count_ > 0)
            out.push_back(char(acc_ & 0xFF));
        acc_ = 0;
        count_ = 0;
    }
    std::string out;

private:
    uint32_t acc_ = 0;
    int count_ = 0;
};

// LZW with the code widths giflib's decoder reads: it counts every code it
// reads (a clear code restarts the count at clear + 2) and widens the codes
// once the count passes 1 << width, up to 12 bits. The table is cleared at
// 4095 codes, or left full without a clear; further clear codes where asked.
std::string Lzw(const std::vector<int>& pixels, int minCodeSize, const GifPicture& p)
{
    // Pixels must be below this value, or they would be taken for the clear and end codes. A
    // minCodeSize of 2 gives clear 4, end 5, first table entry 6 and codes of 3 bits.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int bits = 0, running = 0, maxCode = 0;  // the decoder's count and width
    int next = clear + 2;                     // the next free table entry
    std::map<uint32_t, int> table;
    BitWriter w;
    auto putCode = [&](int code) {
        // The code goes out at the old width and the count moves afterwards, in step with the
        // decoder. At minCodeSize 2 the count starts at 6, reaches 9 with the third code and
        // passes 8, so the fourth code has 4 bits.
        w.Put(code, bits);
        if (code == clear) {
            bits = minCodeSize + 1;
            running = clear + 2;
            maxCode = 1 << bits;
        } else if (running < 4097 && ++running > maxCode && bits < 12) {
            maxCode <<= 1;
            ++bits;
        }
    };
    // The encoder's table has to be emptied with the clear code, since the decoder forgets its
    // entries there.
    auto putClear = [&] {
        putCode(clear);
        table.clear();
        next = clear + 2;
    };
    // The same state as after a clear code, so a stream with no leading clears is written at the
    // right width too.
    bits = minCodeSize + 1;
    running = clear + 2;
    maxCode = 1 << bits;
    for (int i = 0; i < p.leadingClears; ++i)
        putClear();
    std::vector<size_t> clears = p.clearAfter;
    // Sorted because putPixelCode walks the list once, comparing it with the number of pixel codes
    // written so far. That number is at least 1 there, so positions count from 1; a position
    // listed twice gives two clear codes in a row.
    std::sort(clears.begin(), clears.end());
    size_t pending = 0;
    size_t written = 0;
    // Writes a pixel code and the clear codes asked after it; true when the table was cleared.
    auto putPixelCode = [&](int code) {
        putCode(code);
        ++written;
        bool cleared = false;
        for (; pending < clears.size() && clears[pending] == written; ++pending) {
            putClear();
            cleared = true;
        }
        return cleared;
    };
    if (pixels.empty()) {
        putCode(end);
        w.Flush();
        return w.out;
    }
    int current = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int k = pixels[i];
        // The key joins the code of the string so far with the next pixel, which has to fit in 8
        // bits.
        const uint32_t key = (uint32_t(current) << 8) | uint32_t(k);
        auto it = table.find(key);
        if (it != table.end()) {
            current = it->second;
            continue;
        }
        // The longest known string ends here. Four pixels of 1 at minCodeSize 2 give the codes 1,
        // 6, 1 and the end code 5: the first miss defines 6 as "1 1", which matches the next two
        // pixels.
        const bool cleared = putPixelCode(current);
        current = k;
        // No entry is added after a clear, because the decoder has no earlier code to join with k.
        if (cleared)
            continue;
        // With clearWhenFull the table is dropped instead of taking entry 4095; otherwise it fills
        // up to 4095 and stays as it is, with codes held at 12 bits.
        if (p.clearWhenFull && next >= 4095)
            putClear();
        else if (next < 4096)
            table[key] = next++;
    }
    // The loop emits a string only on a miss, so the last one is still waiting.
    putPixelCode(current);
    putCode(end);
    w.Flush();
    return w.out;
}

// Adds no padding, while the flags in WriteGif announce 1 << TableBits entries. The two agree for
// palettes of 2, 4, 8 and so on up to 256 colours.
void PutColorTable(std::string& out, const std::vector<uint32_t>& palette)
{
    for (uint32_t c : palette) {
        out += char((c >> 16) & 0xFF);
        out += char((c >> 8) & 0xFF);
        out += char(c & 0xFF);
    }
}

// The smallest width that can number all entries, but at least 1: 2 entries give 1, 5 give 3 and
// 256 give 8.
int TableBits(size_t entries)
{
    int bits = 1;
    while ((size_t{1} << bits) < entries)
        ++bits;
    return bits;
}

// Each block has one length byte, so blockSize must lie between 1 and 255. 600 bytes at 255 become
// blocks of 255, 255 and 90, and a zero length ends the chain, also when data is empty.
void PutBlocks(std::string& out, const std::string& data, int blockSize)
{
    for (size_t pos = 0; pos < data.size(); pos += size_t(blockSize)) {
        const size_t n = std::min(data.size() - pos, size_t(blockSize));
        out += char(n);
        out.append(data, pos, n);
    }
    out += char(0);
}

}  // namespace

std::string WriteGif(const GifPicture& p)
{
    std::string out = std::string("GIF") + p.version;
    // Offset 6 follows "GIF" and the version, which must therefore have three characters.
    Put16(out, 6, uint16_t(p.width));
    Put16(out, 8, uint16_t(p.height));
    uint8_t flags = 0;
    // The size field holds the bits minus one: 16 colours need 4 bits, so it is 3.
    if (!p.globalPalette.empty())
        flags = uint8_t(0x80 | (7 << 4) | (TableBits(p.globalPalette.size()) - 1));
    out += char(flags);
    out += char(0);  // background
    out += char(0);  // aspect
    PutColorTable(out, p.globalPalette);
    // The length is given because the literal has NULs in it, where a plain C string would stop.
    if (p.graphicControl)
        out += std::string("\x21\xF9\x04\x01\x00\x00\x01\x00", 8);
    if (p.comment) {
        out += "\x21\xFE";
        PutBlocks(out, "made for a test", 255);
    }
    if (p.application) {
        out += "\x21\xFF\x0B";
        out += "NETSCAPE2.0";
        out += std::string("\x03\x01\x00\x00\x00", 5);
    }
    out += ',';
    Put16(out, out.size(), 0);
    Put16(out, out.size(), 0);
    Put16(out, out.size(), uint16_t(p.width));
    Put16(out, out.size(), uint16_t(p.height));
    uint8_t imageFlags = p.interlaced ? 0x40 : 0;
    if (!p.localPalette.empty())
        imageFlags |= uint8_t(0x80 | (TableBits(p.localPalette.size()) - 1));
    out += char(imageFlags);
    PutColorTable(out, p.localPalette);

    // A local palette replaces the global one for this image, so it alone sets the code size.
    const size_t entries = p.localPalette.empty() ? p.globalPalette.size() : p.localPalette.size();
    // GIF allows no code size below 2, even for two colours. A size set in p is used as it is.
    const int minCodeSize = p.minCodeSize ? p.minCodeSize : std::max(2, TableBits(entries));
    std::vector<int> pixels;
    std::vector<int> rows;
    if (p.interlaced) {
        // Interlaced rows are stored in four passes: a height of 10 gives rows 0 8, then 4, then 2
        // 6, then 1 3 5 7 9.
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < p.height; y += step[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < p.height; ++y)
            rows.push_back(y);
    }
    for (int y : rows)
        for (int x = 0; x < p.width; ++x)
            pixels.push_back(p.index(x, y));
    out += char(minCodeSize);
    PutBlocks(out, Lzw(pixels, minCodeSize, p), p.blockSize);
    out += ';';
    return out;
}

// Rows lie from top to bottom with no padding, three bytes per pixel in the order red, green,
// blue. An empty fn falls back to LopsidedColor.
std::vector<uint8_t> MakeRgb(int width, int height, const std::function<uint32_t(int, int)>& fn)
{
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = fn ? fn(x, y) : LopsidedColor(x, y);
            uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
        }
    return rgb;
}

namespace {

// Plain libjpeg's compression of rows of samples; configure runs after the defaults.
std::string CompressSamples(const uint8_t* samples, int width, int height, int components, J_COLOR_SPACE space,
                            const std::function<void(jpeg_compress_struct&)>& configure)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates one itself and may replace it as it grows. mem and size
    // are final only after jpeg_finish_compress, and the buffer is ours to free.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // The defaults depend on in_color_space, so the input fields must be set first; they would
    // also overwrite anything configure had set earlier.
    jpeg_set_defaults(&cinfo);
    configure(cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * size_t(width) * size_t(components)]);
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(mem), size);
    jpeg_destroy_compress(&cinfo);
    free(mem);
    return out;
}

}  // namespace

std::string EncodeJpeg(const std::vector<uint8_t>& rgb, int width, int height, int quality, bool grey,
                       int restartRows)
{
    std::vector<uint8_t> samples = rgb;
    if (grey) {
        samples.resize(size_t(width) * size_t(height));
        // Grey takes the first byte of each triple, the red one, and computes no luminance: sample
        // 2 is rgb[6].
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = rgb[3 * i];
    }
    return CompressSamples(samples.data(), width, height, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB,
                           [&](jpeg_compress_struct& cinfo) {
                               jpeg_set_quality(&cinfo, quality, TRUE);
                               cinfo.restart_in_rows = restartRows;
                           });
}

std::string EncodeJpegSamples(const std::vector<uint8_t>& samples, int width, int height, int components,
                              const std::string& space, bool adobe, int quality)
{
    // The samples go in as CMYK unless space is "unknown"; for "YCCK" libjpeg converts them while
    // compressing.
    return CompressSamples(samples.data(), width, height, components, space == "unknown" ? JCS_UNKNOWN : JCS_CMYK,
                           [&](jpeg_compress_struct& cinfo) {
                               jpeg_set_colorspace(&cinfo, space == "YCCK"   ? JCS_YCCK
                                                           : space == "CMYK" ? JCS_CMYK
                                                                             : JCS_UNKNOWN);
                               // Must come after jpeg_set_colorspace, which sets this flag itself.
                               // YCCK keeps the marker whatever adobe says, since libjpeg's
                               // decoder takes four components without it for CMYK.
                               cinfo.write_Adobe_marker = adobe || space == "YCCK";
                               jpeg_set_quality(&cinfo, quality, TRUE);
                           });
}

// Layout: count, width and height, then all rectangles, all offsets and all streams. Each tile
// adds 16 bytes of rectangle and 4 of offset, so two tiles put the first stream at 12 + 40 = 52,
// and a first stream of 100 bytes puts the second at 152.
std::string WriteSpg(int32_t width, int32_t height, const std::vector<SpgTile>& tiles)
{
    std::string out;
    const uint32_t n = uint32_t(tiles.size());
    Put32(out, 0, n);
    Put32(out, 4, uint32_t(width));
    Put32(out, 8, uint32_t(height));
    size_t pos = 12;
    for (const SpgTile& t : tiles) {
        Put32(out, pos, uint32_t(t.left));
        Put32(out, pos + 4, uint32_t(t.top));
        Put32(out, pos + 8, uint32_t(t.right));
        Put32(out, pos + 12, uint32_t(t.bottom));
        pos += 16;
    }
    uint32_t offset = 12 + 20 * n;
    for (const SpgTile& t : tiles) {
        Put32(out, pos, offset);
        pos += 4;
        offset += uint32_t(t.stream.size());
    }
    // Appending works because the last Put32 ended exactly where the first offset points.
    for (const SpgTile& t : tiles)
        out += t.stream;
    return out;
}

// Returns false when the file cannot be opened, as the stream then stays in its failed state. An
// existing file is replaced.
bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

// A file that cannot be opened gives an empty string, just like an empty file.
std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

namespace {

// pub must stay the first member: libjpeg hands back a pointer to it, and ReferenceErrorExit casts
// that to the whole struct.
struct ReferenceError {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg's error_exit must not return, so this jumps back to the setjmp in the decode function,
// which must still be running.
void ReferenceErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ReferenceError*>(cinfo->err)->jump, 1);
}

// Keeps libjpeg's messages off stderr.
void Quiet(j_common_ptr) {}

// Plain C frame for the jump: no object with a destructor lives here.
bool ReferenceDecode(jpeg_decompress_struct* cinfo, ReferenceError* err, const std::string* stream, uint8_t** out,
                     size_t* outSize)
{
    // Set before the first libjpeg call so that the jump has a target. The results are stored
    // through the caller's pointers and so outlive a jump; the caller frees the buffer in both
    // cases.
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(stream->data()), stream->size());
    jpeg_read_header(cinfo, TRUE);
    jpeg_start_decompress(cinfo);
    const size_t w = cinfo->output_width;
    const int comps = cinfo->output_components;
    *outSize = w * cinfo->output_height * 3;
    *out = static_cast<uint8_t*>(calloc(*outSize, 1));
    // The line belongs to libjpeg's image pool and goes away with the decompressor, also after an
    // error.
    JSAMPARRAY line =
        (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, JDIMENSION(w * comps), 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        const size_t y = cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, line, 1);
        for (size_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                (*out)[(y * w + x) * 3 + c] = line[0][x * comps + (comps == 3 ? c : 0)];
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Like ReferenceDecode, but keeps the components as they come out instead of making RGB. The
// vector belongs to the caller, so a jump skips no destructor here.
bool SamplesDecode(jpeg_decompress_struct* cinfo, ReferenceError* err, const std::string* stream,
                   std::vector<uint8_t>* out)
{
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(cinfo);
    jpeg_mem_src(cinfo, reinterpret_cast<const unsigned char*>(stream->data()), stream->size());
    jpeg_read_header(cinfo, TRUE);
    // libjpeg turns YCCK into CMYK but not into RGB. The choice must be made after the header is
    // read and before decompression starts; other colour spaces keep the library's default.
    if (cinfo->jpeg_color_space == JCS_YCCK)
        cinfo->out_color_space = JCS_CMYK;
    jpeg_start_decompress(cinfo);
    const size_t rowBytes = size_t(cinfo->output_width) * size_t(cinfo->output_components);
    // Sized once before the loop, so libjpeg can write each row straight into the vector.
    out->resize(rowBytes * cinfo->output_height);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = out->data() + rowBytes * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

std::vector<uint8_t> DecodeJpegSamples(const std::string& stream, int* width, int* height, int* components)
{
    jpeg_decompress_struct cinfo;
    ReferenceError err;
    // The error handlers must be in place before jpeg_create_decompress, which can already report
    // an error.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ReferenceErrorExit;
    err.pub.output_message = Quiet;
    std::vector<uint8_t> out;
    if (SamplesDecode(&cinfo, &err, &stream, &out)) {
        *width = int(cinfo.output_width);
        *height = int(cinfo.output_height);
        *components = cinfo.output_components;
    } else {
        // An error partway leaves rows already decoded in out; clearing them makes empty mean
        // failure. Width, height and components are then left untouched.
        out.clear();
    }
    jpeg_destroy_decompress(&cinfo);
    return out;
}

std::vector<uint8_t> DecodeJpegReference(const std::string& stream, int* width, int* height)
{
    jpeg_decompress_struct cinfo;
    ReferenceError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ReferenceErrorExit;
    err.pub.output_message = Quiet;
    uint8_t* out = nullptr;
    size_t size = 0;
    const bool ok = ReferenceDecode(&cinfo, &err, &stream, &out, &size);
    std::vector<uint8_t> result;
    if (ok) {
        result.assign(out, out + size);
        *width = int(cinfo.output_width);
        *height = int(cinfo.output_height);
    }
    // Null if decoding failed before the buffer was allocated, which free accepts.
    free(out);
    jpeg_destroy_decompress(&cinfo);
    return result;
}
