/*
 * Stores track points and paints them as status-coloured discs with a time label. Draw places the
 * disc through MarkerClientPoint, gives up before selecting anything when the disc is outside the
 * clip box, then takes the colour from MarkerStatusColor and puts pen, brush and modes back at the
 * end. The status bits and the highlight share one flag word, and loading clears only the
 * highlight.
 */
#include "mapdoc/dot.h"

#include "mapdoc/markertime.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "platform/draw/dc.h"

#include <algorithm>

IMPLEMENT_SERIAL(CDot, CObject, 0)

uint32_t MarkerStatusColor(uint16_t flags)
{
    static constexpr COLORREF kColors[8] = {RGB(255, 255, 255), RGB(255, 0, 255), RGB(0, 0, 255),
                                            RGB(0, 255, 0),     RGB(255, 255, 0), RGB(255, 128, 0),
                                            RGB(255, 0, 0),     RGB(192, 192, 192)};
    // The mask keeps the index within the eight entries: flags 0x000E give 6, red.
    return kColors[flags & kMarkerStatusMask];
}

CPoint MarkerClientPoint(const CPlennaProView* view, int32_t x, int32_t y)
{
    // Far off the window: kept clear of overflow in the boxes around it.
    constexpr int kFar = 1 << 28;
    const CPoint p = view->MapToClient(CPoint{x, y});
    return {std::clamp(p.x, -kFar, kFar), std::clamp(p.y, -kFar, kFar)};
}

void CDot::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_x << m_y << m_fixTime << m_recvTime << m_tag << m_flags;
    } else {
        ar >> m_x >> m_y >> m_fixTime >> m_recvTime >> m_tag >> m_flags;
        m_flags &= static_cast<uint16_t>(~kDotHighlighted);
    }
}

void CDot::Draw(CDC* dc, CPlennaProView* view) const
{
    const CPoint p = MarkerClientPoint(view, m_x, m_y);
    // Right and bottom are exclusive, so -4 to +5 spans 9 pixels with the point in the middle.
    const CRect disc{p.x - 4, p.y - 4, p.x + 5, p.y + 5};
    CRect clip;
    dc->GetClipBox(&clip);
    if (IntersectRects(disc, clip).IsRectEmpty())
        return;

    CBrush brush(MarkerStatusColor(m_flags));
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    // Only -1 is "no time" here; a time the calendar cannot show reads so too.
    const std::string label = MarkerClockText(m_fixTime);
    const CSize extent = dc->GetTextExtent(label);

    const bool highlighted = (m_flags & kDotHighlighted) != 0;
    CPen pen(PS_SOLID, highlighted ? 2 : 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    COLORREF oldColor;
    int textX;
    if (highlighted) {
        dc->Ellipse(InflatedRect(disc, 2, 2));
        // With a label 40 wide the box runs from p.x + 10 to p.x + 56 and the text from p.x + 12
        // to p.x + 52.
        const CRect box{p.x + 10, p.y - extent.cy / 2 - 2, p.x + extent.cx + 16, p.y + extent.cy / 2 + 2};
        dc->FillSolidRect(box, RGB(255, 255, 0));
        dc->Draw3dRect(box, RGB(255, 255, 128), RGB(64, 64, 0));
        dc->Draw3dRect(InflatedRect(box, 1, 1), RGB(255, 255, 128), RGB(64, 64, 0));
        oldColor = dc->SetTextColor(RGB(0, 0, 255));
        textX = p.x + 12;
    } else {
        dc->Ellipse(disc);
        oldColor = dc->SetTextColor(RGB(64, 64, 64));
        textX = p.x + 6;
    }
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    dc->TextOut(textX, p.y - extent.cy / 2, label);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    // The local pen and brush must leave the device context before their destructors run.
    dc->SelectObject(oldPen);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldBrush);
}
