// Records, scoring and report of the antenna installation assessment.
#include "mapdoc/antennarecords.h"

#include <cmath>

#include "mapdoc/tables/fieldreader.h"
#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/text/cp932.h"
#include "platform/text/mbcs.h"

// An item's position here is the index stored in PointSettings and used to look up
// kConditionFactors, so both lists must stay in step with that table.
const char* const kAdjacencyTexts[5] = {"直視可能", "同じ高さの隣接屋根", "同じ高さの電話線・電力線",
                                        "１階高い隣接屋根", "２階以上高い隣接屋根"};
const char* const kEnvironmentTexts[5] = {"平坦", "遠くに高層建築・丘陵", "近くに高圧線", "近くに高層建築",
                                          "近くの丘陵・傾斜地の陰"};

namespace {

// One table serves both lists, and StationScore multiplies the two factors: environment 2 with
// adjacency 1 gives 0.6 * 0.8 = 0.48.
constexpr double kConditionFactors[5] = {1.0, 0.8, 0.6, 0.3, 0.1};

}  // namespace

// The fields carry no names, so the reads must keep the order StationNoteText writes, and a record
// is known only by its position.
StationRecords ReadStationNote(const std::string& note)
{
    StationRecords records;
    CFieldReader reader(note);
    for (StationRecord& r : records) {
        r.system = reader.NextField();
        r.ch = reader.NextField();
        r.height = reader.NextDouble();
        r.erp = reader.NextDouble();
        r.polarised = reader.NextInt() != 0;
        r.households = reader.NextInt();
    }
    return records;
}

// Writes all eight rows, empty ones too, so that positions survive. The texts go in unescaped: a
// ":" or line break in system or ch would shift the fields after it, which IsFieldText lets a
// caller rule out beforehand.
std::string StationNoteText(const StationRecords& records)
{
    // One format for each pair of rows, with 1, 3, 5 and 7 decimals. The index i / 2 fits exactly
    // eight records; a longer StationRecords would run past the end.
    static const char* const kFormats[4] = {"%s:%s:%7.1f:%7.1f:%d:%d\r\n", "%s:%s:%7.3f:%7.3f:%d:%d\r\n",
                                            "%s:%s:%7.5f:%7.5f:%d:%d\r\n", "%s:%s:%7.7f:%7.7f:%d:%d\r\n"};
    std::string note;
    for (size_t i = 0; i < records.size(); ++i) {
        const StationRecord& r = records[i];
        // A polarised row is written as its own number, 1 to 8, and others as 0; ReadStationNote
        // tests only for non-zero.
        const int polarisation = r.polarised ? static_cast<int>(i) + 1 : 0;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        note += CFormat(kFormats[i / 2], r.system.c_str(), r.ch.c_str(), r.height, r.erp, polarisation, r.households);
#pragma GCC diagnostic pop
    }
    return note;
}

PointSettings ReadPointText(const std::string& text)
{
    CFieldReader reader(text);
    PointSettings s;
    s.direction = reader.NextInt();
    s.adjacency = reader.NextInt();
    s.environment = reader.NextInt();
    s.best = reader.NextInt() != 0;
    s.ignoreHeight = reader.NextInt() != 0;
    return s;
}

// The order must match ReadPointText: direction 90, adjacency 1, environment 0, best direction,
// height counted gives "90:1:0:1:0".
std::string PointText(const PointSettings& s)
{
    return CFormat("%d:%d:%d:%d:%d", s.direction, s.adjacency, s.environment, s.best ? 1 : 0, s.ignoreHeight ? 1 : 0);
}

MeasuredRows ReadMeasuredNote(const std::string& note)
{
    MeasuredRows rows;
    CFieldReader reader(note);
    for (MeasuredRow& r : rows) {
        r.system = reader.NextField();
        r.ch = reader.NextField();
        r.level = static_cast<float>(reader.NextDouble());
    }
    return rows;
}

// Only one decimal is kept, so a level of 43.26 reads back as 43.3.
std::string MeasuredNoteText(const MeasuredRows& rows)
{
    std::string note;
    for (const MeasuredRow& r : rows)
        note += CFormat("%s:%s:%5.1f\r\n", r.system.c_str(), r.ch.c_str(), static_cast<double>(r.level));
    return note;
}

bool IsFieldText(const std::string& text) { return text.find_first_of(":\r\n") == std::string::npos; }

double ConditionFactor(int index)
{
    if (index < 0 || index >= 5)
        return 1.0;
    return kConditionFactors[index];
}

// The limits belong to the next step: exactly 15 degrees gives 0.8, and 45 or more gives 0.1.
double DirectionFactor(double angle)
{
    if (angle < 15)
        return 1.0;
    if (angle < 30)
        return 0.8;
    if (angle < 45)
        return 0.6;
    return 0.1;
}

double AngleBetween(double bearing, int direction)
{
    // Takes the shorter way round: bearing 350 and direction 10 differ by 340, which becomes 20.
    // The result stays within 0 to 180 only while the inputs differ by at most 360.
    double d = std::fabs(bearing - direction);
    if (d > 180)
        d = 360 - d;
    return d;
}

void InsertDescending(std::vector<EvaluatedLine>* lines, EvaluatedLine line)
{
    auto at = lines->begin();
    // Passes equal texts as well, so lines that compare equal keep the order in which they were
    // inserted.
    while (at != lines->end() && !(at->text < line.text))
        ++at;
    lines->insert(at, std::move(line));
}

// The score falls with the square of the distance. At 50 km, with erp 10000, height 500 and all
// other factors 1, it is 10000 * 0.5 / 2500 = 2.0; at 100 km it is 0.5 and EvaluateStations drops
// it.
double StationScore(const StationRecord& first, double distance, double bearing, const PointSettings& settings)
{
    // A station at the point itself would divide by zero.
    if (first.system.empty() || !(distance > 0) || distance >= 200)
        return -1;
    const double height = settings.ignoreHeight ? 1.0 : first.height * 0.001;
    const double direction = settings.best ? 1.0 : DirectionFactor(AngleBetween(bearing, settings.direction));
    return direction * first.erp * height * ConditionFactor(settings.environment) *
           ConditionFactor(settings.adjacency) / (distance * distance);
}

std::string StationLineText(double score, double bearing, double distance, const std::string& title)
{
    // The padded score comes first so that text order is score order: "   123.4" sorts above "
    // 45.6" because a space is lower than a digit. This holds while the score fits in eight
    // characters.
    return CFormat("%8.1f %3.0f", score, bearing) + CP932("ﾟ") + CFormat(" %8.1fkm ", distance) + title;
}

std::vector<EvaluatedLine> EvaluateStations(const CPoint& point, const PointSettings& settings,
                                            const std::vector<StationPlace>& stations)
{
    std::vector<EvaluatedLine> lines;
    for (const StationPlace& station : stations) {
        const StationRecords records = ReadStationNote(station.note);
        double bearing = 0;
        const double distance = GeoDistance(point.x, point.y, station.position.x, station.position.y, &bearing);
        // Only the first of the eight records is scored; a station with an empty first system is
        // not listed, whatever its other rows hold.
        const double score = StationScore(records[0], distance, bearing, settings);
        // The negated test drops the -1 of an unscored station and would also drop a NaN.
        if (!(score >= 1.0))
            continue;
        InsertDescending(&lines, {StationLineText(score, bearing, distance, station.title), score, station.item});
    }
    return lines;
}

std::string FixedField(const std::string& text, size_t width)
{
    std::string cut = MbcsCut(text, width);
    // Needs cut to be no longer than width, or the unsigned subtraction wraps. When a double-byte
    // character straddles the limit the cut is one byte short, and a space fills it.
    cut.append(width - cut.size(), ' ');
    return cut;
}

std::vector<std::string> ReportLines(const ReportInput& in)
{
    std::vector<std::string> lines = {
        CP932("設置事前評価レポート"),
        "==========================================",
        " ",
        in.name.empty() ? CP932("ポイント名称: *名称未設定") : CP932("ポイント名称: ") + in.name,
        CP932("　　設置方向: ") + CFormat("%d", in.direction) + CP932("ﾟ"),
        CP932("　　隣接条件: ") + in.adjacencyText,
        CP932("　　環境条件: ") + in.environmentText,
        CP932("　　評価条件: ") + (in.best ? CP932("最適方向で評価") : CP932("指定方向で評価")) + "/" +
            (in.ignoreHeight ? CP932("高度を無視") : CP932("高度を考慮する")),
        " ",
        CP932("評価結果"),
        "------------------------------------------",
        CP932(" 評価値 :　距　離　: 名　　　称"),
        "--------:----------:--------------",
    };
    // The station lines go in as they are, so their order is the caller's.
    lines.insert(lines.end(), in.stationLines.begin(), in.stationLines.end());
    for (const std::string& s : {std::string(" "), CP932("測定結果"), CP932("系　　統: CH :値"),
                                 std::string("--------:----:-------")})
        lines.push_back(s);
    // Rows without a system are left out even if they hold a level. The widths 8 and 4 match the
    // dashes of the heading above.
    for (const MeasuredRow& r : in.measured)
        if (!r.system.empty())
            lines.push_back(FixedField(r.system, 8) + ":" + FixedField(r.ch, 4) + ":" +
                            CFormat("%4.1fdB", static_cast<double>(r.level)));
    return lines;
}

// COLORREF keeps red in its low byte, so the cases are red, yellow and blue. Only exact colours
// match; any other shade, and black, counts as the general area.
std::string SnowText(COLORREF color)
{
    switch (color) {
    case 0x0000FF:
        return CP932("多雪地域(年間平均積雪量 100cm以上)");
    case 0x00FFFF:
        return CP932("B地域(年間平均積雪量 60～100cm)");
    case 0xFF0000:
        return CP932("A地域(年間平均積雪量 30～60cm)");
    default:
        return CP932("一般地域(年間平均積雪量 0～30cm)");
    }
}

// Works as SnowText does, with red and green as the cases.
std::string ColdText(COLORREF color)
{
    switch (color) {
    case 0x0000FF:
        return CP932("寒冷地域");
    case 0x00FF00:
        return CP932("準寒冷地域");
    default:
        return CP932("一般地域");
    }
}

// Tries the centre first, then the neighbours row by row from dy -1 to 1, and stops at the first
// hit, so the order decides when the neighbours differ in colour.
COLORREF FirstNonBlack(const std::function<COLORREF(int dx, int dy)>& pixel)
{
    static const int kOffsets[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& o : kOffsets) {
        const COLORREF c = pixel(o[0], o[1]);
        if (c != 0)
            return c;
    }
    // Black here falls to the default case of SnowText and ColdText.
    return 0;
}
