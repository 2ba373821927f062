#pragma once
#include "platform/framework/framewnd.h"

class CMDIFrameWnd;
class QMdiSubWindow;

// A child frame of the MDI main frame, holding a document's view.
class CMDIChildWnd : public CFrameWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // parent must be the CMDIFrameWnd; it takes the child over.
    bool LoadFrame(unsigned resourceId, CWnd* parent) override;
    CMDIFrameWnd* GetMDIFrame() const { return mdiFrame_; }
    QMdiSubWindow* SubWindow() const;
    void MDIActivate();
    void MDIMaximize();
    void MDIRestore();
    void MDIDestroy() { DestroyWindow(); }

    void ActivateFrame(int cmdShow = -1) override;
    void OnUpdateFrameTitle(bool addToTitle) override;

protected:
    bool RoutesToApp() const override { return false; }
    QWidget* CreateFrameWidget(CWnd* parent) override;
    void PlaceView(CView* view) override;
    void PostNcDestroy() override;

private:
    CMDIFrameWnd* mdiFrame_ = nullptr;
};
