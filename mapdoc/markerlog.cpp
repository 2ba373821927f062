/*
 * Converts lists of moving objects to and from the binary log, and to the track text log. Storing
 * builds all the bytes in memory and hands them to one atomic write. Loading reads the whole file
 * first and then parses it through an archive, and LoadMovingObjectLog turns an exception from
 * ReadMovingObjectLog into flags in its result.
 */
#include "mapdoc/markerlog.h"

#include "mapdoc/markericons.h"
#include "platform/base/files.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

// A record holds at least three string lengths, four int32s, two uint16s
// and its point count.
constexpr size_t kLeastRecordSize = 3 + 4 * 4 + 2 * 2 + 4;

std::string MovingObjectLogBytes(const CMarkerArray& objects)
{
    CArchive ar(CArchive::store);
    ar << static_cast<uint32_t>(objects.size());
    for (const auto& marker : objects)
        marker->SerializeLog(ar);
    return ar.Data();
}

bool StoreMovingObjectLog(const std::string& path, const CMarkerArray& objects)
{
    return WriteFileAtomic(path, MovingObjectLogBytes(objects));
}

void ReadMovingObjectLog(CArchive& ar, CMarkerArray* list)
{
    list->clear();
    uint32_t count = 0;
    ar >> count;
    // The count comes from the file, so it is checked against the bytes left before the loop
    // starts. At 27 bytes for the least record, a count of 100 needs 2700 bytes.
    ar.CheckAvailable(count, kLeastRecordSize);
    for (uint32_t i = 0; i < count; ++i) {
        auto marker = std::make_unique<CMarker>();
        marker->SerializeLog(ar);
        // Position (0, 0) stands for no position. Such an object still joins the list, but keeps
        // the label and icon it has after SerializeLog.
        if (marker->m_x != 0 || marker->m_y != 0) {
            const std::string name = marker->m_name;
            marker->SetPosition(&name, MarkerIcon(kIconUnitSmall + (marker->m_flags & kMarkerStatusMask)),
                                marker->m_x, marker->m_y);
        }
        list->push_back(std::move(marker));
    }
}

MovingObjectLogLoad LoadMovingObjectLog(const std::string& path, CMarkerArray* list, bool report)
{
    MovingObjectLogLoad result;
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) {
        list->clear();
        return result;
    }
    result.opened = true;
    try {
        CArchive ar(CArchive::load, std::move(bytes));
        ReadMovingObjectLog(ar, list);
        // Bytes left over after the last record count as damage as well, even though every object
        // was read.
        if (ar.BytesLeft() == 0)
            return result;
    } catch (const CArchiveException&) {
    }
    result.damaged = true;
    result.aside = SetAsideDamagedFile(path);
    if (report)
        ReportDamagedMovingObjectLog(path, result.aside);
    return result;
}

void ReportDamagedMovingObjectLog(const std::string& path, const std::string& aside)
{
    std::string text = CP932("移動体ﾛｸﾞﾌｧｲﾙが壊れているため, 途中までしか読み込めませんでした.\n") + Utf8ToCp932(path);
    if (!aside.empty())
        text += CP932("\n\n壊れたﾌｧｲﾙは次の名前で残してあります.\n") + Utf8ToCp932(aside);
    AfxMessageBox(text, MB_ICONSTOP);
}

std::string TrackTextLogBytes(const CMarkerArray& objects)
{
    std::string text;
    for (const auto& marker : objects)
        if (marker->GetDotCount() > 0)
            marker->ExportTextLog(text);
    return text;
}

bool StoreTrackTextLog(const std::string& path, const CMarkerArray& objects)
{
    return WriteFileAtomic(path, TrackTextLogBytes(objects));
}
