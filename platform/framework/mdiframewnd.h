#pragma once
#include "platform/framework/framewnd.h"

class CMDIChildWnd;
class QMdiArea;
class QMdiSubWindow;
class QPoint;
class QSize;

// The MDI main frame: child frames in a QMdiArea. Commands go to the active
// child (its view, document, the child), then this frame, then the application.
class CMDIFrameWnd : public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    QMdiArea* MdiArea() const { return area_; }
    CMDIChildWnd* MDIGetActive(bool* maximized = nullptr) const;
    void MDIActivate(CMDIChildWnd* child);
    void MDICascade();
    // horizontal: children side by side in rows (the tile command), else in columns.
    void MDITile(bool horizontal = true);
    // Minimized children in a row along the bottom of the area.
    void MDIIconArrange();
    void MDINext();
    std::vector<CMDIChildWnd*> Children() const;

    bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI) override;
    CDocument* GetActiveDocument() const override;
    CFrameWnd* GetActiveFrame() override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnIdleUpdateCmdUI() override;
    void OnDestroy() override;
    // The window menu (the one holding the window commands) gets the
    // numbered list of the children, the active one checked.
    void OnInitMenuPopup(QMenu* menu) override;

    // The window commands: another frame on the active document, and the
    // arrangements; enabled while a child exists.
    void OnWindowNew();

    // The screen rectangle of the area that holds the children.
    void GetMdiClientRect(CRect* rect) const;

    // Where a new child of that size opens: cascaded from the last one shown,
    // back at the top left corner when it would leave the visible area.
    QPoint NextChildPosition(const QSize& size, const QMdiSubWindow* placing) const;
    int CascadeStep() const;

    // Takes over a loaded child frame; ReleaseChild deletes it after the
    // current event.
    void AdoptChild(std::unique_ptr<CMDIChildWnd> child);
    void ReleaseChild(CMDIChildWnd* child);

private:
    friend class CMDIChildWnd;
    QWidget* CreateFrameWidget(CWnd* parent) override;
    void OnSubWindowActivated(QMdiSubWindow* sub);
    void NotifyActivation(CMDIChildWnd* child);
    void OnWindowListItem(unsigned id);

    QMdiArea* area_ = nullptr;
    std::vector<std::unique_ptr<CMDIChildWnd>> children_;
    CMDIChildWnd* lastActive_ = nullptr;
};
