#include "mapengine/gifreader.h"

#include "mapengine/bmpfile.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr int kMaxCodes = 4096;    // codes are at most 12 bits
constexpr int kStackSize = 8192;
constexpr int kMaxMinCodeSize = 11;
// No code of w bits yields more than 2^w + 2 pixels (the chain through the
// entries defined since the clear, one more for a code not yet in the table;
// a chain that loops ends the image), so no byte of image data yields more
// than 8 x 4098 / 12 pixels.
constexpr uint64_t kMaxPixelsPerByte = 8 * (kMaxCodes + 2) / 12 + 1;
// Pictures up to this many pixels are decoded whatever data follow (data
// ending early leave the rest blank); beyond it, only what the data could fill.
constexpr uint64_t kSmallPicturePixels = uint64_t{1} << 20;

struct GifFile {
    FILE* file = nullptr;
    explicit GifFile(const std::string& name) : file(std::fopen(name.c_str(), "rb")) {}
    ~GifFile()
    {
        if (file)
            std::fclose(file);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    bool Read(void* buffer, size_t length) { return std::fread(buffer, 1, length, file) == length; }
    int Byte() { return std::fgetc(file); }
    // Bytes from the read position to the end of the file; 0 when unknown.
    uint64_t Remaining()
    {
        struct stat st;
        const long at = std::ftell(file);
        if (at < 0 || fstat(fileno(file), &st) != 0 || st.st_size < at)
            return 0;
        return uint64_t(st.st_size - at);
    }
};

// Three planes indexed by the palette index; entries a file does not give stay 0.
struct ColorTable {
    uint8_t red[256] = {};
    uint8_t green[256] = {};
    uint8_t blue[256] = {};
};

bool ReadGifColorTable(GifFile& gif, int count, ColorTable* table)
{
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        if (!gif.Read(rgb, 3))
            return false;
        table->red[i] = rgb[0];
        table->green[i] = rgb[1];
        table->blue[i] = rgb[2];
    }
    return true;
}

// One sub-block into buffer (at least 255 bytes): its length, 0 for the
// terminator, -1 on a read error.
int ReadGifDataBlock(GifFile& gif, uint8_t* buffer, bool* zeroBlockSeen)
{
    const int count = gif.Byte();
    if (count == EOF)
        return -1;
    if (zeroBlockSeen)
        *zeroBlockSeen = count == 0;
    if (count > 0 && !gif.Read(buffer, size_t(count)))
        return -1;
    return count;
}

void ReadGifExtension(GifFile& gif)
{
    uint8_t block[256];
    while (ReadGifDataBlock(gif, block, nullptr) > 0) {
    }
}

// Variable-length-code LZW of the GIF standard, one pixel at a time.
class LzwDecoder {
public:
    explicit LzwDecoder(GifFile& gif) : gif_(gif) {}

    bool Start(int minCodeSize)
    {
        if (minCodeSize < 0 || minCodeSize > kMaxMinCodeSize)
            return false;
        minCodeSize_ = minCodeSize;
        clearCode_ = 1 << minCodeSize;
        endCode_ = clearCode_ + 1;
        Reset();
        fresh_ = true;
        return true;
    }

    // The next palette index; -2 at the end code, -1 when the data ends or is damaged.
    int NextPixel()
    {
        if (fresh_) {
            fresh_ = false;
            return FirstCode();
        }
        if (sp_ > 0)
            return stack_[--sp_];
        int code;
        while ((code = NextCode()) >= 0) {
            if (code == clearCode_) {
                Reset();
                return FirstCode();
            }
            if (code == endCode_) {
                if (!zeroBlockSeen_) {
                    uint8_t block[256];
                    while (ReadGifDataBlock(gif_, block, nullptr) > 0) {
                    }
                }
                return -2;
            }
            const int inCode = code;
            if (code >= nextCode_) {
                stack_[sp_++] = static_cast<uint16_t>(firstCode_);
                code = oldCode_;
            }
            int chain = 0;
            while (code >= clearCode_) {
                if (++chain > kMaxCodes || sp_ >= kStackSize - 1 || code == prefix_[code])
                    return -1;
                stack_[sp_++] = suffix_[code];
                code = prefix_[code];
            }
            firstCode_ = suffix_[code];
            stack_[sp_++] = static_cast<uint16_t>(firstCode_);
            if (nextCode_ < kMaxCodes) {
                prefix_[nextCode_] = static_cast<uint16_t>(oldCode_);
                suffix_[nextCode_] = static_cast<uint16_t>(firstCode_);
                ++nextCode_;
                if (nextCode_ >= codeLimit_)
                    Widen();
            }
            oldCode_ = inCode < kMaxCodes ? inCode : 0;
            if (sp_ > 0)
                return stack_[--sp_];
        }
        return code;
    }

private:
    // The first code of a fresh table, past any further clear codes: the
    // first pixel, or -1 when it is not a pixel.
    int FirstCode()
    {
        int code;
        while ((code = NextCode()) == clearCode_)
            Reset();
        firstCode_ = oldCode_ = code;
        // With a minimum code size of 1 the first code already fills the
        // 2-bit codes, as giflib counts: the next one has 3 bits.
        if (minCodeSize_ == 1 && nextCode_ + 1 > codeLimit_)
            Widen();
        return code >= 0 && code < clearCode_ ? code : -1;
    }

    void Widen()
    {
        if (codeLimit_ < kMaxCodes) {
            codeLimit_ *= 2;
            ++codeSize_;
        }
    }

    void Reset()
    {
        codeSize_ = minCodeSize_ + 1;
        codeLimit_ = 2 * clearCode_;
        nextCode_ = clearCode_ + 2;
        std::memset(prefix_, 0, sizeof prefix_);
        std::memset(suffix_, 0, sizeof suffix_);
        for (int i = 0; i < clearCode_; ++i)
            suffix_[i] = static_cast<uint16_t>(i);
        sp_ = 0;
    }

    // Codes least-significant bit first across the sub-blocks. The data end
    // at the terminator or at a read error; a code that would need bits
    // beyond them ends the image (its remaining pixels stay as they are,
    // rather than being made up from nothing).
    int NextCode()
    {
        while (bitCount_ < codeSize_) {
            if (blockPos_ < blockLength_) {
                bits_ |= uint32_t(block_[blockPos_++]) << bitCount_;
                bitCount_ += 8;
                continue;
            }
            if (readError_ || lastBlock_)
                return -1;
            const int count = ReadGifDataBlock(gif_, block_, &zeroBlockSeen_);
            if (count < 0) {
                readError_ = true;
                return -1;
            }
            if (count == 0)
                lastBlock_ = true;
            blockLength_ = count;
            blockPos_ = 0;
        }
        const int code = static_cast<int>(bits_ & ((1u << codeSize_) - 1));
        bits_ >>= codeSize_;
        bitCount_ -= codeSize_;
        return code;
    }

    GifFile& gif_;
    uint16_t prefix_[kMaxCodes];
    uint16_t suffix_[kMaxCodes];
    uint16_t stack_[kStackSize];
    int sp_ = 0;
    int minCodeSize_ = 0;
    int codeSize_ = 0;
    int clearCode_ = 0;
    int endCode_ = 0;
    int nextCode_ = 0;
    int codeLimit_ = 0;
    int firstCode_ = 0;
    int oldCode_ = 0;
    bool fresh_ = false;

    uint8_t block_[256] = {};
    int blockLength_ = 0;
    int blockPos_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool lastBlock_ = false;
    bool zeroBlockSeen_ = false;
    bool readError_ = false;
};

// Where the decoded pixels go: packed red-green-blue rows top row first, or
// the rows of a bottom-up DIB (blue, green, red, padded).
struct PixelTarget {
    uint8_t* base = nullptr;
    size_t stride = 0;
    bool dib = false;
};

bool DecodeGifImage(GifFile& gif, const PixelTarget& out, int width, int height, bool interlaced,
                    const ColorTable& colors)
{
    const int minCodeSize = gif.Byte();
    if (minCodeSize == EOF)
        return false;
    auto decoder = std::make_unique<LzwDecoder>(gif);
    if (!decoder->Start(minCodeSize))
        return false;

    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int x = 0;
    int y = 0;
    int pass = 0;
    int v;
    while ((v = decoder->NextPixel()) >= 0) {
        uint8_t* p = out.base + size_t(out.dib ? height - 1 - y : y) * out.stride + size_t(x) * 3;
        if (v < 256) {
            p[0] = out.dib ? colors.blue[v] : colors.red[v];
            p[1] = colors.green[v];
            p[2] = out.dib ? colors.red[v] : colors.blue[v];
        }
        if (++x < width)
            continue;
        x = 0;
        if (interlaced) {
            y += kPassStep[pass];
            while (y >= height && pass < 4) {
                if (++pass < 4)
                    y = kPassStart[pass];
            }
            if (pass == 4)
                break;
        } else if (++y >= height) {
            break;
        }
    }
    decoder->NextPixel();
    return true;
}

struct GifHeader {
    bool globalTable = false;
    int globalCount = 0;
};

// Signature and screen descriptor; the error text or empty.
std::string ReadGifHeader(GifFile& gif, const std::string& name, GifHeader* header)
{
    char magic[6];
    if (!gif.Read(magic, 6))
        return "Error reading GIF Magic #\n" + name;
    if (std::memcmp(magic, "GIF", 3) != 0)
        return "Error, " + name + " is not a valid .GIF file";
    if (std::memcmp(magic + 3, "87a", 3) != 0 && std::memcmp(magic + 3, "89a", 3) != 0)
        return "Error, Bad GIF Version number";
    uint8_t screen[7];
    if (!gif.Read(screen, 7))
        return "Error, failed to GIF read screen descriptor.\nGiving up";
    header->globalTable = (screen[4] & 0x80) != 0;
    header->globalCount = 2 << (screen[4] & 7);
    return {};
}

// Skips blocks up to the first image descriptor; false at the end of the file.
bool FindGifImage(GifFile& gif, std::string* error)
{
    for (;;) {
        const int c = gif.Byte();
        if (c == EOF) {
            *error = "Unexpected EOF in GIF.\nGiving up";
            return false;
        }
        if (c == ',')
            return true;
        if (c == '!') {
            if (gif.Byte() == EOF) {
                *error = "Error on extension read.\nGiving up";
                return false;
            }
            ReadGifExtension(gif);
        }
    }
}

}  // namespace

PixelBuffer CImageError::Fail(std::string text)
{
    m_text = std::move(text);
    return nullptr;
}

PixelBuffer CImageError::GifToRgb(const std::string& fileName, int* width, int* height)
{
    return Decode(fileName, false, width, height, nullptr);
}

PixelBuffer CImageError::GifToDib(const std::string& fileName, int* width, int* height, int* stride)
{
    return Decode(fileName, true, width, height, stride);
}

PixelBuffer CImageError::Decode(const std::string& fileName, bool dib, int* width, int* height, int* stride)
{
    if (fileName.empty())
        return Fail("No Name Given");
    const std::string name = Utf8ToCp932(fileName);
    GifFile gif(fileName);
    if (!gif.file)
        return Fail("Cant open GIF :\n" + name);
    GifHeader header;
    std::string error = ReadGifHeader(gif, name, &header);
    if (!error.empty())
        return Fail(error);
    ColorTable global;
    if (header.globalTable && !ReadGifColorTable(gif, header.globalCount, &global))
        return Fail("Error reading GIF colormap");
    if (!FindGifImage(gif, &error))
        return Fail(error);

    uint8_t descriptor[9];
    if (!gif.Read(descriptor, 9))
        return Fail("Error on dimension read\nGiving up");
    const int w = descriptor[4] | (descriptor[5] << 8);
    const int h = descriptor[6] | (descriptor[7] << 8);
    const bool localTable = (descriptor[8] & 0x80) != 0;
    const bool interlaced = (descriptor[8] & 0x40) != 0;
    const int localCount = 1 << ((descriptor[8] & 7) + 1);
    if (w == 0 || h == 0)
        return Fail("Error, " + name + " is not a valid .GIF file");

    ColorTable local;
    if (localTable && !ReadGifColorTable(gif, localCount, &local))
        return Fail("Error reading GIF colormap\nGiving up");
    // A picture larger than its remaining bytes could encode is not one:
    // refused before its buffer is allocated.
    if (uint64_t(w) * uint64_t(h) > std::max(kSmallPicturePixels, gif.Remaining() * kMaxPixelsPerByte))
        return Fail("Error, " + name + " is not a valid .GIF file");

    PixelTarget target;
    target.dib = dib;
    target.stride = dib ? DibRowBytes(w, 24) : size_t(w) * 3;
    PixelBuffer pixels = AllocPixels(PixelBytes(int64_t(target.stride), h));
    if (!pixels)
        return Fail("Out of Memory in GIFRead");
    target.base = pixels.get();
    if (!DecodeGifImage(gif, target, w, h, interlaced, localTable ? local : global))
        return Fail(localTable ? "Error reading GIF file\nLocalColorMap\nGiving up"
                               : "Error reading GIF file\nGIFScreen Colormap\nGiving up");
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (stride)
        *stride = int(target.stride);
    return pixels;
}

bool ReadGifSize(const std::string& fileName, int* width, int* height)
{
    int ignoredW = 0;
    int ignoredH = 0;
    int& w = width ? *width : ignoredW;
    int& h = height ? *height : ignoredH;
    w = -1;
    h = -1;
    GifFile gif(fileName);
    if (!gif.file)
        return false;
    GifHeader header;
    if (!ReadGifHeader(gif, fileName, &header).empty())
        return false;
    ColorTable global;
    if (header.globalTable && !ReadGifColorTable(gif, header.globalCount, &global))
        return false;
    std::string error;
    if (!FindGifImage(gif, &error))
        return false;
    uint8_t descriptor[9];
    if (!gif.Read(descriptor, 9))
        return false;
    const int imageW = descriptor[4] | (descriptor[5] << 8);
    const int imageH = descriptor[6] | (descriptor[7] << 8);
    if (imageW == 0 || imageH == 0)
        return false;
    w = imageW;
    h = imageH;
    return true;
}
