// Painting of the map view: margins, then the map, link frames, objects,
// markers, moving objects and the measuring range through an off-screen
// bitmap of the clip box.
#include "mapdoc/drawobj.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapengine/styletable.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"

void CPlennaProView::OnPaint(CDC& dc)
{
    // The drag feedback goes over whatever the paint drew.
    const int saved = dc.SaveDC();
    PaintContents(dc);
    dc.RestoreDC(saved);
    m_overlay.Paint(dc);
}

void CPlennaProView::PaintContents(CDC& dc)
{
    CRect client;
    GetClientRect(&client);
    if (!IsMapLoaded()) {
        dc.SelectStockObject(LTGRAY_BRUSH);
        dc.SelectStockObject(NULL_PEN);
        // A null pen leaves out the right and bottom edge.
        dc.Rectangle(client.left, client.top, client.right + 1, client.bottom + 1);
        return;
    }
    m_rectClient = client;
    const CPoint cc = ClientCenter();
    const CRect map = OffsetRect(m_rectExtent, cc.x - m_ptCenter.x, cc.y - m_ptCenter.y);
    const COLORREF margin = TheStyleTable().Entry(4).color;
    const int top = std::max(map.top, client.top);
    const int bottom = std::min(map.bottom, client.bottom);
    const CRect bands[] = {
        {client.left, client.top, client.right, std::min(map.top, client.bottom)},
        {client.left, std::max(map.bottom, client.top), client.right, client.bottom},
        {client.left, top, std::min(map.left, client.right), bottom},
        {std::max(map.right, client.left), top, client.right, bottom},
    };
    for (const CRect& band : bands)
        if (!band.IsRectEmpty())
            dc.FillSolidRect(band, margin);
    const CRect rest = IntersectRects(map, client);
    if (rest.IsRectEmpty())
        return;
    dc.IntersectClipRect(rest);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CPlennaProView::OnDraw(CDC* pDC)
{
    CPlennaProDoc* doc = GetDocument();
    CRect clip;
    pDC->GetClipBox(&clip);
    const CPoint cc = ClientCenter();
    const bool raster = doc->GetMapKind() == kMapKindRaster;

    CDC memDC;
    // A window paints into its off-screen backing store: the bitmap is then
    // the clip box of that store itself, and the copy out of it only writes
    // what still waits. Any other target gets a bitmap of its own, kept
    // between paints of the same size.
    CBitmap overTarget;
    CBitmap* bitmap = &m_offscreen;
    CBitmap* oldBitmap = nullptr;
    CDC* dc = pDC;
    const bool direct = pDC->IsPrinting() || (raster && m_nLevel < 4);
    if (!direct && !clip.IsRectEmpty() && memDC.CreateCompatibleDC(pDC) &&
        ((overTarget.CreateOverTarget(pDC, clip) && (bitmap = &overTarget)) ||
         (m_offscreen.IsCreated() && m_offscreen.GetBitmapDimension() == CSize{clip.Width(), clip.Height()}) ||
         m_offscreen.CreateCompatibleBitmap(pDC, clip.Width(), clip.Height()))) {
        oldBitmap = memDC.SelectObject(bitmap);
        memDC.SetViewportOrg(-clip.left, -clip.top);
        // Patterns stay fixed to the map while it scrolls: the pattern's
        // pixel (0, 0) goes where the display position is a multiple of 8.
        auto phase = [](int v) { return ((v % 8) + 8) % 8; };
        memDC.SetBrushOrg(phase(-(m_ptCenter.x - cc.x + clip.left)), phase(-(m_ptCenter.y - cc.y + clip.top)));
        memDC.IntersectClipRect(clip);
        memDC.FillSolidRect(clip, TheStyleTable().Entry(0).color);
        dc = &memDC;
    } else if (raster) {
        pDC->FillSolidRect(clip, TheStyleTable().Entry(4).color);
    }

    if (doc->IsMapLoaded() && m_nNum > 0 && m_nDen > 0) {
        const CRect visible = IntersectRects(m_rectExtent, OffsetRect(m_rectClient, m_ptCenter.x - cc.x,
                                                                      m_ptCenter.y - cc.y));
        if (!visible.IsRectEmpty()) {
            const CRect dest = OffsetRect(visible, cc.x - m_ptCenter.x, cc.y - m_ptCenter.y);
            const int srcX = static_cast<int>(int64_t{visible.left} * m_nDen / m_nNum);
            const int srcY = static_cast<int>(int64_t{visible.top} * m_nDen / m_nNum);
            if (raster) {
                doc->m_rasterImage.SetZoom(m_nLevel);
                doc->m_rasterImage.Draw(dc, dest.left, dest.top, dest.Width(), dest.Height(), m_nNum, m_nDen, srcX,
                                        srcY, doc->m_geoInfo.m_bGrayscale);
            } else {
                doc->m_mapIndex.SetLevel(m_nLevel);
                doc->m_mapIndex.Draw(dc, dest.left, dest.top, dest.Width(), dest.Height(), m_nNum, m_nDen, srcX,
                                     srcY);
            }
        }
    }

    if (TheMapDocHost().m_bShowLinkFrame) {
        CPen pen(PS_INSIDEFRAME, 8, RGB(128, 128, 255));
        CPen* oldPen = dc->SelectObject(&pen);
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        const int oldRop = dc->SetROP2(R2_MASKPEN);
        const GeoInfo& geo = doc->m_geoInfo;
        for (const CRect& link : geo.m_linkRects) {
            const CRect r = MapToClientRect(link);
            if (IntersectRects(r, m_rectClient).IsRectEmpty())
                continue;
            const bool covers = r.left <= m_rectClient.left && m_rectClient.left < r.right &&
                                r.top <= m_rectClient.top && m_rectClient.top < r.bottom &&
                                r.left <= m_rectClient.right && m_rectClient.right < r.right &&
                                r.top <= m_rectClient.bottom && m_rectClient.bottom < r.bottom;
            if (!covers)
                dc->Rectangle(r);
        }
        dc->SetROP2(oldRop);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }

    doc->DrawObjects(dc, this);
    if (doc->m_geoInfo.m_rectGeo.left != 0)
        TheMapDocHost().DrawMovingObjects(dc, this);
    if (m_pMeasureObj && !pDC->IsPrinting())
        m_pMeasureObj->Draw(dc, this, true);

    if (dc == &memDC) {
        memDC.SetViewportOrg(0, 0);
        memDC.SetWindowOrg(0, 0);
        memDC.RemoveClip();
        pDC->BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memDC, 0, 0, SRCCOPY);
        memDC.SelectObject(oldBitmap);
    }
}
