// The antenna assessment's record texts, its scoring, its report lines and
// the weather maps' colours.
#include <gtest/gtest.h>

#include "mapdoc/antennarecords.h"
#include "mapengine/geodesy.h"
#include "platform/text/cp932.h"

namespace {

// Checks how antenna assessment data turns into text and scores and back. Station records are
// written as a note of colon-separated lines; EvaluateStations takes such notes with their places,
// scores them against a point and returns sorted lines, and ReportLines sets such lines between
// headings and measured values. The weather part turns map colours into region names. U converts
// the UTF-8 literals to CP932, which matters because field widths are counted in bytes there, two
// for a kanji.
std::string U(const std::string& utf8) { return Utf8ToCp932(utf8); }

// The number format depends on the record's place: places 0 and 1 use one decimal, 2 and 3 three,
// 4 and 5 five, 6 and 7 seven. A set polarisation is written as the place counted from 1, so
// record 4 gives 5 and record 7 gives 8.
TEST(AntennaRecords, StationNoteIsWrittenWithItsRecordsFormats)
{
    StationRecords records;
    records[0] = {"NHK", "1", 500, 1000, false, 1200};
    records[4] = {U("民放"), "25", 12.5, 3, true, 7};
    records[7] = {"X", "62", 1, 0.5, true, 0};
    const std::string note = StationNoteText(records);
    const std::string expected = "NHK:1:  500.0: 1000.0:0:1200\r\n"
                                 "::    0.0:    0.0:0:0\r\n"
                                 "::  0.000:  0.000:0:0\r\n"
                                 "::  0.000:  0.000:0:0\r\n" +
                                 U("民放") + ":25:12.50000:3.00000:5:7\r\n"
                                 "::0.00000:0.00000:0:0\r\n"
                                 "::0.0000000:0.0000000:0:0\r\n"
                                 "X:62:1.0000000:0.5000000:8:0\r\n";
    EXPECT_EQ(note, expected);
    const StationRecords back = ReadStationNote(note);
    EXPECT_EQ(back[4].system, U("民放"));
    EXPECT_TRUE(back[4].polarised) << "5 reads as set";
    EXPECT_DOUBLE_EQ(back[4].height, 12.5);
    EXPECT_FALSE(back[1].polarised);
    EXPECT_EQ(back[0].households, 1200);
    // Missing fields read as empty, missing numbers as 0.
    const StationRecords bad = ReadStationNote("A:B:xx");
    // The text before the bad number is still kept, so one broken field does not discard its line.
    EXPECT_EQ(bad[0].system, "A");
    EXPECT_EQ(bad[0].height, 0);
    EXPECT_EQ(bad[7].system, "");
}

// The point text holds direction, adjacency, environment, best and ignoreHeight in that order.
TEST(AntennaRecords, PointTextAndMeasuredNote)
{
    EXPECT_EQ(PointText({350, 2, 4, true, false}), "350:2:4:1:0");
    // The 7 in the fourth field shows that a flag other than 0 or 1 still reads as set.
    const PointSettings s = ReadPointText("10:1:3:7:0");
    EXPECT_EQ(s.direction, 10);
    EXPECT_EQ(s.adjacency, 1);
    EXPECT_EQ(s.environment, 3);
    EXPECT_TRUE(s.best);
    EXPECT_FALSE(s.ignoreHeight);
    MeasuredRows rows;
    // 62.25 has an exact binary value halfway between two tenths; the note shows 62.2, so reading
    // it back gives 62.2 and not the stored level.
    rows[0] = {"NHK", "1", 62.25f};
    const std::string note = MeasuredNoteText(rows);
    EXPECT_EQ(note.substr(0, 22), "NHK:1: 62.2\r\n::  0.0\r\n");
    EXPECT_FLOAT_EQ(ReadMeasuredNote(note)[0].level, 62.2f);
    EXPECT_TRUE(IsFieldText(U("ＮＨＫ総合")));
    // A colon separates fields and a line break ends a record, so a name holding either would
    // shift what is read back.
    EXPECT_FALSE(IsFieldText("a:b"));
    EXPECT_FALSE(IsFieldText("a\r\n"));
}

TEST(AntennaScoring, FactorsAndScoresOfTheCases)
{
    // The expected scores follow erp * (height / 1000) * direction factor * condition factors /
    // distance squared. The first row gives 1000 * 0.5 * 0.8 / 100 = 4.0, with 0.8 for the 20
    // degree angle. The steps belong to the wider angle: 14.9 still counts 1.0, while 15 counts
    // 0.8, 30 counts 0.6 and 45 counts 0.1. A set best flag puts the direction factor at 1.0, and
    // ignoreHeight does the same for the height.
    struct Row {
        const char* name;
        double height, erp, distance, bearing;
        PointSettings settings;
        double score;  // -1: not scored
    } rows[] = {
        {"10 km at bearing 20", 500, 1000, 10, 20, {0, 0, 0, false, false}, 4.0},
        {"bearing 350, direction 10", 500, 1000, 10, 350, {10, 0, 0, false, false}, 4.0},
        {"angle exactly 15", 500, 1000, 10, 15, {0, 0, 0, false, false}, 4.0},
        {"angle 14.9", 500, 1000, 10, 14.9, {0, 0, 0, false, false}, 5.0},
        {"angle exactly 30", 500, 1000, 10, 30, {0, 0, 0, false, false}, 3.0},
        {"angle exactly 45", 500, 1000, 10, 45, {0, 0, 0, false, false}, 0.5},
        {"behind", 500, 1000, 10, 180, {0, 0, 0, false, false}, 0.5},
        {"best direction", 500, 1000, 10, 180, {0, 0, 0, true, false}, 5.0},
        {"ignore height at 2000 m", 2000, 1000, 10, 0, {0, 0, 0, false, true}, 10.0},
        {"height counted at 2000 m", 2000, 1000, 10, 0, {0, 0, 0, false, false}, 20.0},
        {"conditions 1 and 4", 1000, 1000, 10, 0, {0, 1, 4, false, false}, 0.8},
        {"conditions 2 and 3", 1000, 1000, 10, 0, {0, 2, 3, false, false}, 1.8},
        {"condition outside the list", 1000, 1000, 10, 0, {0, 7, -1, false, false}, 10.0},
        {"at 200.0 km", 500, 1e9, 200.0, 0, {0, 0, 0, false, false}, -1},
        {"at 199.9 km", 500, 1e6, 199.9, 0, {0, 0, 0, false, false}, 1e6 * 0.5 / (199.9 * 199.9)},
        {"at the point", 500, 1000, 0, 0, {0, 0, 0, false, false}, -1},
    };
    for (const Row& r : rows) {
        const StationRecord first{"NHK", "1", r.height, r.erp, false, 0};
        EXPECT_NEAR(StationScore(first, r.distance, r.bearing, r.settings), r.score, 1e-9) << r.name;
    }
    // Without a first system name the station is not scored, though its height and power are
    // valid.
    EXPECT_EQ(StationScore({"", "1", 500, 1000, false, 0}, 10, 0, {}), -1) << "no first system";
    // The short way round north counts: 350 and 10 differ by 340 one way and 20 the other, in
    // either order.
    EXPECT_EQ(AngleBetween(350, 10), 20);
    EXPECT_EQ(AngleBetween(10, 350), 20);
    EXPECT_EQ(DirectionFactor(44.99), 0.6);
    EXPECT_EQ(ConditionFactor(0), 1.0);
    EXPECT_EQ(ConditionFactor(3), 0.3);
}

TEST(AntennaScoring, EvaluationListsInDescendingTextOrderWithoutFarAndWeakStations)
{
    // Coordinates are in 1/100 arc-second, so 360000 is a degree and 6000 a minute.
    const CPoint point{139 * 360000, 35 * 360000};
    auto note = [](double erp) { return "NHK:1:500.0:" + std::to_string(erp) + ":0:0\r\n"; };
    // The integers serve as identities; their addresses come back in item and show which station
    // made a line.
    int a = 0, b = 0, c = 0, d = 0, e = 0;
    const std::vector<StationPlace> stations = {
        {U("東京"), {point.x, point.y + 6000 * 6}, note(1000), &a},        // about 11 km north
        {U("横浜"), {point.x, point.y + 6000 * 3}, note(1000), &b},        // about 5.6 km north
        {U("遠方"), {point.x, point.y + 360000 * 2}, note(1e9), &c},       // 222 km
        {U("弱い"), {point.x, point.y + 6000 * 30}, note(10), &d},         // weak
        {U("同地点"), point, note(1000), &e},                               // at the point
        {"", {point.x, point.y + 6000}, "::500.0:1000.0:0:0\r\n", nullptr},  // no system
    };
    // The stations lie due north or at the point itself, so with direction 0 the order depends on
    // distance and power alone.
    const std::vector<EvaluatedLine> lines = EvaluateStations(point, {0, 0, 0, false, false}, stations);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].item, &b);
    EXPECT_EQ(lines[1].item, &a);
    double bearing = 0;
    // With 1000 * 0.5 = 500 above the squared distance, 5.6 km scores about 16 and 11 km about 4,
    // which puts the nearer station first.
    const double distance = GeoDistance(point.x, point.y, point.x, point.y + 6000 * 3, &bearing);
    EXPECT_EQ(lines[0].text, StationLineText(500 / (distance * distance), bearing, distance, U("横浜")));
    EXPECT_EQ(StationLineText(4.0, 20, 10.0, U("局")), U("     4.0  20ﾟ     10.0km 局"));

    // Descending text order, as the list compares lines.
    std::vector<EvaluatedLine> sorted;
    // The padding makes text order agree with number order, since a blank sorts before a digit: "
    // 10.0" comes before "    9.5". Equal texts are both kept.
    for (const char* t : {"   10.0", "    9.5", "   12.0", "    9.5"})
        InsertDescending(&sorted, {t, 0, nullptr});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].text, "   12.0");
    EXPECT_EQ(sorted[1].text, "   10.0");
    EXPECT_EQ(sorted[3].text, "    9.5");
}

TEST(AntennaReport, LinesAsTheReportWritesThem)
{
    // The name stays empty here, which brings out the placeholder in the name line.
    ReportInput in;
    in.direction = 45;
    in.adjacencyText = U("直視可能");
    in.environmentText = U("近くに高圧線");
    in.best = false;
    in.ignoreHeight = true;
    in.stationLines = {U("     4.0  20ﾟ     10.0km 局")};
    in.measured[0] = {"NHK", "1", 62.25f};
    in.measured[2] = {U("ＮＨＫ教育テレビ"), "12345", 5.0f};  // 16 bytes cut to 8, 5 to 4
    // A row with level 0.0 is still printed, while the unset row 1 leaves no line.
    in.measured[3] = {U("民放ab"), "1", 0.0f};                // fits: padded
    const std::vector<std::string> expected = {
        U("設置事前評価レポート"),
        "==========================================",
        " ",
        U("ポイント名称: *名称未設定"),
        U("　　設置方向: 45ﾟ"),
        U("　　隣接条件: 直視可能"),
        U("　　環境条件: 近くに高圧線"),
        U("　　評価条件: 指定方向で評価/高度を無視"),
        " ",
        U("評価結果"),
        "------------------------------------------",
        U(" 評価値 :　距　離　: 名　　　称"),
        "--------:----------:--------------",
        U("     4.0  20ﾟ     10.0km 局"),
        " ",
        U("測定結果"),
        U("系　　統: CH :値"),
        "--------:----:-------",
        "NHK     :1   :62.2dB",
        U("ＮＨＫ教") + ":1234: 5.0dB",
        U("民放ab") + "  :1   : 0.0dB",
    };
    EXPECT_EQ(ReportLines(in), expected);
    in.name = U("屋上");
    in.best = true;
    in.ignoreHeight = false;
    const std::vector<std::string> named = ReportLines(in);
    EXPECT_EQ(named[3], U("ポイント名称: 屋上"));
    EXPECT_EQ(named[7], U("　　評価条件: 最適方向で評価/高度を考慮する"));
    // Five bytes would end on the first half of the third character, so that byte gives way to a
    // blank.
    EXPECT_EQ(FixedField(U("あいう") + "x", 5), U("あい") + " ") << "never half a character";
}

TEST(AntennaWeather, ColoursAndTheNinePixels)
{
    // A COLORREF holds red in its low byte: 0x0000FF is red, 0x00FFFF yellow and 0xFF0000 blue.
    // Unlisted colours, black included, fall to the ordinary region.
    EXPECT_EQ(SnowText(0x0000FF), U("多雪地域(年間平均積雪量 100cm以上)"));
    EXPECT_EQ(SnowText(0x00FFFF), U("B地域(年間平均積雪量 60～100cm)"));
    EXPECT_EQ(SnowText(0xFF0000), U("A地域(年間平均積雪量 30～60cm)"));
    EXPECT_EQ(SnowText(0x123456), U("一般地域(年間平均積雪量 0～30cm)"));
    EXPECT_EQ(SnowText(0), U("一般地域(年間平均積雪量 0～30cm)"));
    EXPECT_EQ(ColdText(0x0000FF), U("寒冷地域"));
    EXPECT_EQ(ColdText(0x00FF00), U("準寒冷地域"));
    EXPECT_EQ(ColdText(0xFFFFFF), U("一般地域"));
    std::vector<std::pair<int, int>> read;
    // The reader notes each offset it is asked for, so the test can check the order of reading as
    // well as the colour.
    auto blackButRight = [&](int dx, int dy) -> COLORREF {
        read.push_back({dx, dy});
        return dx == 1 && dy == 0 ? 0x00FFFF : 0;
    };
    EXPECT_EQ(FirstNonBlack(blackButRight), 0x00FFFFu);
    // The centre comes first, then the neighbours row by row from the top left. Reading stops at
    // the first colour that is not black, so the three pixels with dy 1 are never asked for.
    EXPECT_EQ(read, (std::vector<std::pair<int, int>>{{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}}));
    // With nine black pixels the result is 0, which SnowText takes as the ordinary region.
    EXPECT_EQ(FirstNonBlack([](int, int) -> COLORREF { return 0; }), 0u);
}

}  // namespace
