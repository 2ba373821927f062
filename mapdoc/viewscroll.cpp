// Zoom levels and every way of moving the map view: commands, edge clicks,
// the auto-scroll timer, middle-button panning, the wheel and centring.
#include <cstdlib>

#include "mapdoc/drawtool.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/dialogs/mapdefwizard.h"
#include "platform/base/numbers.h"
#include "platform/framework/cmdui.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace {

constexpr unsigned kAutoScrollTimer = 1;
// One notch of an ordinary wheel is reported as 120 units.
constexpr int kWheelStep = 120;

}  // namespace

// Zooms while keeping the centre on the same spot of the map. m_ptCenter is in pixels at the
// current zoom, so it is divided by the old ratio and multiplied by the new one: going from 1/2 to
// 1/1, a centre of 1000 becomes map pixel 2000 and stays 2000. Without a map, or with a level out
// of range, nothing changes, not even a pending anchor.
void CPlennaProView::SetLevel(int level)
{
    if (!IsMapLoaded() || level < m_nMinLevel || level > m_nMaxLevel || m_nNum <= 0 || m_nDen <= 0)
        return;
    m_nLevel = level;
    int num = 1, den = 1;
    LevelZoom(level, &num, &den);
    GetClientRect(&m_rectClient);
    // The anchor is a screen point, and {-1, -1} means none. Its offset from the middle of the
    // window is added first, so the spot under the anchor becomes the new centre.
    if (m_ptAnchor.x != -1 || m_ptAnchor.y != -1) {
        CPoint anchor = m_ptAnchor;
        ScreenToClient(&anchor);
        m_ptCenter.x = static_cast<int>((int64_t{m_ptCenter.x} - m_rectClient.Width() / 2 + anchor.x) * m_nDen / m_nNum);
        m_ptCenter.y =
            static_cast<int>((int64_t{m_ptCenter.y} - m_rectClient.Height() / 2 + anchor.y) * m_nDen / m_nNum);
    } else {
        m_ptCenter.x = static_cast<int>(int64_t{m_ptCenter.x} * m_nDen / m_nNum);
        m_ptCenter.y = static_cast<int>(int64_t{m_ptCenter.y} * m_nDen / m_nNum);
    }
    // The old ratio may be overwritten only now, since both branches above divide by it.
    m_nNum = num;
    m_nDen = den;
    const CRect& pixel = GetDocument()->m_geoInfo.m_rectPixel;
    // The pixel rectangle names its last column and row, hence the 1 added: a right of 999 at 1/2
    // gives an extent of 500.
    m_rectExtent.right = static_cast<int>((int64_t{pixel.right} + 1) * num / den);
    m_rectExtent.bottom = static_cast<int>((int64_t{pixel.bottom} + 1) * num / den);
    m_ptCenter.x = static_cast<int>(int64_t{m_ptCenter.x} * num / den);
    m_ptCenter.y = static_cast<int>(int64_t{m_ptCenter.y} * num / den);

    UpdateLevelText();
    m_ptAnchor = {-1, -1};
    TheMapDocHost().ClearSearchMarker();
    ClampCenter();
    Invalidate(true);
    RefreshPointerCoordinates();
}

// Keeps the window inside the map on each axis separately. With a window of 800 and an extent of
// 2000 the centre stays within 400 to 1600.
void CPlennaProView::ClampCenter()
{
    GetClientRect(&m_rectClient);
    auto clamp = [](int& centre, int window, int extent) {
        if (window < extent) {
            if (centre < window / 2)
                centre = window / 2;
            else if (extent - centre < window / 2)
                centre = extent - window / 2;
        } else {
            // A map no larger than the window cannot scroll on this axis and sits in the middle.
            centre = extent / 2;
        }
    };
    clamp(m_ptCenter.x, m_rectClient.Width(), m_rectExtent.Width());
    clamp(m_ptCenter.y, m_rectClient.Height(), m_rectExtent.Height());
}

// Rounds a step of n screen pixels to a whole number of map pixels at the current zoom. At 3/1, 64
// becomes 21 map pixels and then 63 on the screen.
int CPlennaProView::ScrollStep(int n) const
{
    if (m_nNum <= 0 || m_nDen <= 0)
        return 0;
    return MulDiv(MulDiv(n, m_nDen, m_nNum), m_nNum, m_nDen);
}

// Returns true only if the view really moved. At the map's edge ClampCenter cancels the step and
// the result is false, which lets OnLButtonDown pass the click on and OnTimer start its wait
// again.
bool CPlennaProView::MoveCenter(int dx, int dy)
{
    if (!IsMapLoaded())
        return false;
    const CPoint old = m_ptCenter;
    m_ptCenter.x += dx;
    m_ptCenter.y += dy;
    ClampCenter();
    // Measured after clamping, so a shortened step scrolls by the right amount. The contents go
    // against the centre: 64 to the right scrolls them by -64.
    const int sx = old.x - m_ptCenter.x;
    const int sy = old.y - m_ptCenter.y;
    if (sx == 0 && sy == 0)
        return false;
    ScrollContents(sx, sy);
    RefreshPointerCoordinates();
    return true;
}

// Needed after the map moves under a resting pointer, because no mouse message comes then to
// update the coordinates.
void CPlennaProView::RefreshPointerCoordinates()
{
    if (!IsMapLoaded() || !IsCursorOverView())
        return;
    CPoint point = GetCursorScreenPos();
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point))
        TheMapDocHost().SetStatusPaneText(0, CoordinateText(ClientToMap(point)));
}

void CPlennaProView::ScrollContents(int dx, int dy)
{
    // The uncovered strip is invalidated and painted at once.
    if (QWidget* w = Widget())
        w->scroll(dx, dy);
    UpdateWindow();
}

// Returns 0 outside the window, kZoneInner inside the margins, or else a set of direction bits. In
// a corner two bits are set, so point (5, 5) gives left and up.
int CPlennaProView::HitTestScrollZone(const CPoint& point) const
{
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return 0;
    CRect inner{client.left + 16, client.top + 12, client.right - 16, client.bottom - 12};
    // While panning, the inner area shrinks to the single middle pixel, so the rest of the window
    // counts as a direction.
    if (m_bPanning) {
        const CPoint c{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        inner = {c.x, c.y, c.x + 1, c.y + 1};
    }
    if (inner.PtInRect(point))
        return kZoneInner;
    int zone = 0;
    if (point.x < inner.left)
        zone |= kZoneLeft;
    if (point.x >= inner.right)
        zone |= kZoneRight;
    if (point.y < inner.top)
        zone |= kZoneUp;
    if (point.y >= inner.bottom)
        zone |= kZoneDown;
    return zone;
}

// Opposite directions would cancel out. MoveCenter is not called for the inner zone or for a point
// outside, and moved is then false.
void CPlennaProView::MoveByZone(int zone, int stepX, int stepY, bool* moved)
{
    int dx = 0, dy = 0;
    if (zone & kZoneLeft)
        dx -= stepX;
    if (zone & kZoneRight)
        dx += stepX;
    if (zone & kZoneUp)
        dy -= stepY;
    if (zone & kZoneDown)
        dy += stepY;
    *moved = (zone & kZoneInner) == 0 && zone != 0 && MoveCenter(dx, dy);
}

void CPlennaProView::OnLButtonDown(unsigned flags, CPoint point)
{
    // The click that ends a pan does nothing else.
    if (m_bPanning) {
        EndPan();
        return;
    }
    if (m_bActive && IsMapLoaded()) {
        // A click in the margin scrolls and is used up. If the map cannot move that way, it goes
        // on to the wizard or the drawing tool like a click inside.
        bool moved = false;
        MoveByZone(HitTestScrollZone(point), ScrollStep(64), ScrollStep(48), &moved);
        if (moved)
            return;
        if (GetDocument()->IsWizardOpen()) {
            // The click is a reference point of the wizard, in map pixels.
            const CPoint c = ClientCenter();
            // From window to zoomed map pixels: with the window's middle at 400 and m_ptCenter.x
            // at 500, a click at 420 is 520, which at 2/1 is map pixel 260.
            const CPoint display{point.x - c.x + m_ptCenter.x, point.y - c.y + m_ptCenter.y};
            if (m_rectExtent.PtInRect(display))
                GetDocument()->GetWizard()->OnMapClick(MulDiv(display.x, m_nDen, m_nNum),
                                                       MulDiv(display.y, m_nDen, m_nNum));
            return;
        }
        DispatchLButtonDown(flags, point);
        return;
    }
    CView::OnLButtonDown(flags, point);
}

void CPlennaProView::OnTimer(unsigned id)
{
    if (id != kAutoScrollTimer) {
        CView::OnTimer(id);
        return;
    }
    if (!TheMapDocHost().m_bAutoScroll)
        return;
    if (!IsCursorOverView()) {
        m_nStillTicks = 0;
        m_ptStillCursor = {0, 0};
        return;
    }
    const CPoint cursor = GetCursorScreenPos();
    // The pointer has to rest first: one tick records its place and three more at the same place
    // bring the count to 3. From then on the place is no longer compared, so scrolling goes on
    // while the pointer moves.
    if (m_nStillTicks <= 2) {
        if (cursor == m_ptStillCursor) {
            ++m_nStillTicks;
        } else {
            m_ptStillCursor = cursor;
            m_nStillTicks = 0;
        }
    }
    if (m_nStillTicks <= 2)
        return;
    // The timer also drives the middle-button pan, which needs no button held.
    if (!IsMapLoaded() || (!IsLeftButtonDown() && !m_bPanning))
        return;
    CPoint client = cursor;
    ScreenToClient(&client);
    bool moved = false;
    MoveByZone(HitTestScrollZone(client), ScrollStep(32), ScrollStep(24), &moved);
    // In the inner zone or at the map's edge the wait starts over.
    if (!moved)
        m_nStillTicks = 0;
}

// Any value outside the listed ones, such as the 0 from EndPan, gives the widget its default
// cursor back.
void CPlennaProView::SetPanCursor(int resource)
{
    m_nPanCursor = resource;
    QWidget* w = Widget();
    if (!w)
        return;
    switch (resource) {
    case kPanCursorNeutral: w->setCursor(Qt::SizeAllCursor); break;
    case kPanCursorWest:
    case kPanCursorEast: w->setCursor(Qt::SizeHorCursor); break;
    case kPanCursorNorth:
    case kPanCursorSouth: w->setCursor(Qt::SizeVerCursor); break;
    default: w->unsetCursor(); break;
    }
}

void CPlennaProView::EndPan()
{
    if (GetCapture() == this)
        ReleaseCapture();
    m_bPanning = false;
    SetPanCursor(0);
}

// Works as a switch: the pan outlasts the button and ends at the next middle or left press.
// Directions are taken from the middle of the window, not from where the button went down.
void CPlennaProView::OnMButtonDown(unsigned, CPoint)
{
    if (m_bPanning) {
        EndPan();
        return;
    }
    SetCapture();
    GetClientRect(&m_rectClient);
    m_ptPanOrigin = ClientCenter();
    m_bPanning = true;
    SetPanCursor(kPanCursorNeutral);
}

void CPlennaProView::OnMouseMove(unsigned flags, CPoint point)
{
    if (!m_bActive)
        return;
    if (m_bPanning) {
        const int dx = m_ptPanOrigin.x - point.x;
        const int dy = m_ptPanOrigin.y - point.y;
        if (dx > dy)
            SetPanCursor(dx > 0 ? kPanCursorWest : dx < 0 ? kPanCursorEast : kPanCursorNeutral);
        else
            SetPanCursor(dy > 0 ? kPanCursorNorth : kPanCursorSouth);
    } else if (CDrawTool* tool = CurrentTool()) {
        tool->OnMouseMove(this, flags, point);
    }
    // Nothing is written from here while the view holds the capture, as it does once a pan starts;
    // MoveCenter refreshes the text when the pan moves the map.
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point) && GetCapture() != this && IsMapLoaded())
        TheMapDocHost().SetStatusPaneText(0, CoordinateText(ClientToMap(point)));
}

bool CPlennaProView::OnMouseWheel(unsigned flags, short delta, CPoint point)
{
    if (m_bPanning || delta == 0)
        return true;
    // Fine-grained wheels send parts of a notch: a level per whole notch.
    m_nWheelDelta += delta;
    // The remainder is kept for the next message: three deltas of 40 make one level, while 300
    // makes two and leaves 60.
    while (std::abs(m_nWheelDelta) >= kWheelStep) {
        const bool out = m_nWheelDelta > 0;
        m_nWheelDelta += out ? -kWheelStep : kWheelStep;
        // Set again for each notch, because a zoom clears it.
        m_ptAnchor = point;
        OnCommand(out ? ID_ZOOM_OUT_KEY : ID_ZOOM_IN_KEY);
    }
    return CView::OnMouseWheel(flags, delta, point);
}

void CPlennaProView::OnZoom(int delta)
{
    SetLevel(m_nLevel + delta);
    // SetLevel returns early at the last level without clearing the anchor; left behind, it would
    // shift a later zoom.
    m_ptAnchor = {-1, -1};
}

void CPlennaProView::OnUpdateZoomIn(CCmdUI* cmdUI) { cmdUI->Enable(IsMapLoaded() && m_nLevel != 8); }

void CPlennaProView::OnUpdateZoomOut(CCmdUI* cmdUI) { cmdUI->Enable(IsMapLoaded() && m_nLevel != 0); }

void CPlennaProView::OnUpdateScroll(CCmdUI* cmdUI) { cmdUI->Enable(IsMapLoaded()); }

void CPlennaProView::OnUpdateMoveToMark(CCmdUI* cmdUI) { cmdUI->Enable(IsMapLoaded()); }

bool CPlennaProView::IsWithinMap(const CPoint& map) const
{
    if (!IsMapLoaded())
        return false;
    // Map coordinates grow upwards, so bottom is the smaller y. All four edges count as inside.
    const CRect& geo = GetDocument()->m_geoInfo.m_rectGeo;
    return geo.left <= map.x && map.x <= geo.right && geo.bottom <= map.y && map.y <= geo.top;
}

void CPlennaProView::ReportOutsideMap()
{
    AfxMessageBox(CP932("この地図の定義範囲外のため移動出来ません。"), MB_ICONSTOP);
}

// Returns true only when it asks for a move. False means no map, a point outside it (which the
// user is told), or a point already near enough to the middle.
bool CPlennaProView::CenterOn(const CPoint& map)
{
    if (!IsMapLoaded())
        return false;
    if (!IsWithinMap(map)) {
        ReportOutsideMap();
        return false;
    }
    GetClientRect(&m_rectClient);
    const int w = m_rectClient.Width();
    const int h = m_rectClient.Height();
    // The central half of the window: at a width of 800, from 200 to 600. A point in it leaves the
    // view where it is, which avoids needless jumps.
    const CRect inner = ClientToMapRect(CRect{w / 4, h / 4, w - w / 4, h - h / 4});
    TheMapDocHost().InvalidateMarkers(this);
    if (inner.left <= map.x && map.x < inner.right && inner.bottom < map.y && map.y <= inner.top)
        return false;
    CHintPoint point(map);
    OnUpdate(nullptr, kHintCenterOn, &point);
    return true;
}

// Works in zoomed pixels throughout, so the anchor's offset from the middle is added without any
// conversion.
void CPlennaProView::OnCenterHere()
{
    if (m_ptAnchor.x == -1 && m_ptAnchor.y == -1)
        return;
    CPoint anchor = m_ptAnchor;
    ScreenToClient(&anchor);
    GetClientRect(&m_rectClient);
    const CPoint cc = ClientCenter();
    m_ptCenter.x += anchor.x - cc.x;
    m_ptCenter.y += anchor.y - cc.y;
    m_ptAnchor = {-1, -1};
    Invalidate(true);
    RefreshPointerCoordinates();
}

void CPlennaProView::OnMoveToMark()
{
    CPoint mark;
    if (TheMapDocHost().GetMarkupMarker(&mark))
        CenterOn(mark);
}

CPoint CPlennaProView::GetCursorScreenPos() const
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

bool CPlennaProView::IsLeftButtonDown() const { return (QApplication::mouseButtons() & Qt::LeftButton) != 0; }

// The topmost widget under the pointer has to be the view itself, so a window or child lying over
// it gives false.
bool CPlennaProView::IsCursorOverView() const
{
    return Widget() && QApplication::widgetAt(QCursor::pos()) == Widget();
}
