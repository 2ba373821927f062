// The map view as a drop target: pictures and files dropped on the map
// become embedded items, with the feedback rectangle drawn by the paint.
#include <memory>

#include "mapdoc/hints.h"
#include "mapdoc/plennaprocntritem.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "platform/base/numbers.h"
#include "platform/draw/dc.h"
#include "platform/framework/oledataobject.h"
#include "platform/framework/oledroptarget.h"
#include "platform/text/mbcs.h"

#include <QImage>

namespace {

// A drop only ever embeds a copy, so a source is never told of a move (some
// desktops take the last answer over the window for the drop's): the move
// the view shows stays the view's own.
unsigned AsTold(unsigned effect) { return effect == DROPEFFECT_MOVE ? DROPEFFECT_COPY : effect; }

class CViewDropTarget : public COleDropTarget {
public:
    explicit CViewDropTarget(CPlennaProView* view) : view_(view) {}
    unsigned OnDragEnter(CWnd*, COleDataObject* data, unsigned keyState, CPoint point) override
    {
        return AsTold(view_->OnDragEnter(data, keyState, point));
    }
    unsigned OnDragOver(CWnd*, COleDataObject* data, unsigned keyState, CPoint point) override
    {
        return AsTold(view_->OnDragOver(data, keyState, point));
    }
    void OnDragLeave(CWnd*) override { view_->OnDragLeave(); }
    unsigned OnDrop(CWnd*, COleDataObject* data, unsigned dropEffect, CPoint point) override
    {
        return view_->OnDrop(data, dropEffect, point);
    }

private:
    CPlennaProView* view_;
};

constexpr char kDropFeedback[] = "drop";

// HIMETRIC to pixels of the screen (96 per inch).
CSize HimetricToDevice(const CSize& s) { return {MulDiv(s.cx, 96, 2540), MulDiv(s.cy, 96, 2540)}; }

// Map documents dropped on a map window open as documents (the frame's
// handling); the view does not embed them.
bool HoldsMapDocuments(const COleDataObject& data)
{
    for (const std::string& path : data.GetLocalFiles()) {
        const size_t dot = path.rfind('.');
        if (dot != std::string::npos && path.size() - dot == 4 && MbcsEqualNoCase(path.substr(dot), ".rxf"))
            return true;
    }
    return false;
}

}  // namespace

int CPlennaProView::OnCreate()
{
    auto target = std::make_unique<CViewDropTarget>(this);
    if (!target->Register(this))
        return -1;
    m_pDropTarget = std::move(target);
    return CView::OnCreate();
}

bool CPlennaProView::GetObjectInfo(COleDataObject* data, CSize* size, CSize* offset)
{
    // No program describes its objects here; the item's own extent stands in.
    *size = CSize{};
    *offset = CSize{};
    return CPlennaProCntrItem::GetDataExtent(*data, size);
}

unsigned CPlennaProView::OnDragEnter(COleDataObject* data, unsigned keyState, CPoint point)
{
    m_bDragDataAcceptable = CPlennaProCntrItem::CanCreateFromData(*data) && !HoldsMapDocuments(*data);
    if (!m_bDragDataAcceptable)
        return DROPEFFECT_NONE;
    CSize size, offset;
    GetObjectInfo(data, &size, &offset);
    m_dragSize = HimetricToDevice(size);
    m_dragOffset = HimetricToDevice(offset);
    return OnDragOver(data, keyState, point);
}

unsigned CPlennaProView::OnDragOver(COleDataObject*, unsigned keyState, CPoint point)
{
    if (!m_bDragDataAcceptable)
        return DROPEFFECT_NONE;
    unsigned effect = DROPEFFECT_MOVE;
    if ((keyState & (MK_CONTROL | MK_SHIFT)) == (MK_CONTROL | MK_SHIFT))
        effect = DROPEFFECT_NONE;
    else if (keyState & MK_CONTROL)
        effect = DROPEFFECT_COPY;
    point = CPoint{point.x - m_dragOffset.cx, point.y - m_dragOffset.cy};
    if (point == m_dragPoint && effect == m_prevDropEffect)
        return effect;
    if (m_prevDropEffect != DROPEFFECT_NONE) {
        const CRect area = m_overlay.Hide(kDropFeedback);
        InvalidateRect(&area, false);
    }
    m_prevDropEffect = effect;
    if (effect != DROPEFFECT_NONE) {
        m_dragPoint = point;
        const CRect r{point.x, point.y, point.x + m_dragSize.cx, point.y + m_dragSize.cy};
        const CRect area = m_overlay.Show(kDropFeedback, InflatedRect(r, 1, 1), [r](CDC& dc) { dc.DrawFocusRect(r); });
        InvalidateRect(&area, false);
    }
    return effect;
}

void CPlennaProView::OnDragLeave()
{
    if (m_prevDropEffect != DROPEFFECT_NONE) {
        const CRect area = m_overlay.Hide(kDropFeedback);
        InvalidateRect(&area, false);
    }
    m_prevDropEffect = DROPEFFECT_NONE;
}

unsigned CPlennaProView::OnDrop(COleDataObject* data, unsigned, CPoint point)
{
    OnDragLeave();
    CSize size, offset;
    GetObjectInfo(data, &size, &offset);
    m_dragSize = HimetricToDevice(size);
    m_dragOffset = HimetricToDevice(offset);
    point = CPoint{point.x - m_dragOffset.cx, point.y - m_dragOffset.cy};
    OnUpdate(nullptr, kHintObjectList, &m_selection);
    m_selection.RemoveAll();
    if (m_bDragDataAcceptable)
        PasteEmbedded(data, ClientToMap(point));
    CPlennaProDoc* doc = GetDocument();
    doc->SetModified(true);
    doc->UpdateAllViews(nullptr, kHintRepaint, nullptr);
    // Only a copy is embedded: the source keeps what it offered.
    return m_selection.IsEmpty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}
