/*
 * Places the view's widget in a grid with two scroll bars and shifts the drawing origin by their
 * values. The bars themselves hold the scroll position, with no second copy to keep in step. New
 * sizes and resizes go through UpdateBars, a moved bar invalidates the view, and OnPrepareDC reads
 * the position.
 */
#include "platform/framework/scrollview.h"

#include "platform/draw/dc.h"
#include "platform/framework/framewnd.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

CScrollView::CScrollView() = default;

QWidget* CScrollView::MakeViewWidget(QWidget* parent)
{
    outer_ = new QWidget(parent);
    auto* grid = new QGridLayout(outer_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    QWidget* viewport = CView::MakeViewWidget(outer_);
    hbar_ = new QScrollBar(Qt::Horizontal, outer_);
    vbar_ = new QScrollBar(Qt::Vertical, outer_);
    grid->addWidget(viewport, 0, 0);
    grid->addWidget(vbar_, 0, 1);
    grid->addWidget(hbar_, 1, 0);
    hbar_->hide();
    vbar_->hide();
    // The connections belong to the viewport, not to this object, so the watch stops them from
    // touching a view that is gone.
    const Lifeline::Watch alive = Track();
    auto repaint = [this, alive] {
        if (alive.Alive())
            Invalidate(true);
    };
    QObject::connect(hbar_, &QScrollBar::valueChanged, viewport, repaint);
    QObject::connect(vbar_, &QScrollBar::valueChanged, viewport, repaint);
    return viewport;
}

void CScrollView::SetScrollSizes(int, CSize total, CSize page, CSize line)
{
    total_ = total;
    page_ = {page.cx ? page.cx : total.cx / 10, page.cy ? page.cy : total.cy / 10};
    // Uses the page_ just set: a total of 2000 with zero page and line gives 200 and 20.
    line_ = {line.cx ? line.cx : page_.cx / 10, line.cy ? line.cy : page_.cy / 10};
    UpdateBars();
    Invalidate(true);
}

void CScrollView::UpdateBars()
{
    if (!hbar_ || !Widget())
        return;
    const int w = Widget()->width(), h = Widget()->height();
    // The range is the hidden part: a total of 1000 in a width of 300 scrolls from 0 to 700.
    hbar_->setRange(0, std::max(0, total_.cx - w));
    vbar_->setRange(0, std::max(0, total_.cy - h));
    hbar_->setPageStep(std::max(1, page_.cx));
    vbar_->setPageStep(std::max(1, page_.cy));
    // A small total divides down to zero (80, 8, 0), and a step of zero would not move the bar.
    hbar_->setSingleStep(std::max(1, line_.cx));
    vbar_->setSingleStep(std::max(1, line_.cy));
    hbar_->setVisible(total_.cx > w);
    vbar_->setVisible(total_.cy > h);
}

CPoint CScrollView::GetScrollPosition() const
{
    if (!hbar_)
        return {};
    return {hbar_->value(), vbar_->value()};
}

void CScrollView::ScrollToPosition(CPoint pos)
{
    if (!hbar_)
        return;
    // Qt clamps the value to the bar's range.
    hbar_->setValue(pos.x);
    vbar_->setValue(pos.y);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (!pInfo) {
        const CPoint pos = GetScrollPosition();
        pDC->SetViewportOrg(-pos.x, -pos.y);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::OnSize(unsigned, int, int) { UpdateBars(); }

void CScrollView::ResizeParentToFit(bool shrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !frame->Widget() || !Widget())
        return;
    QWidget* top = frame->Widget();
    // The frame changes by the same difference as the view, so its borders keep their size: a
    // total of 400 in a width of 500 takes off 100.
    const int dw = total_.cx - Widget()->width();
    const int dh = total_.cy - Widget()->height();
    int w = top->width() + dw, h = top->height() + dh;
    if (shrinkOnly) {
        w = std::min(w, top->width());
        h = std::min(h, top->height());
    }
    top->resize(std::max(w, 1), std::max(h, 1));
    UpdateBars();
}
