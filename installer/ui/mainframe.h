#pragma once
#include <string>
#include <string_view>

#include "platform/framework/framewnd.h"

class CDialogBar;
class CStatusBar;

// The installer's single-document frame: the dialog bar with the install,
// zoom buttons and the prompt at the top, the overview view, the status bar
// with the pointer position and the required size.
class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    // The first showing puts the frame in the middle of the screen.
    void ActivateFrame(int cmdShow = -1) override;
    // Sets a pane's text and repaints it at once.
    void SetStatusText(int pane, std::string_view text);
    // Sets the dialog bar's prompt only when it differs from the last one set.
    void SetPrompt(std::string_view text);

    CStatusBar* StatusBar() const { return statusBar_.get(); }
    CDialogBar* DialogBar() const { return dialogBar_.get(); }
    int PromptChanges() const { return promptChanges_; }

private:
    void BuildMenus();
    std::unique_ptr<CStatusBar> statusBar_;
    std::unique_ptr<CDialogBar> dialogBar_;
    std::string prompt_;
    int promptChanges_ = 0;
    bool placed_ = false;
};

// The commands of the installer's menus, keys and dialog bar.
constexpr unsigned ID_INSTALL = 32771;
constexpr unsigned ID_VIEW_100 = 32772;
constexpr unsigned ID_VIEW_50 = 32773;
constexpr unsigned ID_VIEW_25 = 32774;
constexpr unsigned ID_ZOOM_IN = 32775;
constexpr unsigned ID_ZOOM_OUT = 32776;
constexpr unsigned ID_SCROLL_RIGHT = 32777;
constexpr unsigned ID_SCROLL_LEFT = 32778;
constexpr unsigned ID_SCROLL_UP = 32779;
constexpr unsigned ID_SCROLL_DOWN = 32780;
constexpr unsigned ID_INSTALL_BY_RANGE = 32781;
constexpr unsigned ID_INDICATOR_SIZE = 59143;
constexpr unsigned IDC_PROMPT = 1001;
constexpr unsigned IDD_DIALOG_BAR = 103;
