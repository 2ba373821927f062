/*
 * Checks how a font list picks a face for horizontal or vertical text, puts the font into a device
 * context and takes it out again. The fixture supplies three fixed faces and a 96 dpi context,
 * which makes the expected heights exact. Later tests cover reuse of a created font, unknown names
 * and walking through the faces.
 */
#include "mapengine/dialogs/fontlist.h"

#include <QImage>
#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "platform/text/cp932.h"

namespace {

LOGFONT Face(const std::string& cp932)
{
    LOGFONT f;
    f.lfWeight = FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(f, cp932);
    return f;
}

class FontListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the first face has an "@" partner; "Plain" has none, which gives the vertical test
        // its second case.
        list.SetFaces({Face(CP932("ＭＳ 明朝")), Face(CP932("@ＭＳ 明朝")), Face("Plain")});
        dc.SetDeviceDpi(96, 96);
    }
    // Members are destroyed in reverse order, so the context goes before the image it draws on and
    // before the list that supplies its fonts.
    CFontList list;
    QImage image{40, 40, QImage::Format_RGB32};
    CDC dc{image};
};

}  // namespace

TEST_F(FontListTest, VerticalTakesTheAtFaceOrTurnsTheFace)
{
    CFont* at = list.SelectFont(&dc, CP932("ＭＳ 明朝"), 120, true);
    ASSERT_NE(at, nullptr);
    LOGFONT lf;
    at->GetLogFont(&lf);
    EXPECT_EQ(GetFaceName(lf), CP932("@ＭＳ 明朝"));
    // Sizes are in tenths of a point: 96 x 120 / 720 = 16. A negative lfHeight asks for character
    // height, not cell height.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfEscapement, -900);
    EXPECT_EQ(dc.GetCurrentFont(), at);
    list.RestoreFont(&dc);
    EXPECT_NE(dc.GetCurrentFont(), at);
    CFont* plain = list.SelectFont(&dc, "Plain", 95, true);
    ASSERT_NE(plain, nullptr);
    plain->GetLogFont(&lf);
    EXPECT_EQ(GetFaceName(lf), "Plain");
    EXPECT_EQ(lf.lfEscapement, -900);
    EXPECT_EQ(lf.lfHeight, -12);  // 96 x 95 / 720 = 12.67, truncated
    // Selected while "Plain" is still in the context, with no RestoreFont between.
    CFont* horizontal = list.SelectFont(&dc, CP932("ＭＳ 明朝"), 120, false);
    horizontal->GetLogFont(&lf);
    EXPECT_EQ(GetFaceName(lf), CP932("ＭＳ 明朝"));
    EXPECT_EQ(lf.lfEscapement, 0);
    list.RestoreFont(&dc);
}

TEST_F(FontListTest, TheSameRequestTwiceCreatesOneFontAndUnknownFacesSelectNothing)
{
    CFont* first = list.SelectFont(&dc, "Plain", 120, false);
    list.RestoreFont(&dc);
    CFont* second = list.SelectFont(&dc, "Plain", 120, false);
    // The same pointer after RestoreFont shows that restoring keeps the created font for reuse.
    EXPECT_EQ(first, second);
    EXPECT_EQ(list.CachedCount(), 1);
    list.RestoreFont(&dc);
    CFont* before = dc.GetCurrentFont();
    EXPECT_EQ(list.SelectFont(&dc, "plain", 120, false), nullptr);  // exact comparison
    EXPECT_EQ(list.SelectedFont(), nullptr);
    EXPECT_EQ(dc.GetCurrentFont(), before);
    // With no font of the list selected, even empty text must report a line height.
    EXPECT_GT(list.GetTextExtent(&dc, "").cy, 0);
}

TEST_F(FontListTest, EnumerationAndLookupByName)
{
    std::string name;
    ASSERT_TRUE(list.BeginEnum());
    std::vector<std::string> names;
    while (list.GetNextFaceName(&name))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{CP932("ＭＳ 明朝"), CP932("@ＭＳ 明朝"), "Plain"}));
    EXPECT_NE(list.FindByFaceName("Plain"), nullptr);
    EXPECT_EQ(list.FindByFaceName("PLAIN"), nullptr);
    CFontList empty;
    EXPECT_FALSE(empty.BeginEnum());
    CFontList installed;
    installed.Enumerate();
    EXPECT_NE(installed.FindByFaceName(CP932("ＭＳ Ｐゴシック")), nullptr);
    EXPECT_NE(installed.FindByFaceName(CP932("@ＭＳ Ｐゴシック")), nullptr);
}
