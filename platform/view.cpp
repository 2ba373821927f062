/*
 * Ties a CView to the Qt widget that shows it and to its document. A paint event goes from
 * ViewWidget through PaintWidget to DoPaint, which marks the paint and makes the drawing context,
 * then to OnPaint, which prepares that context before OnDraw. Commands are offered to the view
 * first and to the document only if the view declines.
 */
#include "platform/view.h"

#include "platform/dc.h"
#include "platform/document.h"
#include "platform/framewnd.h"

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
        // view_ is a raw pointer and the widget can outlive its view, so the watch must be asked
        // before view_ is used.
        if (!alive_.Alive())
            return;
        QPainter painter(this);
        const QRect r = event->rect();
        // The right and bottom edges are exclusive: left 10 and width 5 give 15, where
        // QRect::right() would give 14.
        view_->PaintWidget(painter, CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }

private:
    CView* view_;
    Lifeline::Watch alive_;
};

}  // namespace

CView::CView() = default;

CView::~CView()
{
    if (document_)
        document_->RemoveView(this);
}

QWidget* CView::MakeViewWidget(QWidget* parent) { return new ViewWidget(this, parent); }

bool CView::Create(QWidget* parent) { return Attach(MakeViewWidget(parent), true); }

QWidget* CView::OuterWidget() const { return Widget(); }

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, intptr_t, CObject*) { Invalidate(true); }

void CView::OnActivateView(bool, CView*, CView*) {}

bool CView::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    if (CWnd::OnCmdMsg(id, call, cmdUI))
        return true;
    return document_ && document_->OnCmdMsg(id, call, cmdUI);
}

void CView::PaintWidget(QPainter& painter, const CRect& clip) { DoPaint(painter, clip); }

void CView::OnPaint(CDC& dc)
{
    OnPrepareDC(&dc);
    OnDraw(&dc);
}
