#include "mapdoc/drawobj.h"

#include <algorithm>

#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "platform/draw/dc.h"

IMPLEMENT_SERIAL(CDrawObj, CObject, 0)

CDrawObj::CDrawObj(const CRect& position)
    : m_position(position),
      m_flags(0x80),
      m_centre{position.left + (position.right - position.left) / 2,
               position.top + (position.bottom - position.top) / 2}
{
}

void CDrawObj::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_position << m_flags << m_id << m_infoText << static_cast<uint32_t>(m_lineColor)
           << static_cast<uint16_t>(m_lineStyle) << static_cast<uint16_t>(m_lineWidth)
           << static_cast<uint32_t>(m_fillColor) << static_cast<uint16_t>(m_fillPattern);
        return;
    }
    uint16_t lineStyle = 0, lineWidth = 0, fillPattern = 0;
    uint32_t lineColor = 0, fillColor = 0;
    ar >> m_position >> m_flags >> m_id >> m_infoText >> lineColor >> lineStyle >> lineWidth >> fillColor >>
        fillPattern;
    m_lineColor = lineColor;
    m_lineStyle = lineStyle;
    m_lineWidth = lineWidth;
    m_fillColor = fillColor;
    m_fillPattern = fillPattern;
    m_pDocument = dynamic_cast<CPlennaProDoc*>(ar.m_pDocument);
    m_kind = kDrawFigure;
    m_group = 0;
    m_name.clear();
    m_centre = {m_position.left + (m_position.right - m_position.left) / 2,
                m_position.top + (m_position.bottom - m_position.top) / 2};
}

CPoint CDrawObj::GetHandle(int handle) const
{
    const CRect& r = m_position;
    const int cx = r.left + (r.right - r.left) / 2;
    const int cy = r.top + (r.bottom - r.top) / 2;
    switch (handle) {
    case 2: return {cx, r.top};
    case 3: return {r.right, r.top};
    case 4: return {r.right, cy};
    case 5: return {r.right, r.bottom};
    case 6: return {cx, r.bottom};
    case 7: return {r.left, r.bottom};
    case 8: return {r.left, cy};
    default: return {r.left, r.top};
    }
}

CRect CDrawObj::GetDeviceRect(CPlennaProView* view) const
{
    if (!view)
        return m_position;
    return view->MapToClientRect(m_position);
}

void CDrawObj::Draw(CDC*, CPlennaProView*, bool) {}

void CDrawObj::DrawTracker(CDC* dc, TrackerState state, CPlennaProView* view)
{
    if ((state != kTrackerSelected && state != kTrackerActive) || !view)
        return;
    for (int handle = 1; handle <= GetHandleCount(); ++handle) {
        const CPoint p = view->MapToClient(GetHandle(handle));
        dc->PatBlt(p.x - 3, p.y - 3, 7, 7, DSTINVERT);
    }
}

int CDrawObj::HitTest(CPoint point, CPlennaProView* view, bool selected)
{
    auto inside = [&point](const CRect& r) {
        return r.left <= point.x && point.x < r.right && r.bottom < point.y && point.y <= r.top;
    };
    if (!selected)
        return inside(m_position) ? 1 : 0;
    if (!view)
        return 0;
    for (int handle = 1; handle <= GetHandleCount(); ++handle) {
        const CPoint p = view->MapToClient(GetHandle(handle));
        if (inside(view->ClientToMapRect(CRect{p.x - 3, p.y - 3, p.x + 3, p.y + 3})))
            return handle;
    }
    return 0;
}

bool CDrawObj::Intersects(const CRect& rect) const
{
    const CRect a = NormalizedRect(m_position);
    const CRect b = NormalizedRect(rect);
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

void CDrawObj::Invalidate()
{
    if (m_pDocument)
        m_pDocument->UpdateAllViews(nullptr, kHintObject, this);
    else
        UpdateAllDocumentViews();
}
