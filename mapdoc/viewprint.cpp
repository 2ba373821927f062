// Printing of the map view: one framed page of the map the window shows, at
// one screen pixel per point, or the lines of a text report. The map area is
// composed in bands of printer-resolution images (raster operations work
// there), then copied to the page; header, frame and scale bar are vectors.
#include <QImage>
#include <algorithm>

#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/printlayout.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/uiservices.h"

namespace {

// The most a band image of the map area holds.
constexpr int64_t kBandBytes = 4 << 20;

int TextHeight(CDC* dc, const std::string& text) { return theFontList.GetTextExtent(dc, text).cy; }

}  // namespace

bool CPlennaProView::OnPreparePrinting(CPrintInfo* pInfo)
{
    PrinterSettings settings;
    CWinApp* app = AfxGetApp();
    if (!app || !app->GetPrinterDeviceDefaults(&settings)) {
        AfxMessageBox(CP932("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていないので、印刷及び印刷ﾌﾟﾚﾋﾞｭｰが出来ません。"), MB_ICONSTOP);
        return false;
    }
    pInfo->SetMaxPage(1);
    if (!DoPreparePrinting(pInfo))
        return false;
    // The job keeps its own copy: a preview may paint its page again.
    m_printJobLines = std::move(thePrintReportLines);
    thePrintReportLines.clear();
    return true;
}

void CPlennaProView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_printJobLines.empty())
        PrintReport(pDC, m_printJobLines);
    else
        PrintMap(pDC, pInfo);
}

void CPlennaProView::PrintReport(CDC* pDC, const std::vector<std::string>& lines)
{
    const bool selected = theFontList.SelectFont(pDC, CP932("ＭＳ ゴシック"), 100, false) != nullptr;
    pDC->SetTextColor(RGB(0, 0, 0));
    const int x = pDC->GetDeviceCaps(LOGPIXELSX);
    int y = pDC->GetDeviceCaps(LOGPIXELSY);
    for (const std::string& line : lines) {
        pDC->TextOut(x, y, line);
        y += TextHeight(pDC, line);
    }
    if (selected)
        theFontList.RestoreFont(pDC);
}

void CPlennaProView::PrintMap(CDC* pDC, CPrintInfo* pInfo)
{
    CPlennaProDoc* doc = GetDocument();
    const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX);
    if (!doc || dpiX <= 0)
        return;

    // The screen's state, all given back at the end.
    const CRect savedClient = m_rectClient;
    const CPoint savedCenter = m_ptCenter;
    m_nSavedNum = m_nNum;
    m_nSavedDen = m_nDen;
    m_rectSavedExtent = m_rectExtent;
    const bool loaded = IsMapLoaded() && m_nNum > 0 && m_nDen > 0;
    const std::string screenLevel = loaded ? LevelText() : std::string();

    bool selected = theFontList.SelectFont(pDC, CP932("ＭＳ Ｐゴシック"), 100, false) != nullptr;
    pDC->SetTextColor(RGB(0, 0, 0));
    const int textHeight = TextHeight(pDC, "A");
    const PrintPageLayout layout = LayoutPrintPage(pInfo->m_rectDraw, TheMapDocHost().m_printMargins, dpiX, textHeight);
    m_rectClient = layout.printable;

    if (loaded) {
        const PrintRatio ratio = PrintRatioFor(dpiX);
        m_ptCenter = {MulDiv(m_ptCenter.x, ratio.b, ratio.a), MulDiv(m_ptCenter.y, ratio.b, ratio.a)};
        ApplyPrintRatio(ratio, &m_nNum, &m_nDen);
        const CRect& pixel = doc->m_geoInfo.m_rectPixel;
        m_rectExtent = {0, 0, MulDiv(pixel.right + 1, m_nNum, m_nDen), MulDiv(pixel.bottom + 1, m_nNum, m_nDen)};
    }

    std::string header, level, bar1, bar2;
    const int scale = loaded ? ScaleDenominator(doc->m_geoInfo) : 0;
    if (scale > 1) {
        header = PrintHeaderText(doc->GetTitle(), ClientToMapRect(layout.printable));
        // Without a geographic rectangle the level text gives the print zoom.
        level = doc->m_geoInfo.m_rectGeo.left == 0 ? LevelText() : screenLevel;
        const int screenScale = MulDiv(scale, m_nSavedDen, m_nSavedNum);
        bar1 = ScaleBarLabel(screenScale, 1);
        bar2 = ScaleBarLabel(screenScale, 2);
    } else {
        header = PrintImageHeaderText(doc->GetTitle());
        level = CP932("ｽｹｰﾙ不明(未定義)");
    }
    pDC->TextOut(layout.header.x, layout.header.y, header);
    pDC->TextOut(layout.levelLine.x, layout.levelLine.y, level);
    if (selected)
        theFontList.RestoreFont(pDC);

    CPen framePen(PS_INSIDEFRAME, 5, RGB(0, 0, 255));
    CPen* oldPen = pDC->SelectObject(&framePen);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(layout.frame);

    CPen barPen(PS_INSIDEFRAME, 2, RGB(0, 0, 0));
    pDC->SelectObject(&barPen);
    pDC->Rectangle(layout.barOuter);
    pDC->SelectStockObject(DKGRAY_BRUSH);
    pDC->Rectangle(layout.barInner);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);

    selected = theFontList.SelectFont(pDC, CP932("ＭＳ Ｐゴシック"), 60, false) != nullptr;
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->TextOut(layout.label0.x, layout.label0.y, "0");
    pDC->TextOut(layout.label1.x, layout.label1.y, bar1);
    pDC->TextOut(layout.label2.x, layout.label2.y, bar2);
    if (selected)
        theFontList.RestoreFont(pDC);

    if (loaded && !layout.printable.IsRectEmpty())
        PrintMapBands(pDC, layout.printable);

    m_ptCenter = savedCenter;
    m_nNum = m_nSavedNum;
    m_nDen = m_nSavedDen;
    m_rectExtent = m_rectSavedExtent;
    m_rectClient = savedClient;
}

void CPlennaProView::PrintMapBands(CDC* pDC, const CRect& printable)
{
    const int width = printable.Width();
    const int rows = static_cast<int>(std::clamp<int64_t>(kBandBytes / (int64_t{width} * 4), 16, printable.Height()));
    // Each band reaches under the next by what one pixel of a page shown at
    // 50 dots per inch covers, so a scaled page (a preview, a PDF viewer)
    // shows no seam where its edges are smoothed.
    const int overlap = std::max(1, pDC->GetDeviceCaps(LOGPIXELSY) / 50);
    for (int top = printable.top; top < printable.bottom; top += rows) {
        const int height = std::min(rows + overlap, printable.bottom - top);
        QImage band(width, height, QImage::Format_RGB32);
        if (band.isNull())
            return;
        band.fill(Qt::white);
        CDC bandDC(band);
        bandDC.SetPrinting(true);
        bandDC.SetDeviceDpi(pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
        bandDC.SetViewportOrg(-printable.left, -top);
        bandDC.IntersectClipRect(printable.left, top, printable.right, top + height);
        OnDraw(&bandDC);
        bandDC.SetViewportOrg(0, 0);
        bandDC.RemoveClip();
        bandDC.Flush();
        pDC->BitBlt(printable.left, top, width, height, &bandDC, 0, 0, SRCCOPY);
    }
}
