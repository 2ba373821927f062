#pragma once
#include <cstdint>

#include "platform/base/geometry.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/toolbar.h"

class QAction;

// A tool bar of the main frame with a gripper at its leading edge (Qt's
// tool-bar handle draws it; none while floating) and its own button states:
// a checked command shows as a pressed button, an indeterminate one keeps
// its own bit, and the bar repaints only when a state changed.
class CGripBar : public CToolBar {
public:
    static constexpr int kGripper = 10;
    static constexpr uint32_t kPressed = 0x20000, kDisabled = 0x40000, kIndeterminate = 0x100000;

    // The tool bar's size plus the gripper in the docked direction.
    static CSize CalcDynamicLayout(CSize toolBarSize, bool horizontal, bool floatingOrStretching);

    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;

    // The state bits of a button; how often the bar was repainted for a change.
    uint32_t ButtonState(int index) const;
    int StateRepaints() const { return repaints_; }

private:
    friend class CGripBarCmdUI;
    void SetButtonState(int index, uint32_t state);
    int repaints_ = 0;
};

// The command-state object of a grip bar's button.
class CGripBarCmdUI : public CCmdUI {
public:
    CGripBarCmdUI(CGripBar* bar, int index, unsigned id) : CCmdUI(id), bar_(bar), index_(index) {}
    void Enable(bool on = true) override;
    // 0 none, 1 pressed, 2 indeterminate.
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override { SetCheck(on ? 1 : 0); }
    void SetText(std::string_view) override {}

private:
    CGripBar* bar_;
    int index_;
};
