#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/draw/colorref.h"

// The antenna installation assessment's records, kept as texts in custom-
// information icons of the groups "!送信所" (stations) and "!設置評価点"
// (points), its scoring and its report. Texts are CP932.

// One broadcast system of a station.
struct StationRecord {
    std::string system;
    std::string ch;
    double height = 0;  // metres above sea level
    double erp = 0;     // watts
    bool polarised = false;
    int households = 0;
};
using StationRecords = std::array<StationRecord, 8>;

// The note of a station icon: eight lines of six ":" fields.
StationRecords ReadStationNote(const std::string& note);
std::string StationNoteText(const StationRecords& records);

// The settings of an assessment point, its icon's text.
struct PointSettings {
    int direction = 0;  // degrees, 0 true north, clockwise
    int adjacency = 0;  // condition indexes
    int environment = 0;
    bool best = false;          // evaluate at the best direction
    bool ignoreHeight = false;  // height factor 1
};
PointSettings ReadPointText(const std::string& text);
std::string PointText(const PointSettings& settings);

// A measured level of one system, a line of the point icon's note.
struct MeasuredRow {
    std::string system;
    std::string ch;
    float level = 0;  // dB
};
using MeasuredRows = std::array<MeasuredRow, 8>;
MeasuredRows ReadMeasuredNote(const std::string& note);
std::string MeasuredNoteText(const MeasuredRows& rows);

// Whether a text may stand in a ":"-separated field (no ":", CR or LF).
bool IsFieldText(const std::string& text);

// The five conditions of each list (the index is the item's position) and
// their factor; an index outside the list has no condition (factor 1).
extern const char* const kAdjacencyTexts[5];    // UTF-8
extern const char* const kEnvironmentTexts[5];  // UTF-8
double ConditionFactor(int index);
// The factor of the angle (0 to 180) between direction and station.
double DirectionFactor(double angle);
// The angle between two directions in degrees, 0 to 180.
double AngleBetween(double bearing, int direction);

// The score of a station's first record at distance (km) and bearing
// (degrees) from the point; -1 when it is not scored (no first system, at
// the point itself, 200 km or more away).
double StationScore(const StationRecord& first, double distance, double bearing, const PointSettings& settings);
// A line of the station list.
std::string StationLineText(double score, double bearing, double distance, const std::string& title);

// A station as the evaluation sees it.
struct StationPlace {
    std::string title;
    CPoint position;  // map coordinates
    std::string note;
    const void* item = nullptr;  // what the list line refers to
};
struct EvaluatedLine {
    std::string text;  // "%8.1lf %3.0lfﾟ %8.1lfkm %s"
    double score = 0;
    const void* item = nullptr;
};
// Scores every station within 200 km of the point and lists those scoring
// 1.0 or more in descending text order. A station at the point itself (no
// distance) is left out.
std::vector<EvaluatedLine> EvaluateStations(const CPoint& point, const PointSettings& settings,
                                            const std::vector<StationPlace>& stations);
// Inserts before the first line that compares lower, byte by byte.
void InsertDescending(std::vector<EvaluatedLine>* lines, EvaluatedLine line);

// The lines of the printed report.
struct ReportInput {
    std::string name;
    int direction = 0;
    std::string adjacencyText;
    std::string environmentText;
    bool best = false;
    bool ignoreHeight = false;
    std::vector<std::string> stationLines;
    MeasuredRows measured;
};
std::vector<std::string> ReportLines(const ReportInput& input);
// text cut at a character boundary to at most width bytes, padded with spaces to width.
std::string FixedField(const std::string& text, size_t width);

// The weather maps: the first of the nine pixels around the point (in the
// order the lookup reads them) that is not black decides.
std::string SnowText(COLORREF color);
std::string ColdText(COLORREF color);
// pixel(dx, dy): the colour at the offset; texts for nine black pixels too.
COLORREF FirstNonBlack(const std::function<COLORREF(int dx, int dy)>& pixel);
