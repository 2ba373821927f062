/*
 * Writes GIF files on the spot, decodes them and compares the pixels with giflib's, or with the
 * palette and index function they were made from. Cases describes the pictures and WriteGif turns
 * them into bytes, which a test may cut or patch before GifToRgb, GifToDib or ReadGifSize reads
 * them from a temporary folder. The patches rely on fixed offsets: 13 bytes of header and screen
 * descriptor, three bytes per colour, then the image descriptor with its width at 5 and height at
 * 7. A failed decode is seen in an empty buffer and in the text kept by CImageError.
 */
#include "mapengine/gifreader.h"

#include "tests/support/heappeak.h"
#include "tests/support/picturewriters.h"
#include "tests/support/tempfolder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// giflib's reading of the first image: colours through its colour map, and
// which rows it could read.
struct GiflibImage {
    // Both sizes stay zero when the file cannot be opened or holds no image, so the caller's width
    // check catches that.
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    // Needed because an unread row in rgb is zero and looks just like a black one.
    std::vector<bool> rowRead;
};

GiflibImage DecodeWithGiflib(const std::string& path)
{
    GiflibImage image;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return image;
    GifRecordType type;
    while (DGifGetRecordType(gif, &type) == GIF_OK && type != TERMINATE_RECORD_TYPE) {
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(gif, &code, &ext) != GIF_OK)
                break;
            // giflib hands out an extension's sub-blocks one at a time and sets ext to null after
            // the last. Stopping early would make the next record type be read from inside the
            // extension.
            while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK) {
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
            break;
        image.width = gif->Image.Width;
        image.height = gif->Image.Height;
        image.rgb.assign(size_t(image.width) * image.height * 3, 0);
        image.rowRead.assign(size_t(image.height), false);
        // An image's own table goes before the global one. One of the two must exist, as the pixel
        // loop uses map directly.
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        std::vector<int> order;
        // Interlaced data brings the rows in four passes: with ten rows the order is 0, 8, 4, 2,
        // 6, 1, 3, 5, 7, 9. Other images take one pass with step 1.
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < (gif->Image.Interlace ? 4 : 1); ++pass)
            for (int y = gif->Image.Interlace ? start[pass] : 0; y < image.height;
                 y += gif->Image.Interlace ? step[pass] : 1)
                order.push_back(y);
        std::vector<GifPixelType> line(size_t(image.width));
        for (int y : order) {
            // Leaves just the row loop: rows read so far stay marked, and the file is still closed
            // below.
            if (DGifGetLine(gif, line.data(), image.width) != GIF_OK)
                break;
            for (int x = 0; x < image.width; ++x) {
                // An index beyond the table takes colour 0 here instead of reading past the end of
                // Colors.
                const GifColorType c = map->Colors[line[x] < map->ColorCount ? line[x] : 0];
                uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
            image.rowRead[y] = true;
        }
        break;
    }
    DGifCloseFile(gif, &error);
    return image;
}

std::vector<uint32_t> Palette(int n, uint32_t seed)
{
    std::vector<uint32_t> p;
    for (int i = 0; i < n; ++i)
        p.push_back(LopsidedColor(i, int(seed)) ^ (uint32_t(i) * 0x010203u));
    return p;
}

// A pseudo-random index image: fills the code table quickly.
int Noise(int x, int y, int colours)
{
    // Unsigned arithmetic wraps by definition, so a coordinate gives the same index on each run
    // and each call. colours must not be zero, as it is the divisor.
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
    v ^= v >> 13;
    return int(v % uint32_t(colours));
}

struct GifCase {
    const char* name;
    GifPicture picture;
    size_t truncateTo = 0;  // keep only so many bytes
};

GifPicture Base(int w, int h, int colours)
{
    GifPicture p;
    p.width = w;
    p.height = h;
    p.globalPalette = Palette(colours, 1);
    // colours is captured by value because the function outlives this call inside p. The remainder
    // keeps indexes within the palette: with 16 colours, pixel (12, 6) gets (36 + 30 + 3) % 16 =
    // 5.
    p.index = [colours](int x, int y) { return (x * 3 + y * 5 + x / 4) % colours; };
    return p;
}

std::vector<GifCase> Cases()
{
    std::vector<GifCase> cases;
    cases.push_back({"Plain89a", Base(13, 7, 16)});
    GifPicture p87 = Base(9, 4, 4);
    p87.version = "87a";
    cases.push_back({"Plain87a", p87});
    GifPicture interlaced = Base(11, 19, 16);
    interlaced.interlaced = true;
    cases.push_back({"Interlaced", interlaced});
    GifPicture column = Base(1, 10, 16);
    column.interlaced = true;
    // The index equals the row number, so a row put at the wrong height shows at once.
    column.index = [](int, int y) { return y; };
    cases.push_back({"InterlacedColumn", column});
    // With three rows the second pass, which starts at row 4, is empty; the rows arrive as 0, 2,
    // 1.
    GifPicture tiny = Base(5, 3, 8);
    tiny.interlaced = true;
    cases.push_back({"InterlacedShort", tiny});
    GifPicture local = Base(12, 9, 16);
    local.localPalette = Palette(32, 7);
    // Indexes reach 31, beyond the 16 global colours, so the picture comes out right only through
    // its local table.
    local.index = [](int x, int y) { return (x + 2 * y) % 32; };
    cases.push_back({"LocalTable", local});
    GifPicture localOnly = local;
    localOnly.globalPalette.clear();
    localOnly.interlaced = true;
    cases.push_back({"LocalTableOnly", localOnly});
    GifPicture ext = Base(10, 6, 4);
    ext.graphicControl = true;
    ext.comment = true;
    ext.application = true;
    cases.push_back({"Extensions", ext});
    GifPicture full = Base(211, 97, 256);
    // Of 4096 codes, 256 colours plus the clear and end codes leave 3838 to fill. Noise over 20467
    // pixels repeats little and so gets there.
    full.index = [](int x, int y) { return Noise(x, y, 256); };
    cases.push_back({"FullTableCleared", full});
    GifPicture deferred = full;
    // No clear follows the full table, so the decoder must go on reading 12-bit codes and add no
    // more entries.
    deferred.clearWhenFull = false;
    cases.push_back({"FullTableDeferred", deferred});
    GifPicture smallBlocks = Base(31, 17, 64);
    smallBlocks.index = [](int x, int y) { return Noise(x, y, 64); };
    // With 64 colours codes start at 7 bits and grow, so they run across the ends of one-byte
    // blocks.
    smallBlocks.blockSize = 1;
    cases.push_back({"OneByteBlocks", smallBlocks});
    smallBlocks.blockSize = 7;
    cases.push_back({"SevenByteBlocks", smallBlocks});
    GifPicture two = Base(17, 5, 2);
    cases.push_back({"TwoColours", two});
    GifPicture wide = Base(40, 30, 16);
    // The indexes fit in four bits, yet codes start nine bits wide and the clear code is 256, not
    // 16: the decoder must go by the stated size, not by the colour count.
    wide.minCodeSize = 8;
    cases.push_back({"WideMinimumCodeSize", wide});
    // Minimum code size 1 (two colours): the code width grows as giflib counts.
    GifPicture one = Base(23, 11, 2);
    // Clear and end are codes 2 and 3, so the first free code is 4, which no longer fits the
    // starting width of two bits.
    one.minCodeSize = 1;
    one.index = [](int x, int y) { return Noise(x, y, 2); };
    cases.push_back({"MinimumCodeSizeOne", one});
    GifPicture oneFull = one;
    // 30150 pixels, because two colours make long repeats and the table fills more slowly.
    oneFull.width = 201;
    oneFull.height = 150;
    oneFull.interlaced = true;
    cases.push_back({"MinimumCodeSizeOneFullTable", oneFull});
    oneFull.clearWhenFull = false;
    oneFull.interlaced = false;
    cases.push_back({"MinimumCodeSizeOneDeferred", oneFull});
    GifPicture oneClears = one;
    oneClears.leadingClears = 2;
    // The numbers count codes from the start of the picture, and a repeated number puts clears
    // back to back. Here the table is thrown away almost as soon as it starts.
    oneClears.clearAfter = {1, 1, 2, 3, 3, 9};
    cases.push_back({"MinimumCodeSizeOneClears", oneClears});

    // Clear codes where they matter: none or several before the first pixel,
    // several in a row inside the data, next to a change of the code width
    // (with 16 colours the codes widen after the 15th code of a table), with
    // a full table and after a deferred clear.
    GifPicture sixteen = Base(37, 23, 16);
    sixteen.index = [](int x, int y) { return Noise(x, y, 16); };
    GifPicture noLeading = sixteen;
    noLeading.leadingClears = 0;
    cases.push_back({"NoLeadingClear", noLeading});
    GifPicture leading = sixteen;
    leading.leadingClears = 3;
    cases.push_back({"ThreeLeadingClears", leading});
    GifPicture inside = sixteen;
    inside.clearAfter = {40, 40, 90, 90, 90, 91};
    cases.push_back({"ConsecutiveClearsInside", inside});
    for (size_t at : {14, 15, 16}) {
        GifPicture widening = sixteen;
        // The first clears fall just before, at or just after the widening. The last one comes 15
        // codes after the clear before it, so each variant also clears exactly at a width change.
        widening.clearAfter = {at, at, 100 + at, 100 + at + 15};
        cases.push_back({at == 14 ? "ClearBeforeWidthChange" : at == 15 ? "ClearAtWidthChange" : "ClearAfterWidthChange",
                         widening});
    }
    GifPicture fullClears = full;
    fullClears.clearAfter = {3838, 3838, 3839};  // the 3838th code fills the table
    cases.push_back({"ConsecutiveClearsAtFullTable", fullClears});
    GifPicture deferredClears = deferred;
    // The table has been full since code 3838, so these clears must bring a decoder back from
    // 12-bit codes to the starting width.
    deferredClears.clearAfter = {5000, 5000, 5001};
    cases.push_back({"ClearsAfterDeferredFullTable", deferredClears});

    GifCase truncated{"TruncatedData", full};
    // Header, 256 colours, descriptor and code size take 792 bytes, which leaves 3208 bytes of
    // image blocks and so some complete rows.
    truncated.truncateTo = 4000;
    cases.push_back(truncated);
    GifCase truncatedInterlaced{"TruncatedInterlaced", full};
    // With interlacing the missing rows lie between the decoded ones instead of together at the
    // bottom.
    truncatedInterlaced.picture.interlaced = true;
    truncatedInterlaced.truncateTo = 9000;
    cases.push_back(truncatedInterlaced);
    return cases;
}

TEST(GifReader, PixelsEqualGiflibs)
{
    TempFolder dir;
    for (const GifCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string bytes = WriteGif(c.picture);
        if (c.truncateTo) {
            // resize would pad a shorter file with zeros instead of cutting it, and the case would
            // test something else.
            ASSERT_LT(c.truncateTo, bytes.size());
            bytes.resize(c.truncateTo);
        }
        const std::string path = dir.File(std::string(c.name) + ".gif");
        ASSERT_TRUE(WriteBytes(path, bytes));
        const GiflibImage reference = DecodeWithGiflib(path);
        // Also stops the test when giflib could not open the file, since the reference width is
        // then zero.
        ASSERT_EQ(reference.width, c.picture.width);

        CImageError error;
        int w = 0, h = 0;
        PixelBuffer pixels = error.GifToRgb(path, &w, &h);
        ASSERT_TRUE(pixels) << error.GetText();
        // Holds for the cut files too: data that ends early still gives a picture and is not
        // reported.
        EXPECT_EQ(error.GetText(), "No Error");
        ASSERT_EQ(w, c.picture.width);
        ASSERT_EQ(h, c.picture.height);
        int rowsCompared = 0;
        for (int y = 0; y < h; ++y) {
            // Rows giflib could not finish have no reference to compare with.
            if (!reference.rowRead[y])
                continue;
            ++rowsCompared;
            for (int x = 0; x < w * 3; ++x)
                ASSERT_EQ(pixels[size_t(y) * w * 3 + x], reference.rgb[size_t(y) * w * 3 + x]) << "row " << y;
        }
        // Without this count, rows skipped above could let a whole picture pass uncompared.
        if (c.truncateTo)
            EXPECT_GT(rowsCompared, 0);
        else
            EXPECT_EQ(rowsCompared, h);
    }
}

TEST(GifReader, DataStoppingAfterTheFirstSubBlockGivesAWholeBuffer)
{
    TempFolder dir;
    // The 255 data bytes kept below hold at most 226 nine-bit codes, and with noise those cover a
    // small part of the 4096 pixels.
    GifPicture p = Base(64, 64, 256);
    p.index = [](int x, int y) { return Noise(x, y, 256); };
    std::string bytes = WriteGif(p);
    // Header 13 + 768 colours + descriptor 10 + code size 1 + block 256.
    bytes.resize(13 + 768 + 10 + 1 + 256);
    const std::string path = dir.File("cut.gif");
    ASSERT_TRUE(WriteBytes(path, bytes));
    CImageError error;
    int w = 0, h = 0;
    PixelBuffer pixels = error.GifToRgb(path, &w, &h);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // The last row lies far beyond the data: still zero.
    for (int x = 0; x < 64 * 3; ++x)
        EXPECT_EQ(pixels[63 * 64 * 3 + x], 0);
}

TEST(GifReader, ColourTablesStartClearedForEveryFile)
{
    TempFolder dir;
    GifPicture big = Base(4, 4, 256);
    // All white, so an entry left over from this file would show as 255 in the next one. The same
    // CImageError reads both files for that reason.
    big.globalPalette.assign(256, 0xFFFFFF);
    GifPicture small = Base(4, 4, 4);
    // A code size of 3 allows indexes up to 7, so 6 can be written although the table holds four
    // colours.
    small.minCodeSize = 3;
    small.index = [](int, int) { return 6; };  // beyond the four colours given
    CImageError error;
    int w, h;
    ASSERT_TRUE(WriteBytes(dir.File("big.gif"), WriteGif(big)));
    ASSERT_TRUE(WriteBytes(dir.File("small.gif"), WriteGif(small)));
    ASSERT_TRUE(error.GifToRgb(dir.File("big.gif"), &w, &h));
    PixelBuffer pixels = error.GifToRgb(dir.File("small.gif"), &w, &h);
    ASSERT_TRUE(pixels);
    for (int i = 0; i < w * h * 3; ++i)
        EXPECT_EQ(pixels[i], 0);
}

TEST(GifReader, FailuresSetTheirTexts)
{
    TempFolder dir;
    const std::string good = WriteGif(Base(6, 4, 4));
    std::string zeroWidth = good;
    Put16(zeroWidth, 13 + 12 + 5, 0);  // image width in the descriptor
    std::string zeroHeight = good;
    Put16(zeroHeight, 13 + 12 + 7, 0);
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;  // with NAME for the file name
    } cases[] = {
        {"ThreeBytes", "GIF", "Error reading GIF Magic #\nNAME"},
        {"NotGif", "PNGxxxxxxxxxxxxxxxx", "Error, NAME is not a valid .GIF file"},
        {"Version88a", "GIF88a" + good.substr(6), "Error, Bad GIF Version number"},
        {"ShortScreen", "GIF89a\x01", "Error, failed to GIF read screen descriptor.\nGiving up"},
        {"ShortColourTable", good.substr(0, 20), "Error reading GIF colormap"},
        {"NoImage", good.substr(0, 13 + 12) + ";", "Unexpected EOF in GIF.\nGiving up"},
        {"ShortDescriptor", good.substr(0, 13 + 12 + 4), "Error on dimension read\nGiving up"},
        {"ZeroWidth", zeroWidth, "Error, NAME is not a valid .GIF file"},
        {"ZeroHeight", zeroHeight, "Error, NAME is not a valid .GIF file"},
        {"NoCodeSize", good.substr(0, 13 + 12 + 10), "Error reading GIF file\nGIFScreen Colormap\nGiving up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string(c.name) + ".gif");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        std::string text = c.text;
        // The temporary folder's path is not known in advance, so the expected texts carry NAME
        // until here.
        if (const size_t at = text.find("NAME"); at != std::string::npos)
            text.replace(at, 4, path);
        CImageError error;
        int w = 7, h = 7;
        EXPECT_FALSE(error.GifToRgb(path, &w, &h));
        EXPECT_EQ(error.GetText(), text);
    }
    CImageError error;
    int w, h;
    EXPECT_FALSE(error.GifToRgb("", &w, &h));
    EXPECT_EQ(error.GetText(), "No Name Given");
    EXPECT_FALSE(error.GifToRgb(dir.File("none.gif"), &w, &h));
    EXPECT_EQ(error.GetText(), "Cant open GIF :\n" + dir.File("none.gif"));
}

TEST(GifReader, SizeIsReadPastExtensions)
{
    TempFolder dir;
    // 300 and 513 both need their high byte, and 513 is 0x0201, so swapped bytes would read as
    // 258.
    GifPicture plain = Base(300, 2, 4);
    GifPicture ext = Base(17, 513, 4);
    ext.graphicControl = true;
    ext.comment = true;
    GifPicture zero = Base(5, 5, 4);
    std::string zeroBytes = WriteGif(zero);
    Put16(zeroBytes, 13 + 12 + 7, 0);  // image height
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int w, h;
    } cases[] = {
        {"Plain", WriteGif(plain), true, 300, 2},
        {"AfterExtensions", WriteGif(ext), true, 17, 513},
        {"NoImage", WriteGif(plain).substr(0, 13 + 12) + ";", false, -1, -1},
        {"ZeroHeight", zeroBytes, false, -1, -1},
        {"NotGif", "hello world", false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("s.gif");
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        // Starting from 0 shows that a failed read writes -1 itself.
        int w = 0, h = 0;
        EXPECT_EQ(ReadGifSize(path, &w, &h), c.ok);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    int w = 0, h = 0;
    EXPECT_FALSE(ReadGifSize(dir.File("missing.gif"), &w, &h));
    EXPECT_EQ(w, -1);
}

TEST(GifReader, ADeclaredSizeBeyondWhatTheDataCanHoldCostsNoBuffer)
{
    TempFolder dir;
    GifPicture p = Base(64, 48, 16);
    p.index = [](int x, int y) { return Noise(x, y, 16); };
    const std::string good = WriteGif(p);
    const size_t image = 13 + 48;  // the image separator
    struct Case {
        const char* name;
        // 26000 * 26000 * 3 is about 2.03e9 bytes, still below 2^31, while 65535 * 65535 * 3 is
        // about 1.29e10 and overflows 32 bits. The check has to hold on both sides of that limit.
        int w, h;
    } cases[] = {{"Square26000", 26000, 26000}, {"Largest", 65535, 65535}, {"Wide", 65535, 9000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good;
        // Screen and image descriptor get the same size, so the refusal cannot come from the two
        // disagreeing.
        Put16(bytes, 6, uint16_t(c.w));
        Put16(bytes, 8, uint16_t(c.h));
        Put16(bytes, image + 5, uint16_t(c.w));
        Put16(bytes, image + 7, uint16_t(c.h));
        const std::string path = dir.File(std::string(c.name) + ".gif");
        ASSERT_TRUE(WriteBytes(path, bytes));
        CImageError error;
        int w = 0, h = 0, stride = 0;
        // Both decoders run inside the measurement, so the size must be refused before either
        // allocates a pixel buffer.
        const int64_t peak = HeapPeakOf([&] {
            EXPECT_FALSE(error.GifToRgb(path, &w, &h));
            EXPECT_FALSE(error.GifToDib(path, &w, &h, &stride));
        });
        EXPECT_EQ(error.GetText(), "Error, " + path + " is not a valid .GIF file");
        // A negative peak is no measurement, and the limit is then left unchecked.
        if (peak >= 0) {
            EXPECT_LT(peak, 256 * 1024);
        }
        // Its size is still read: the header is sound.
        EXPECT_TRUE(ReadGifSize(path, &w, &h));
        EXPECT_EQ(w, c.w);
    }
    // The same picture as it was written decodes, in both layouts.
    const std::string path = dir.File("good.gif");
    ASSERT_TRUE(WriteBytes(path, good));
    CImageError error;
    int w = 0, h = 0, stride = 0;
    PixelBuffer rgb = error.GifToRgb(path, &w, &h);
    PixelBuffer dib = error.GifToDib(path, &w, &h, &stride);
    ASSERT_TRUE(rgb && dib);
    // 64 * 3 = 192 is already a multiple of four, so these rows have no padding.
    ASSERT_EQ(stride, 64 * 3);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t c = p.globalPalette[size_t(p.index(x, y))];
            const uint8_t* packed = &rgb[(size_t(y) * 64 + size_t(x)) * 3];
            // The DIB runs bottom up with blue first, so picture row y lies at 47 - y; the other
            // buffer runs top down with red first.
            const uint8_t* row = &dib[size_t(47 - y) * size_t(stride) + size_t(x) * 3];
            ASSERT_EQ(packed[0] << 16 | packed[1] << 8 | packed[2], int(c));
            ASSERT_EQ(row[2] << 16 | row[1] << 8 | row[0], int(c));
        }
}

TEST(GifReader, DibRowsArePaddedToFourBytes)
{
    TempFolder dir;
    GifPicture p = Base(5, 3, 4);
    const std::string path = dir.File("odd.gif");
    ASSERT_TRUE(WriteBytes(path, WriteGif(p)));
    CImageError error;
    int w = 0, h = 0, stride = 0;
    PixelBuffer dib = error.GifToDib(path, &w, &h, &stride);
    ASSERT_TRUE(dib);
    // Five pixels take 15 bytes, rounded up to 16; the byte at offset 15 is padding and must be
    // zero.
    EXPECT_EQ(stride, 16);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const uint32_t c = p.globalPalette[size_t(p.index(x, y))];
            const uint8_t* px = &dib[size_t(2 - y) * 16 + size_t(x) * 3];
            EXPECT_EQ(uint32_t(px[2] << 16 | px[1] << 8 | px[0]), c);
        }
        EXPECT_EQ(dib[size_t(2 - y) * 16 + 15], 0);
    }
}

}  // namespace
