/*
 * Checks the writer that turns a 24-bit picture in memory into a 16-colour BMP file using eight
 * grey levels. The tests build the source picture byte by byte, write it and compare the file's
 * bytes in hex. Messages to the user go to a recorder, which shows that a failed open is reported
 * while unusable input is dropped silently.
 */
#include "mapengine/bmpwriter.h"

#include "platform/draw/gdidib.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/picturewriters.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace {

// A packed 24-bit DIB: 40-byte header, no colour table, rows of blue, green, red.
std::string PackedDib(int width, int height, const std::vector<std::vector<uint32_t>>& rowsInMemory)
{
    // Rows go in as they lie in memory: bottom row first for a positive height, top row first for
    // a negative one. The caller has to keep the sign and the order in step.
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = 24;
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and fill 12, 2 pixels
    // take 6 and fill 8.
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    for (const auto& row : rowsInMemory) {
        std::string bytes(stride, '\0');
        for (size_t x = 0; x < row.size(); ++x) {
            bytes[3 * x] = char(row[x] & 0xFF);
            bytes[3 * x + 1] = char((row[x] >> 8) & 0xFF);
            bytes[3 * x + 2] = char((row[x] >> 16) & 0xFF);
        }
        out += bytes;
    }
    return out;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[4];
    // The loop variable is unsigned, since a signed byte above 7F would print as eight digits and
    // not fit the buffer.
    for (unsigned char c : bytes) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

TEST(RasterBmpWriter, WritesEightGreyLevelsInFourBits)
{
    RecordingUiServices ui;
    ScopedUiServices scope(ui);
    TempFolder dir;
    const std::string path = dir.File("cut.bmp");

    const std::string white = PackedDib(3, 1, {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}});
    WriteBmpFile(path, white.data(), white.size());
    // The 14 + 40 header bytes and 16 palette entries of 4 put the bits at 118. White is entry 7,
    // so three white pixels are the nibbles 7, 7, 7, padded to four bytes.
    const std::string expected =
        "42 4D 7A 00 00 00 00 00 00 00 76 00 00 00 "                    // "BM", 122 bytes, bits at 118
        "28 00 00 00 03 00 00 00 01 00 00 00 01 00 04 00 00 00 00 00 "  // 40, 3 x 1, 1 plane, 4 bits
        "04 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00 10 00 00 00 "  // 4 bytes of bits, 16 colours
        "00 00 00 00 40 40 40 00 60 60 60 00 80 80 80 00 "
        "A0 A0 A0 00 C0 C0 C0 00 E0 E0 E0 00 FF FF FF 00 "
        "FF FF FF 00 FF FF FF 00 FF FF FF 00 FF FF FF 00 "
        "FF FF FF 00 FF FF FF 00 FF FF FF 00 FF FF FF 00 "
        "77 70 00 00 ";
    EXPECT_EQ(Hex(ReadBytes(path)), expected);

    // Bottom row (grey 100 and pure red) first, in both row orders of the source.
    const std::vector<uint32_t> bottom = {0x646464, 0xFF0000}, top = {0, 0};
    // Grey 100 becomes level 3 and red level 2, so the bottom row starts with the byte 32. Both
    // sources must give the same file, with a positive height and the bottom row first.
    for (bool topDown : {false, true}) {
        const std::string dib = topDown ? PackedDib(2, -2, {top, bottom}) : PackedDib(2, 2, {bottom, top});
        WriteBmpFile(path, dib.data(), dib.size());
        const std::string bytes = ReadBytes(path);
        ASSERT_EQ(bytes.size(), 126u);
        EXPECT_EQ(Get32(bytes, 22), 2u);
        EXPECT_EQ(Hex(bytes.substr(118)), "32 00 00 00 00 00 00 00 ") << topDown;
    }
    EXPECT_TRUE(ui.messages.empty());

    // Five pixels: the last one in a high nibble, the row padded to 4 bytes.
    const std::string five = PackedDib(5, 1, {{0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF}});
    WriteBmpFile(path, five.data(), five.size());
    EXPECT_EQ(Hex(ReadBytes(path).substr(118)), "70 70 70 00 ");
}

TEST(RasterBmpWriter, FailuresWriteNothing)
{
    RecordingUiServices ui;
    ScopedUiServices scope(ui);
    TempFolder dir;
    const std::string dib = PackedDib(2, 1, {{0, 0}});
    WriteBmpFile(dir.File("no/such/folder/x.bmp"), dib.data(), dib.size());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't Open");

    // Not a 24-bit picture, or rows beyond the bytes given: nothing at all.
    std::string eight = dib;
    // Byte 14 is the low byte of the bit count in the header.
    eight[14] = 8;
    const std::string path = dir.File("x.bmp");
    WriteBmpFile(path, eight.data(), eight.size());
    // The picture needs 40 + 8 bytes. The one held back is only row padding, yet the whole picture
    // is refused.
    WriteBmpFile(path, dib.data(), dib.size() - 1);
    WriteBmpFile(path, nullptr, 100);
    struct stat st;
    // The file must not even have been created, and the message count stays at the one from the
    // failed open.
    EXPECT_NE(stat(path.c_str(), &st), 0);
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
