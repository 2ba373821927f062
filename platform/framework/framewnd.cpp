/*
 * Runs a frame window on a QMainWindow: it owns the views, keeps plain pointers to menus,
 * accelerator actions and bars, and turns a triggered action into OnCommand with the id stored in
 * the action. LoadFrame has to come first, since views, menus and accelerators need the widget it
 * makes. CreateView then adds views, and InitialUpdateFrame picks the active one, updates them and
 * shows the frame. Opening a menu and idle time pass the same kind of actions through
 * CActionCmdUI. Called handlers may destroy the frame, so several methods take a Lifeline watch
 * first and leave once it has expired.
 */
#include "platform/framework/framewnd.h"

#include "platform/framework/cmdui.h"
#include "platform/framework/commandprompts.h"
#include "platform/framework/controlbar.h"
#include "platform/framework/document.h"
#include "platform/framework/statusbar.h"
#include "platform/framework/view.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>

CFrameWnd* CWnd::GetParentFrame() const
{
    // The walk starts at the parent, so a frame that asks never gets itself; the nearest enclosing
    // frame wins.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // Cleared first, so nothing called while the views are detached finds an active view that is
    // about to be deleted.
    activeView_ = nullptr;
    // Documents list their views by plain pointer, so each view leaves its document before clear()
    // deletes it.
    for (auto& v : views_)
        if (CDocument* doc = v->GetDocument())
            doc->RemoveView(v.get());
    views_.clear();
}

QWidget* CFrameWnd::CreateFrameWidget(CWnd*)
{
    auto* main = new QMainWindow;
    // Qt must not delete the widget when it closes: OnClose may still refuse, and DestroyWindow
    // ends the window.
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    // No bar menu of Qt's own: the bars are shown and hidden by commands.
    main->setContextMenuPolicy(Qt::PreventContextMenu);
    return main;
}

bool CFrameWnd::LoadFrame(unsigned resourceId, CWnd* parent)
{
    resourceId_ = resourceId;
    // Virtual: an MDI child makes a sub window here and gives null without an MDI parent, which
    // fails the load.
    QWidget* w = CreateFrameWidget(parent);
    if (!w)
        return false;
    // A title given through SetTitle before loading is kept; only an empty one falls back to the
    // application's name.
    if (title_.empty())
        if (CWinApp* app = AfxGetApp())
            title_ = app->m_pszAppName;
    w->setWindowTitle(Cp932ToQString(title_));
    return Attach(w, true);
}

bool CFrameWnd::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    const Lifeline::Watch alive = Track();
    if (activeView_ && activeView_->OnCmdMsg(id, call, cmdUI))
        return true;
    // The view's handler may have destroyed this frame. Answering true ends the routing, so
    // callers don't go on with a dead target.
    if (!alive.Alive())
        return true;
    if (CWnd::OnCmdMsg(id, call, cmdUI))
        return true;
    // A child frame stops here: the MDI frame that asked it goes on to itself and then to the
    // application, which is thus asked once.
    if (!RoutesToApp())
        return false;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, call, cmdUI);
}

void CFrameWnd::PlaceView(CView* view)
{
    // QMainWindow owns a single central widget, and setting another schedules the previous one for
    // deletion. Showing several views needs an override of PlaceView.
    if (auto* main = qobject_cast<QMainWindow*>(Widget()))
        main->setCentralWidget(view->OuterWidget());
}

CView* CFrameWnd::CreateView(std::unique_ptr<CView> view, CDocument* document)
{
    if (!view || !Widget())
        return nullptr;
    CView* v = view.get();
    // Frame and document know the view before its window is created, so code run by Create can
    // already rely on both links.
    views_.push_back(std::move(view));
    if (document)
        document->AddView(v);
    // A failed creation is undone in reverse: the document drops its pointer before pop_back
    // deletes the view. This relies on the new view still being the last in views_.
    if (!v->Create(Widget())) {
        if (document)
            document->RemoveView(v);
        views_.pop_back();
        return nullptr;
    }
    PlaceView(v);
    return v;
}

void CFrameWnd::SetActiveView(CView* view, bool notify)
{
    CView* old = activeView_;
    if (view == old)
        return;
    // Set before anyone is told, so a handler that calls GetActiveView sees the new view.
    activeView_ = view;
    // InitialUpdateFrame uses the silent form to put off the activation call until the views have
    // had their initial update.
    if (!notify)
        return;
    // The old view hears of its loss before the new one hears of its gain; focus follows last.
    if (old)
        old->OnActivateView(false, view, old);
    if (view) {
        view->OnActivateView(true, view, old);
        view->SetFocus();
    }
}

CDocument* CFrameWnd::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool makeVisible)
{
    CView* first = nullptr;
    // An active view chosen earlier is kept; first then stays null and no late activation is sent
    // below.
    if (!activeView_ && !views_.empty()) {
        first = views_.front().get();
        SetActiveView(first, false);
    }
    if (makeVisible) {
        const Lifeline::Watch alive = Track();
        // Copies: an initial update may close things.
        std::vector<CView*> views;
        for (auto& v : views_)
            views.push_back(v.get());
        for (CView* v : views)
            v->OnInitialUpdate();
        if (!alive.Alive())
            return;
        // Shown only after the initial updates, so the views have their content when they appear.
        ActivateFrame(-1);
        // Makes up for the activation that the silent SetActiveView above left out.
        if (first && RoutesToApp())  // children hear it from the MDI activation
            first->OnActivateView(true, first, first);
    }
    (void)document;
    OnUpdateFrameTitle(true);
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    if (!Widget())
        return;
    // A minimized frame is restored; otherwise SW_SHOW is used.
    ShowWindow(cmdShow == -1 ? (IsIconic() ? SW_RESTORE : SW_SHOW) : cmdShow);
    Widget()->raise();
    Widget()->activateWindow();
}

void CFrameWnd::OnUpdateFrameTitle(bool addToTitle)
{
    if (!Widget())
        return;
    // With title "App" and document "a.txt" this gives "a.txt - App". Without a document, or when
    // addToTitle is false, "App" stands alone.
    std::string title = title_;
    CDocument* doc = GetActiveDocument();
    if (addToTitle && doc)
        title = doc->GetTitle() + " - " + title_;
    Widget()->setWindowTitle(Cp932ToQString(title));
}

QMenuBar* CFrameWnd::MenuBar()
{
    // The cast fails before LoadFrame and for an MDI child's sub window, so AddMenu returns null
    // there. On a main window Qt creates the bar at the first call.
    auto* main = qobject_cast<QMainWindow*>(Widget());
    return main ? main->menuBar() : nullptr;
}

QAction* CFrameWnd::MakeCommandAction(QWidget* owner, unsigned id, const QString& text)
{
    auto* action = new QAction(text, owner);
    // The id in the action's data is what FindMenuItem, UpdateMenu and the idle update read back.
    action->setData(id);
    const Lifeline::Watch alive = Track();
    // The action is the connection's context, so the connection ends with it; the watch covers the
    // frame going first. Qt flips a checkable action before it emits triggered, so flipping it
    // again restores the mark the update handler last set.
    QObject::connect(action, &QAction::triggered, action, [this, alive, action, id] {
        if (!alive.Alive())
            return;
        // The update handlers, not Qt, decide the check marks.
        if (action->isCheckable())
            action->setChecked(!action->isChecked());
        OnCommand(id);
    });
    return action;
}

QMenu* CFrameWnd::AddMenu(std::string_view title)
{
    QMenuBar* bar = MenuBar();
    if (!bar)
        return nullptr;
    QMenu* menu = bar->addMenu(Cp932ToQString(title));
    // The order of menus_ is the search order of FindMenuItem and RemoveMenuItem.
    menus_.push_back(menu);
    const Lifeline::Watch alive = Track();
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, alive, menu] {
        if (alive.Alive())
            UpdateMenu(menu);
    });
    return menu;
}

QMenu* CFrameWnd::AddSubMenu(QMenu* menu, std::string_view title)
{
    QMenu* sub = menu->addMenu(Cp932ToQString(title));
    // Submenus go into the same flat list, so the searches need no recursion.
    menus_.push_back(sub);
    const Lifeline::Watch alive = Track();
    QObject::connect(sub, &QMenu::aboutToShow, sub, [this, alive, sub] {
        if (alive.Alive())
            UpdateMenu(sub);
    });
    return sub;
}

QAction* CFrameWnd::AddMenuItem(QMenu* menu, unsigned id, std::string_view text)
{
    QAction* action = MakeCommandAction(menu, id, Cp932ToQString(text));
    ApplyCommandPrompt(action, id);
    menu->addAction(action);
    return action;
}

void CFrameWnd::AddMenuSeparator(QMenu* menu) { menu->addSeparator(); }

QAction* CFrameWnd::FindMenuItem(unsigned id) const
{
    // The separator and submenu tests matter for id 0: such entries carry no data, which reads as
    // 0.
    for (QMenu* m : menus_)
        for (QAction* a : m->actions())
            if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id)
                return a;
    return nullptr;
}

bool CFrameWnd::RemoveMenuItem(unsigned id)
{
    for (QMenu* m : menus_) {
        for (QAction* a : m->actions()) {
            if (!a->isSeparator() && !a->menu() && a->data().toUInt() == id) {
                // removeAction only takes the item out of the menu, which still owns it. Deletion
                // is deferred because the removal may run from this very item's triggered signal.
                m->removeAction(a);
                a->deleteLater();
                return true;
            }
        }
    }
    return false;
}

void CFrameWnd::OnInitMenuPopup(QMenu*) {}

void CFrameWnd::UpdateMenu(QMenu* menu)
{
    const Lifeline::Watch alive = Track();
    OnInitMenuPopup(menu);
    if (!alive.Alive())
        return;
    // The items are read after OnInitMenuPopup, so entries it has just added, such as the MDI
    // window list, are updated too.
    for (QAction* a : menu->actions()) {
        // Separators have no command, and a submenu updates its items when it opens itself.
        if (a->isSeparator() || a->menu())
            continue;
        CActionCmdUI ui(a->data().toUInt(), a);
        // m_bAutoMenuEnable counts for menus only; the idle update of accelerators passes true.
        ui.DoUpdate(this, m_bAutoMenuEnable);
        if (!alive.Alive())
            return;
    }
}

QAction* CFrameWnd::AddAccelerator(const QKeySequence& key, unsigned id)
{
    if (!Widget())
        return nullptr;
    QAction* action = MakeCommandAction(Widget(), id, QString());
    action->setShortcut(key);
    // The key works wherever the focus is inside the active window.
    action->setShortcutContext(Qt::WindowShortcut);
    // Qt honours a shortcut only when its action belongs to a widget, and a disabled action
    // ignores its key. That is why the idle update visits accelerators_.
    Widget()->addAction(action);
    accelerators_.push_back(action);
    return action;
}

// The frame doesn't own bars: one must be taken out with RemoveControlBar before it is destroyed,
// as lookups and idle updates dereference the pointer.
void CFrameWnd::AddControlBar(CControlBar* bar) { bars_.push_back(bar); }

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    for (size_t i = 0; i < bars_.size(); ++i)
        if (bars_[i] == bar) {
            bars_.erase(bars_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

CControlBar* CFrameWnd::GetControlBar(unsigned barId) const
{
    for (CControlBar* b : bars_)
        if (b->GetBarId() == barId)
            return b;
    return nullptr;
}

// The third argument is ignored; the change takes effect at once.
void CFrameWnd::ShowControlBar(CControlBar* bar, bool show, bool)
{
    if (bar && bar->Widget())
        bar->Widget()->setVisible(show);
}

void CFrameWnd::DockControlBar(CControlBar* bar, unsigned alignment)
{
    auto* main = qobject_cast<QMainWindow*>(Widget());
    auto* tb = bar && bar->Widget() ? qobject_cast<QToolBar*>(bar->Widget()) : nullptr;
    if (!main || !tb)
        return;
    // Without an alignment bit the bar goes to the top. If several are set, left wins over right,
    // and right over bottom.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (alignment & CBRS_ALIGN_LEFT)
        area = Qt::LeftToolBarArea;
    else if (alignment & CBRS_ALIGN_RIGHT)
        area = Qt::RightToolBarArea;
    else if (alignment & CBRS_ALIGN_BOTTOM)
        area = Qt::BottomToolBarArea;
    main->addToolBar(area, tb);
}

void CFrameWnd::DockControlBarAfter(CControlBar* bar, CControlBar* neighbour)
{
    auto* main = qobject_cast<QMainWindow*>(Widget());
    auto* tb = bar && bar->Widget() ? qobject_cast<QToolBar*>(bar->Widget()) : nullptr;
    auto* nb = neighbour && neighbour->Widget() ? qobject_cast<QToolBar*>(neighbour->Widget()) : nullptr;
    if (!main || !tb || !nb)
        return;
    const Qt::ToolBarArea area = main->toolBarArea(nb);
    // The bar that now follows the neighbour in its row, if any.
    QToolBar* next = nullptr;
    for (QToolBar* other : main->findChildren<QToolBar*>()) {
        // A bar with a break before it starts a row of its own, so it can't be the one that
        // follows the neighbour.
        if (other == tb || other == nb || main->toolBarArea(other) != area || main->toolBarBreak(other))
            continue;
        // The order within a row is read from the current geometry, so it is the order of the last
        // layout.
        const QRect g = other->geometry(), n = nb->geometry();
        const bool sameRow = (area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea) ? g.top() == n.top()
                                                                                            : g.left() == n.left();
        const bool after = (area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea) ? g.left() > n.left()
                                                                                          : g.top() > n.top();
        // Within one row the crosswise coordinate is equal, so left + top compares positions along
        // the row for either direction. With a neighbour at 0 and bars at 200 and 120, the one at
        // 120 is chosen.
        if (sameRow && after && (!next || g.left() + g.top() < next->geometry().left() + next->geometry().top()))
            next = other;
    }
    if (next)
        main->insertToolBar(next, tb);
    else
        main->addToolBar(area, tb);
}

// Null when no bar has this id or it is no CStatusBar; SetMessageText then does nothing.
CStatusBar* CFrameWnd::GetMessageBar() const { return dynamic_cast<CStatusBar*>(GetControlBar(59393)); }

void CFrameWnd::SetMessageText(std::string_view text)
{
    if (CStatusBar* bar = GetMessageBar())
        bar->SetPaneText(bar->CommandToIndex(0), text, true);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    const Lifeline::Watch alive = Track();
    // A copy, as update handlers may add or remove bars while the loop runs.
    const std::vector<CControlBar*> bars = bars_;
    for (CControlBar* b : bars) {
        if (b->Widget() && b->Widget()->isVisible())
            b->OnUpdateCmdUI(this, true);
        if (!alive.Alive())
            return;
    }
    // Unlike bars, these have no visibility test: a key must follow its command's state though
    // nothing shows it.
    const std::vector<QAction*> accels = accelerators_;
    for (QAction* a : accels) {
        CActionCmdUI ui(a->data().toUInt(), a);
        ui.DoUpdate(this, true);
        if (!alive.Alive())
            return;
    }
}

bool CFrameWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const
{
    if (!Widget())
        return false;
    *p = WINDOWPLACEMENT{};
    QWidget* w = Widget();
    p->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED : w->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // normalGeometry is the size to restore to, so a maximized frame still reports its normal
    // rectangle.
    QRect r = w->normalGeometry();
    if (!r.isValid())
        r = w->geometry();
    // Right and bottom are exclusive, while QRect::right() is one less. Left 100 and width 300
    // give 400, and SetWindowPlacement gets a width of 300 back.
    p->rcNormalPosition = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return true;
}

bool CFrameWnd::SetWindowPlacement(const WINDOWPLACEMENT& p)
{
    if (!Widget())
        return false;
    const CRect& r = p.rcNormalPosition;
    // Set before the state, so it becomes the rectangle a maximized or minimized frame returns to.
    // An empty one leaves the geometry alone.
    if (r.Width() > 0 && r.Height() > 0)
        Widget()->setGeometry(r.left, r.top, r.Width(), r.Height());
    // Minimized and maximized together make Qt return to maximized when the window is restored.
    if (p.showCmd == SW_SHOWMAXIMIZED)
        Widget()->setWindowState(Qt::WindowMaximized);
    else if (p.showCmd == SW_SHOWMINIMIZED || p.showCmd == SW_MINIMIZE)
        Widget()->setWindowState((p.flags & WPF_RESTORETOMAXIMIZED) ? Qt::WindowMinimized | Qt::WindowMaximized
                                                                       : Qt::WindowMinimized);
    else
        Widget()->setWindowState(Qt::WindowNoState);
    return true;
}

void CFrameWnd::OnClose()
{
    const Lifeline::Watch alive = Track();
    CWinApp* app = AfxGetApp();
    // Closing the main window closes every document, and a refusal from SaveAllModified keeps
    // everything open.
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(false);
        // Closing the documents may have destroyed this frame (single document).
        if (alive.Alive())
            DestroyWindow();
        return;
    }
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (!alive.Alive())
        return;
    // When an auto-delete document has all its views in this frame, the close goes through the
    // document. If another frame shows it too, only this frame is destroyed.
    if (doc && doc->m_bAutoDelete) {
        bool otherFrame = false;
        for (CView* v : doc->Views())
            if (v->GetParentFrame() != this)
                otherFrame = true;
        if (!otherFrame) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::DestroyViews()
{
    // Cleared first, so commands arriving during the destruction are no longer routed to a view.
    activeView_ = nullptr;
    std::vector<CView*> views;
    for (auto& v : views_)
        views.push_back(v.get());
    // Only the windows go here. The view objects stay in views_ until the destructor, so v is
    // still valid after DestroyWindow.
    for (CView* v : views) {
        v->DestroyWindow();
        if (CDocument* doc = v->GetDocument())
            doc->RemoveView(v);
    }
}

void CFrameWnd::OnDestroy() { DestroyViews(); }

void CFrameWnd::OnDropFiles(const std::vector<std::string>& paths, CPoint)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    ActivateFrame(-1);
    // The loop uses only app and paths, so it doesn't depend on this frame outliving an opened
    // document.
    for (const std::string& p : paths)
        app->OpenDocumentFile(p);
}

void CFrameWnd::PostNcDestroy()
{
    if (CWinApp* app = AfxGetApp())
        if (app->m_pMainWnd == this)
            app->OnMainWndDestroyed(this);
}
