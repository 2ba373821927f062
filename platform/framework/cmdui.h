#pragma once
#include <string>
#include <string_view>

class CCmdTarget;
class QAction;

// The state of one user-interface item (menu item, tool-bar button,
// accelerator, status pane) as an update handler sets it.
class CCmdUI {
public:
    explicit CCmdUI(unsigned id = 0) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(bool on = true);
    // A CP932 text.
    virtual void SetText(std::string_view text);

    // Asks target (and its route) for the item's state: its update handler
    // when one exists; otherwise, with disableIfNoHandler, the item is
    // enabled exactly when some command handler exists. Returns whether an
    // update handler ran.
    bool DoUpdate(CCmdTarget* target, bool disableIfNoHandler);

    unsigned m_nID;
    bool m_bEnableChanged = false;
};

// Collects what the handlers set; used to test whether a command is enabled
// before it runs, and by tests.
class CTestCmdUI : public CCmdUI {
public:
    explicit CTestCmdUI(unsigned id = 0) : CCmdUI(id) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override;
    void SetText(std::string_view text) override;

    bool m_bEnabled = true;
    int m_nCheck = -1;  // -1: never set
    bool m_bTextSet = false;
    std::string m_strText;
};

// A menu item, tool-bar button or accelerator: all three are QActions.
class CActionCmdUI : public CCmdUI {
public:
    CActionCmdUI(unsigned id, QAction* action) : CCmdUI(id), action_(action) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetRadio(bool on = true) override;
    void SetText(std::string_view text) override;
    QAction* Action() const { return action_; }

private:
    QAction* action_;
};
