/*
 * Keeps one unit's state and converts it to and from the list archive and the binary .plx log, and
 * to CSV lines. A reported position goes through ReportPosition(), which overwrites the latest
 * point instead of adding one; more points come only from AppendPoint() or ReadPlxLog(). The
 * binary log has the same byte order on every machine, because PutLE() and GetLE() handle values
 * byte by byte.
 */
#include "gpsdriver/mobile.h"

#include <cstring>
#include <ctime>

#include "platform/base/numbers.h"
#include "platform/text/cp932.h"

namespace {

// Low byte first: 0x0102 in 2 bytes becomes 02 01. Bits above the requested bytes are dropped.
void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller must make sure that pos + bytes lies within in. The cast through unsigned char keeps
// a byte of 0x80 or more from spreading its sign over the higher bytes.
uint32_t GetLE(std::string_view in, size_t pos, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    return value;
}

// 1/100 arc-second as "%d.%02d.%02d.%d" (degrees, minutes, seconds, tenths).
std::string DegreeText(int32_t v)
{
    return CFormat("%d.%02d.%02d.%d", v / 360000, (v % 360000) / 6000, (v % 6000) / 100, (v % 100) / 10);
}

std::string HourMinute(Time32 t)
{
    std::tm local{};
    if (!LocalTime32(t, &local))
        return "00:00";
    return CFormat("%02d:%02d", local.tm_hour, local.tm_min);
}

}  // namespace

IMPLEMENT_SERIAL(CMobile, CObject, 0)

void CMobile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // This order is the file format, and the load below must read the same sequence.
        ar << number << name << phone << statusText << fixedCallTime << static_cast<uint32_t>(noPolling ? 1 : 0);
        return;
    }
    uint32_t flags = 0;
    ar >> number >> name >> phone >> statusText >> fixedCallTime >> flags;
    // The stored text has to be read to reach the fields behind it, but is then dropped.
    statusText.clear();
    noPolling = (flags & 1) ? 1 : 0;
    clientId = 0;
    nextCallTime = kNoTime;
    lastCommTime = kNoTime;
    RemoveAllPoints();
}

void CMobile::SetLatestPoint(const CTrackPoint& point)
{
    if (points_.empty())
        points_.push_back(point);
    else
        points_.back().CopyFrom(point);
}

std::string CMobile::StatusTextFor(int status, const std::vector<std::string>& statusTexts)
{
    // The code indexes statusTexts directly, so entry 0 is not used here. Code 3 with only three
    // texts gives just "3:".
    if (status >= 1 && status <= 6)
        return CFormat("%d:", status) + (static_cast<size_t>(status) < statusTexts.size() ? statusTexts[status] : "");
    return CP932("ﾎﾟｰﾘﾝｸﾞ完了");
}

void CMobile::ReportPosition(const GpsRecord& record, int32_t longitude, int32_t latitude,
                             const std::vector<std::string>& statusTexts)
{
    // Minute of the day from the record's own time, not the clock: 13:45 becomes 825.
    lastCommTime = static_cast<uint16_t>(record.hour * 60 + record.minute);
    statusText = StatusTextFor(record.status, statusTexts);
    CTrackPoint point;
    point.longitude = longitude;
    point.latitude = latitude;
    point.status = static_cast<int16_t>(record.status);
    point.reserved = 0;
    point.positioningTime =
        MakeTime32(record.year, record.month, record.day, record.hour, record.minute, record.second);
    SetLatestPoint(point);
}

int CMobile::WritePlxLog(std::string& out) const
{
    if (points_.empty())
        return 0;
    // A block is a 6-byte header (number, point count) and 20 bytes per point; ReadPlxLog() relies
    // on these offsets.
    PutLE(out, number, 2);
    PutLE(out, static_cast<uint32_t>(points_.size()), 4);
    for (const CTrackPoint& p : points_) {
        PutLE(out, static_cast<uint32_t>(p.positioningTime), 4);
        PutLE(out, static_cast<uint32_t>(p.receptionTime), 4);
        PutLE(out, static_cast<uint32_t>(p.longitude), 4);
        PutLE(out, static_cast<uint32_t>(p.latitude), 4);
        PutLE(out, static_cast<uint16_t>(p.status), 2);
        PutLE(out, 0, 2);
    }
    return GetPointCount();
}

int CMobile::WriteCsvLog(std::string& out) const
{
    for (const CTrackPoint& p : points_) {
        // The CSV status is one higher than the stored one: 0 is written as 1.
        out += CFormat("%d,\"", number) + DegreeText(p.longitude) + "\",\"" + DegreeText(p.latitude) +
               CFormat("\",%d,\"", p.status + 1) + name + "\",T,T,0,\"" + HourMinute(p.positioningTime) +
               "\",\"" + HourMinute(p.receptionTime) + "\"\r\n";
    }
    return GetPointCount();
}

int CMobile::ReadPlxLog(std::string_view log)
{
    RemoveAllPoints();
    size_t pos = 0;
    // pos never passes the end of the log, so the unsigned subtraction cannot wrap.
    while (log.size() - pos >= 6) {
        uint16_t blockNumber = static_cast<uint16_t>(GetLE(log, pos, 2));
        uint32_t count = GetLE(log, pos + 2, 4);
        pos += 6;
        size_t available = (log.size() - pos) / CTrackPoint::kPlxBytes;
        if (blockNumber != number) {
            // Checked before the skip, so that a damaged count cannot carry pos beyond the log.
            if (count > available)
                break;
            pos += static_cast<size_t>(count) * CTrackPoint::kPlxBytes;
            continue;
        }
        // A block cut short keeps the points that are really there.
        size_t n = count < available ? count : available;
        // n is limited by the bytes present, so a damaged count cannot ask for a huge reservation.
        points_.reserve(n);
        for (size_t i = 0; i < n; ++i, pos += CTrackPoint::kPlxBytes) {
            CTrackPoint p;
            p.positioningTime = static_cast<Time32>(GetLE(log, pos, 4));
            p.receptionTime = static_cast<Time32>(GetLE(log, pos + 4, 4));
            p.longitude = static_cast<int32_t>(GetLE(log, pos + 8, 4));
            p.latitude = static_cast<int32_t>(GetLE(log, pos + 12, 4));
            p.status = static_cast<int16_t>(GetLE(log, pos + 16, 2));
            p.reserved = static_cast<uint16_t>(GetLE(log, pos + 18, 2));
            points_.push_back(p);
        }
        // Only the first block with this unit's number is read.
        break;
    }
    return GetPointCount();
}
