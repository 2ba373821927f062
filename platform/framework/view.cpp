/*
 * Ties a view to its widget, its document and the printer. A paint event goes from the widget
 * through PaintWidget, and OnPaint then prepares the context and draws. Both printing and preview
 * first ask OnPreparePrinting and end in PrintPages, where each page reaches OnDraw too unless
 * OnPrint is overridden. Lifeline watches guard the points where the view may have gone in the
 * meantime.
 */
#include "platform/framework/view.h"

#include "platform/draw/dc.h"
#include "platform/framework/commandids.h"
#include "platform/framework/document.h"
#include "platform/framework/framewnd.h"
#include "platform/framework/winapp.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/uiservices.h"

#include <QPagedPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace {

class ViewWidget : public QWidget {
public:
    ViewWidget(CView* view, QWidget* parent) : QWidget(parent), view_(view), alive_(view->Track())
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!alive_.Alive())
            return;
        QPainter painter(this);
        const QRect r = event->rect();
        // QRect::right() is the last pixel inside, so the far edges come from the size: left 10
        // and width 5 give 15, where right() would give 14.
        view_->PaintWidget(painter, CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }

private:
    CView* view_;
    Lifeline::Watch alive_;
};

}  // namespace

CView::CView()
{
    MapCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    MapCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    MapCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CView::~CView()
{
    // Takes the view off its document, so that the document does not keep a pointer to a destroyed
    // view.
    if (document_)
        document_->RemoveView(this);
}

QWidget* CView::MakeViewWidget(QWidget* parent) { return new ViewWidget(this, parent); }

bool CView::Create(QWidget* parent) { return Attach(MakeViewWidget(parent), true); }

QWidget* CView::OuterWidget() const { return Widget(); }

// The first fill is an ordinary update with no sender and hint 0, so a view that overrides only
// OnUpdate gets it too.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, intptr_t, CObject*) { Invalidate(true); }

void CView::OnActivateView(bool, CView*, CView*) {}

bool CView::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    // The view's own handlers come first; the document sees only what they leave, and without a
    // document the command stays unhandled.
    if (CWnd::OnCmdMsg(id, call, cmdUI))
        return true;
    return document_ && document_->OnCmdMsg(id, call, cmdUI);
}

void CView::PaintWidget(QPainter& painter, const CRect& clip) { DoPaint(painter, clip); }

void CView::OnPaint(CDC& dc)
{
    OnPrepareDC(&dc, nullptr);
    OnDraw(&dc);
}

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // 0xFFFF stands for an unknown last page. Page 1 passes, and at page 2 the cleared flag ends
    // the loop in PrintPages. While painting pInfo is null and nothing happens.
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF && pInfo->m_nCurPage > 1)
        pInfo->m_bContinuePrinting = false;
}

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

bool CView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

bool CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* app = AfxGetApp();
    const PrinterSettings settings = app ? app->m_printerSettings : PrinterSettings{};
    // A preview opens no device here; PrintPreview hands one to its callback later. It is still
    // refused when there is no printer.
    if (pInfo->m_bPreview)
        return TheUiServices().HasPrinter();
    const std::string title = document_ ? document_->GetTitle() : std::string();
    pInfo->m_device = TheUiServices().OpenPrinter(settings, *pInfo, title);
    return pInfo->m_device != nullptr;
}

void CView::PrintPages(CPrintInfo* info, QPagedPaintDevice* device)
{
    QPainter painter;
    if (!painter.begin(device))
        return;
    {
        // The inner block destroys the context before painter.end(), since it works on that
        // painter.
        CDC dc(painter);
        dc.SetPrinting(true);
        dc.SetDeviceDpi(device->logicalDpiX(), device->logicalDpiY());
        info->m_rectDraw = {0, 0, device->width(), device->height()};
        OnBeginPrinting(&dc, info);
        // The page range is read after OnBeginPrinting and again on each pass, so a handler can
        // set or change it once it knows the page size.
        for (unsigned page = info->GetMinPage(); page <= info->GetMaxPage() && info->m_bContinuePrinting; ++page) {
            info->m_nCurPage = page;
            // Runs before newPage, so a handler that ends the job here leaves no blank sheet
            // behind. The first page needs no newPage because the device already starts on one.
            OnPrepareDC(&dc, info);
            if (!info->m_bContinuePrinting)
                break;
            if (page != info->GetMinPage())
                device->newPage();
            // Set afresh for each page, since handlers can alter the rectangle. The save and
            // restore around OnPrint keep its painter changes from reaching the next page.
            info->m_rectDraw = {0, 0, device->width(), device->height()};
            painter.save();
            OnPrint(&dc, info);
            painter.restore();
        }
        OnEndPrinting(&dc, info);
    }
    painter.end();
}

void CView::PrintJob(bool direct)
{
    const Lifeline::Watch alive = Track();
    CPrintInfo info;
    info.m_bDirect = direct;
    // The view may be destroyed while OnPreparePrinting runs, for instance during a dialog, so
    // alive is tested before any member is used again.
    if (!OnPreparePrinting(&info) || !alive.Alive() || !info.m_device)
        return;
    CWaitCursor wait;
    PrintPages(&info, info.m_device.get());
}

void CView::OnFilePrint() { PrintJob(false); }
void CView::OnFilePrintDirect() { PrintJob(true); }

void CView::OnFilePrintPreview()
{
    const Lifeline::Watch alive = Track();
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info) || !alive.Alive())
        return;
    CWinApp* app = AfxGetApp();
    const std::string title = document_ ? document_->GetTitle() : std::string();
    TheUiServices().PrintPreview(app ? app->m_printerSettings : PrinterSettings{}, title,
                                 [this, alive](QPagedPaintDevice* device) {
                                     if (!alive.Alive())
                                         return;
                                     // Each rendering gets its own info, so a page number or a
                                     // cleared m_bContinuePrinting from one run does not affect
                                     // the next.
                                     CPrintInfo page;
                                     page.m_bPreview = true;
                                     PrintPages(&page, device);
                                 });
}
