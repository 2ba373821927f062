/*
 * Builds .ico files in memory and checks which image DecodeIcoFile takes, how it becomes a colour
 * picture and a mask, and which damage gives a null icon. BmpEntry makes the data of one image,
 * and Ico puts the header and the directory in front of the data. Tests then patch bytes at known
 * offsets: the header takes 6 bytes and a directory entry 16, so in a file of one image the data
 * starts at 22.
 */
#include "mapdoc/tables/icofile.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "tests/support/testbytes.h"

namespace {

// Appends the low size bytes of v, lowest first.
void Le(std::string& out, uint32_t v, int size)
{
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// A 24-bit BMP entry of one colour, bottom-up, with an AND mask whose
// top-left pixel keeps the screen.
std::string BmpEntry(int side, QRgb color)
{
    std::string d;
    // The first field is the header's own size, 40 bytes. The fields up to the bit count take 16
    // of them and the zeros appended below the other 24.
    Le(d, 40, 4);
    Le(d, side, 4);
    // The height counts the colour rows and the mask rows together, so it is twice the side.
    Le(d, 2 * side, 4);
    Le(d, 1, 2);
    Le(d, 24, 2);
    d.append(24, '\0');
    // Rows are padded to 4 bytes. At side 2 a colour row of 6 bytes takes 8, and a mask row of 2
    // bits takes 4.
    const int xorRow = (side * 3 + 3) / 4 * 4, andRow = (side + 31) / 32 * 4;
    for (int y = 0; y < side; ++y) {
        std::string row;
        for (int x = 0; x < side; ++x) {
            row.push_back(static_cast<char>(qBlue(color)));
            row.push_back(static_cast<char>(qGreen(color)));
            row.push_back(static_cast<char>(qRed(color)));
        }
        row.resize(xorRow, '\0');
        d += row;
    }
    for (int y = 0; y < side; ++y) {
        std::string row(andRow, '\0');
        if (y == side - 1)  // the top row comes last
            row[0] = static_cast<char>(0x80);
        d += row;
    }
    return d;
}

// One image of a file: what its directory entry states, and the data the entry points to.
struct Image {
    int side;
    int bits;
    std::string data;
};

std::string Ico(const std::vector<Image>& images)
{
    std::string d = Bytes({0, 0, 1, 0});
    Le(d, static_cast<uint32_t>(images.size()), 2);
    // The data starts behind the whole directory. With three images the first one is at 6 + 48 =
    // 54.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const Image& i : images) {
        // A side has one byte in the directory, so 256 would be written as 0.
        d.push_back(static_cast<char>(i.side & 0xFF));
        d.push_back(static_cast<char>(i.side & 0xFF));
        d += Bytes({0, 0, 1, 0});
        Le(d, i.bits, 2);
        Le(d, static_cast<uint32_t>(i.data.size()), 4);
        Le(d, offset, 4);
        offset += static_cast<uint32_t>(i.data.size());
    }
    for (const Image& i : images)
        d += i.data;
    return d;
}

}  // namespace

TEST(IcoFile, ReadsABmpEntryWithItsMask)
{
    const CIcon icon = DecodeIcoFile(Ico({{2, 24, BmpEntry(2, 0xFF102030)}}));
    ASSERT_FALSE(icon.IsNull());
    EXPECT_EQ(icon.Width(), 2);
    EXPECT_EQ(icon.XorImage().pixel(1, 1) & 0xFFFFFF, 0x102030u);
    // White in the AND picture means the screen shows through, black that the icon covers it.
    EXPECT_EQ(icon.AndImage().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(icon.AndImage().pixel(1, 0) & 0xFFFFFF, 0u);
}

TEST(IcoFile, TakesTheEntryTheSystemLoaderTakesAtTheDefaultSize)
{
    const struct {
        const char* name;
        std::vector<Image> images;
        int side;
        QRgb color;
    } cases[] = {
        {"32 x 32 among others", {{16, 24, BmpEntry(16, 0xFF0000FF)}, {32, 24, BmpEntry(32, 0xFFFF0000)},
                                  {48, 24, BmpEntry(48, 0xFF00FF00)}}, 32, 0xFF0000},
        {"the nearest size", {{16, 24, BmpEntry(16, 0xFF0000FF)}, {24, 24, BmpEntry(24, 0xFFFF0000)}}, 24, 0xFF0000},
        {"an entry pointing past the end is skipped",
         {{32, 24, BmpEntry(32, 0xFF0000FF)}, {16, 24, BmpEntry(16, 0xFFFF0000)}}, 16, 0xFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = Ico(c.images);
        // Only the last case expects side 16. Its first entry, the 32 x 32 one that would
        // otherwise be taken, now claims more bytes than the file has, so the second entry is
        // used.
        if (c.side == 16)
            file.replace(6 + 8, 4, Bytes({0, 0, 1, 0}));  // the first entry's size: 64 KiB
        const CIcon icon = DecodeIcoFile(file);
        ASSERT_FALSE(icon.IsNull());
        EXPECT_EQ(icon.Width(), c.side);
        EXPECT_EQ(icon.XorImage().pixel(c.side - 1, c.side - 1) & 0xFFFFFF, c.color);
    }
}

TEST(IcoFile, ReadsAPngEntry)
{
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(0xFF00FF00);
    // A pixel with alpha 0 has to come out as white in the AND picture.
    picture.setPixel(3, 4, 0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const CIcon icon = DecodeIcoFile(Ico({{32, 0, png.toStdString()}}));
    ASSERT_FALSE(icon.IsNull());
    EXPECT_EQ(icon.AndImage().pixel(3, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(icon.XorImage().pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
}

TEST(IcoFile, DamagedFilesGiveNoIcon)
{
    const std::string good = Ico({{2, 24, BmpEntry(2, 0xFF102030)}});
    // The last two cases patch the image header at 22: its size field lies at the start, and the
    // compression field 16 bytes further on.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a cursor directory", Bytes({0, 0, 2, 0, 1, 0}) + good.substr(6)},
        {"no entries", Bytes({0, 0, 1, 0, 0, 0})},
        {"directory past the end", Bytes({0, 0, 1, 0, 9, 0}) + good.substr(6)},
        {"image cut short", good.substr(0, good.size() - 20)},
        {"header too small", good.substr(0, 22) + Bytes({12, 0, 0, 0}) + good.substr(26)},
        {"compressed", good.substr(0, 22 + 16) + Bytes({1}) + good.substr(22 + 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DecodeIcoFile(c.bytes).IsNull());
    }
    EXPECT_TRUE(ReadIcoFile("/nonexistent/x.ico").IsNull());
}
