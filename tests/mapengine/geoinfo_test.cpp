/*
 * Exercises a map's geo-reference record: taking its kind from a file name, converting between
 * pixels and geographic coordinates, hit-testing links, and its archive form. The conversion tests
 * build their records through Reference, with latitude falling as pixel y grows. The archive tests
 * share GoldenGeoInfo, a byte string that must load into known fields and come out again on store,
 * and that must be refused once its counts or its object array are altered. Link names and link
 * rectangles are parallel lists, and m_nLinkCount has to agree with them.
 */
#include "mapengine/geoinfo.h"

#include <gtest/gtest.h>

#include "platform/persist/archiveexception.h"
#include "platform/text/cp932.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace {

// Fills just the two rectangles, which are enough for the conversions; the kind stays undefined.
GeoInfo Reference(CRect pixel, CRect geo)
{
    GeoInfo g;
    g.m_rectPixel = pixel;
    g.m_rectGeo = geo;
    return g;
}

TEST(GeoInfoConstruction, IsAnUndefinedMap)
{
    GeoInfo g;
    EXPECT_EQ(g.m_nKind, 8);
    EXPECT_EQ(g.m_strDescription, CP932(".???;未定義の形式"));
    EXPECT_EQ(g.m_rectPixel, CRect{});
    EXPECT_EQ(g.m_rectGeo, CRect{});
    EXPECT_TRUE(g.m_strPath.empty());
    EXPECT_EQ(g.m_nLinkCount, 0);
    EXPECT_EQ(g.m_nHitIndex, 0);
}

// An extension counts when it is wholly lower or wholly upper case; .Jpg falls back to kind 8. An
// upper-case one still gets the lower-case description.
TEST(GeoInfoSetFile, RecognisesExtensionsInOneCaseOnly)
{
    struct Case {
        const char* path;
        int kind;
        const char* description;
    } cases[] = {
        {"/x/a.bmp", 1, ".bmp;ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞ"}, {"/x/a.JPG", 1, ".jpg;JPEGｲﾒｰｼﾞ"},
        {"/x/a.gif", 1, ".gif;GIFｲﾒｰｼﾞ"},    {"/x/a.SPG", 1, ".spg;分割JPEGｲﾒｰｼﾞ"},
        {"/x/a.Jpg", 8, ".???;未定義の形式"},  {"/x/a.txt", 8, ".???;未定義の形式"},
        {"/x/a.Mix", 8, ".???;未定義の形式"},
    };
    for (const Case& c : cases) {
        GeoInfo g;
        // Distinct values make it visible that a failed SetFile leaves the pixel rectangle alone.
        g.m_rectPixel = {1, 2, 3, 4};
        // No picture can be read here, so a raster file reports FALSE with its kind set.
        EXPECT_FALSE(g.SetFile(c.path)) << c.path;
        EXPECT_EQ(g.m_nKind, c.kind) << c.path;
        EXPECT_EQ(g.m_strDescription, Utf8ToCp932(c.description)) << c.path;
        EXPECT_EQ(g.m_rectPixel, (CRect{1, 2, 3, 4})) << c.path;
    }
}

TEST(GeoInfoSetFile, TakesAMapIndexsGridAndBounds)
{
    TempFolder folder;
    mapset::MapSetBuilder b;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            b.AddGridCell(44145000, 16470000, 45000, 30000, c, r);
    b.Write(folder.Path(), "set");
    for (const char* name : {"set.mix", "SET.MIX"}) {
        // One written set serves both spellings, so the rename has to wait until the lower-case
        // pass is done.
        if (std::string(name) == "SET.MIX")
            std::rename(folder.File("set.mix").c_str(), folder.File("SET.MIX").c_str());
        GeoInfo g;
        ASSERT_TRUE(g.SetFile(folder.File(name))) << name;
        EXPECT_EQ(g.m_nKind, 5);
        EXPECT_EQ(g.m_strDescription, CP932(".mix;ﾌﾟﾚﾝﾅ2.0地図情報ﾞ"));
        // Three columns and two rows fill 1920 by 960 pixels, 640 by 480 per cell; the rectangle
        // names the last pixel, not one past it.
        EXPECT_EQ(g.m_rectPixel, (CRect{0, 0, 1919, 959}));
        EXPECT_EQ(g.m_rectGeo, (CRect{44145000, 16470000, 44145000 + 135000, 16470000 - 60000}));
        EXPECT_TRUE(g.m_strPath.empty());
    }
    GeoInfo g;
    // A raster name that cannot be read keeps kind 1, but a missing index ends as undefined.
    EXPECT_FALSE(g.SetFile(folder.File("missing.mix")));
    EXPECT_EQ(g.m_nKind, 8);
}

TEST(GeoInfoConversions, AreLinearAndTruncateTowardZero)
{
    // 99900 units over 999 pixels and 79900 over 799 are both exactly 100 units per pixel.
    const GeoInfo g = Reference({0, 0, 999, 799}, {100000, 500000, 199900, 420100});
    EXPECT_EQ(g.PixelToGeo(0, 0), (CPoint{100000, 500000}));
    EXPECT_EQ(g.PixelToGeo(999, 799), (CPoint{199900, 420100}));
    EXPECT_EQ(g.GeoToPixel(100000, 500000), (CPoint{0, 0}));
    EXPECT_EQ(g.GeoToPixel(150000, 460000), (CPoint{500, 400}));
    // 999 * -7 / 99900 = -0.07: truncated to 0, not -1.
    EXPECT_EQ(g.GeoToPixel(99993, 500000), (CPoint{0, 0}));
    EXPECT_EQ(g.GeoToPixel(99001, 500000).x, -9);  // -9.99

    // A single side without extent zeroes the whole point, including the y that still has a height
    // to work with.
    const GeoInfo flat = Reference({0, 0, 0, 799}, {100000, 500000, 199900, 420100});
    EXPECT_EQ(flat.PixelToGeo(10, 10), (CPoint{0, 0}));
    const GeoInfo noGeo = Reference({0, 0, 999, 799}, {100000, 500000, 100000, 420100});
    EXPECT_EQ(noGeo.GeoToPixel(1, 1), (CPoint{0, 0}));
}

TEST(GeoInfoConversions, ScaledFormsAddThePixelOriginOnce)
{
    // Again 100 units per pixel, but with the pixel origin at (10, 20), so a forgotten or doubled
    // origin shows.
    const GeoInfo g = Reference({10, 20, 1010, 820}, {0, 80000, 100000, 0});
    CPoint p{50000, 40000};
    g.GeoToPixelScaled(p, 1, 1, 0, 0);
    EXPECT_EQ(p, g.GeoToPixel(50000, 40000));
    EXPECT_EQ(p, (CPoint{510, 420}));
    p = {50000, 40000};
    // The zoom applies to the distance from the origin: 500 * 2 = 1000, and then origin 10 and
    // shift 5 are added unscaled.
    g.GeoToPixelScaled(p, 2, 1, 5, -5);
    EXPECT_EQ(p, (CPoint{1000 + 10 + 5, 800 + 20 - 5}));
    g.PixelToGeoScaled(p, 2, 1, 5, -5);
    EXPECT_EQ(p, (CPoint{50000, 40000}));

    struct Case {
        const char* name;
        CPoint in;
        int num, den, dx, dy;
        CPoint out;
    } negative[] = {
        {"west of the map: -1.5 truncates to -1", {-150, 80000}, 1, 1, 0, 0, {9, 20}},
        {"half zoom, west", {-300, 80000}, 1, 2, 0, 0, {9, 20}},
        {"offset pushes negative", {0, 80000}, 1, 1, -30, 0, {-20, 20}},
        {"-0.7 truncates to 0", {-70, 80000}, 1, 1, 0, 0, {10, 20}},
    };
    for (const Case& c : negative) {
        CPoint q = c.in;
        // Truncation comes before the origin is added: -1.5 becomes -1 and the result is 9. Adding
        // 10 first would give 8.5 and so 8.
        g.GeoToPixelScaled(q, c.num, c.den, c.dx, c.dy);
        EXPECT_EQ(q, c.out) << c.name;
    }
    // Pixel -> geo with a negative step: (100000 * 1 * -7) / (1000 * 1) = -700.
    p = {3, 20};
    g.PixelToGeoScaled(p, 1, 1, 0, 0);
    EXPECT_EQ(p, (CPoint{-700, 80000}));
    p = {11, 20};
    g.PixelToGeoScaled(p, 3, 1, 0, 0);  // 100000 / 3000 = 33.3
    EXPECT_EQ(p, (CPoint{33, 80000}));
}

TEST(GeoInfoConversions, ZeroZoomTermsAndDegenerateRectanglesGiveZeros)
{
    const GeoInfo g = Reference({0, 0, 1000, 800}, {0, 80000, 100000, 0});
    // One direction divides by the numerator and the other by the denominator, so a zero in either
    // place must be caught in both. The result is plain zeros, without the offset of 3.
    for (auto [num, den] : {std::pair{0, 1}, std::pair{1, 0}}) {
        CPoint p{5, 5};
        g.GeoToPixelScaled(p, num, den, 3, 3);
        EXPECT_EQ(p, (CPoint{0, 0}));
        p = {5, 5};
        g.PixelToGeoScaled(p, num, den, 3, 3);
        EXPECT_EQ(p, (CPoint{0, 0}));
        CRect r{1, 2, 3, 4};
        g.GeoRectToPixelRect(r, num, den, 0, 0);
        EXPECT_EQ(r, CRect{});
        r = {1, 2, 3, 4};
        g.PixelRectToGeoRect(r, num, den, 0, 0);
        EXPECT_EQ(r, CRect{});
    }
    CRect r{0, 80000, 50000, 40000};
    g.GeoRectToPixelRect(r, 1, 1, 0, 0);
    EXPECT_EQ(r, (CRect{0, 0, 500, 400}));
    g.PixelRectToGeoRect(r, 1, 1, 0, 0);
    EXPECT_EQ(r, (CRect{0, 80000, 50000, 40000}));
    const GeoInfo degenerate = Reference({0, 0, 1000, 800}, {0, 0, 0, 0});
    r = {1, 2, 3, 4};
    degenerate.GeoRectToPixelRect(r, 1, 1, 0, 0);
    EXPECT_EQ(r, CRect{});
}

// BeginHitTest sets the point, then NextHit hands out matching link indexes in the order they were
// added, and -1 once none is left. Left and top edges belong to a rectangle, right and bottom
// edges do not; top is the larger number, since latitude grows northwards.
TEST(GeoInfoLinks, HitTestUsesTheMapContainmentRule)
{
    GeoInfo g;
    EXPECT_TRUE(g.AddLink("/maps/a.bmp", {0, 100, 100, 0}));
    EXPECT_TRUE(g.AddLink("/maps/b.bmp", {50, 100, 150, 0}));
    EXPECT_EQ(g.m_nLinkCount, 2);
    g.BeginHitTest(50, 100);  // left edge of b, top edge of both
    EXPECT_EQ(g.NextHit(), 0);
    EXPECT_EQ(g.NextHit(), 1);
    EXPECT_EQ(g.NextHit(), -1);
    g.BeginHitTest(100, 50);  // right edge of a: only b
    EXPECT_EQ(g.NextHit(), 1);
    EXPECT_EQ(g.NextHit(), -1);
    g.BeginHitTest(10, 0);  // bottom edge
    EXPECT_EQ(g.NextHit(), -1);
}

// The name is compared without its folder and with its case. Two links here share map.bmp; one
// call takes out the first and closes the gap in names and rectangles alike.
TEST(GeoInfoLinks, RemoveLinkMatchesTheFileNameExactly)
{
    GeoInfo g;
    g.AddLink("/one/map.bmp", {0, 10, 10, 0});
    g.AddLink("/two/other.bmp", {1, 11, 11, 1});
    g.AddLink("/three/map.bmp", {2, 12, 12, 2});
    EXPECT_FALSE(g.RemoveLink("MAP.bmp"));
    EXPECT_FALSE(g.RemoveLink("map"));
    EXPECT_TRUE(g.RemoveLink("map.bmp"));
    ASSERT_EQ(g.m_nLinkCount, 2);
    EXPECT_EQ(g.m_linkNames[0], "/two/other.bmp");
    EXPECT_EQ(g.m_linkNames[1], "/three/map.bmp");
    EXPECT_EQ(g.m_linkRects[1], (CRect{2, 12, 12, 2}));
    EXPECT_EQ(g.m_linkRects.size(), 2u);
}

// MFC's short string form, a length byte and then the text. It holds below 255 bytes, because 0xFF
// announces a longer form.
std::string Str(const std::string& cp932) { return std::string(1, static_cast<char>(cp932.size())) + cp932; }

// kind 1, ".SPG;分割JPEGｲﾒｰｼﾞ", pixel (0,0,99,49), geo (1,4,3,2), path "C:\m\x.spg",
// no objects, one link "C:\m\y.bmp" with its rectangle.
std::string GoldenGeoInfo(uint32_t linkCount)
{
    // Integers are little-endian, so F6 FF FF FF is -10. The name array keeps its count of 1
    // whatever linkCount says, which is how a mismatch is made; linkCount fills a single byte here
    // and must stay below 256.
    return Bytes({1, 0, 0, 0}) + Str(CP932(".SPG;分割JPEGｲﾒｰｼﾞ")) +
           Bytes({0, 0, 0, 0, 0, 0, 0, 0, 99, 0, 0, 0, 49, 0, 0, 0}) +
           Bytes({1, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0}) + Str("C:\\m\\x.spg") + Bytes({0, 0}) +
           Bytes({static_cast<int>(linkCount), 0, 0, 0}) + Bytes({1, 0}) + Str("C:\\m\\y.bmp") +
           Bytes({0xF6, 0xFF, 0xFF, 0xFF, 20, 0, 0, 0, 30, 0, 0, 0, 10, 0, 0, 0});
}

TEST(GeoInfoArchive, LoadsTheHandWrittenFormAndRestoresGrayscale)
{
    CArchive ar(CArchive::load, GoldenGeoInfo(1));
    GeoInfo g;
    g.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(g.m_nKind, 1);
    // The bytes hold no separate grayscale field: the upper-case extension in the description
    // carries it.
    EXPECT_TRUE(g.m_bGrayscale);
    // SetFile rewrote the description in lower case; it is upper-cased again.
    EXPECT_EQ(g.m_strDescription, CP932(".SPG;分割JPEGｲﾒｰｼﾞ"));
    EXPECT_EQ(g.m_rectPixel, (CRect{0, 0, 99, 49}));  // the picture is not there: stored rectangles stay
    EXPECT_EQ(g.m_rectGeo, (CRect{1, 4, 3, 2}));
    // Paths have backslashes in the archive and forward slashes in memory, so storing has to turn
    // them back.
    EXPECT_EQ(g.m_strPath, "C:/m/x.spg");
    ASSERT_EQ(g.m_nLinkCount, 1);
    EXPECT_EQ(g.m_linkNames[0], "C:/m/y.bmp");
    EXPECT_EQ(g.m_linkRects[0], (CRect{-10, 20, 30, 10}));
}

TEST(GeoInfoArchive, StoresTheSameBytes)
{
    GeoInfo g;
    g.m_nKind = 1;
    g.m_strDescription = CP932(".SPG;分割JPEGｲﾒｰｼﾞ");
    g.m_rectPixel = {0, 0, 99, 49};
    g.m_rectGeo = {1, 4, 3, 2};
    g.m_strPath = "C:/m/x.spg";
    g.AddLink("C:/m/y.bmp", {-10, 20, 30, 10});
    CArchive ar(CArchive::store);
    g.Serialize(ar);
    EXPECT_EQ(ar.Data(), GoldenGeoInfo(1));
}

TEST(GeoInfoArchive, RefusesAFilledObjectArray)
{
    // The object array holding one GeoInfo (new class record, index 1 for the
    // class, 2 for the object) and a back-reference to it: shared by two
    // owners, or owned by itself, it would be freed twice.
    std::string bytes = GoldenGeoInfo(1);
    // Offset of the object count: kind 4, description with its length byte, two rectangles 32,
    // path 1 + 10.
    const size_t array = 4 + 1 + CP932(".SPG;分割JPEGｲﾒｰｼﾞ").size() + 32 + 1 + 10;
    // FF FF opens a class record, followed by schema 0 and the name length 7. The nested object
    // reuses the golden bytes up to its own object count; the closing zeros are counts of 2, 4 and
    // 2 bytes.
    const std::string inner = Bytes({0xFF, 0xFF, 0, 0, 7, 0}) + "GeoInfo" + GoldenGeoInfo(0).substr(0, array) +
                              Bytes({0, 0, 0, 0, 0, 0, 0, 0});  // no objects, no links, no names
    // The count becomes 2, for the nested object and the reference 02 00 to it; array + 2 skips
    // the zero count being replaced.
    bytes = bytes.substr(0, array) + Bytes({2, 0}) + inner + Bytes({0x02, 0x00}) + bytes.substr(array + 2);
    CArchive ar(CArchive::load, bytes);
    GeoInfo g;
    EXPECT_THROW(g.Serialize(ar), CArchiveException);
    EXPECT_EQ(g.m_objects.GetSize(), 0);
    EXPECT_EQ(g.m_nKind, kMapKindUndefined);  // nothing of the damaged record was taken
}

TEST(GeoInfoArchive, RefusesALinkCountThatDisagreesWithTheNames)
{
    for (uint32_t count : {0u, 2u, 200u}) {
        CArchive ar(CArchive::load, GoldenGeoInfo(count));
        GeoInfo g;
        EXPECT_THROW(g.Serialize(ar), CArchiveException) << count;
    }
    // Takes away the last number of the link rectangle, so the data ends inside a record whose
    // counts agree.
    const std::string cut = GoldenGeoInfo(1).substr(0, GoldenGeoInfo(1).size() - 4);
    CArchive ar(CArchive::load, cut);
    GeoInfo g;
    EXPECT_THROW(g.Serialize(ar), CArchiveException);
}

}  // namespace
