#pragma once
#include "platform/framework/wnd.h"

#include <QKeySequence>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CControlBar;
class CDocument;
class CStatusBar;
class CView;
class QAction;
class QMenu;
class QMenuBar;

constexpr unsigned WPF_RESTORETOMAXIMIZED = 0x0002;

struct WINDOWPLACEMENT {
    unsigned length = sizeof(WINDOWPLACEMENT);
    unsigned flags = 0;
    unsigned showCmd = 1;
    CPoint ptMinPosition{-1, -1};
    CPoint ptMaxPosition{-1, -1};
    CRect rcNormalPosition;
};

// A frame window: a QMainWindow holding views, menus, bars and accelerators.
// Commands route: the active view (then its document and template), the
// frame itself, then the application. The single-document main frame is one;
// the MDI frame and its child frames derive from it.
class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window (top level, or inside parent for an MDI child) and
    // runs OnCreate; false when it fails. resourceId is the frame's id.
    virtual bool LoadFrame(unsigned resourceId, CWnd* parent = nullptr);
    unsigned GetResourceId() const { return resourceId_; }

    bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI) override;

    // Views (owned by the frame).
    CView* CreateView(std::unique_ptr<CView> view, CDocument* document);
    const std::vector<std::unique_ptr<CView>>& Views() const { return views_; }
    CView* GetActiveView() const { return activeView_; }
    void SetActiveView(CView* view, bool notify = true);
    virtual CDocument* GetActiveDocument() const;
    virtual CFrameWnd* GetActiveFrame() { return this; }
    // Makes the first view active, initial-updates the views, shows the frame.
    virtual void InitialUpdateFrame(CDocument* document, bool makeVisible);
    // -1: the frame's usual show state.
    virtual void ActivateFrame(int cmdShow = -1);
    virtual void OnUpdateFrameTitle(bool addToTitle);
    void SetTitle(std::string_view title) { title_ = std::string(title); }  // CP932
    const std::string& GetTitle() const { return title_; }

    // Menus. Item texts are CP932 ("&" marks the access key, "\t" the key text).
    QMenuBar* MenuBar();
    QMenu* AddMenu(std::string_view title);
    QMenu* AddSubMenu(QMenu* menu, std::string_view title);
    QAction* AddMenuItem(QMenu* menu, unsigned id, std::string_view text);
    void AddMenuSeparator(QMenu* menu);
    QAction* FindMenuItem(unsigned id) const;
    // Removes the item of that command wherever it is; false when absent.
    bool RemoveMenuItem(unsigned id);
    void DrawMenuBar() {}
    // Called each time a menu opens, before its items' update handlers run.
    virtual void OnInitMenuPopup(QMenu* menu);
    // What opening a menu does: OnInitMenuPopup, then every item's update.
    void UpdateMenu(QMenu* menu);
    bool m_bAutoMenuEnable = true;

    // An accelerator key for a command (it follows the command's update state).
    QAction* AddAccelerator(const QKeySequence& key, unsigned id);
    const std::vector<QAction*>& Accelerators() const { return accelerators_; }

    // Bars.
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    CControlBar* GetControlBar(unsigned barId) const;
    void ShowControlBar(CControlBar* bar, bool show, bool delay = false);
    void DockControlBar(CControlBar* bar, unsigned alignment = 0x2000);
    // Docks bar on neighbour's side, in its row, just to its right.
    void DockControlBarAfter(CControlBar* bar, CControlBar* neighbour);
    void EnableDocking(unsigned) {}
    virtual void RecalcLayout() {}
    // The message pane (pane 0 of the status bar).
    void SetMessageText(std::string_view text);
    CStatusBar* GetMessageBar() const;

    // What idle time updates: every bar's items and the accelerators.
    virtual void OnIdleUpdateCmdUI();

    // Window placement as numbers (the programs store it).
    bool GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    bool SetWindowPlacement(const WINDOWPLACEMENT& placement);

    void OnClose() override;
    void OnDestroy() override;
    // Opens each dropped file through the application.
    void OnDropFiles(const std::vector<std::string>& paths, CPoint point) override;

protected:
    // Where a created view's widget goes (the central area by default).
    virtual void PlaceView(CView* view);
    // Whether unhandled commands go on to the application (not for children).
    virtual bool RoutesToApp() const { return true; }
    // Whether the frame's widget is made by LoadFrame (MDI children differ).
    virtual QWidget* CreateFrameWidget(CWnd* parent);
    void PostNcDestroy() override;
    void DestroyViews();

    std::vector<std::unique_ptr<CView>> views_;
    CView* activeView_ = nullptr;
    std::string title_;
    unsigned resourceId_ = 0;

private:
    QAction* MakeCommandAction(QWidget* owner, unsigned id, const QString& text);
    std::vector<CControlBar*> bars_;
    std::vector<QAction*> accelerators_;
    std::vector<QMenu*> menus_;
};
