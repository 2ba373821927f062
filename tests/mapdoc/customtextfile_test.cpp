// The custom-information text file: records as written, the field reader,
// records read back, and its import into the program-wide list.
#include <gtest/gtest.h>

#include "mapdoc/customexport.h"
#include "mapdoc/customimport.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/customtextfile.h"
#include "platform/persist/archive.h"
#include "tests/mapdoc/customfixture.h"

namespace {

using customfixture::CustomInfoTest;

// 139°45'30.25" and 35°40'05.07" in 1/100 arc-second.
constexpr int32_t kLon = 139 * 360000 + 45 * 6000 + 30 * 100 + 25;
// The value is 12840507. Its parts below ten show that seconds are written unpadded as 5 but
// hundredths with two digits as 07.
constexpr int32_t kLat = 35 * 360000 + 40 * 6000 + 5 * 100 + 7;

TEST(CustomTextFile, CoordinatesAreDegreesMinutesSecondsHundredths)
{
    EXPECT_EQ(DottedHundredths(kLon), "139.45.30.25");
    EXPECT_EQ(DottedHundredths(kLat), "35.40.5.07");
    EXPECT_EQ(DottedHundredths(0), "0.0.0.00");
    // Integer division and remainder keep the sign in C++, so the minus appears in every part.
    EXPECT_EQ(DottedHundredths(-kLon), "-139.-45.-30.-25") << "negative parts";
}

TEST(CustomTextFile, HeaderLine)
{
    // The thirteen names stand in the order of the thirteen fields that IconTextRecord writes.
    EXPECT_EQ(CustomTextHeader(), CP932("識別番号,経度,緯度,アイコン番号,グループ名称,アイコン表示,タイトル表示,表示方向,"
                                        "タイトル,テキスト,注釈,関連ファイル,画像パス") +
                                      "\r\n");
}

TEST_F(CustomInfoTest, RecordIsWrittenAsItIs)
{
    theGroupTable.AddGroup("g1", 1, CGroup::kAll);
    // The title contains a quote, which is written as it is and not doubled; reading the record
    // back therefore loses the rest of the title.
    std::unique_ptr<CIconObj> icon(NewIcon({kLon, kLat}, "ti\"tle", 3, 1));
    icon->m_id = 7;
    icon->m_showIcon = 1;
    icon->m_showTitle = 0;
    icon->m_titleSide = kTitleTop;
    icon->m_text = "a,b";
    // A line break in the note becomes ";;", so that a record stays on one line.
    icon->m_note = "l1\r\nl2\r\n";
    icon->m_relatedFile = "C:\\x.txt";
    icon->m_imagePath = "p.bmp";
    EXPECT_EQ(IconTextRecord(*icon),
              "7,\"139.45.30.25\",\"35.40.5.07\",3,\"g1\",T,F,2,\"ti\"tle\",\"a,b\",\"l1;;l2;;\",\"C:\\x.txt\","
              "\"p.bmp\"\r\n");
    // Group 0 is written by its name "標準", which is entry 1 of the group table.
    icon->m_group = 0;
    icon->m_name = CP932("東京");
    icon->m_showTitle = 1;
    icon->m_text = icon->m_note = icon->m_relatedFile = icon->m_imagePath = "";
    EXPECT_EQ(IconTextRecord(*icon), "7,\"139.45.30.25\",\"35.40.5.07\",3,\"" + CP932("標準") + "\",T,T,2,\"" +
                                         CP932("東京") + "\",\"\",\"\",\"\",\"\"\r\n");

    // SerializeText must store the same bytes as IconTextRecord, so the two ways of writing cannot
    // drift apart.
    CArchive ar(CArchive::store);
    EXPECT_TRUE(icon->SerializeText(ar));
    EXPECT_EQ(ar.Data(), IconTextRecord(*icon));
}

TEST(CustomTextFile, FieldReader)
{
    // Text between a closing quote and the next comma is dropped, so "ab"cd yields ab. A comma at
    // the end of the line opens no further field, but an empty field in the middle counts.
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"plain", "a,b", {"a", "b"}},
        {"quoted comma", "\"x,y\",z", {"x,y", "z"}},
        {"after the closing quote up to the comma", "\"ab\"cd,e", {"ab", "e"}},
        {"blanks before", " \t\"q\", r", {"q", "r"}},
        {"no empty last field", "a,", {"a"}},
        {"empty middle", "a,,b", {"a", "", "b"}},
        {"unterminated quote", "\"open,x", {"open,x"}},
        {"empty line", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        int pos = 0;
        std::string field;
        // NextCsvField moves pos past the field it returns, and its false result ends the loop.
        while (NextCsvField(c.line, &pos, &field))
            got.push_back(field);
        EXPECT_EQ(got, c.fields) << c.name;
    }
    // A negative position is refused, and the field is emptied so that no old value remains in it.
    int negative = -1;
    std::string field = "x";
    EXPECT_FALSE(NextCsvField("a", &negative, &field));
    EXPECT_EQ(field, "");
}

TEST_F(CustomInfoTest, RecordReadBack)
{
    theGroupTable.AddGroup("g1", 1, CGroup::kAll);
    CIconObj icon;
    // The low bit is set beforehand to show that reading clears it and keeps 0x80.
    icon.m_flags = 0x81;
    // The lower-case t counts as true, and the fourteenth field is ignored.
    ASSERT_TRUE(ParseIconTextRecord("12,\"139.45.30.25\",\"35.40.5.07\",17,\"new\",t,F,3,\"ti\"tle\",\"a,b\","
                                    "\"l1;;l2\",\"rel\",\"img\",\"extra\"",
                                    &icon));
    EXPECT_EQ(icon.m_id, 12u);
    EXPECT_EQ(icon.m_flags, 0x80) << "an imported icon never opens its file directly";
    EXPECT_EQ(icon.m_centre, (CPoint{kLon, kLat}));
    // The box is one arc-second wide and high, with the anchor at its lower left corner.
    EXPECT_EQ(icon.m_position, (CRect{kLon, kLat + 100, kLon + 100, kLat}));
    // 17 is the last of the fixture's 18 icons; 18 is already outside and becomes 0 in the cases
    // below.
    EXPECT_EQ(icon.m_iconIndex, 17);
    EXPECT_FALSE(icon.m_hIcon.IsNull());
    EXPECT_EQ(theGroupTable.GetName(icon.m_group + 1), "new") << "a missing group is added";
    EXPECT_EQ(icon.m_showIcon, 1);
    EXPECT_EQ(icon.m_showTitle, 0);
    EXPECT_EQ(icon.m_titleSide, 3);
    EXPECT_EQ(icon.m_name, "ti") << "cut at the quote";
    EXPECT_EQ(icon.m_text, "a,b");
    EXPECT_EQ(icon.m_note, "l1\r\nl2");
    EXPECT_EQ(icon.m_relatedFile, "rel");
    EXPECT_EQ(icon.m_imagePath, "img");
    // The record has no font fields, so face, size and colour come from the host's m_newInfo.
    EXPECT_EQ(icon.m_fontFace, "face");
    EXPECT_EQ(icon.m_fontSize, 120);
    EXPECT_EQ(icon.m_textColor, 0x000080u);

    // A group field that begins with a digit is read as a number, so "1st" means group 1 and adds
    // no group. Numbers outside the table or the library fall back to 0. The records end after the
    // fifth field, which is enough for them to be read.
    struct Case {
        const char* name;
        std::string groupField;
        std::string iconField;
        int group;
        int iconIndex;
    } cases[] = {
        {"a group number", "1", "2", 1, 2},
        {"a name beginning with a digit is a number", "1st", "2", 1, 2},
        {"a number outside the table", "9", "2", 0, 2},
        {"an icon missing from the library", "1", "18", 1, 0},
        {"a negative icon number", "1", "-3", 1, 0},
    };
    for (const Case& c : cases) {
        CIconObj read;
        ASSERT_TRUE(ParseIconTextRecord("1,\"1.0.0.00\",\"1.0.0.00\"," + c.iconField + ",\"" + c.groupField + "\"",
                                        &read));
        EXPECT_EQ(read.m_group, c.group) << c.name;
        EXPECT_EQ(read.m_iconIndex, c.iconIndex) << c.name;
    }
}

TEST_F(CustomInfoTest, RouteLinesReadAsIcons)
{
    CIconObj icon;
    ASSERT_TRUE(ParseIconTextRecord(
        "1,\"139.45.30.2\",\"35.40.05.0\",2,\"" + CP932("ﾙｰﾄ情報") + "\",T,T,0,\"" + CP932("#1:開始点") + "\"", &icon));
    // The ".2" means 20 hundredths, not 2: 30.2 seconds is 5 hundredths below kLon's 30.25, and
    // 05.0 is 7 below kLat's 5.07.
    EXPECT_EQ(icon.m_centre, (CPoint{kLon - 5, kLat - 7})) << "tenths as a decimal fraction";
    EXPECT_EQ(icon.m_iconIndex, 2);
    EXPECT_EQ(icon.m_name, CP932("#1:開始点"));
    EXPECT_EQ(icon.m_text, "");
    EXPECT_EQ(icon.m_note, "");
}

// A file with its header, line ends of each kind, empty lines and records
// without coordinates.
std::string SampleFile()
{
    // Records 1, 2, 3 and 6 count. Record 4 has longitude 0 and record 5 no coordinates, so both
    // are skipped. A lone "\r" or "\n" ends a line like "\r\n", and the last record has no line
    // end.
    return CustomTextHeader() + "1,\"139.45.30.25\",\"35.40.5.07\",1,\"g\",T,T,0,\"one\"\r\n" + "\r\n" +
           "2,\"139.0.0.00\",\"35.0.0.00\",1,\"g\",T,T,0,\"two\"\n" + "\n\n" +
           "3,\"140.0.0.00\",\"36.0.0.00\",1,\"g\",T,T,0,\"three\"\r" + "4,\"0.0.0.00\",\"36.0.0.00\",1,\"g\",T,T,0,\"x\"\r\n" +
           "5\r\n" + "6,\"141.0.0.00\",\"37.0.0.00\",1,\"g\",T,T,0,\"last\"";
}

TEST_F(CustomInfoTest, TextImportSkipsEmptyLinesAndTwiceChangesNothing)
{
    for (int round = 0; round < 2; ++round) {
        CCustomInfoMerger merger;
        EXPECT_EQ(ImportCustomText(SampleFile(), merger), 4) << round;
        // The first round finds nothing to replace; the second replaces the four icons of the
        // first, so the list does not grow.
        EXPECT_EQ(merger.ReplacedCount(), round == 0 ? 0 : 4);
        EXPECT_EQ(theCustomInfoList.GetCount(), 4) << round;
    }
    EXPECT_EQ(CountAt({kLon, kLat}, "one"), 1);
    EXPECT_EQ(CountAt({141 * 360000, 37 * 360000}, "last"), 1);
    EXPECT_TRUE(theCustomInfoModified);
    // FindName returns the table index, here 2 after the two fixed groups, which is group 1 for an
    // icon.
    EXPECT_EQ(theGroupTable.FindName("g"), 2);
}

TEST_F(CustomInfoTest, TextExportThenImportKeepsOneCopyAtTheSameAnchor)
{
    CObjectList selection;
    // Neighbouring hundredths and a carry are covered: kLat + 99 turns 5.07 seconds into 6.06. An
    // error of one hundredth would make the import add a copy instead of replacing the icon.
    const CPoint anchors[] = {{kLon, kLat}, {kLon + 1, kLat + 99}, {50000001, 12000009}};
    const char* titles[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        CIconObj* icon = NewIcon(anchors[i], titles[i], i);
        icon->m_note = "x\r\ny";
        theCustomInfoList.AddTail(icon);
        selection.AddTail(icon);
    }
    auto* figure = NewIcon({1, 1}, "fig");
    // The object is still a CIconObj, so the export must go by m_kind and not by the class.
    figure->m_kind = kDrawFigure;  // not an icon: no record
    theCustomInfoList.AddTail(figure);
    selection.AddTail(figure);

    const std::string bytes = CustomTextFileBytes(selection);
    EXPECT_EQ(bytes.substr(0, CustomTextHeader().size()), CustomTextHeader());
    CCustomInfoMerger merger;
    EXPECT_EQ(ImportCustomText(bytes, merger), 3);
    merger.Finish();
    // Three icons are replaced and the figure, absent from the file, stays untouched, which makes
    // four.
    EXPECT_EQ(theCustomInfoList.GetCount(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CountAt(anchors[i], titles[i]), 1) << titles[i];
}

}  // namespace
