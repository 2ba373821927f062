#pragma once
#include <string>

#include "mapdoc/movingobjects.h"

class CArchive;

// The moving-object log (".mbd"): the object count (uint32) and one record
// per object (CMarker::SerializeLog); and the track text log (".csv"), the
// lines of every object that has points. Files are rewritten atomically: a
// failed write leaves the old file as it was.

// The log's bytes / the whole file; false when it could not be written.
std::string MovingObjectLogBytes(const CMarkerArray& objects);
bool StoreMovingObjectLog(const std::string& path, const CMarkerArray& objects);

// Empties the list, then appends the objects read; an object with a
// position gets the small disc of its status and its own name as label
// (with the time of reception). Damage raises CArchiveException after the
// whole objects read before it were appended.
void ReadMovingObjectLog(CArchive& ar, CMarkerArray* list);

struct MovingObjectLogLoad {
    bool opened = false;   // the file was there and could be read
    bool damaged = false;  // it did not read to its end
    std::string aside;     // where a damaged file was set aside ("" if it could not be moved)
};
// Loads a log file into the list (left empty when the file cannot be
// read). A damaged file keeps the objects read
// before the damage, is set aside (so that no later write replaces it) and,
// with report, is reported in a message box.
MovingObjectLogLoad LoadMovingObjectLog(const std::string& path, CMarkerArray* list, bool report = true);
// The message (stop icon) of a damaged log set aside under aside.
void ReportDamagedMovingObjectLog(const std::string& path, const std::string& aside);

// The track text log of every object of the list that has points; false
// when it could not be written.
std::string TrackTextLogBytes(const CMarkerArray& objects);
bool StoreTrackTextLog(const std::string& path, const CMarkerArray& objects);
