// Text of the drawing context: cell placement, extents, face names and the emulated "@" faces.
#include "platform/draw/dc.h"
#include "platform/text/cp932.h"

#include <QFontInfo>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QImage White(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    return image;
}

// Bounding box of the pixels that are not white, within area.
QRect Ink(const QImage& image, const QRect& area)
{
    // Starts as a null rectangle, which |= ignores, so an area without ink returns a null result
    // that callers can test with isNull().
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Takes the face name as CP932 bytes and the escapement in tenths of a degree. A negative height
// sets the character height without internal leading, a positive one the height of the whole cell.
LOGFONT Font(const std::string& face, int height, int escapement = 0)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfEscapement = escapement;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(lf, face);
    return lf;
}

TEST(DcText, TextCellStartsAtTheGivenPoint)
{
    QImage image = White(200, 80);
    CDC dc(image);
    CFont font;
    const LOGFONT lf = Font(CP932("ＭＳ ゴシック"), -16);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    // Filling the cell with blue makes each of its pixels count as ink on the white image, so the
    // bounding box measures the cell and not just the glyphs.
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    dc.SetTextColor(RGB(255, 0, 0));
    const std::string text = CP932("地図Ag");
    const CSize extent = dc.GetTextExtent(text);
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(extent.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(extent.cx, 3 * 8);

    dc.TextOut(10, 20, text);
    dc.Flush();
    // The opaque background is exactly the text cell.
    EXPECT_EQ(Ink(image, image.rect()), QRect(10, 20, extent.cx, extent.cy));

    // Ink of the glyphs lies inside the cell, below its top.
    QImage plain = White(200, 80);
    {
        // The block ends before plain is read, so the context has delivered its drawing by then.
        CDC t(plain);
        t.SelectObject(&font);
        t.SetBkMode(TRANSPARENT);
        t.TextOut(10, 20, text);
        t.TextOut(10, 50, text);
    }
    // The picture is split at y = 45, between the two lines of text, so each box holds the ink of
    // one. The same text drawn 30 pixels lower must have its top exactly 30 lower.
    const QRect first = Ink(plain, QRect(0, 0, 200, 45));
    const QRect second = Ink(plain, QRect(0, 45, 200, 35));
    EXPECT_GE(first.top(), 20);
    EXPECT_LE(first.bottom(), 20 + extent.cy - 1);
    EXPECT_EQ(second.top() - first.top(), 30);
    EXPECT_LE(first.top(), 20 + tm.tmAscent / 2);  // the tall glyphs reach the upper half of the cell
}

TEST(DcText, RasterOperationsNeverTouchText)
{
    QImage image = White(100, 40);
    {
        CDC dc(image);
        CFont font;
        const LOGFONT lf = Font(CP932("ＭＳ ゴシック"), -16);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 0, 0));
        dc.SetROP2(R2_XORPEN);
        dc.TextOut(2, 2, "AB");
    }
    // Edge pixels may be blended with white, so one pixel of the pure text colour is enough.
    bool red = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            red = red || image.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(red);  // XOR would have given cyan
}

TEST(DcText, WindowsFacesResolveToIpaFacesAndKeepTheirNames)
{
    struct Face {
        const char* utf8;
        const char* family;
    };
    // Both spellings of the Gothic face lead to the same family; the "@" survives only in
    // verticalFace and in the stored name.
    const Face faces[] = {
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"@ＭＳ ゴシック", "IPAGothic"},
    };
    for (const Face& f : faces) {
        const std::string face = Utf8ToCp932(f.utf8);
        EXPECT_EQ(ResolveFaceName(face), QString::fromLatin1(f.family)) << f.utf8;
        CFont font;
        const LOGFONT lf = Font(face, -20);
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        // QFontInfo reports the font really used and not the one asked for, so this passes only
        // where the IPA fonts are installed.
        EXPECT_EQ(QFontInfo(font.Resolved()->qfont).family(), QString::fromLatin1(f.family)) << f.utf8;
        EXPECT_EQ(font.Resolved()->verticalFace, f.utf8[0] == '@');
        LOGFONT back;
        ASSERT_EQ(font.GetLogFont(&back), static_cast<int>(sizeof(LOGFONT)));
        EXPECT_EQ(GetFaceName(back), face);  // the stored name stays as it is
    }
    // The list has to offer each face both with and without the "@".
    const std::vector<LOGFONT> listed = EnumFontFaces();
    for (const char* utf8 : {"ＭＳ ゴシック", "@ＭＳ ゴシック", "ＭＳ Ｐ明朝", "@ＭＳ Ｐ明朝"}) {
        const std::string face = Utf8ToCp932(utf8);
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const LOGFONT& lf) { return GetFaceName(lf) == face; }))
            << utf8;
    }
}

TEST(DcText, PointFontHeightFollowsTheVerticalResolution)
{
    CDC screen;
    CFont font;
    // The size is in tenths of a point, so 100 is 10 points, and the height in pixels is size *
    // dpi / 720. It is stored negative, as a character height.
    ASSERT_TRUE(font.CreatePointFont(100, CP932("ＭＳ 明朝"), &screen));
    LOGFONT lf;
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -13);  // 100 * 96 / 720 = 13.3
    font.CreatePointFont(110, CP932("ＭＳ 明朝"), &screen);
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -15);  // 14.7, rounded

    CDC printer;
    // At 600 dots per inch the same 10 points give 100 * 600 / 720 = 83.3, rounded to 83.
    printer.SetDeviceDpi(600, 600);
    EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSY), 600);
    font.CreatePointFont(100, CP932("ＭＳ 明朝"), &printer);
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -83);
}

TEST(DcText, ExtentsAreMeasuredWithoutAPaint)
{
    CFont font;
    const LOGFONT lf = Font(CP932("ＭＳ Ｐゴシック"), -24);
    font.CreateFontIndirect(&lf);
    QImage image = White(10, 10);
    CDC painting(image);
    // Has no image behind it, yet must measure as the painting context does, so that layout can be
    // worked out before a paint.
    CDC measuring;
    painting.SelectObject(&font);
    measuring.SelectObject(&font);
    const std::string text = CP932("道路名 R246");
    EXPECT_EQ(measuring.GetTextExtent(text), painting.GetTextExtent(text));
    // A height of -24 sets the characters without their leading, so the cell is taller than 24.
    EXPECT_GT(measuring.GetTextExtent(text).cy, 24);
    EXPECT_TRUE(measuring.TextOut(0, 0, text));  // nothing to draw on, not an error
}

// "@" faces stand full-width characters upright in text running downward and
// lay half-width ones along the run; a face without "@" turns everything.
TEST(DcText, VerticalFaceKeepsFullWidthUprightAndTurnsHalfWidth)
{
    const std::string text = CP932("一") + "-";
    auto draw = [&](const std::string& face, CSize* extent) {
        QImage image = White(120, 120);
        CDC dc(image);
        CFont font;
        // -900 is 90 degrees clockwise in tenths of a degree, so the text runs downward from the
        // given point.
        const LOGFONT lf = Font(face, -32, -900);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        *extent = dc.GetTextExtent(CP932("一"));
        dc.TextOut(80, 10, text);
        dc.Flush();
        return image;
    };
    CSize cell;
    const QImage vertical = draw(CP932("@ＭＳ ゴシック"), &cell);
    // The extent is measured along the run, so cell.cx is how far the first character reaches
    // down. The slice of that height from y = 10 holds the full-width character, and the rest
    // below it holds the "-".
    const QRect upper = Ink(vertical, QRect(0, 10, 120, cell.cx));
    const QRect lower = Ink(vertical, QRect(0, 10 + cell.cx, 120, 120 - 10 - cell.cx));
    ASSERT_FALSE(upper.isNull());
    ASSERT_FALSE(lower.isNull());
    EXPECT_GT(upper.width(), 3 * upper.height());  // 一 stands upright: a horizontal stroke
    EXPECT_GT(lower.height(), 2 * lower.width());   // - lies along the run
    EXPECT_LE(upper.right(), 80);                   // the cell lies left of the point
    // Turned clockwise, the height of the cell points to the left, from x = 80 to 80 - cell.cy.
    EXPECT_GE(upper.left(), 80 - cell.cy);

    const QImage turned = draw(CP932("ＭＳ ゴシック"), &cell);
    const QRect turnedUpper = Ink(turned, QRect(0, 10, 120, cell.cx));
    ASSERT_FALSE(turnedUpper.isNull());
    EXPECT_GT(turnedUpper.height(), 3 * turnedUpper.width());  // 一 turned with the run
}

}  // namespace
