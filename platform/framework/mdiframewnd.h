#pragma once
#include "platform/framework/framewnd.h"

class CMDIChildWnd;
class QMdiArea;
class QMdiSubWindow;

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
    void MDITile(bool horizontal = true);
    void MDINext();
    std::vector<CMDIChildWnd*> Children() const;

    bool OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI) override;
    CDocument* GetActiveDocument() const override;
    CFrameWnd* GetActiveFrame() override;
    void OnUpdateFrameTitle(bool addToTitle) override;
    void OnIdleUpdateCmdUI() override;
    void OnDestroy() override;

    // The screen rectangle of the area that holds the children.
    void GetMdiClientRect(CRect* rect) const;

    // Takes over a loaded child frame; ReleaseChild deletes it after the
    // current event.
    void AdoptChild(std::unique_ptr<CMDIChildWnd> child);
    void ReleaseChild(CMDIChildWnd* child);

private:
    friend class CMDIChildWnd;
    QWidget* CreateFrameWidget(CWnd* parent) override;
    void OnSubWindowActivated(QMdiSubWindow* sub);
    void NotifyActivation(CMDIChildWnd* child);

    QMdiArea* area_ = nullptr;
    std::vector<std::unique_ptr<CMDIChildWnd>> children_;
    CMDIChildWnd* lastActive_ = nullptr;
};
