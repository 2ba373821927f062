/*
 * Keeps an OLE item as a map object. The object and its container item point at each other, and
 * the object owns the item, so every change of that link has to keep both pointers in step.
 * Painting is left to the item until it fails once, after which a placeholder is drawn. The
 * destructor and Remove both clear m_pClientItem before they end the item, so nothing called
 * meanwhile can reach it through this object.
 */
#include "mapdoc/drawoleobj.h"

#include <QGuiApplication>

#include "mapdoc/plennaprocntritem.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

IMPLEMENT_SERIAL(CDrawOleObj, CDrawObj, 0)

CDrawOleObj::CDrawOleObj()
{
    m_group = theGroupTable.GetCurrent();
    m_name = CP932("*OLEｵﾌﾞｼﾞｪｸﾄ");
    m_kind = kDrawOle;
}

CDrawOleObj::CDrawOleObj(const CRect& position) : CDrawObj(position)
{
    m_group = theGroupTable.GetCurrent();
    m_name = CP932("*OLEｵﾌﾞｼﾞｪｸﾄ");
    m_kind = kDrawOle;
}

CDrawOleObj::~CDrawOleObj()
{
    if (CPlennaProCntrItem* item = m_pClientItem) {
        // The item's back pointer is cleared as well before the delete, so its destructor finds no
        // map object that is itself half destroyed.
        m_pClientItem = nullptr;
        item->Release();
        item->m_pDrawObj = nullptr;
        delete item;
    }
}

void CDrawOleObj::Serialize(CArchive& ar)
{
    CDrawObj::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_extent;
        ar.WriteObject(m_pClientItem);
        return;
    }
    ar >> m_extent;
    auto* item = static_cast<CPlennaProCntrItem*>(ar.ReadObject(RUNTIME_CLASS(CPlennaProCntrItem)));
    // An item shown by another object already would be owned twice.
    if (item && item->m_pDrawObj)
        throw CArchiveException(CArchiveException::badIndex);
    // Linked only after the check above: when that throws, this object holds no item, and its
    // destructor cannot free one that belongs to another object.
    m_pClientItem = item;
    if (item)
        item->m_pDrawObj = this;
    m_kind = kDrawOle;
}

void CDrawOleObj::Draw(CDC* dc, CPlennaProView* view, bool selected)
{
    if (!view)
        return;
    const CRect client = NormalizedRect(view->MapToClientRect(m_position));
    auto placeholder = [&] {
        CPen pen(PS_INSIDEFRAME, 3, 0xFFFFFF);
        CBrush brush(HS_FDIAGONAL, 0x0000FF);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->Rectangle(client);
        dc->SetBkMode(oldMode);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    };
    // The flag is not archived, so a reloaded object tries its item again.
    if (m_drawFailed) {
        placeholder();
        return;
    }
    // While the view has the mouse captured, just an XOR frame is drawn: drawing it a second time
    // in the same place restores the pixels, and the item need not render at each step.
    if (selected && CWnd::GetCapture() == view) {
        const int oldRop = dc->SetROP2(R2_XORPEN);
        CPen pen(PS_INSIDEFRAME, 3, 0xFFFFFF);
        CPen* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
        dc->Rectangle(client);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        dc->SetROP2(oldRop);
        return;
    }
    if (!m_pClientItem)
        return;
    if (!m_pClientItem->Draw(dc, client)) {
        // Shown as the placeholder from now on (this paint included, as any later paint shows it).
        m_drawFailed = 1;
        placeholder();
        return;
    }
    if (dc->IsPrinting())
        return;
    CPen frame(m_pClientItem->GetType() == OT_LINK ? PS_DOT : PS_SOLID, 1, 0x000000);
    CPen* oldPen = dc->SelectObject(&frame);
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Rectangle(client);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CDrawOleObj::MoveTo(const CRect& position, CPlennaProView* view)
{
    if (position == m_position)
        return;
    CDrawObj::MoveTo(position, view);
    // An item active in place has a window that must follow the map object, hence the call after
    // the base class has made the move.
    if (m_pClientItem && m_pClientItem->GetItemState() >= CPlennaProCntrItem::activeState)
        m_pClientItem->SetItemRects();
}

void CDrawOleObj::OnOpen(CPlennaProView* view)
{
    if (!m_pClientItem || m_pClientItem->GetType() == OT_STATIC)
        return;
    CWaitCursor wait;
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    m_pClientItem->DoVerb(ctrl ? OLEIVERB_OPEN : OLEIVERB_PRIMARY, view);
}

int CDrawOleObj::OnEditProperties() { return 1; }

CDrawObj* CDrawOleObj::Clone(CPlennaProDoc* document) const
{
    CWaitCursor wait;
    auto* copy = new CDrawOleObj(m_position);
    auto* item = new CPlennaProCntrItem(m_pDocument, copy);
    if (!m_pClientItem || !item->CreateCloneFrom(*m_pClientItem)) {
        // The copy does not hold the item yet, so the item is deleted here and Remove then finds a
        // null m_pClientItem.
        delete item;
        copy->Remove();
        return nullptr;
    }
    copy->m_pClientItem = item;
    copy->m_extent = m_extent;
    CopyPenAndBrushTo(*copy);
    if (document)
        document->AddObject(copy);
    return copy;
}

void CDrawOleObj::Remove()
{
    if (CPlennaProCntrItem* item = m_pClientItem) {
        // The destructor later sees null and does not free the item a second time.
        m_pClientItem = nullptr;
        item->Delete();
    }
    CDrawObj::Remove();
}
