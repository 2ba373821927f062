#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapdoc/dot.h"

class CIcon;

// A moving object (a vehicle or mobile unit followed on the map) with its
// latest position, the icon and label that mark it, and its track of points
// ascending by positioning time; also a plain map marker without a track
// (the search and markup markers). It owns its points; its icon is a
// resource of the program, never freed.
//
// Forms: the framework archive (Serialize: label, x, y, point count, the
// points), the record of a moving-object log (SerializeLog) and the track
// text log (ExportTextLog, ReadTextLogLine), one CSV line per point.
class CMarker : public CObject {
    DECLARE_SERIAL(CMarker)

public:
    // The next id of the program-wide counter (from 1), not selected, empty,
    // no icon, no points.
    CMarker();
    ~CMarker() override;
    CMarker(const CMarker&) = delete;
    CMarker& operator=(const CMarker&) = delete;

    // The label, then the position and icon. With the object's own name and
    // a reception time the label is "name(hh:mm)" of that time, else the
    // text as given; null gives an empty label.
    void SetPosition(const std::string* name, const CIcon* icon, int32_t x, int32_t y);
    // Appends the latest position as a point, after every point whose
    // positioning time is not greater (signed).
    void AddCurrentAsDot();
    void RemoveAllDots();
    int GetDotCount() const { return static_cast<int>(m_dots.size()); }
    // Null outside 0 .. count-1.
    CDot* GetDot(int index) const;

    // The track (only when selected; thinned to points 10 pixels apart),
    // then the icon and its label; a highlighted point once more on top.
    void Draw(CDC* dc, CPlennaProView* view) const;
    // Invalidates (with erase) the icon and label in the view's window,
    // measuring the label in dc (a measuring context when null); nothing
    // without an icon.
    void InvalidateIcon(CDC* dc, CPlennaProView* view) const;
    // What InvalidateIcon invalidates: the 32 by 32 square centred on the
    // position with the label's box (at least 32 high, 4 pixels around);
    // empty without an icon.
    CRect GetIconArea(CDC* dc, const CPlennaProView* view) const;

    void Serialize(CArchive& ar) override;
    // One record of a moving-object log. Loading takes no more points than
    // the bytes left can hold and drops their highlight; damage raises
    // CArchiveException.
    void SerializeLog(CArchive& ar);
    // Appends one CR LF line per point, numbered from 1; nothing for no points.
    void ExportTextLog(std::string& out) const;
    // Reads one line into the latest-position fields, name and phone; -1
    // when no line is left, else 0 (a malformed field reads as 0 or empty).
    int ReadTextLogLine(CArchive& ar);

    int32_t m_id = 0;        // never stored
    int32_t m_selected = 0;  // chosen in the moving-object list; never stored
    std::string m_name;      // CP932
    std::string m_phone;     // CP932, the unit id of the driver's texts
    Time32 m_fixTime = 0;
    uint16_t m_tag = 0;      // reserved, always 0
    uint16_t m_flags = 0;
    Time32 m_recvTime = 0;
    std::string m_label;     // CP932, drawn beside the icon
    int32_t m_x = 0;
    int32_t m_y = 0;
    const CIcon* m_hIcon = nullptr;

private:
    void ReadDots(CArchive& ar, uint32_t count);
    void WriteDots(CArchive& ar) const;

    std::vector<std::unique_ptr<CDot>> m_dots;
    // The points ascend by positioning time (a loaded track may not).
    bool m_sorted = true;
};
