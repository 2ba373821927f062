/*
 * Reads one line from a receiver into a GpsRecord, choosing the reader by the model given to Init.
 * Parse first resets the record to waiting and no fix; the chosen reader clears both once it
 * accepts the line, and a final range check can raise no fix again. Times arrive as UTC and are
 * stored as local time. The NMEA reader compares each time text with that of the previous
 * sentence, which it keeps in an NmeaMemory owned by the caller, so that state outlives the parser
 * object.
 */
#include "gpsdriver/gpsparser.h"

#include <ctime>

#include "gpsdriver/gpstext.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/text/mbcs.h"

namespace {

// Field positions count from 0, the sentence name itself, and -1 means the sentence has no such
// field. The hemisphere letter is expected one field after its coordinate: for "$GPGGA", latitude
// is field 2 and its letter field 3.
struct Sentence {
    const char* name;
    int time, lat, lon, unit, status, date;
    bool memory;
    enum { kNone, kGga, kRmc, kGll } fix;  // where the receiver reports no fix
};

constexpr Sentence kSentences[] = {
    {"$GPGLL", 5, 1, 3, -1, -1, -1, false, Sentence::kGll},
    {"$LCGLL", 5, 1, 3, -1, -1, -1, false, Sentence::kGll},
    {"$GPGGA", 1, 2, 4, 14, 15, -1, false, Sentence::kGga},
    {"$GPRMC", 1, 3, 5, -1, -1, -1, false, Sentence::kRmc},
    {"$GPMEM", 1, 2, 4, 9, 10, 11, true, Sentence::kNone},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsDigit(c))
            return false;
    return true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// False when the line carries a "*hh" checksum that is malformed or does not
// match the XOR of the bytes between "$" and "*".
bool ChecksumHolds(std::string_view line)
{
    size_t star = line.rfind('*');
    // A line without a checksum is accepted.
    if (star == std::string_view::npos)
        return true;
    // Exactly two characters must follow the star. For "$A*41" the sum is 0x41, which equals 4 *
    // 16 + 1.
    if (line.size() != star + 3)
        return false;
    int hi = HexValue(line[star + 1]), lo = HexValue(line[star + 2]);
    if (hi < 0 || lo < 0)
        return false;
    unsigned char sum = 0;
    for (size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    return sum == hi * 16 + lo;
}

// Looks at the first character only: "12" gives 1, while "8" or an empty field gives 0.
int StatusDigit(std::string_view field)
{
    if (field.empty() || field[0] < '0' || field[0] > '7')
        return 0;
    return field[0] - '0';
}

// ddmm.mmm or dddmm.mmm into degrees, minutes, seconds and tenths.
bool ReadDegreesMinutes(std::string_view field, int32_t* deg, int32_t* min, int32_t* sec, int32_t* tenth)
{
    if (field.empty() || !IsDigit(field[0]))
        return false;
    size_t dot = field.find('.');
    // For "3540.5083" the whole part 3540 gives 35 degrees and 40 minutes. The fraction is cut to
    // 508 thousandths, 30.48 seconds, stored as 30 seconds and 4 tenths.
    int whole = CAtoi(field.substr(0, dot));
    *deg = whole / 100;
    *min = whole % 100;
    int m = 0;  // thousandths of a minute
    if (dot != std::string_view::npos) {
        std::string_view fraction = field.substr(dot + 1);
        int digits = 0;
        while (digits < 3 && digits < static_cast<int>(fraction.size()) && IsDigit(fraction[digits]))
            m = m * 10 + (fraction[digits++] - '0');
        // Pads a short fraction to thousandths: ".5" becomes 500, which is 30 seconds, not 5.
        for (; digits > 0 && digits < 3; ++digits)
            m *= 10;
    }
    *sec = m * 600 / 10000;
    *tenth = (m * 600 % 10000) / 1000;
    return true;
}

void SetLocal(GpsRecord& record, time_t t)
{
    std::tm local{};
    // On failure the date and time already in the record stay as they are.
    if (!localtime_r(&t, &local))
        return;
    record.year = static_cast<uint16_t>(local.tm_year + 1900);
    record.month = static_cast<uint16_t>(local.tm_mon + 1);
    record.day = static_cast<uint16_t>(local.tm_mday);
    record.hour = static_cast<uint16_t>(local.tm_hour);
    record.minute = static_cast<uint16_t>(local.tm_min);
    record.second = static_cast<uint16_t>(local.tm_sec);
}

time_t NowSeconds()
{
    int64_t ms = TheClock().WallMs();
    // Rounds down before 1970 too: -1 ms gives -1, where plain division would give 0.
    return static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
}

// Two-digit years of the receivers: 80 to 99 are 19yy, the rest 20yy.
uint16_t PivotYear(int yy) { return static_cast<uint16_t>(yy < 80 ? 2000 + yy : 1900 + yy); }

}  // namespace

void CGpsParser::Init(int model)
{
    model_ = model;
    memoryRecord_ = 0;
}

int CGpsParser::IsValidPosition(const GpsRecord& r)
{
    // Latitude 90 and longitude 180 already fail. Tenths are not checked, since the unit layout
    // puts up to 999 of them in that field.
    return r.hasPosition && r.latDeg >= 0 && r.latDeg <= 89 && r.lonDeg >= 0 && r.lonDeg <= 179 &&
           r.latMin >= 0 && r.latMin <= 59 && r.lonMin >= 0 && r.lonMin <= 59 && r.latSec >= 0 &&
           r.latSec <= 999 && r.lonSec >= 0 && r.lonSec <= 999;
}

int CGpsParser::Parse(GpsRecord& record, std::string_view line)
{
    record = GpsRecord{};
    record.noFix = 1;
    // A rejected line leaves this at 1, because the readers clear it only after their last test
    // that can reject.
    record.waiting = 1;
    memoryRecord_ = 0;
    bool accepted;
    switch (model_) {
    case 2:
        accepted = ParseReceiverRecord(record, line);
        break;
    case 3:
    case 4:
        accepted = ParseUnitRecord(record, line);
        break;
    case 7:
        accepted = ParseGpx(record, line);
        break;
    default:
        accepted = ParseNmea(record, line);
        break;
    }
    if (!accepted)
        return 0;
    // The line still counts as a position record; only its fix is withdrawn.
    if (!IsValidPosition(record))
        record.noFix = 1;
    return 1;
}

void CGpsParser::UtcToLocal(std::string_view timeText, GpsRecord& record)
{
    time_t now = NowSeconds();
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Must be noted before the merge below, because only an undated time may be moved to another
    // day.
    bool dated = record.year != 0 || record.month != 0 || record.day != 0;
    if (record.year != 0)
        utc.tm_year = record.year - 1900;
    if (record.month != 0)
        utc.tm_mon = record.month - 1;
    if (record.day != 0)
        utc.tm_mday = record.day;
    // A shorter time text keeps the current time of day.
    bool timed = timeText.size() >= 6;
    if (timed) {
        utc.tm_hour = SubstrToInt(timeText, 0, 1);
        utc.tm_min = SubstrToInt(timeText, 2, 3);
        utc.tm_sec = SubstrToInt(timeText, 4, 5);
    }
    utc.tm_isdst = 0;
    // timegm reads the fields as UTC and carries out-of-range values over, whatever the local time
    // zone.
    time_t t = timegm(&utc);
    if (!dated && timed) {
        constexpr time_t kHalfDay = 12 * 3600;
        // At 00:00:10 UTC a time of 235958 lands 86388 seconds ahead, over the 43200 allowed, so
        // it is put on the previous day.
        if (t - now > kHalfDay)
            t -= 24 * 3600;
        else if (now - t > kHalfDay)
            t += 24 * 3600;
    }
    SetLocal(record, t);
}

bool CGpsParser::ParseNmea(GpsRecord& record, std::string_view line)
{
    if (line.empty() || line[0] != '$')
        return false;
    const Sentence* sentence = nullptr;
    for (const Sentence& s : kSentences)
        if (line.substr(0, 6) == s.name)
            sentence = &s;
    if (!sentence || !ChecksumHolds(line))
        return false;
    memoryRecord_ = sentence->memory ? 1 : 0;

    if (sentence->unit >= 0)
        record.unitId = MbcsCut(GetField(line, ',', sentence->unit), GpsRecord::kUnitIdBytes);
    record.status = sentence->status >= 0 ? StatusDigit(GetField(line, ',', sentence->status)) : 0;
    record.noFix = 0;

    std::string timeText = MbcsCut(GetField(line, ',', sentence->time), kTimeTextBytes);
    // The first sentence after opening has nothing to compare with, so even an empty time passes.
    // Later an empty time rejects the line.
    if (!memory_.timeText.empty()) {
        if (timeText.empty())
            return false;
        if (timeText == memory_.timeText) {
            // Counting from 0, the 13th sentence in a row with the same time is the first marked
            // as no fix. All sentence types share the count, so two types sent for the same second
            // count as a repeat.
            if (memory_.repeat > 10)
                record.noFix = 1;
            // The cap keeps a receiver that is stuck for long from overflowing the counter.
            if (memory_.repeat < 1000000)
                ++memory_.repeat;
        } else {
            memory_.repeat = 0;
        }
    }

    record.waiting = 0;
    if (sentence->date >= 0) {
        int n = CAtoi(GetField(line, ',', sentence->date));
        // The number is read as yyyymmdd: 20100405 gives 2010, 4 and 5. It must be stored before
        // UtcToLocal, which takes the UTC date from the record.
        if (n > 0 && n <= 99991231) {
            record.year = static_cast<uint16_t>(n / 10000);
            record.month = static_cast<uint16_t>((n % 10000) / 100);
            record.day = static_cast<uint16_t>(n % 100);
        }
    }
    memory_.timeText = timeText;
    UtcToLocal(timeText, record);

    bool lat = ReadDegreesMinutes(GetField(line, ',', sentence->lat), &record.latDeg, &record.latMin,
                                  &record.latSec, &record.latTenth);
    bool lon = ReadDegreesMinutes(GetField(line, ',', sentence->lon), &record.lonDeg, &record.lonMin,
                                  &record.lonSec, &record.lonTenth);
    std::string ns = GetField(line, ',', sentence->lat + 1);
    std::string ew = GetField(line, ',', sentence->lon + 1);
    // The record has no sign, so south and west cannot be held. A missing letter passes as north
    // or east.
    bool northEast = ns.substr(0, 1) != "S" && ew.substr(0, 1) != "W";
    record.hasPosition = lat && lon && northEast;

    // A fix needs status "A", or a quality that is present and neither 0
    // (none) nor 8 (simulator); anything else is no fix.
    switch (sentence->fix) {
    case Sentence::kGga: {
        const std::string quality = GetField(line, ',', 6);
        const int q = CAtoi(quality);
        // These cases only ever raise noFix, so a mark set for a repeated time survives a good
        // quality.
        if (quality.empty() || q == 0 || q == 8)
            record.noFix = 1;
        break;
    }
    case Sentence::kRmc:
        if (GetField(line, ',', 2).substr(0, 1) != "A")
            record.noFix = 1;
        break;
    case Sentence::kGll:
        if (GetField(line, ',', 6).substr(0, 1) != "A")
            record.noFix = 1;
        break;
    case Sentence::kNone:
        break;
    }
    return true;
}

namespace {

// The columns both fixed-column layouts share; unitLayout carries the seconds
// as tenths in three columns. The position needs its digits in place.
void ReadColumns(GpsRecord& record, std::string_view line, bool unitLayout)
{
    record.noFix = 0;
    record.waiting = 0;
    record.year = PivotYear(SubstrToInt(line, 6, 7));
    record.month = static_cast<uint16_t>(SubstrToInt(line, 8, 9));
    record.day = static_cast<uint16_t>(SubstrToInt(line, 10, 11));
    // The date has to be in the record already, as the conversion may move it to a neighbouring
    // local day. The length test matters because substr throws when it starts past the end.
    CGpsParser::UtcToLocal(line.size() > 13 ? line.substr(13, 6) : std::string_view(), record);

    record.latDeg = SubstrToInt(line, 20, 21);
    record.latMin = SubstrToInt(line, 22, 23);
    record.lonDeg = SubstrToInt(line, 28, 30);
    record.lonMin = SubstrToInt(line, 31, 32);
    // Tenths are worth 10 units each, so 305 tenths here give the same 3050 as 30 seconds and 5
    // tenths in the other layout.
    if (unitLayout) {
        record.latSec = 0;
        record.latTenth = SubstrToInt(line, 24, 26);
        record.lonSec = 0;
        record.lonTenth = SubstrToInt(line, 33, 35);
    } else {
        record.latSec = SubstrToInt(line, 24, 25);
        record.latTenth = SubstrToInt(line, 26, 26);
        record.lonSec = SubstrToInt(line, 33, 34);
        record.lonTenth = SubstrToInt(line, 35, 35);
    }
    char ns = line.size() > 19 ? line[19] : ' ';
    char ew = line.size() > 27 ? line[27] : ' ';
    // Lower-case letters mark a position without a fix. Lower-case n and e still leave a usable
    // position.
    if (ns == 'n' || ns == 's' || ew == 'e' || ew == 'w')
        record.noFix = 1;
    // SubstrToInt gives 0 for columns beyond the end, so without this test a short line could pass
    // as a position at 0 degrees.
    bool digits = line.size() > 35 && AllDigits(line.substr(20, 7)) && AllDigits(line.substr(28, 8));
    record.hasPosition = digits && ns != 'S' && ns != 's' && ew != 'W' && ew != 'w';
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool CGpsParser::ParseReceiverRecord(GpsRecord& record, std::string_view line)
{
    // The length test also guarantees that column 62 exists.
    if (line.size() < 108 || !StartsWith(line, "SONY"))
        return false;
    ReadColumns(record, line, false);
    record.datum = line[62] != 'B' ? 1 : 0;
    record.status = 0;
    return true;
}

bool CGpsParser::ParseUnitRecord(GpsRecord& record, std::string_view line)
{
    // Must come before the "SONY" test, which would match these lines too. They may be shorter
    // than 108 characters, hence the length tests on the columns.
    if (StartsWith(line, "SONYME")) {
        memoryRecord_ = 1;
        ReadColumns(record, line, true);
        if (line.size() > 42)
            record.unitId = std::string(line.substr(42, 11));
        char digit = line.size() > 53 ? line[53] : ' ';
        record.status = IsDigit(digit) ? digit - '0' : 0;
        return true;
    }
    if (line.size() < 108 || !StartsWith(line, "SONY"))
        return false;
    ReadColumns(record, line, true);
    // The id runs from column 107 up to the last character, which is the status. A line of 120
    // characters has an id of 12 bytes, and one of 108 has none.
    record.unitId = MbcsCut(line.substr(107, line.size() - 1 - 107), GpsRecord::kUnitIdBytes);
    record.status = line.back() - '0';
    return true;
}

bool CGpsParser::ParseGpx(GpsRecord& record, std::string_view line)
{
    if (!StartsWith(line, "$$GPX"))
        return false;
    record.unitId = MbcsCut(GetField(line, ',', 1), GpsRecord::kUnitIdBytes);
    std::string lat = GetField(line, ',', 2);
    std::string lon = GetField(line, ',', 3);
    record.status = StatusDigit(GetField(line, ',', 6));
    record.noFix = 0;
    record.waiting = 0;
    // The line's own time is not read; the record gets the time of parsing.
    SetLocal(record, NowSeconds());
    // The fields are whole numbers in 1/100 arc-second, and nine digits fit in 32 bits. Anything
    // else, such as a sign, leaves no position, and Parse then reports no fix.
    if (AllDigits(lat) && AllDigits(lon) && lat.size() <= 9 && lon.size() <= 9) {
        record.SetPosition(CAtoi(lon), CAtoi(lat));
        record.hasPosition = true;
    }
    return true;
}
