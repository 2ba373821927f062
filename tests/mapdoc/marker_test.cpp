// Moving objects and their track points: the moving-object log, the
// framework archive form, the track text log, the time texts, labels and the
// order of the track.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "mapdoc/markericons.h"
#include "mapdoc/markerlog.h"
#include "mapdoc/markertime.h"
#include "mapdoc/movingobjects.h"
#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace {

// 139.41.30.5 and 35.39.29.1 in 1/100 arc-second.
constexpr int32_t kLon = 139 * 360000 + 41 * 6000 + 30 * 100 + 50;
// Degrees count 360000 units, minutes 6000 and seconds 100; the last part of the dotted form is
// tenths of a second, 10 units each, so .1 adds 10 here and .5 adds 50 above.
constexpr int32_t kLat = 35 * 360000 + 39 * 6000 + 29 * 100 + 10;
// 2000-01-02 10:05:00 in Tokyo (01:05:00 UTC).
constexpr Time32 kTen05 = 946775100;

// The hand-written log of one object "A" (phone "090", label "A(10:05)")
// with two points, the first stored highlighted (flags 0x2D), and one
// object "B" without anything.
std::string GoldenLog()
{
    // A point takes 20 bytes: x, y, positioning time and reception time at 4 bytes each, then two
    // 2-byte values, the second being the flags. 0x2D is 0x0D with the highlight bit 0x20.
    const std::string point1 = Le(kLon, 4) + Le(kLat, 4) + Le(kTen05, 4) + Le(kTen05 + 3, 4) + Le(0, 2) + Le(0x2D, 2);
    // A reception time of 0xFFFFFFFF comes back as the signed value -1, which stands for an
    // unknown time.
    const std::string point2 = Le(kLon + 100, 4) + Le(kLat, 4) + Le(kTen05 + 60, 4) + Le(0xFFFFFFFF, 4) + Le(0, 2) +
                               Le(0x03, 2);
    // After the object count, each object has three length-prefixed strings, the same 20 bytes as
    // a point, then its point count and points. The literals are split because "\x01A" would be
    // read as one hex escape. Object "B" is given its length, 4, because its two empty strings are
    // zero bytes at which a plain literal would end.
    return Le(2, 4) +
           // "A"
           "\x01" "A" "\x03" "090" "\x08" "A(10:05)" + Le(kLon + 100, 4) + Le(kLat, 4) + Le(kTen05 + 60, 4) +
           Le(kTen05 + 63, 4) + Le(0, 2) + Le(0x0B, 2) + Le(2, 4) + point1 + point2 +
           // "B"
           std::string("\x01" "B" "\x00" "\x00", 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(0, 2) +
           Le(0, 2) + Le(0, 4);
}

TEST(MovingObjectLog, GoldenBytesLoadAndStoreAgain)
{
    CArchive ar(CArchive::load, GoldenLog());
    CMarkerArray list;
    ReadMovingObjectLog(ar, &list);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(list.size(), 2u);
    const CMarker& a = *list[0];
    EXPECT_EQ(a.m_name, "A");
    EXPECT_EQ(a.m_phone, "090");
    EXPECT_EQ(a.m_x, kLon + 100);
    EXPECT_EQ(a.m_y, kLat);
    EXPECT_EQ(a.m_fixTime, kTen05 + 60);
    EXPECT_EQ(a.m_recvTime, kTen05 + 63);
    EXPECT_EQ(a.m_flags, 0x0B);
    EXPECT_EQ(a.m_selected, 0);
    // A position: the small disc of status 3 and the name with the reception time.
    EXPECT_EQ(a.m_hIcon, MarkerIcon(kIconUnitSmall + 3));
    // The comparison above would also hold if the icon table gave null on both sides, so the icon
    // itself is checked too.
    EXPECT_NE(a.m_hIcon, nullptr);
    // The stored text "A(10:05)" does not survive loading. The label is built again from the
    // reception time kTen05 + 63, which is 10:06:03 in Tokyo.
    EXPECT_EQ(a.m_label, "A(10:06)");
    ASSERT_EQ(a.GetDotCount(), 2);
    EXPECT_EQ(a.GetDot(0)->m_flags, 0x0D) << "the highlight is never kept";
    EXPECT_EQ(a.GetDot(0)->m_recvTime, kTen05 + 3);
    EXPECT_EQ(a.GetDot(1)->m_x, kLon + 100);
    EXPECT_EQ(a.GetDot(1)->m_recvTime, -1);
    // An index past the last point gives null instead of failing.
    EXPECT_EQ(a.GetDot(2), nullptr);
    const CMarker& b = *list[1];
    EXPECT_EQ(b.m_name, "B");
    EXPECT_EQ(b.m_hIcon, nullptr) << "no position, no icon";
    EXPECT_EQ(b.GetDotCount(), 0);
    // The log holds no ids, so the two objects must get different ones while they are being read.
    EXPECT_NE(a.m_id, b.m_id);

    // Stored again: the same bytes but the highlight, and the label as set.
    std::string expected = GoldenLog();
    // Both texts have 8 characters, so the length byte in front stays right and no later offset
    // moves.
    expected.replace(expected.find("A(10:05)"), 8, "A(10:06)");
    // Offset of the first point's flags: the object count (4), the three strings with their length
    // bytes (2, 4 and 9), four 4-byte values, two 2-byte ones, the point count (4), then 18 bytes
    // into the point: 61 in all.
    const size_t flagsAt = 4 + 2 + 4 + 9 + 4 * 4 + 2 + 2 + 4 + 18;
    // Guards the sum above: if the layout of the golden log changes, the test stops here instead
    // of patching the wrong bytes.
    ASSERT_EQ(expected.substr(flagsAt, 2), Le(0x2D, 2));
    expected.replace(flagsAt, 2, Le(0x0D, 2));
    EXPECT_EQ(MovingObjectLogBytes(list), expected);
}

TEST(MovingObjectLog, CountsAreBoundedByTheBytesThere)
{
    // The first damaged count is followed by two whole objects and still expects none, so the
    // count must be refused before any object is read. The point count claims 0x10000000 points
    // with bytes for two. In the last case the bytes FF FF FF announce a 4-byte string length,
    // which claims far more than the 30 bytes that follow.
    const struct {
        const char* name;
        std::string bytes;
        size_t whole;  // objects read before the damage
    } cases[] = {
        {"empty", "", 0},
        {"object count beyond the bytes", Le(0xFFFFFFFF, 4) + GoldenLog().substr(4), 0},
        {"point count beyond the bytes",
         Le(1, 4) + std::string("\x01" "A\x00\x00", 4) + std::string(20, '\0') + Le(0x10000000, 4) +
             std::string(40, '\0'),
         0},
        {"second object cut", GoldenLog().substr(0, GoldenLog().size() - 3), 1},
        {"string length beyond the bytes", Le(1, 4) + "\xFF\xFF\xFF" + Le(0x7FFFFFFF, 4) + std::string(30, '\0'), 0},
    };
    for (const auto& c : cases) {
        CMarkerArray list;
        // The list starts with one object, so a size of 0 after the throw shows that the reader
        // empties the list first.
        list.push_back(std::make_unique<CMarker>());
        CArchive ar(CArchive::load, c.bytes);
        EXPECT_THROW(ReadMovingObjectLog(ar, &list), CArchiveException) << c.name;
        // Objects read whole before the damage stay in the list despite the exception;
        // LoadMovingObjectLog is expected to keep them in the same way.
        EXPECT_EQ(list.size(), c.whole) << c.name;
    }
}

TEST(MovingObjectLog, FilesAreWrittenWholeAndADamagedOneIsSetAsideAndReported)
{
    TempFolder folder;
    RecordingUiServices ui;
    // From here to the end of the test, messages for the user land in ui.messages, where they can
    // be counted and read.
    ScopedUiServices scope(ui);
    const std::string path = folder.File("log2000_01_02.mbd");

    CMarkerArray list;
    {
        CArchive ar(CArchive::load, GoldenLog());
        ReadMovingObjectLog(ar, &list);
    }
    ASSERT_TRUE(StoreMovingObjectLog(path, list));
    CMarkerArray loaded;
    MovingObjectLogLoad result = LoadMovingObjectLog(path, &loaded);
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.damaged);
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(ui.messages.empty());

    // A failed write leaves the old file as it was.
    const std::string before = MovingObjectLogBytes(list);
    // Returning false makes that step fail. Here it is the rename, the step that would put the new
    // file in the old one's place.
    SetFileStepHook([](FileStep step, const std::string&) { return step != FileStep::Rename; });
    // One object fewer makes the new content differ from the old. Without this, an overwritten
    // file would hold the same bytes and the check below could not tell.
    list.pop_back();
    EXPECT_FALSE(StoreMovingObjectLog(path, list));
    // The hook outlives the failed call, so it is taken out before the writes below, which have to
    // succeed.
    SetFileStepHook(nullptr);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, &bytes));
    EXPECT_EQ(bytes, before);

    // A missing file: nothing, no message.
    result = LoadMovingObjectLog(folder.File("none.mbd"), &loaded);
    EXPECT_FALSE(result.opened);
    // The list still held the two objects of the earlier load, so a missing file must also empty
    // it.
    EXPECT_TRUE(loaded.empty());

    // Cut in its second object, or with bytes after the last: the whole
    // objects stay, the file is moved aside and the user told.
    for (const std::string& damaged : {before.substr(0, before.size() - 3), before + "x"}) {
        // Each round needs a fresh file, as the load of the round before has moved the damaged one
        // away.
        ASSERT_TRUE(WriteFileAtomic(path, damaged));
        ui.messages.clear();
        result = LoadMovingObjectLog(path, &loaded);
        EXPECT_TRUE(result.damaged);
        // The cut file is shorter than the good one and keeps one whole object; the file with an
        // extra byte is longer and keeps both.
        EXPECT_EQ(loaded.size(), damaged.size() < before.size() ? 1u : 2u);
        EXPECT_FALSE(std::filesystem::exists(path)) << "no later write can replace it";
        ASSERT_FALSE(result.aside.empty());
        ASSERT_TRUE(ReadWholeFile(result.aside, &bytes));
        // The file set aside is moved as it was, not rewritten from the objects that could be
        // read.
        EXPECT_EQ(bytes, damaged);
        ASSERT_EQ(ui.messages.size(), 1u);
        // The message text is in code page 932 while paths are UTF-8, so the path is converted
        // before it is searched for.
        EXPECT_NE(ui.messages[0].text.find(Utf8ToCp932(result.aside)), std::string::npos);
        std::filesystem::remove(result.aside);
    }
}

TEST(MarkerArchive, FrameworkFormIsLabelPositionAndPoints)
{
    CMarker marker;
    // This name must turn up neither in the stored bytes nor in the marker loaded from them: the
    // archive form leaves it out.
    marker.m_name = "never";
    marker.m_label = "L";
    marker.m_x = -2;
    marker.m_y = 3;
    marker.m_fixTime = 7;
    marker.m_flags = 0x0B;
    // Copies the marker's present position, times and flags into a point of the track; later
    // changes to the marker do not touch that point.
    marker.AddCurrentAsDot();
    marker.GetDot(0)->m_flags |= kDotHighlighted;
    CArchive ar(CArchive::store);
    marker.Serialize(ar);
    // Label, x, y and point count, then the point in its 20 bytes. The coordinate -2 is stored as
    // 0xFFFFFFFE, and storing keeps the highlight: 0x0B with 0x20 gives 0x2B.
    const std::string golden = "\x01" "L" + Le(0xFFFFFFFE, 4) + Le(3, 4) + Le(1, 4) + Le(0xFFFFFFFE, 4) + Le(3, 4) +
                               Le(7, 4) + Le(0, 4) + Le(0, 2) + Le(0x2B, 2);
    EXPECT_EQ(ar.Data(), golden);

    CArchive in(CArchive::load, golden);
    CMarker loaded;
    loaded.Serialize(in);
    EXPECT_EQ(loaded.m_label, "L");
    EXPECT_EQ(loaded.m_x, -2);
    ASSERT_EQ(loaded.GetDotCount(), 1);
    // Loading drops the highlight, 0x2B to 0x0B, just as the moving-object log does.
    EXPECT_EQ(loaded.GetDot(0)->m_flags, 0x0B);
    EXPECT_EQ(loaded.m_name, "");

    // The first text has a point count of -1 when read as signed; the second promises two points
    // but has the 20 bytes of one.
    for (const std::string& bad : {"\x01" "L" + Le(0, 8) + Le(0xFFFFFFFF, 4), "\x01" "L" + Le(0, 8) + Le(2, 4) +
                                                                                  std::string(20, '\0')}) {
        CArchive damaged(CArchive::load, bad);
        CMarker other;
        EXPECT_THROW(other.Serialize(damaged), CArchiveException);
    }

    // Both classes are known by name to the archive.
    CArchive objects(CArchive::store);
    objects.WriteObject(&marker);
    CArchive back(CArchive::load, objects.Data());
    // ReadObject creates the object from the class recorded in the archive, and the caller owns
    // it, hence the unique_ptr.
    std::unique_ptr<CObject> object(back.ReadObject(RUNTIME_CLASS(CMarker)));
    ASSERT_NE(dynamic_cast<CMarker*>(object.get()), nullptr);
    EXPECT_EQ(static_cast<CMarker*>(object.get())->GetDotCount(), 1);
    EXPECT_NE(CRuntimeClass::FromName("CDot"), nullptr);
}

TEST(TrackTextLog, LinesWrittenByHand)
{
    // The log writes local times, so the zone is pinned to keep the expected texts the same on
    // every machine.
    ScopedEnv tz("TZ", "Asia/Tokyo");
    CMarker marker;
    marker.m_name = CP932("車1");
    marker.m_phone = "090";
    marker.m_x = kLon;
    marker.m_y = kLat;
    marker.m_flags = 0x0B;
    marker.m_fixTime = kTen05;
    marker.AddCurrentAsDot();
    // West and south: negative parts; no time.
    marker.m_x = -1234567;
    // -50 units are minus five tenths of a second. The larger parts are zero and the sign shows in
    // the last part alone: "0.00.00.-5".
    marker.m_y = -50;
    // The low three bits are written as the status number and bit 0x08 as the second T or F, so
    // 0x06 becomes 6 and F.
    marker.m_flags = 0x06;
    marker.m_fixTime = -1;
    // 3661 seconds are 1:01:01, so 10:05:00 becomes 11:06:01 in the expected line.
    marker.m_recvTime = kTen05 + 3661;
    marker.AddCurrentAsDot();
    // The epoch is "no time" in the text log.
    marker.m_x = marker.m_y = 0;
    marker.m_fixTime = 0;
    marker.m_recvTime = 0;
    // The highlight bit 0x20 leaves no trace in the text: 0x28 is written as status 0 with T for
    // bit 0x08.
    marker.m_flags = 0x28;
    marker.AddCurrentAsDot();

    std::string text;
    marker.ExportTextLog(text);
    // -1 sorts first, then 0, then the time.
    const std::string name = "\x8E\xD4" "1";
    // Line numbers follow the sorted track, not the order of adding. Each part of a coordinate is
    // cut toward zero and has its own sign: -1234567 gives -3 degrees, -25 minutes, -45 seconds
    // and -6 tenths, and the remaining -7 units are dropped.
    EXPECT_EQ(text,
              "1,\"-3.-25.-45.-6\",\"0.00.00.-5\",6,\"" + name +
                  "\",T,F,0,\"1#--:--\",0/0/0_0:0:0,2000/1/2_11:06:01,\"090\"\r\n"
                  "2,\"0.00.00.0\",\"0.00.00.0\",0,\"" + name + "\",T,T,0,\"2#--:--\",0/0/0_0:0:0,0/0/0_0:0:0,\"090\"\r\n"
                  "3,\"139.41.30.5\",\"35.39.29.1\",3,\"" + name +
                  "\",T,T,0,\"3#10:05\",2000/1/2_10:05:00,0/0/0_0:0:0,\"090\"\r\n");

    CMarker none;
    std::string empty;
    none.ExportTextLog(empty);
    EXPECT_EQ(empty, "");

    CMarkerArray list;
    list.push_back(std::make_unique<CMarker>());
    list.push_back(std::make_unique<CMarker>());
    list[1]->m_name = "B";
    list[1]->AddCurrentAsDot();
    // The object without points adds no line, and numbering starts at 1 for the object that has
    // one.
    EXPECT_EQ(TrackTextLogBytes(list),
              "1,\"0.00.00.0\",\"0.00.00.0\",0,\"B\",T,F,0,\"1#--:--\",0/0/0_0:0:0,0/0/0_0:0:0,\"\"\r\n");
}

TEST(TrackTextLog, ReadingLinesIntoTheLatestPosition)
{
    ScopedEnv tz("TZ", "Asia/Tokyo");
    const std::string text =
        "\"1\",\"139.41.30.5\",\"35.39.29.1\",\"3\",\"A\",\"T\",\"t\",\"0\",\"1#10:05\",\"2000/1/2_10:05:00\","
        "\"0/0/0_0:0:0\",\"090\"\r\n"
        "2 , 1.2.3.4 , -0.-30.0.0 , 32 , B , x , F , 0 , , 2038/1/19_12:14:08 , 1969/12/31_1:0:0 , 080,tail\n"
        "\r\n"
        "junk";
    // The first line is quoted throughout and ends in CR LF; the second has bare fields with
    // blanks around them and ends in LF. The reader has to take both.
    CArchive ar(CArchive::load, text);
    CMarker marker;
    marker.m_tag = 5;
    ASSERT_EQ(marker.ReadTextLogLine(ar), 0);
    EXPECT_EQ(marker.m_x, kLon);
    EXPECT_EQ(marker.m_y, kLat);
    // Status 3 plus 0x08 for the seventh field, which is a small "t" here: the letter counts in
    // either case.
    EXPECT_EQ(marker.m_flags, 0x0B);
    EXPECT_EQ(marker.m_name, "A");
    EXPECT_EQ(marker.m_fixTime, kTen05);
    // The all-zero text reads as 0, so an unknown time of -1 that was exported comes back as 0.
    EXPECT_EQ(marker.m_recvTime, 0);
    EXPECT_EQ(marker.m_phone, "090");
    EXPECT_EQ(marker.m_tag, 5) << "not read";

    ASSERT_EQ(marker.ReadTextLogLine(ar), 0);
    EXPECT_EQ(marker.m_x, 1 * 360000 + 2 * 6000 + 3 * 100 + 40);
    // Every part has its own sign: "-0" adds nothing and "-30" minutes make -180000.
    EXPECT_EQ(marker.m_y, -30 * 6000);
    EXPECT_EQ(marker.m_flags, 0x00) << "no highlight from a file";
    EXPECT_EQ(marker.m_name, "B");
    // 12:14:08 in Tokyo is 03:14:08 UTC, one second after the last moment a signed 32-bit time can
    // hold.
    EXPECT_EQ(marker.m_fixTime, -1) << "past 2038";
    EXPECT_EQ(marker.m_recvTime, -1) << "before 1970";
    // The blank before the value is trimmed and the extra field "tail" after the twelfth is
    // ignored.
    EXPECT_EQ(marker.m_phone, "080");

    // An empty line reads as nothing; the last line without its end is read.
    ASSERT_EQ(marker.ReadTextLogLine(ar), 0);
    // An empty line still counts as read, and it resets what the line before had left in the
    // marker.
    EXPECT_EQ(marker.m_x, 0);
    EXPECT_EQ(marker.m_name, "");
    ASSERT_EQ(marker.ReadTextLogLine(ar), 0);
    EXPECT_EQ(marker.m_phone, "");
    EXPECT_EQ(marker.ReadTextLogLine(ar), -1);
    // Asking again at the end of the text gives -1 once more instead of an exception.
    EXPECT_EQ(marker.ReadTextLogLine(ar), -1);
}

TEST(TrackTextLog, WrittenLinesReadBack)
{
    ScopedEnv tz("TZ", "Europe/Berlin");
    CMarker marker;
    marker.m_name = "N";
    marker.m_phone = "P";
    marker.m_x = 123456789;
    // A multiple of 10 units comes back unchanged, unlike the x above, whose last 9 units are
    // finer than a tenth of a second.
    marker.m_y = 12836910;
    marker.m_flags = 0x0D;
    marker.m_fixTime = 1000000000;  // seconds, not tenths: the text keeps them
    marker.m_recvTime = 1000000007;
    marker.AddCurrentAsDot();
    std::string text;
    marker.ExportTextLog(text);
    CArchive ar(CArchive::load, text);
    CMarker back;
    ASSERT_EQ(back.ReadTextLogLine(ar), 0);
    EXPECT_EQ(back.m_x, 123456780) << "tenths of a second";
    EXPECT_EQ(back.m_y, 12836910);
    EXPECT_EQ(back.m_flags, 0x0D);
    EXPECT_EQ(back.m_fixTime, 1000000000);
    EXPECT_EQ(back.m_recvTime, 1000000007);
    EXPECT_EQ(back.m_name, "N");
    EXPECT_EQ(back.m_phone, "P");
}

TEST(MarkerTime, TextsInThePinnedZone)
{
    // The two texts treat 0 differently: the clock shows it as a real time, 09:00 in Tokyo, while
    // the date form writes zeros as for no time. Negative times count as unknown in both. The
    // Berlin case needs summer time: 01:46:40 UTC is 03:46:40 there.
    const struct {
        const char* tz;
        Time32 t;
        const char* clock;
        const char* date;
    } cases[] = {
        {"Asia/Tokyo", kTen05, "10:05", "2000/1/2_10:05:00"},
        {"UTC", kTen05, "01:05", "2000/1/2_1:05:00"},
        {"Asia/Tokyo", 0, "09:00", "0/0/0_0:0:0"},
        {"UTC", 0, "00:00", "0/0/0_0:0:0"},
        {"America/New_York", 0, "19:00", "0/0/0_0:0:0"},
        {"Asia/Tokyo", -1, "--:--", "0/0/0_0:0:0"},
        {"Asia/Tokyo", -3600, "--:--", "0/0/0_0:0:0"},
        {"Asia/Tokyo", INT32_MIN, "--:--", "0/0/0_0:0:0"},
        {"UTC", INT32_MAX, "03:14", "2038/1/19_3:14:07"},
        {"Europe/Berlin", 1000000000, "03:46", "2001/9/9_3:46:40"},
    };
    for (const auto& c : cases) {
        ScopedEnv tz("TZ", c.tz);
        EXPECT_EQ(MarkerClockText(c.t), c.clock) << c.tz << " " << c.t;
        EXPECT_EQ(MarkerDateTimeText(c.t), c.date) << c.tz << " " << c.t;
    }
}

TEST(Marker, LabelsOfSetPosition)
{
    ScopedEnv tz("TZ", "Asia/Tokyo");
    const CIcon* icon = MarkerIcon(kIconUnitLarge);
    ASSERT_NE(icon, nullptr);
    CMarker marker;
    marker.m_name = "A";
    const std::string own = "A", other = "A(09:00)", empty;
    const struct {
        const char* name;
        Time32 recv;
        // A pointer, because no text (null) and an empty text are separate cases.
        const std::string* text;
        const char* label;
    } cases[] = {
        {"own name, received", kTen05, &own, "A(10:05)"},
        {"own name, never received", 0, &own, "A"},
        {"own name, reception time unknown", -1, &own, "A(--:--)"},
        {"another text", kTen05, &other, "A(09:00)"},
        {"no text", kTen05, nullptr, ""},
        {"empty text", kTen05, &empty, ""},
    };
    for (const auto& c : cases) {
        marker.m_recvTime = c.recv;
        // When the given text equals the marker's name, the reception time is added in brackets,
        // unless it is 0. Other texts become the label unchanged, so "A(09:00)" keeps its old
        // time.
        marker.SetPosition(c.text, icon, 5, 6);
        EXPECT_EQ(marker.m_label, c.label) << c.name;
        EXPECT_EQ(marker.m_x, 5);
        EXPECT_EQ(marker.m_y, 6);
        EXPECT_EQ(marker.m_hIcon, icon);
    }
    // The empty own name with a time is not "no name".
    CMarker unnamed;
    unnamed.m_recvTime = kTen05;
    unnamed.SetPosition(&empty, nullptr, 0, 0);
    // Here the empty text equals the empty name and gets the time, while the same empty text on
    // the marker named "A" gave an empty label.
    EXPECT_EQ(unnamed.m_label, "(10:05)");

    // Cleared: nothing of it is left to draw.
    ClearMarker(marker);
    EXPECT_EQ(marker.m_name, "");
    EXPECT_EQ(marker.m_label, "");
    EXPECT_EQ(marker.m_hIcon, nullptr);
    EXPECT_EQ(marker.m_x, 0);
    EXPECT_EQ(marker.m_y, 0);
}

TEST(Marker, TrackKeepsPositioningTimeOrder)
{
    CMarker marker;
    // The x value serves as a tag, so the final order can be read from the points.
    auto add = [&](Time32 t, int32_t x) {
        marker.m_fixTime = t;
        marker.m_x = x;
        marker.AddCurrentAsDot();
    };
    add(10, 1);
    add(30, 2);
    add(20, 3);
    add(20, 4);   // equal times: after the earlier one
    add(-5, 5);   // signed: before everything
    add(30, 6);
    // The times in this order are -5, 10, 20, 20, 30, 30; points with equal times stay in the
    // order they were added.
    const int expected[] = {5, 1, 3, 4, 2, 6};
    ASSERT_EQ(marker.GetDotCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(marker.GetDot(i)->m_x, expected[i]) << i;

    // A loaded track out of order: before the first later point.
    CArchive ar(CArchive::load, std::string(1, '\0') + Le(0, 8) + Le(2, 4) + Le(1, 8) + Le(50, 4) + Le(0, 8) + Le(2, 8) +
                                    Le(10, 4) + Le(0, 8));
    // The archive holds an empty label, then point 1 at time 50 and point 2 at time 10. Loading
    // keeps that order and does not sort.
    CMarker loaded;
    loaded.Serialize(ar);
    loaded.m_fixTime = 20;
    loaded.m_x = 3;
    loaded.AddCurrentAsDot();
    ASSERT_EQ(loaded.GetDotCount(), 3);
    // Time 20 goes before the first later point, the one at 50, and so to the front. A search from
    // the end would have put it behind the point at 10.
    EXPECT_EQ(loaded.GetDot(0)->m_x, 3);
    EXPECT_EQ(loaded.GetDot(1)->m_x, 1);

    marker.RemoveAllDots();
    EXPECT_EQ(marker.GetDotCount(), 0);
    EXPECT_EQ(marker.GetDot(0), nullptr);
}

}  // namespace
