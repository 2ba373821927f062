#include "platform/framework/mdiframewnd.h"

#include "platform/base/postcall.h"
#include "platform/framework/document.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

CMDIFrameWnd::CMDIFrameWnd() = default;

CMDIFrameWnd::~CMDIFrameWnd()
{
    lastActive_ = nullptr;
    children_.clear();
}

QWidget* CMDIFrameWnd::CreateFrameWidget(CWnd* parent)
{
    auto* main = static_cast<QMainWindow*>(CFrameWnd::CreateFrameWidget(parent));
    area_ = new QMdiArea(main);
    main->setCentralWidget(area_);
    const Lifeline::Watch alive = Track();
    QObject::connect(area_, &QMdiArea::subWindowActivated, area_, [this, alive](QMdiSubWindow* sub) {
        if (alive.Alive())
            OnSubWindowActivated(sub);
    });
    return main;
}

void CMDIFrameWnd::AdoptChild(std::unique_ptr<CMDIChildWnd> child) { children_.push_back(std::move(child)); }

void CMDIFrameWnd::ReleaseChild(CMDIChildWnd* child)
{
    if (lastActive_ == child)
        lastActive_ = nullptr;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            std::unique_ptr<CMDIChildWnd> c = std::move(children_[i]);
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
            DeleteAfterEvent(std::move(c));
            break;
        }
    }
    // Another child becomes active, as the MDI client activates the next one.
    if (!lastActive_) {
        if (!children_.empty())
            MDIActivate(children_.back().get());
        else
            OnUpdateFrameTitle(true);
    }
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::Children() const
{
    std::vector<CMDIChildWnd*> out;
    for (auto& c : children_)
        out.push_back(c.get());
    return out;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(bool* maximized) const
{
    if (maximized)
        *maximized = lastActive_ && lastActive_->IsZoomed();
    return lastActive_;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    if (!child || !area_)
        return;
    if (QMdiSubWindow* sub = child->SubWindow())
        area_->setActiveSubWindow(sub);
    NotifyActivation(child);
}

void CMDIFrameWnd::OnSubWindowActivated(QMdiSubWindow* sub)
{
    // Losing the application's focus is no change of the active child.
    if (!sub)
        return;
    for (auto& c : children_)
        if (c->SubWindow() == sub) {
            NotifyActivation(c.get());
            return;
        }
}

void CMDIFrameWnd::NotifyActivation(CMDIChildWnd* child)
{
    if (child == lastActive_)
        return;
    CMDIChildWnd* old = lastActive_;
    lastActive_ = child;
    const Lifeline::Watch alive = Track();
    if (old)
        if (CView* v = old->GetActiveView())
            v->OnActivateView(false, v, v);
    if (!alive.Alive())
        return;
    if (lastActive_ == child && child)
        if (CView* v = child->GetActiveView())
            v->OnActivateView(true, v, v);
    if (alive.Alive())
        OnUpdateFrameTitle(true);
}

void CMDIFrameWnd::MDICascade()
{
    if (area_)
        area_->cascadeSubWindows();
}

void CMDIFrameWnd::MDITile(bool)
{
    if (area_)
        area_->tileSubWindows();
}

void CMDIFrameWnd::MDINext()
{
    if (area_)
        area_->activateNextSubWindow();
}

bool CMDIFrameWnd::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    const Lifeline::Watch alive = Track();
    if (lastActive_ && lastActive_->OnCmdMsg(id, call, cmdUI))
        return true;
    if (!alive.Alive())
        return true;
    return CFrameWnd::OnCmdMsg(id, call, cmdUI);
}

CDocument* CMDIFrameWnd::GetActiveDocument() const { return lastActive_ ? lastActive_->GetActiveDocument() : nullptr; }

CFrameWnd* CMDIFrameWnd::GetActiveFrame() { return lastActive_ ? static_cast<CFrameWnd*>(lastActive_) : this; }

void CMDIFrameWnd::OnUpdateFrameTitle(bool addToTitle)
{
    if (!Widget())
        return;
    std::string title = title_;
    bool maximized = false;
    CMDIChildWnd* child = MDIGetActive(&maximized);
    if (addToTitle && child && maximized)
        if (CDocument* doc = child->GetActiveDocument())
            title += " - [" + doc->GetTitle() + "]";
    Widget()->setWindowTitle(Cp932ToQString(title));
}

void CMDIFrameWnd::OnIdleUpdateCmdUI()
{
    const Lifeline::Watch alive = Track();
    CFrameWnd::OnIdleUpdateCmdUI();
    if (!alive.Alive())
        return;
    for (CMDIChildWnd* c : Children()) {
        c->OnIdleUpdateCmdUI();
        if (!alive.Alive())
            return;
    }
}

void CMDIFrameWnd::OnDestroy()
{
    for (CMDIChildWnd* c : Children())
        c->DestroyWindow();
    CFrameWnd::OnDestroy();
}

void CMDIFrameWnd::GetMdiClientRect(CRect* rect) const
{
    *rect = {};
    if (!area_)
        return;
    const QPoint tl = area_->mapToGlobal(QPoint(0, 0));
    *rect = {tl.x(), tl.y(), tl.x() + area_->width(), tl.y() + area_->height()};
}
