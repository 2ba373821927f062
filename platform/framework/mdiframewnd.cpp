/*
 * Runs the MDI main frame on a QMdiArea: it owns the child frames, tracks the active one and
 * arranges them. Activation comes from MDIActivate or from Qt's signal, and both end in
 * NotifyActivation, which ignores a child that is already lastActive_. Command routing, the active
 * document and the title go by lastActive_, not by Qt's own state. The order of children_ gives
 * the window list its ids and the arrangements their sequence. A child whose window is gone comes
 * back through ReleaseChild, which may activate another.
 */
#include "platform/framework/mdiframewnd.h"

#include "platform/base/postcall.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/document.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <cmath>

namespace {

// Marks the entries OnInitMenuPopup adds, so the next opening removes those and leaves the menu's
// own items.
const char* const kWindowListProperty = "plennaWindowList";

// Relies on the window command ids being consecutive, as does the update loop in the constructor.
bool IsWindowCommand(unsigned id) { return id >= ID_WINDOW_NEW && id <= ID_WINDOW_TILE_VERT; }

}  // namespace

CMDIFrameWnd::CMDIFrameWnd()
{
    auto whileChildren = [this](CCmdUI* ui) { ui->Enable(MDIGetActive() != nullptr); };
    MapCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    MapCommand(ID_WINDOW_CASCADE, [this] { MDICascade(); });
    MapCommand(ID_WINDOW_TILE_HORZ, [this] { MDITile(true); });
    MapCommand(ID_WINDOW_TILE_VERT, [this] { MDITile(false); });
    MapCommand(ID_WINDOW_ARRANGE, [this] { MDIIconArrange(); });
    for (unsigned id = ID_WINDOW_NEW; id <= ID_WINDOW_TILE_VERT; ++id)
        MapUpdate(id, whileChildren);
    // The range includes its end, hence the - 1: a limit of 9 items would end at the first id + 8.
    const unsigned last = AFX_IDM_FIRST_MDICHILD + kMaxWindowListItems - 1;
    MapCommandRange(AFX_IDM_FIRST_MDICHILD, last, [this](unsigned id) { OnWindowListItem(id); });
    MapUpdateRange(AFX_IDM_FIRST_MDICHILD, last, [this](CCmdUI* ui) {
        const std::vector<CMDIChildWnd*> children = Children();
        // The id's distance from the first one is the child's place in children_, the same
        // numbering the menu entries get. Places past the end are disabled and unchecked.
        const size_t index = ui->m_nID - AFX_IDM_FIRST_MDICHILD;
        ui->Enable(index < children.size());
        ui->SetCheck(index < children.size() && children[index] == MDIGetActive() ? 1 : 0);
    });
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // Cleared first, so nothing that runs while the children are deleted reaches one through
    // lastActive_.
    lastActive_ = nullptr;
    children_.clear();
}

QWidget* CMDIFrameWnd::CreateFrameWidget(CWnd* parent)
{
    // The cast holds because the base version makes a QMainWindow.
    auto* main = static_cast<QMainWindow*>(CFrameWnd::CreateFrameWidget(parent));
    area_ = new QMdiArea(main);
    main->setCentralWidget(area_);
    const Lifeline::Watch alive = Track();
    // Qt may still signal while the area is torn down, after this frame's own part is gone; the
    // watch catches that.
    QObject::connect(area_, &QMdiArea::subWindowActivated, area_, [this, alive](QMdiSubWindow* sub) {
        if (alive.Alive())
            OnSubWindowActivated(sub);
    });
    return main;
}

// Until a child is adopted, OnSubWindowActivated doesn't find it and the window list leaves it
// out.
void CMDIFrameWnd::AdoptChild(std::unique_ptr<CMDIChildWnd> child) { children_.push_back(std::move(child)); }

void CMDIFrameWnd::ReleaseChild(CMDIChildWnd* child)
{
    if (lastActive_ == child)
        lastActive_ = nullptr;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            // Moved out before the erase, which would otherwise delete the child while its own
            // PostNcDestroy is still running.
            std::unique_ptr<CMDIChildWnd> c = std::move(children_[i]);
            children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
            DeleteAfterEvent(std::move(c));
            break;
        }
    }
    // Another child becomes active, as the MDI client activates the next one.
    if (!lastActive_) {
        // Reached only if the active child went or none was active; closing a background child
        // changes nothing. The child adopted last takes over.
        if (!children_.empty())
            MDIActivate(children_.back().get());
        else
            OnUpdateFrameTitle(true);
    }
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::Children() const
{
    // A separate list lets callers loop on while children_ changes.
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
    // setActiveSubWindow may already have led here through Qt's signal, in which case this call
    // returns at once. Without a signal it does the notifying.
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
    // Set before the views are told, so a handler that asks for the active child gets the new one.
    lastActive_ = child;
    const Lifeline::Watch alive = Track();
    if (old)
        if (CView* v = old->GetActiveView())
            v->OnActivateView(false, v, v);
    if (!alive.Alive())
        return;
    // The old view's handler may have activated yet another child; this one is then no longer told
    // that it is active.
    if (lastActive_ == child && child)
        if (CView* v = child->GetActiveView())
            v->OnActivateView(true, v, v);
    if (alive.Alive())
        OnUpdateFrameTitle(true);
}

namespace {

// The children that the arrangements place: shown and not minimized.
std::vector<QMdiSubWindow*> ArrangedSubWindows(const std::vector<CMDIChildWnd*>& children, bool minimized)
{
    std::vector<QMdiSubWindow*> out;
    // The flag picks minimized windows for MDIIconArrange and the others for cascade and tile.
    // Hidden ones are left out, and the order of children_ is kept.
    for (CMDIChildWnd* c : children)
        if (QMdiSubWindow* sub = c->SubWindow(); sub && sub->isVisible() && sub->isMinimized() == minimized)
            out.push_back(sub);
    return out;
}

}  // namespace

int CMDIFrameWnd::CascadeStep() const
{
    if (!area_)
        return 24;
    // A throwaway window, only to ask the style for the title bar height. A height of 24 gives a
    // step of 26, which leaves the title of the window beneath visible.
    QMdiSubWindow probe;
    return std::max(16, probe.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &probe) + 2);
}

void CMDIFrameWnd::MDICascade()
{
    if (!area_)
        return;
    const std::vector<QMdiSubWindow*> subs = ArrangedSubWindows(Children(), false);
    const QSize area = area_->viewport()->size();
    const int step = CascadeStep();
    const int width = std::max(area.width() * 3 / 4, 160);
    const int height = std::max(area.height() * 3 / 4, 120);
    int offset = 0;
    for (QMdiSubWindow* sub : subs) {
        // A maximized window has to return to normal before it can take a geometry of its own.
        if (sub->isMaximized())
            sub->showNormal();
        // In an area of 800 x 600 windows are 600 x 450. With a step of 26 the offsets run from 0
        // to 130; the next, 156, would reach 606 in height, so it starts again at 0.
        if (offset + width > area.width() || offset + height > area.height())
            offset = 0;
        sub->setGeometry(offset, offset, width, height);
        sub->raise();
        offset += step;
    }
    // The loop leaves the last window on top; this puts the active one back above it.
    if (CMDIChildWnd* active = MDIGetActive())
        if (QMdiSubWindow* sub = active->SubWindow())
            sub->raise();
}

void CMDIFrameWnd::MDITile(bool horizontal)
{
    if (!area_)
        return;
    const std::vector<QMdiSubWindow*> subs = ArrangedSubWindows(Children(), false);
    const int n = static_cast<int>(subs.size());
    if (n == 0)
        return;
    const QSize area = area_->viewport()->size();
    // Up to three children go in one column (rows of the full width when
    // horizontal); more make a grid whose last lines take the extra ones.
    const int lines = n <= 3 ? 1 : static_cast<int>(std::sqrt(static_cast<double>(n)));
    int placed = 0;
    for (int line = 0; line < lines; ++line) {
        // Seven children make two lines of 3 and 4; eleven make three lines of 3, 4 and 4.
        const int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
        for (int i = 0; i < inLine; ++i, ++placed) {
            QRect r;
            if (horizontal) {
                // Lines are columns here, with the windows stacked in each. Multiplying before
                // dividing makes neighbours share an edge, so rounding leaves no gap: a height of
                // 100 in three rows gives edges 0, 33, 66 and 100.
                const int x0 = area.width() * line / lines, x1 = area.width() * (line + 1) / lines;
                const int y0 = area.height() * i / inLine, y1 = area.height() * (i + 1) / inLine;
                r = QRect(x0, y0, x1 - x0, y1 - y0);
            } else {
                // The same with the axes swapped: lines are rows, with the windows side by side.
                const int y0 = area.height() * line / lines, y1 = area.height() * (line + 1) / lines;
                const int x0 = area.width() * i / inLine, x1 = area.width() * (i + 1) / inLine;
                r = QRect(x0, y0, x1 - x0, y1 - y0);
            }
            // The line sizes add up to n, so placed stays within subs.
            QMdiSubWindow* sub = subs[static_cast<size_t>(placed)];
            if (sub->isMaximized())
                sub->showNormal();
            sub->setGeometry(r);
        }
    }
}

void CMDIFrameWnd::MDIIconArrange()
{
    if (!area_)
        return;
    const QSize area = area_->viewport()->size();
    // Rows are filled from the bottom up. In an area of 500 x 400, windows of 200 x 30 go to (0,
    // 370) and (200, 370); the third would reach 600, so it goes to (0, 340).
    int x = 0, y = area.height();
    bool rowStarted = false;
    for (QMdiSubWindow* sub : ArrangedSubWindows(Children(), true)) {
        const QSize size = sub->size();
        // The first window always opens a row, even if it is wider than the area.
        if (!rowStarted || x + size.width() > area.width()) {
            x = 0;
            y -= size.height();
            rowStarted = true;
        }
        // When the rows outgrow the height, further ones stay at the top edge.
        sub->move(x, std::max(0, y));
        x += size.width();
    }
}

QPoint CMDIFrameWnd::NextChildPosition(const QSize& size, const QMdiSubWindow* placing) const
{
    if (!area_)
        return {};
    const QSize area = area_->viewport()->isVisible() ? area_->viewport()->size() : area_->size();
    // From the last child shown before this one.
    QPoint pos(0, 0);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        QMdiSubWindow* sub = (*it)->SubWindow();
        // The window being placed must not be measured against itself, and minimized or maximized
        // ones have no position to step from.
        if (sub && sub != placing && sub->isVisible() && !sub->isMinimized() && !sub->isMaximized()) {
            const int step = CascadeStep();
            pos = sub->pos() + QPoint(step, step);
            break;
        }
    }
    // A position where the window would not fit whole starts the cascade again in the corner.
    if (pos.x() < 0 || pos.y() < 0 || pos.x() + size.width() > area.width() || pos.y() + size.height() > area.height())
        pos = QPoint(0, 0);
    return pos;
}

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* active = MDIGetActive();
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    if (!tmpl)
        return;
    CFrameWnd* frame = tmpl->CreateNewFrame(doc);
    if (!frame)
        return;
    tmpl->InitialUpdateFrame(frame, doc, true);
    // The older frame needs a new title too: with a second frame "title" becomes "title:1".
    doc->UpdateFrameTitles();
}

void CMDIFrameWnd::OnWindowListItem(unsigned id)
{
    const std::vector<CMDIChildWnd*> children = Children();
    const size_t index = id - AFX_IDM_FIRST_MDICHILD;
    // An id past the current number of children does nothing.
    if (index >= children.size())
        return;
    CMDIChildWnd* child = children[index];
    if (child->IsIconic())
        child->MDIRestore();
    child->MDIActivate();
}

void CMDIFrameWnd::OnInitMenuPopup(QMenu* menu)
{
    CFrameWnd::OnInitMenuPopup(menu);
    bool windowMenu = false;
    // A menu counts as the window menu if it has at least one window command of its own; others
    // are left unchanged.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu() && !a->property(kWindowListProperty).toBool() &&
            IsWindowCommand(a->data().toUInt()))
            windowMenu = true;
    if (!windowMenu)
        return;
    // actions() returns a list of its own, so removing entries during the loop is fine.
    for (QAction* a : menu->actions())
        if (a->property(kWindowListProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    const std::vector<CMDIChildWnd*> children = Children();
    if (children.empty())
        return;
    QAction* separator = menu->addSeparator();
    separator->setProperty(kWindowListProperty, true);
    for (size_t i = 0; i < children.size() && i < kMaxWindowListItems; ++i) {
        // Back to CP932, because AddMenuItem converts from it.
        std::string title = QStringToCp932(children[i]->Widget() ? children[i]->Widget()->windowTitle() : QString());
        std::string escaped;
        for (char c : title) {
            escaped += c;
            if (c == '&')
                escaped += '&';  // a literal "&" in a menu text; CP932 trail bytes are never 0x26
        }
        // A second child titled "R&D" becomes "&2 R&&D", with 2 as its access key.
        const std::string text = "&" + std::to_string(i + 1) + " " + escaped;
        QAction* item = AddMenuItem(menu, AFX_IDM_FIRST_MDICHILD + static_cast<unsigned>(i), text);
        item->setProperty(kWindowListProperty, true);
        // Qt ignores a check mark on an action that isn't checkable. UpdateMenu runs the update
        // handlers after this method, and they mark the active child.
        item->setCheckable(true);
    }
}

void CMDIFrameWnd::MDINext()
{
    if (area_)
        area_->activateNextSubWindow();
}

bool CMDIFrameWnd::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    const Lifeline::Watch alive = Track();
    // The active child and its view come first. It doesn't pass commands to the application, so
    // the base call below still offers them to this frame before the application.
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
    // Only a maximized child adds its document, as in "App - [a.txt]"; otherwise the child's own
    // title bar shows the name.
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
    // Children update their own bars and accelerators, active or not, after the main frame's.
    for (CMDIChildWnd* c : Children()) {
        c->OnIdleUpdateCmdUI();
        if (!alive.Alive())
            return;
    }
}

void CMDIFrameWnd::OnDestroy()
{
    // Works on a copy, since a destroyed child leaves children_ through ReleaseChild. The children
    // go before the base destroys the frame's own views.
    for (CMDIChildWnd* c : Children())
        c->DestroyWindow();
    CFrameWnd::OnDestroy();
}

void CMDIFrameWnd::GetMdiClientRect(CRect* rect) const
{
    *rect = {};
    if (!area_)
        return;
    // Screen coordinates, with right and bottom exclusive; without an area the rectangle stays
    // empty.
    const QPoint tl = area_->mapToGlobal(QPoint(0, 0));
    *rect = {tl.x(), tl.y(), tl.x() + area_->width(), tl.y() + area_->height()};
}
