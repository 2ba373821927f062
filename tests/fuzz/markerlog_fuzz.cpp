// A moving-object log (".mbd") from arbitrary bytes: counts bounded by the
// bytes there, then what the loaded objects do (a new point, the text log,
// storing again).

#include <cstdint>

#include "mapdoc/markerlog.h"
#include "tests/fuzz/fuzzinput.h"

// Loads a log, then adds a point to each object and exports and stores them all. A
// CArchiveException is swallowed, so objects read before the damage go through the same steps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMarkerArray list;
    try {
        CArchive ar(CArchive::load, std::string(reinterpret_cast<const char*>(data), size));
        ReadMovingObjectLog(ar, &list);
    } catch (const CArchiveException&) {
    }
    std::string text;
    for (const auto& marker : list) {
        marker->AddCurrentAsDot();
        marker->ExportTextLog(text);
    }
    (void)MovingObjectLogBytes(list);
    (void)TrackTextLogBytes(list);
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    CMarkerArray list;
    // The empty list is a seed of its own.
    seeds->push_back(MovingObjectLogBytes(list));
    auto marker = std::make_unique<CMarker>();
    marker->m_name = "A";
    marker->m_phone = "090";
    marker->m_x = 139 * 360000;
    marker->m_y = 35 * 360000;
    marker->m_flags = 0x0B;
    for (int i = 0; i < 3; ++i) {
        // The times run 946775100, 946775040, 946775102, so the second point lies a minute before
        // the first and the track is out of order.
        marker->m_fixTime = 946775100 + (i == 1 ? -60 : i);
        marker->AddCurrentAsDot();
    }
    const std::string own = "A";
    marker->m_recvTime = 946775100;
    marker->SetPosition(&own, nullptr, marker->m_x, marker->m_y);
    // marker is null after the move; the object is reached through the list from here on.
    list.push_back(std::move(marker));
    seeds->push_back(MovingObjectLogBytes(list));
    list.push_back(std::make_unique<CMarker>());
    // A 300-character name needs more than a one-byte length.
    list.back()->m_name = std::string(300, 'n');
    seeds->push_back(MovingObjectLogBytes(list));
}
