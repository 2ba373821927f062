#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gpsdriver/gpsrecord.h"
#include "gpsdriver/trackpoint.h"
#include "platform/persist/archive.h"
#include "platform/persist/object.h"

// A remote mobile unit: the moving object the main program sent, with the
// phone number the modem dials and its records carry as unit id. Archived
// as "CMobile", schema 0, in the list file.
class CMobile : public CObject {
    DECLARE_SERIAL(CMobile)

public:
    static constexpr uint16_t kNoTime = 0xFFFF;  // minute-of-day fields: none

    int clientId = 0;   // the main program's id; not stored in the list file
    uint16_t number = 0;
    std::string name;
    std::string phone;
    std::string statusText;  // emptied when the list is loaded
    uint16_t fixedCallTime = kNoTime;
    uint16_t nextCallTime = kNoTime;
    uint16_t lastCommTime = kNoTime;
    int noPolling = 0;

    // number, name, phone, status text, fixed call time, flags (bit 0: no
    // polling). Loading starts everything else as for a new unit.
    void Serialize(CArchive& ar) override;

    int GetPointCount() const { return static_cast<int>(points_.size()); }
    void RemoveAllPoints() { points_.clear(); }
    // Copies point into the last point, or appends a copy when there is none.
    void SetLatestPoint(const CTrackPoint& point);
    const CTrackPoint* GetLatestPoint() const { return points_.empty() ? nullptr : &points_.back(); }
    const std::vector<CTrackPoint>& Points() const { return points_; }
    void AppendPoint(const CTrackPoint& point) { points_.push_back(point); }

    // What a reported position changes: the last communication time, the
    // status text (statusTexts: the eight "MessageBind" texts) and the
    // latest point at the shifted position.
    void ReportPosition(const GpsRecord& record, int32_t longitude, int32_t latitude,
                        const std::vector<std::string>& statusTexts);

    // The unit's block of a .plx log (nothing without points) and its comma
    // lines; both return the number of points written.
    int WritePlxLog(std::string& out) const;
    int WriteCsvLog(std::string& out) const;
    // Replaces the points by those of the unit's block in a .plx log.
    int ReadPlxLog(std::string_view log);

    // The status text after a position with status code.
    static std::string StatusTextFor(int status, const std::vector<std::string>& statusTexts);

private:
    std::vector<CTrackPoint> points_;  // only the latest is kept, but a log may bring more
};
