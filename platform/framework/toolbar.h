#pragma once
#include "platform/framework/controlbar.h"

#include <string_view>

class QAction;
class QIcon;
class QToolBar;

// A tool bar of buttons with command ids (their pictures come from the
// program's resources). A button click sends its command to the frame.
class CToolBar : public CControlBar {
public:
    bool Create(CFrameWnd* frame, unsigned barId = 59392);
    QAction* AddButton(unsigned id, const QIcon& icon, std::string_view tip = {});  // tip CP932
    void AddSeparator();
    int GetCount() const;
    // 0 for a separator or an index outside the bar.
    unsigned GetItemID(int index) const;
    int CommandToIndex(unsigned id) const;
    QAction* GetButton(int index) const;
    QToolBar* ToolBar() const;

    // Each button's state through the target's route.
    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;
};
