/*
 * Checks the icon library's file format against records written out by hand, the drawing of device
 * bits at several depths, and what is left after a damaged load. A file is a 32-bit count and then
 * the records, each an icon flag, a hot spot, a bitmap header and its bits. A monochrome icon
 * stacks AND over XOR in one bitmap of double height, while a colour icon has a second header and
 * bits. Records have to be written back byte for byte, and icons added as pictures have to give
 * the same bytes.
 */
#include "mapdoc/tables/iconlib.h"

#include <gtest/gtest.h>

#include "tests/support/testbytes.h"

namespace {

// A monochrome icon 2 x 2: mask 2 x 4, AND half over XOR half.
const std::string kMonoRecord = Bytes({
    0x01, 0x00,                                      // icon flag
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // hot spot (1, 1)
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // type 0, width 2
    0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // height 4, 2 bytes a row
    0x01, 0x00, 0x01, 0x00,                          // 1 plane, 1 bit
    0x40, 0x00, 0x00, 0x00,                          // AND: (1, 0) keeps the screen
    0x80, 0x00, 0x00, 0x00,                          // XOR: (0, 0) white
});

// A colour icon 2 x 2: square 1-bit mask, then 32-bit colour bits B G R 0.
const std::string kColorRecord = Bytes({
    0x01, 0x00,                                      //
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  //
    0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  //
    0x01, 0x00, 0x01, 0x00,                          //
    0x00, 0x00, 0x40, 0x00,                          // (1, 1) keeps the screen
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  //
    0x02, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,  // 8 bytes a row
    0x01, 0x00, 0x20, 0x00,                          // 1 plane, 32 bits
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00,  // red, blue
    0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00,  // green, white
});

// Storing also clears the library's modified mark, as the test of two icons checks.
std::string Store(CIconLib& library)
{
    CArchive ar(CArchive::store);
    library.Serialize(ar);
    return ar.Data();
}

// Loading adds to the icons already there. Call RemoveAll first where the old ones should go.
void Load(CIconLib& library, const std::string& bytes)
{
    CArchive ar(CArchive::load, bytes);
    library.Serialize(ar);
}

// Drops the alpha byte so that pixels compare as plain 0xRRGGBB values.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST(IconLibrary, EmptyLibraryIsFourZeroBytes)
{
    CIconLib library;
    EXPECT_EQ(Store(library), Bytes({0, 0, 0, 0}));
    Load(library, Bytes({0, 0, 0, 0}));
    EXPECT_EQ(library.GetCount(), 0);
    EXPECT_FALSE(library.IsModified());
}

TEST(IconLibrary, TwoIconsReadAsPicturesAndSaveByteForByte)
{
    const std::string file = Bytes({2, 0, 0, 0}) + kMonoRecord + kColorRecord;
    CIconLib library;
    Load(library, file);
    ASSERT_EQ(library.GetCount(), 2);
    const CIcon* mono = library.GetIcon(0);
    ASSERT_TRUE(mono && !mono->IsNull());
    EXPECT_TRUE(mono->IsMonochrome());
    EXPECT_EQ(mono->Width(), 2);
    EXPECT_EQ(mono->Height(), 2);
    EXPECT_EQ(At(mono->AndImage(), 1, 0), 0xFFFFFFu);
    EXPECT_EQ(At(mono->AndImage(), 0, 0), 0u);
    EXPECT_EQ(At(mono->XorImage(), 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(mono->XorImage(), 1, 1), 0u);
    const CIcon* color = library.GetIcon(1);
    ASSERT_TRUE(color);
    EXPECT_FALSE(color->IsMonochrome());
    EXPECT_EQ(At(color->XorImage(), 0, 0), 0xFF0000u);
    EXPECT_EQ(At(color->XorImage(), 1, 0), 0x0000FFu);
    EXPECT_EQ(At(color->XorImage(), 0, 1), 0x00FF00u);
    EXPECT_EQ(At(color->AndImage(), 1, 1), 0xFFFFFFu);
    EXPECT_EQ(At(color->AndImage(), 0, 1), 0u);
    EXPECT_EQ(Store(library), file);

    // The same pictures added as icons make the same records.
    CIconLib added;
    // Add returns the number of icons after adding, not the index, so 0 is left to mean that
    // nothing was added.
    EXPECT_EQ(added.Add(*mono), 1);
    EXPECT_EQ(added.Add(*color), 2);
    EXPECT_TRUE(added.IsModified());
    EXPECT_EQ(Store(added), file);
    EXPECT_FALSE(added.IsModified());
}

TEST(IconLibrary, A32By32ColourIconWritesA128ByteMask)
{
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(0xFF3366CC);
    picture.setPixel(0, 0, 0);
    const CIconRecord record = CIconRecord::FromIcon(CIcon::FromImage(picture));
    const std::string& b = record.Bytes();
    // The flag and hot spot take 10 bytes, each header 20, the mask 32 rows of 4 bytes, and the
    // colour bits 4096 bytes: 4274 in all.
    ASSERT_EQ(b.size(), 10u + 20 + 128 + 20 + 32 * 32 * 4);
    EXPECT_EQ(b.substr(10, 20), Bytes({0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 4, 0, 0, 0, 1, 0, 1, 0}));
    // The mask bits start at 10 + 20 = 30, and the highest bit of a byte is its leftmost pixel.
    EXPECT_EQ(static_cast<uint8_t>(b[30]), 0x80);  // (0, 0) transparent
    // The colour header follows the mask, at 30 + 128 = 158. Its rows are 32 * 4 = 128 bytes long.
    EXPECT_EQ(b.substr(158, 20), Bytes({0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 128, 0, 0, 0, 1, 0, 32, 0}));
    // The colour bits start at 178. The first pixel is the transparent one, so the second is read:
    // 0x3366CC is stored as CC 66 33 00.
    EXPECT_EQ(b.substr(178 + 4, 4), Bytes({0xCC, 0x66, 0x33, 0}));
}

TEST(IconLibrary, EveryDepthTheHeaderAllowsDraws)
{
    // Several pixels in one byte are read from the high end. 0x40 is the bits 0 and 1, black then
    // white, and 0x9C is the palette indexes 9 and 12, red then blue. The 16-bit pixels have five
    // bits a colour: 0x7C00 is full red and 0x001F full blue.
    const struct {
        const char* name;
        int bits;
        std::string row;  // one row of 2 pixels, padded to 16 bits
        QRgb first, second;
    } cases[] = {
        {"1 bit", 1, Bytes({0x40, 0}), 0x000000, 0xFFFFFF},
        {"4 bits", 4, Bytes({0x9C, 0}), 0xFF0000, 0x0000FF},
        {"8 bits", 8, Bytes({0x07, 0xFF}), 0xC0C0C0, 0xFFFFFF},
        {"16 bits", 16, Bytes({0x00, 0x7C, 0x1F, 0x00}), 0xFF0000, 0x0000FF},
        {"24 bits", 24, Bytes({0x00, 0xFF, 0x00, 0x10, 0x20, 0x30}), 0x00FF00, 0x302010},
        {"32 bits", 32, Bytes({0x01, 0x02, 0x03, 0, 4, 5, 6, 0}), 0x030201, 0x060504},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BITMAP h;
        h.bmWidth = 2;
        h.bmHeight = 1;
        h.bmWidthBytes = static_cast<int32_t>(c.row.size());
        h.bmBitsPixel = static_cast<uint16_t>(c.bits);
        const QImage image = DecodeDeviceBits(h, c.row);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(At(image, 0, 0), c.first);
        EXPECT_EQ(At(image, 1, 0), c.second);
    }
    BITMAP odd;
    odd.bmWidth = 2;
    odd.bmHeight = 1;
    odd.bmWidthBytes = 2;
    odd.bmBitsPixel = 3;
    // A depth without a decoding gives a null image instead of a guess.
    EXPECT_TRUE(DecodeDeviceBits(odd, Bytes({0, 0})).isNull());
}

TEST(IconLibrary, DamagedLibrariesRaiseAndKeepTheIconsReadBefore)
{
    // Makes an icon flag, a zero hot spot and a bitmap header without any bits. Each argument
    // fills one byte, so the values have to stay below 256.
    auto withHeader = [](int width, int height, int rowBytes, int bits) {
        return Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, width, 0, 0, 0, height, 0, 0, 0, rowBytes, 0, 0, 0, 1,
                      0, bits, 0});
    };
    // For the case of short rows, 32 pixels of 1 bit need 4 bytes and the header claims 2. For the
    // missing colour part, 34 bytes are the flag, hot spot, header and mask (2 + 8 + 20 + 4), so
    // the data ends where the second header should start.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"count cut short", Bytes({1, 0})},
        {"negative count", Bytes({0xFF, 0xFF, 0xFF, 0xFF})},
        {"count past the end", Bytes({0xFF, 0xFF, 0xFF, 0x7F}) + kMonoRecord},
        {"second record missing", Bytes({2, 0, 0, 0}) + kMonoRecord},
        {"bits cut short", Bytes({1, 0, 0, 0}) + kMonoRecord.substr(0, kMonoRecord.size() - 1)},
        {"three bits a pixel", Bytes({1, 0, 0, 0}) + withHeader(2, 4, 2, 3) + std::string(8, '\0')},
        {"zero width", Bytes({1, 0, 0, 0}) + withHeader(0, 4, 2, 1) + std::string(8, '\0')},
        {"rows too short", Bytes({1, 0, 0, 0}) + withHeader(32, 64, 2, 1) + std::string(128, '\0')},
        {"colour part missing", Bytes({1, 0, 0, 0}) + kColorRecord.substr(0, 34)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CIconLib library;
        EXPECT_THROW(Load(library, c.bytes), CArchiveException);
    }
    CIconLib library;
    // The second record stops after its 30 bytes of flag, hot spot and header. The load raises,
    // but the first icon has already been added and stays.
    EXPECT_THROW(Load(library, Bytes({2, 0, 0, 0}) + kMonoRecord + kMonoRecord.substr(0, 30)), CArchiveException);
    EXPECT_EQ(library.GetCount(), 1);
}

TEST(IconLibrary, NumbersOutsideTheLibraryGiveNoIconAndLoadingAppends)
{
    CIconLib library;
    Load(library, Bytes({1, 0, 0, 0}) + kMonoRecord);
    Load(library, Bytes({1, 0, 0, 0}) + kColorRecord);
    EXPECT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library.GetIcon(-1), nullptr);
    EXPECT_EQ(library.GetIcon(2), nullptr);
    EXPECT_NE(library.GetIcon(1), nullptr);
    // A null icon is refused with 0, and the library does not count as modified.
    EXPECT_EQ(library.Add(CIcon()), 0);
    EXPECT_FALSE(library.IsModified());
    library.RemoveAll();
    EXPECT_EQ(library.GetCount(), 0);
    EXPECT_TRUE(library.IsModified());
}

TEST(IconLibrary, StandardSetsOfTheEditions)
{
    CIconLib library;
    AddStandardIcons(library, 0);
    EXPECT_EQ(library.GetCount(), 18);
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(library.GetIcon(i)->Width(), 32) << i;
    CIconLib second;
    AddStandardIcons(second, 2);
    EXPECT_EQ(second.GetCount(), 45);
    EXPECT_FALSE(second.GetIcon(44)->IsNull());
    // A number without an icon gives a null icon, not an exception.
    EXPECT_TRUE(LoadCustomIconResource(270).IsNull());
}
