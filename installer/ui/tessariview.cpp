/*
 * Shows the overview picture at full, half or quarter size and turns a mouse drag into a map range
 * that can be installed. OnInitialUpdate opens the picture and an index through the document, and
 * scale_ then converts between map and overview coordinates. The mouse handlers and the timer feed
 * SetBand, which keeps band_ in overview pixels for drawing and selection_ in map coordinates for
 * summing sizes and writing. Both install commands end in InstallRange, which reads selection_.
 */
#include "installer/ui/tessariview.h"

#include <QApplication>
#include <QCursor>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

#include "installer/installfolder.h"
#include "installer/rangewriter.h"
#include "installer/statustexts.h"
#include "installer/ui/cutrangedlg.h"
#include "installer/ui/installprogressdlg.h"
#include "installer/ui/mainframe.h"
#include "installer/ui/tessariapp.h"
#include "installer/ui/tessaridoc.h"
#include "mapengine/workdir.h"
#include "platform/base/paths.h"
#include "platform/draw/dc.h"
#include "platform/framework/cmdui.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

constexpr unsigned kScrollTimer = 1;

// The index names the view tries in the source map folder, in order.
const char* const kViewIndexNames[] = {
    "関東.mix", "Plenna4.mix", "北海道東北.mix", "中部.mix", "近畿.mix", "中国四国九州.mix", "ﾍﾞｸﾄﾙ関東.mix",
    "ﾍﾞｸﾄﾙ北海道東北.mix", "ﾍﾞｸﾄﾙ中部.mix", "ﾍﾞｸﾄﾙ近畿.mix", "ﾍﾞｸﾄﾙ中国四国九州.mix"};

std::string Existing(const std::string& path) { return FindPathNoCase(path).value_or(path); }

}  // namespace

CTessariView::CTessariView()
{
    MapCommand(ID_VIEW_100, &CTessariView::OnView100);
    MapCommand(ID_VIEW_50, &CTessariView::OnView50);
    MapCommand(ID_VIEW_25, &CTessariView::OnView25);
    // divisor_ is the number of picture pixels per overview pixel along each axis, so 1, 2 and 4
    // mean 100, 50 and 25 %. The check marks follow it rather than the last command, as zooming in
    // and out changes it too.
    MapUpdate(ID_VIEW_100, [this](CCmdUI* ui) { ui->SetCheck(divisor_ == 1); });
    MapUpdate(ID_VIEW_50, [this](CCmdUI* ui) { ui->SetCheck(divisor_ == 2); });
    MapUpdate(ID_VIEW_25, [this](CCmdUI* ui) { ui->SetCheck(divisor_ == 4); });
    MapCommand(ID_ZOOM_IN, &CTessariView::OnZoomIn);
    MapCommand(ID_ZOOM_OUT, &CTessariView::OnZoomOut);
    MapCommand(ID_SCROLL_RIGHT, &CTessariView::OnScrollRight);
    MapCommand(ID_SCROLL_LEFT, &CTessariView::OnScrollLeft);
    MapCommand(ID_SCROLL_UP, &CTessariView::OnScrollUp);
    MapCommand(ID_SCROLL_DOWN, &CTessariView::OnScrollDown);
    MapUpdate(ID_INSTALL, &CTessariView::OnUpdateInstall);
    MapCommand(ID_INSTALL, &CTessariView::OnInstall);
    MapCommand(ID_INSTALL_BY_RANGE, &CTessariView::OnInstallByRange);
}

CTessariDoc* CTessariView::GetDocument() const { return dynamic_cast<CTessariDoc*>(CScrollView::GetDocument()); }

CMainFrame* CTessariView::MainFrame() const { return dynamic_cast<CMainFrame*>(GetParentFrame()); }

void CTessariView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    scale_.frame = kOverviewFrame;
    selection_ = CRect{};
    band_ = CRect{};
    CTessariDoc* doc = GetDocument();
    const std::string folder = SourceMapFolder();
    if (doc) {
        // The source folder is tried first, then the current directory. picture_ is set only when
        // one of them opens and otherwise keeps its fallback size; abs is needed because a bitmap
        // stored top-down has a negative height.
        if (doc->OpenOverviewBitmap(Existing(JoinPath(folder, "全日本索引.BMP"))) ||
            doc->OpenOverviewBitmap(Existing("./全日本索引.BMP")))
            picture_ = {doc->GetOverviewWidth(), std::abs(doc->GetOverviewHeight())};
        for (const char* name : kViewIndexNames)
            if (doc->ReadIndex(Existing(JoinPath(folder, name))) >= 1)
                break;
        indexExtent_ = doc->Source().EntryCount() > 0 ? doc->Source().Extent() : CRect{};
    }
    // scale_ gets its width and height here, so this has to come before MapToBand and before
    // scrolling within the new range.
    ResetScrollSizes();
    // Start with the source set in sight: its centre in the middle of the window.
    if (indexExtent_ != CRect{} && Widget()) {
        const CRect extent = scale_.MapToBand(indexExtent_);
        const CPoint centre = extent.CenterPoint();
        ScrollToPosition({std::max(0, centre.x - Widget()->width() / 2), std::max(0, centre.y - Widget()->height() / 2)});
    }
    ResizeParentToFit(true);
    SetTimer(kScrollTimer, 200);
}

void CTessariView::ResetScrollSizes()
{
    scale_.width = picture_.cx / divisor_;
    scale_.height = picture_.cy / divisor_;
    SetScrollSizes(MM_TEXT, {scale_.width, scale_.height});
}

void CTessariView::OnDraw(CDC* pDC)
{
    CTessariDoc* doc = GetDocument();
    if (!doc || !doc->HasOverview())
        return;
    CRect clip;
    pDC->GetClipBox(&clip);
    doc->PaintOverviewBitmap(pDC, clip.left, clip.top, clip.Width(), clip.Height(), 1, divisor_, clip.left * divisor_,
                             clip.top * divisor_);

    // Grey hatch outside the source set; a null pen leaves out the right and bottom edge, hence the +1.
    const CRect e = scale_.MapToBand(indexExtent_);
    const int32_t w = scale_.width, h = scale_.height;
    CBrush hatch(HS_FDIAGONAL, RGB(128, 128, 128));
    CBrush* oldBrush = pDC->SelectObject(&hatch);
    CGdiObject* oldPen = pDC->SelectStockObject(NULL_PEN);
    // The hatch is anchored to the overview, so a partial repaint meets the rest without a seam.
    const CPoint scroll = GetScrollPosition();
    // The inner remainder can be negative, so 8 is added before the outer one: a scroll of 13
    // gives -5, then 3, and a scroll of 16 gives 0.
    const CPoint oldOrg = pDC->SetBrushOrg(((-scroll.x) % 8 + 8) % 8, ((-scroll.y) % 8 + 8) % 8);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    // The four strips leave out only e: above and below it across the full width, left and right
    // of it at its own height.
    pDC->Rectangle(0, 0, w, e.top + 1);
    pDC->Rectangle(0, e.top, e.left, e.bottom + 1);
    pDC->Rectangle(e.right, e.top, w, e.bottom + 1);
    pDC->Rectangle(0, e.bottom, w, h);
    pDC->SetBkMode(oldMode);
    pDC->SetBrushOrg(oldOrg);
    pDC->SelectObject(oldPen);
    pDC->SelectObject(oldBrush);

    if (!band_.IsRectEmpty()) {
        CPen dotted(PS_DOT, 1, RGB(255, 255, 255));
        CPen* pen = pDC->SelectObject(&dotted);
        CGdiObject* brush = pDC->SelectStockObject(NULL_BRUSH);
        const int rop = pDC->SetROP2(R2_XORPEN);
        const int mode = pDC->SetBkMode(TRANSPARENT);
        pDC->Rectangle(band_);
        pDC->SetBkMode(mode);
        pDC->SetROP2(rop);
        pDC->SelectObject(brush);
        pDC->SelectObject(pen);
    }
}

void CTessariView::InvalidateBand()
{
    if (band_.IsRectEmpty())
        return;
    // band_ is in overview pixels and the rectangle in client ones, so the scroll position comes
    // off: a left edge at 100 with a scroll of 40 is at 60, and the extra pixel of margin makes it
    // 59.
    const CPoint scroll = GetScrollPosition();
    const CRect r{band_.left - scroll.x - 1, band_.top - scroll.y - 1, band_.right - scroll.x + 1,
                  band_.bottom - scroll.y + 1};
    InvalidateRect(&r, false);
}

void CTessariView::SetBand(const CRect& band)
{
    // The first call marks the old band's area and must run before band_ is replaced, or the old
    // outline would stay on the screen. The last call marks the new area.
    InvalidateBand();
    const SnappedBand snapped = SnapBand(band, scale_);
    selection_ = snapped.selection;
    band_ = snapped.band;
    InvalidateBand();
}

void CTessariView::OnLButtonDown(unsigned, CPoint point)
{
    const CPoint scroll = GetScrollPosition();
    anchor_ = {point.x + scroll.x, point.y + scroll.y};
    SetBand({anchor_.x, anchor_.y, anchor_.x, anchor_.y});
    dragging_ = true;
    SetCapture();
}

void CTessariView::OnMouseMove(unsigned flags, CPoint point)
{
    const CPoint scroll = GetScrollPosition();
    const CPoint p{point.x + scroll.x, point.y + scroll.y};
    if (CMainFrame* frame = MainFrame())
        frame->SetStatusText(0, PositionText(scale_.ViewToMap(p)));
    if (dragging_ && (flags & MK_LBUTTON) && !band_.IsRectEmpty())
        SetBand(DragBand(anchor_, p, scale_.width, scale_.height));
}

void CTessariView::OnLButtonUp(unsigned, CPoint)
{
    if (!band_.IsRectEmpty()) {
        CTessariDoc* doc = GetDocument();
        // A range whose files add up to 0 is dropped from selection_, so HasSelection turns false
        // although band_ stays as drawn.
        const int64_t size = doc ? doc->SumSizesInRect(selection_, nullptr) : 0;
        if (size == 0)
            selection_ = CRect{};
        if (CMainFrame* frame = MainFrame())
            frame->SetStatusText(1, RequiredSizeText(size));
    }
    dragging_ = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

void CTessariView::OnRButtonDown(unsigned, CPoint)
{
    InvalidateBand();
    band_ = CRect{};
    selection_ = CRect{};
}

bool CTessariView::IsLeftButtonDown() const { return QApplication::mouseButtons() & Qt::LeftButton; }

CPoint CTessariView::PointerPosition() const
{
    if (!Widget())
        return {};
    const QPoint p = Widget()->mapFromGlobal(QCursor::pos());
    return {p.x(), p.y()};
}

void CTessariView::OnTimer(unsigned id)
{
    if (id != kScrollTimer) {
        CScrollView::OnTimer(id);
        return;
    }
    // This also ends a drag when the button went up without OnLButtonUp being called.
    if (!IsLeftButtonDown()) {
        dragging_ = false;
        return;
    }
    CRect client;
    GetClientRect(&client);
    const CPoint p = PointerPosition();
    if (!client.PtInRect(p))
        return;
    const QStyle* style = Widget() ? Widget()->style() : QApplication::style();
    const int arrow = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    // The scrolling strip along each edge is as wide as a scroll bar. In a client area 400 wide
    // with an arrow of 16, x from 0 to 15 scrolls left and 384 to 399 scrolls right, one line per
    // tick.
    const CRect inner{client.left + arrow, client.top + arrow, client.right - arrow, client.bottom - arrow};
    const CSize line = GetLineSize();
    int dx = 0, dy = 0;
    if (p.x >= inner.right)
        dx = line.cx;
    else if (p.x < inner.left)
        dx = -line.cx;
    if (p.y >= inner.bottom)
        dy = line.cy;
    else if (p.y < inner.top)
        dy = -line.cy;
    if (dx || dy)
        ScrollBy(dx, dy);
    // Scrolling moves the overview under a pointer that may be still, so the move is replayed to
    // extend the band and update the position text.
    OnMouseMove(MK_LBUTTON, p);
}

void CTessariView::ScrollBy(int dx, int dy)
{
    const CPoint pos = GetScrollPosition();
    const CSize total = GetTotalSize();
    CRect client;
    GetClientRect(&client);
    // A total of 1000 and a client width of 400 allow positions 0 to 600, so 550 + 100 stops at
    // 600. An overview smaller than the window can only stay at 0.
    const int maxX = std::max(0, total.cx - client.Width());
    const int maxY = std::max(0, total.cy - client.Height());
    ScrollToPosition({std::clamp(pos.x + dx, 0, maxX), std::clamp(pos.y + dy, 0, maxY)});
}

void CTessariView::SetDivisor(int divisor)
{
    if (divisor == divisor_ || divisor < 1 || divisor > 4)
        return;
    // The order matters: the old outline is invalidated at the old size, ScaleBand needs the old
    // divisor_ beside the new one, and ResetScrollSizes reads the new one. selection_ is in map
    // coordinates and needs no scaling.
    InvalidateBand();
    band_ = ScaleBand(band_, divisor_, divisor);
    divisor_ = divisor;
    ResetScrollSizes();
    Invalidate(true);
}

void CTessariView::OnZoomIn()
{
    if (divisor_ == 1)
        return;
    SetDivisor(divisor_ / 2);
    ResizeParentToFit(true);
}

void CTessariView::OnZoomOut()
{
    if (divisor_ == 4)
        return;
    SetDivisor(divisor_ * 2);
    ResizeParentToFit(false);
}

void CTessariView::OnScrollRight() { ScrollBy(GetPageSize().cx, 0); }
void CTessariView::OnScrollLeft() { ScrollBy(-GetPageSize().cx, 0); }
void CTessariView::OnScrollUp() { ScrollBy(0, -GetPageSize().cy); }
void CTessariView::OnScrollDown() { ScrollBy(0, GetPageSize().cy); }

void CTessariView::OnUpdateInstall(CCmdUI* cmdUI)
{
    // The view takes the capture in OnLButtonDown and gives it up in OnLButtonUp, so the second
    // argument tells whether a drag is in progress.
    const InstallPromptState s = InstallPrompt(HasSelection(), GetCapture() == this);
    cmdUI->Enable(s.enabled);
    if (s.setPrompt)
        if (CMainFrame* frame = MainFrame())
            frame->SetPrompt(s.prompt);
}

std::unique_ptr<InstallProgress> CTessariView::OpenInstallProgress()
{
    auto dialog = std::make_unique<CInstallProgressDlg>(this);
    if (!dialog->Create())
        return nullptr;
    return dialog;
}

int CTessariView::InstallRange(const std::string& folder, const std::string& baseName)
{
    CTessariDoc* doc = GetDocument();
    if (!doc)
        return static_cast<int>(InstallResult::NoData);
    CRangeWriter writer(doc->Source());
    // The writer opens its progress dialog through this callback, so an override of
    // OpenInstallProgress takes effect here; the callback gives null when the dialog cannot be
    // created.
    writer.openProgress = [this] { return OpenInstallProgress(); };
    return static_cast<int>(writer.InstallRange(folder, baseName, selection_));
}

void CTessariView::OnInstall()
{
    CWorkDir workDir("Map");
    const std::optional<std::string> path = TheUiServices().FileDialog(InstallFileDialog(InstallMapFolder()));
    if (!path)
        return;
    const InstallDestination d = DestinationOf(*path);
    InstallRange(d.folder, d.baseName);
}

void CTessariView::OnInstallByRange()
{
    CCutRangeDlg dlg(selection_, this);
    if (dlg.DoModal() != IDOK)
        return;
    const InstallDestination d = DestinationOf(Cp932ToUtf8(dlg.m_strFileName));
    // InstallRange takes its range from selection_, so the dialog's range has to be stored first.
    // It remains the selection afterwards.
    selection_ = dlg.Range();
    InstallRange(d.folder, d.baseName);
}
