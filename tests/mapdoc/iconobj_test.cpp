// Custom-information icons: archive form, constructors and copies.
#include <gtest/gtest.h>

#include <memory>

#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "platform/base/clock.h"
#include "platform/text/cp932.h"
#include "tests/support/testbytes.h"

namespace {

// A class seen for the first time in the archive: the new-class tag 0xFFFF, schema 0, the name
// length 8 and then the name without a terminator. The explicit length of 6 keeps the zero bytes,
// at which a plain C string would end.
const std::string kIconClass = std::string("\xFF\xFF\x00\x00\x08\x00", 6) + "CIconObj";

// The base record of an icon at (10, 20, 30, -40), flags 0x81, id 7, text
// "i", pen 0x0000FF style 0 width 1, brush 0xFFFFFF pattern 11.
const std::string kBase = Le(10, 4) + Le(20, 4) + Le(30, 4) + Le(static_cast<uint32_t>(-40), 4) + Le(0x81, 2) +
                          Le(7, 4) + Str("i") + Le(0x0000FF, 4) + Le(0, 2) + Le(1, 2) + Le(0xFFFFFF, 4) + Le(11, 2);

// The icon's own record, written from the table of its fields.
std::string OwnRecord(int side, const std::string& note)
{
    // Only the side and the note vary between tests. The words 5, 1, 1, 2 and 3 around the last
    // strings are fixed tags of the format and belong to no field of the icon.
    return Le(12, 4) + Le(static_cast<uint32_t>(-34), 4)  // anchor
           + Le(0x00FF00, 4) + Le(0, 4)                    // text colour, reserved A
           + Le(3, 4) + Le(2, 4)                           // icon, group
           + Le(1, 2) + Le(0, 2) + Le(0, 2) + Le(side, 2)  // show icon, show title, reserved B, side
           + Le(0, 4) + Le(15, 4)                          // reserved C, D
           + Str("face") + Le(100, 4) + Str("title")       // font, size, title
           + Le(5, 2) + Le(1, 2) + Str("text") + Le(1, 2) + Str(note) + Le(2, 2) + Str("C:\\a.txt") + Le(3, 2) +
           Str("pic.bmp");
}

// Holds the same values as kBase and OwnRecord(3, "n1\r\nn2"), so the three must be changed
// together. The reserved fields are not set here: the record expects 0, 0, 0 and 15 from the
// default constructor.
std::unique_ptr<CIconObj> SampleIcon()
{
    auto icon = std::make_unique<CIconObj>();
    icon->m_position = CRect{10, 20, 30, -40};
    icon->m_flags = 0x81;
    icon->m_id = 7;
    icon->m_infoText = "i";
    icon->m_lineColor = 0x0000FF;
    icon->m_lineStyle = 0;
    icon->m_lineWidth = 1;
    icon->m_fillColor = 0xFFFFFF;
    icon->m_fillPattern = 11;
    icon->m_centre = {12, -34};
    icon->m_textColor = 0x00FF00;
    icon->m_iconIndex = 3;
    icon->m_group = 2;
    icon->m_showIcon = 1;
    icon->m_showTitle = 0;
    icon->m_titleSide = kTitleBottom;
    icon->m_fontFace = "face";
    icon->m_fontSize = 100;
    icon->m_name = "title";
    icon->m_text = "text";
    icon->m_note = "n1\r\nn2";
    icon->m_relatedFile = "C:\\a.txt";
    icon->m_imagePath = "pic.bmp";
    return icon;
}

TEST(IconArchive, RecordFollowsTheBaseInTheFixedOrder)
{
    ManualClock clock(0, 1000);
    ScopedClock scope(clock);
    auto icon = SampleIcon();
    // Moves the time on after construction, so that a tick of 1250 can only come from storing and
    // not from the constructor, which ran at 1000. The tick itself is not part of the stored
    // bytes.
    clock.Advance(250);
    CArchive ar(CArchive::store);
    ar.WriteObject(icon.get());
    EXPECT_EQ(ar.Data(), kIconClass + kBase + OwnRecord(3, "n1\r\nn2"));
    EXPECT_EQ(icon->m_creationTick, 1250u) << "storing stamps the tick";
}

TEST(IconArchive, LoadingWidensWordsIgnoresTagsAndResolvesThePicture)
{
    // The icon library is shared by the whole program, so it is emptied before and after. Four
    // entries make index 3 of the record the last valid one.
    theIconLib.RemoveAll();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    for (int i = 0; i < 4; ++i)
        theIconLib.Add(CIcon::FromImage(red));
    // Words above 0x7FFF and tags other than the format's: the strings
    // still come in order, and a note of 300 bytes has the long length form.
    auto record = [](uint16_t five, uint16_t t1, uint16_t t2, uint16_t t3, uint16_t t4) {
        // Parameters are the five tag words, so one layout serves for the odd input and for the
        // expected output. The byte 0xFF before the 300 marks a string too long for a one-byte
        // length; the real length follows as a word.
        return kIconClass + kBase + Le(12, 4) + Le(static_cast<uint32_t>(-34), 4) + Le(0x00FF00, 4) + Le(9, 4) +
               Le(3, 4) + Le(2, 4) + Le(0xFFFF, 2) + Le(0, 2) + Le(0x1234, 2) + Le(0x8001, 2) + Le(1, 4) + Le(15, 4) +
               Str("face") + Le(100, 4) + Str("title") + Le(five, 2) + Le(t1, 2) + Str("text") + Le(t2, 2) + "\xFF" +
               Le(300, 2) + std::string(300, 'n') + Le(t3, 2) + Str("rel") + Le(t4, 2) + Str("img");
    };
    const std::string bytes = record(7, 9, 9, 9, 9);
    CArchive ar(CArchive::load, bytes);
    // Asking for the base class lets the archive create the derived class named in the data. The
    // caller owns the returned object.
    std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
    auto* icon = dynamic_cast<CIconObj*>(loaded.get());
    ASSERT_NE(icon, nullptr);
    // Nothing may be left over: a field read too short would shift all that follows it in a larger
    // document.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(icon->m_kind, kDrawIcon);
    EXPECT_EQ(icon->m_position, (CRect{10, 20, 30, -40}));
    EXPECT_EQ(icon->m_flags, 0x81);
    EXPECT_EQ(icon->m_id, 7u);
    EXPECT_EQ(icon->m_centre, (CPoint{12, -34}));
    EXPECT_EQ(icon->m_textColor, 0x00FF00u);
    EXPECT_EQ(icon->m_reservedA, 9);
    EXPECT_EQ(icon->m_iconIndex, 3);
    EXPECT_EQ(icon->m_group, 2);
    EXPECT_EQ(icon->m_showIcon, 0xFFFF);
    EXPECT_EQ(icon->m_showTitle, 0);
    EXPECT_EQ(icon->m_reservedB, 0x1234);
    // Sign extension of this word would give -32767, and a later comparison with the side
    // constants would see another value.
    EXPECT_EQ(icon->m_titleSide, 0x8001) << "zero-extended";
    EXPECT_EQ(icon->m_reservedC, 1);
    EXPECT_EQ(icon->m_reservedD, 15);
    EXPECT_EQ(icon->m_fontFace, "face");
    EXPECT_EQ(icon->m_fontSize, 100);
    EXPECT_EQ(icon->m_name, "title");
    EXPECT_EQ(icon->m_text, "text");
    EXPECT_EQ(icon->m_note, std::string(300, 'n'));
    EXPECT_EQ(icon->m_relatedFile, "rel");
    EXPECT_EQ(icon->m_imagePath, "img");
    // The extent, the document and the picture are not in the record. Loading leaves the first two
    // empty and looks the picture up by its index.
    EXPECT_TRUE(icon->m_extentCache.IsRectEmpty());
    EXPECT_EQ(icon->m_pDocument, nullptr);
    EXPECT_FALSE(icon->m_hIcon.IsNull()) << "icon 3 of four";

    // Written again: the same bytes, tags and the 5 as the format has them.
    CArchive again(CArchive::store);
    again.WriteObject(icon);
    // Storing narrows the widened values back to words without loss, and puts its own tags in
    // place of the 7 and the 9s that were read.
    const std::string expected = record(5, 1, 1, 2, 3);
    EXPECT_EQ(again.Data(), expected);
    theIconLib.RemoveAll();
}

TEST(IconArchive, AnIconOutsideTheLibraryHasNoPicture)
{
    theIconLib.RemoveAll();
    CArchive ar(CArchive::load, kIconClass + kBase + OwnRecord(0, "x"));
    std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
    auto* icon = dynamic_cast<CIconObj*>(loaded.get());
    ASSERT_NE(icon, nullptr);
    // Index 3 finds nothing in the empty library. The load still succeeds, so documents open
    // without their icon library.
    EXPECT_TRUE(icon->m_hIcon.IsNull());
}

TEST(IconArchive, ATruncatedRecordRaises)
{
    const std::string whole = kIconClass + kBase + OwnRecord(0, "x");
    // The cuts fall inside the last string, exactly between two fields before the last tag (tag 2,
    // length 1 and text 7 make 10 bytes), and inside the first number of the icon's own record.
    for (size_t cut : {whole.size() - 1, whole.size() - 10, (kIconClass + kBase).size() + 3}) {
        CArchive ar(CArchive::load, whole.substr(0, cut));
        // Taken before the read, because the exception comes before a pointer is returned. The
        // half-loaded objects can then be fetched from the archive, and the test must delete them.
        const size_t mark = ar.LoadMark();
        EXPECT_THROW(ar.ReadObject(RUNTIME_CLASS(CDrawObj)), CArchiveException) << cut;
        for (CObject* o : ar.TakeObjectsLoadedSince(mark))
            delete o;
    }
}

TEST(IconObj, NewIconTakesTheDefaultsForNewInformation)
{
    ManualClock clock(0, 5000);
    ScopedClock scope(clock);
    CMapDocHost host;
    // In order: icon index, font face, font size and text colour. The constructor reads them
    // through the host, so the host must be set before the icon is made.
    host.m_newInfo = {4, "face", 140, 0x123456};
    SetMapDocHost(&host);
    theGroupTable.SetDefaults();
    theGroupTable.AddGroup("g", 1, CGroup::kAll);
    // Group 1 is the one just added after the default group; a new icon takes the current group.
    theGroupTable.SetCurrent(1);
    CIconObj icon(CRect{1000, 2000, 1000, 2000});
    // The host is a local object, so the global pointer is cleared before it can dangle. The
    // checks below need only the icon.
    SetMapDocHost(nullptr);
    theGroupTable.SetDefaults();
    EXPECT_EQ(icon.m_kind, kDrawIcon);
    EXPECT_EQ(icon.m_centre, (CPoint{1000, 2000})) << "anchor (left, bottom)";
    // The anchor (1000, 2000) becomes left and bottom, and the square spans 100 units from there.
    // Top is the larger value because y grows northward.
    EXPECT_EQ(icon.m_position, (CRect{1000, 2100, 1100, 2000})) << "the square above and right";
    EXPECT_EQ(icon.m_iconIndex, 4);
    EXPECT_EQ(icon.m_fontFace, "face");
    EXPECT_EQ(icon.m_fontSize, 140);
    EXPECT_EQ(icon.m_textColor, 0x123456u);
    EXPECT_EQ(icon.m_group, 1);
    EXPECT_EQ(icon.m_flags, 0x80);
    EXPECT_EQ(icon.m_showIcon, 1);
    EXPECT_EQ(icon.m_showTitle, 1);
    EXPECT_EQ(icon.m_titleSide, kTitleRight);
    EXPECT_EQ(icon.m_reservedA, 0);
    EXPECT_EQ(icon.m_reservedB, 0);
    EXPECT_EQ(icon.m_reservedC, 0);
    EXPECT_EQ(icon.m_reservedD, 15);
    EXPECT_TRUE(icon.m_extentCache.IsRectEmpty());
    EXPECT_EQ(icon.m_creationTick, 5000u);
    EXPECT_FALSE(icon.m_bJustPlaced);

    // The default constructor needs no host, which is already cleared here, but still reads the
    // clock.
    CIconObj loaded;
    EXPECT_EQ(loaded.m_kind, kDrawIcon);
    EXPECT_EQ(loaded.m_creationTick, 5000u);
}

TEST(IconObj, CloneCopiesTheInformationButNotFlagsIdOrTick)
{
    ManualClock clock(0, 100);
    ScopedClock scope(clock);
    auto icon = SampleIcon();
    icon->m_reservedA = 1;
    icon->m_reservedB = 2;
    icon->m_reservedC = 3;
    icon->m_reservedD = 4;
    icon->m_bJustPlaced = true;
    // Separates the two ticks: the original was made at 100, and the copy must show 1000, its own
    // time.
    clock.Advance(900);
    std::unique_ptr<CDrawObj> made(icon->Clone(nullptr));
    auto* copy = dynamic_cast<CIconObj*>(made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_centre, icon->m_centre);
    EXPECT_EQ(copy->m_textColor, icon->m_textColor);
    EXPECT_EQ(copy->m_reservedA, 1);
    EXPECT_EQ(copy->m_reservedB, 2);
    EXPECT_EQ(copy->m_reservedC, 3);
    EXPECT_EQ(copy->m_reservedD, 4);
    EXPECT_EQ(copy->m_iconIndex, 3);
    EXPECT_EQ(copy->m_group, 2);
    EXPECT_EQ(copy->m_fontFace, "face");
    EXPECT_EQ(copy->m_fontSize, 100);
    EXPECT_EQ(copy->m_showTitle, 0);
    EXPECT_EQ(copy->m_titleSide, kTitleBottom);
    EXPECT_EQ(copy->m_name, "title");
    EXPECT_EQ(copy->m_text, "text");
    EXPECT_EQ(copy->m_note, "n1\r\nn2");
    EXPECT_EQ(copy->m_relatedFile, "C:\\a.txt");
    EXPECT_EQ(copy->m_imagePath, "pic.bmp");
    // The source has 0x81. The copy starts with the flags of a new icon, so the lowest bit is
    // lost, and with id 0, so two objects never share one.
    EXPECT_EQ(copy->m_flags, 0x80);
    EXPECT_EQ(copy->m_id, 0u);
    EXPECT_EQ(copy->m_creationTick, 1000u);
    EXPECT_FALSE(copy->m_bJustPlaced) << "only the icon tool marks a new icon";
}

TEST(IconObj, HandlesAreTheFourCorners)
{
    CIconObj icon;
    icon.m_position = CRect{10, 40, 30, 20};
    // Handles 1 to 4 run clockwise from the top left. The numbers 0 and 5 lie outside that range
    // and fall back to the first corner.
    const CPoint expected[] = {{10, 40}, {10, 40}, {30, 40}, {30, 20}, {10, 20}, {10, 40}};
    EXPECT_EQ(icon.GetHandleCount(), 4);
    for (int handle = 0; handle <= 5; ++handle)
        EXPECT_EQ(icon.GetHandle(handle), expected[handle]) << handle;
}

}  // namespace
