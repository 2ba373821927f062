/*
 * Keeps a marker's current position and the track of dots behind it, draws both, and moves them to
 * and from archives and text logs. AddCurrentAsDot copies the current fields into the track by fix
 * time, and m_sorted records whether that track is in ascending order, which decides how the place
 * is searched. Loading recomputes m_sorted. Draw and GetIconArea lay out the icon and label from
 * the same offsets and must be changed together.
 */
#include "mapdoc/marker.h"

#include "mapdoc/markertime.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapengine/textfields.h"
#include "platform/draw/dc.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_SERIAL(CMarker, CObject, 0)

namespace {

uint32_t nextMarkerId = 1;

std::string GuiFontFace()
{
    LOGFONT lf;
    if (auto* font = dynamic_cast<CFont*>(GetStockObject(DEFAULT_GUI_FONT)))
        font->GetLogFont(&lf);
    return GetFaceName(lf);
}

CRect UnitedRects(const CRect& a, const CRect& b)
{
    // An empty rectangle gets no special treatment: one at the origin would stretch the result to
    // the origin.
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// "d.mm.ss.t" of a 1/100 arc-second value, each part truncated toward zero.
std::string DottedDegrees(int32_t v)
{
    char text[48];
    std::snprintf(text, sizeof text, "%d.%02d.%02d.%d", v / 360000, v % 360000 / 6000, v % 6000 / 100, v % 100 / 10);
    return text;
}

// year/month/day_hour:minute:second up to the field's end; 0 unless year,
// month and day are all set, -1 for a time the calendar cannot hold.
Time32 ReadLogTime(const char* text, int& pos)
{
    const int year = NextFieldInt(text, pos, '/');
    const int month = NextFieldInt(text, pos, '/');
    const int day = NextFieldInt(text, pos, '_');
    const int hour = NextFieldInt(text, pos, ':');
    const int minute = NextFieldInt(text, pos, ':');
    const int second = NextFieldInt(text, pos, ',');
    // Tested after the six fields are read, so pos stands behind the whole time even when it is
    // unset and the next field is read correctly.
    if (year == 0 || month == 0 || day == 0)
        return 0;
    return MakeTime32(year, month, day, hour, minute, second);
}

}  // namespace

// The mask keeps the id from turning negative once the unsigned counter passes 0x7FFFFFFF.
CMarker::CMarker() : m_id(static_cast<int32_t>(nextMarkerId++ & 0x7FFFFFFF)) {}

CMarker::~CMarker() = default;

void CMarker::SetPosition(const std::string* name, const CIcon* icon, int32_t x, int32_t y)
{
    // A null name clears the label but leaves m_name alone. The receive time is appended just when
    // the given name is the marker's own and a time is set.
    if (!name)
        m_label.clear();
    else if (*name == m_name && m_recvTime != 0)
        m_label = *name + "(" + MarkerClockText(m_recvTime) + ")";
    else
        m_label = *name;
    m_x = x;
    m_y = y;
    m_hIcon = icon;
}

void CMarker::AddCurrentAsDot()
{
    auto dot = std::make_unique<CDot>();
    dot->m_x = m_x;
    dot->m_y = m_y;
    dot->m_fixTime = m_fixTime;
    dot->m_recvTime = m_recvTime;
    dot->m_tag = m_tag;
    dot->m_flags = m_flags;
    // Both searches put the dot before the first later one. Adding 20 to 10, 20, 30 places it
    // after the equal 20, so the track stays ascending; adding 20 to the unordered 30, 10 places
    // it in front.
    const auto later = [t = m_fixTime](const std::unique_ptr<CDot>& d) { return d->m_fixTime > t; };
    // In an ascending track the first later point is found by halving; a
    // loaded track out of order is searched from its start.
    const auto at = m_sorted ? std::upper_bound(m_dots.begin(), m_dots.end(), m_fixTime,
                                                [](Time32 t, const std::unique_ptr<CDot>& d) { return t < d->m_fixTime; })
                             : std::find_if(m_dots.begin(), m_dots.end(), later);
    m_dots.insert(at, std::move(dot));
}

void CMarker::RemoveAllDots()
{
    m_dots.clear();
    // An empty track is in order, so halving may be used again even after a disordered load.
    m_sorted = true;
}

// The track keeps ownership. The pointer survives insertions, which move just the owning pointers,
// but not RemoveAllDots.
CDot* CMarker::GetDot(int index) const
{
    if (index < 0 || index >= GetDotCount())
        return nullptr;
    return m_dots[static_cast<size_t>(index)].get();
}

void CMarker::Draw(CDC* dc, CPlennaProView* view) const
{
    // Track: the first point, then each point 10 pixels or more from the
    // last one drawn.
    const CDot* highlighted = nullptr;
    // Declared outside the block because the highlighted dot is drawn with it again at the end;
    // highlighted is set just where this font was created.
    CFont trackFont;
    if (m_selected && !m_dots.empty()) {
        trackFont.CreatePointFont(80, GuiFontFace(), dc);
        CFont* oldFont = dc->SelectObject(&trackFont);
        const CDot& first = *m_dots.front();
        first.Draw(dc, view);
        if (first.m_flags & kDotHighlighted)
            highlighted = &first;
        CPoint last = MarkerClientPoint(view, first.m_x, first.m_y);
        for (size_t i = 1; i < m_dots.size(); ++i) {
            const CDot& dot = *m_dots[i];
            // Looked for before the distance test, so a highlighted dot too close to be drawn here
            // still appears at the end.
            if (!highlighted && (dot.m_flags & kDotHighlighted))
                highlighted = &dot;
            const CPoint p = MarkerClientPoint(view, dot.m_x, dot.m_y);
            // Widened before subtracting, so points far outside the window do not overflow int.
            const int64_t dx = int64_t{p.x} - last.x;
            const int64_t dy = int64_t{p.y} - last.y;
            // The square of 10 pixels: dx 6 and dy 8 give 100 and are drawn. Distance counts from
            // the last dot drawn, so dots 4 pixels apart in a line show every third one.
            if (dx * dx + dy * dy >= 100) {
                dot.Draw(dc, view);
                last = p;
            }
        }
        dc->SelectObject(oldFont);
    }

    if (m_hIcon) {
        const CPoint p = MarkerClientPoint(view, m_x, m_y);
        dc->DrawIcon(p.x - 16, p.y - 16, m_hIcon);
        if (!m_label.empty()) {
            // Measured after the track font was put back, in the font the caller selected, which
            // TextOut below uses too.
            const CSize extent = dc->GetTextExtent(m_label);
            // The text starts 20 pixels right of the centre; the margin of 4 brings the box back
            // to the icon's right edge at 16.
            CRect box = InflatedRect(CRect{p.x + 20, p.y - extent.cy / 2, p.x + 20 + extent.cx, p.y + extent.cy / 2}, 4, 4);
            dc->FillSolidRect(box, GetSysColor(COLOR_BTNFACE));
            dc->DrawEdge(&box, m_selected > 0 ? EDGE_RAISED : EDGE_ETCHED, BF_RECT);
            const int oldMode = dc->SetBkMode(TRANSPARENT);
            const COLORREF oldColor = dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc->TextOut(p.x + 20, p.y - extent.cy / 2, m_label);
            dc->SetTextColor(oldColor);
            dc->SetBkMode(oldMode);
        }
    }

    // The highlighted point on top of the icon and the others, as it was
    // drawn in the track.
    if (highlighted) {
        CFont* oldFont = dc->SelectObject(&trackFont);
        highlighted->Draw(dc, view);
        dc->SelectObject(oldFont);
    }
}

// Gives the client rectangle to repaint for icon and label, empty without an icon. The track is
// not part of it.
CRect CMarker::GetIconArea(CDC* dc, const CPlennaProView* view) const
{
    if (!m_hIcon)
        return {};
    const CPoint p = MarkerClientPoint(view, m_x, m_y);
    CRect area{p.x - 16, p.y - 16, p.x + 16, p.y + 16};
    if (!m_label.empty()) {
        CDC measuring;
        const CSize extent = (dc ? dc : &measuring)->GetTextExtent(m_label);
        // At least the icon's height, so the area covers the box that Draw fills. Subtracting half
        // and adding the whole keeps an odd height intact: 33 runs from -16 to +17.
        const int height = std::max(extent.cy, 32);
        const CRect box{p.x + 20, p.y - height / 2, p.x + 20 + extent.cx, p.y - height / 2 + height};
        area = UnitedRects(area, InflatedRect(box, 4, 4));
    }
    return area;
}

void CMarker::InvalidateIcon(CDC* dc, CPlennaProView* view) const
{
    if (!m_hIcon || !view)
        return;
    // The area belongs to the present position and label, so a marker that moves needs a call
    // before the change and another after it.
    const CRect area = GetIconArea(dc, view);
    view->InvalidateRect(&area, true);
}

void CMarker::ReadDots(CArchive& ar, uint32_t count)
{
    // The count comes from the archive, so it is checked before memory is reserved by it.
    ar.CheckAvailable(count, 20);
    const size_t first = m_dots.size();
    m_dots.reserve(first + count);
    // New dots go behind those already held; the track is not cleared first.
    for (uint32_t i = 0; i < count; ++i)
        m_dots.push_back(std::make_unique<CDot>());
    for (size_t i = first; i < m_dots.size(); ++i)
        m_dots[i]->Serialize(ar);
    // Checked over the whole track, since the dots read may be earlier than those held before.
    // Equal times count as ordered.
    m_sorted = std::is_sorted(m_dots.begin(), m_dots.end(),
                              [](const auto& a, const auto& b) { return a->m_fixTime < b->m_fixTime; });
}

void CMarker::WriteDots(CArchive& ar) const
{
    // The count is not written here; callers store it just before, where the reading side expects
    // it.
    for (const auto& dot : m_dots)
        dot->Serialize(ar);
}

void CMarker::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The short form holds label, position and track; name, phone, times and flags are left
        // out. Both branches must keep the same field order.
        ar << m_label << m_x << m_y << static_cast<int32_t>(m_dots.size());
        WriteDots(ar);
    } else {
        int32_t count = 0;
        ar >> m_label >> m_x >> m_y >> count;
        // Cast to unsigned, -1 would become a count of 4294967295.
        if (count < 0)
            throw CArchiveException(CArchiveException::generic);
        ReadDots(ar, static_cast<uint32_t>(count));
    }
}

void CMarker::SerializeLog(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Unlike Serialize, this form keeps the marker's own name, phone, times, tag and flags,
        // and its count is unsigned.
        ar << m_name << m_phone << m_label << m_x << m_y << m_fixTime << m_recvTime << m_tag << m_flags
           << static_cast<uint32_t>(m_dots.size());
        WriteDots(ar);
    } else {
        uint32_t count = 0;
        ar >> m_name >> m_phone >> m_label >> m_x >> m_y >> m_fixTime >> m_recvTime >> m_tag >> m_flags >> count;
        ReadDots(ar, count);
    }
}

void CMarker::ExportTextLog(std::string& out) const
{
    int number = 0;
    for (const auto& dot : m_dots) {
        ++number;
        const std::string n = std::to_string(number);
        // Appends one line of twelve fields per dot, numbered from 1. ReadTextLogLine takes the
        // fields by position, so a change of order here has to be made there too.
        out += n + ",\"" + DottedDegrees(dot->m_x) + "\",\"" + DottedDegrees(dot->m_y) + "\"," +
               std::to_string(dot->m_flags & kMarkerStatusMask) + ",\"" + m_name + "\",T," +
               ((dot->m_flags & kMarkerFixValid) ? "T" : "F") + ",0,\"" + n + "#" +
               (dot->m_fixTime < 1 ? std::string("--:--") : MarkerClockText(dot->m_fixTime)) + "\"," +
               MarkerDateTimeText(dot->m_fixTime) + "," + MarkerDateTimeText(dot->m_recvTime) + ",\"" + m_phone +
               "\"\r\n";
    }
}

// Loads one line into the marker's current fields, not into the track; AddCurrentAsDot can then
// store them as a dot. Returns 0, or -1 at the end of the archive.
int CMarker::ReadTextLogLine(CArchive& ar)
{
    std::string line;
    // A last line without a line end is still taken, because the end counts just when nothing was
    // read.
    if (!ar.ReadString(line) && line.empty())
        return -1;
    const char* text = line.c_str();
    int pos = 0;
    NextField(text, pos, ',');  // the point number
    m_x = NextFieldDms100(text, pos, ',');
    m_y = NextFieldDms100(text, pos, ',');
    // The highlight belongs to the dialog, never to a file.
    m_flags = static_cast<uint16_t>(NextFieldInt(text, pos, ',') & ~kDotHighlighted);
    m_name = NextField(text, pos, ',');
    NextField(text, pos, ',');
    const std::string fix = NextField(text, pos, ',');
    if (fix == "T" || fix == "t")
        m_flags |= kMarkerFixValid;
    // Skips the constant 0 and the "number#clock" text, which repeats the fix time that follows in
    // full.
    NextField(text, pos, ',');
    NextField(text, pos, ',');
    m_fixTime = ReadLogTime(text, pos);
    m_recvTime = ReadLogTime(text, pos);
    m_phone = NextField(text, pos, ',');
    return 0;
}
