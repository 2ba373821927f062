#pragma once
#include "platform/framework/mdichildwnd.h"

// The MDI child frame of a map window. It opens maximised when the active
// child is, or, with no active child, when the remembered flag says so; each
// resize keeps that flag.
class CChildFrame : public CMDIChildWnd {
public:
    void ActivateFrame(int cmdShow = -1) override;
    void OnSize(unsigned type, int cx, int cy) override;
};
