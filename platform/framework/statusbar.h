#pragma once
#include "platform/framework/controlbar.h"

#include <string>
#include <string_view>
#include <vector>

class QLabel;

// The status bar: panes by indicator id; id 0 (ID_SEPARATOR) is the
// stretching message pane. Texts are CP932.
class CStatusBar : public CControlBar {
public:
    bool Create(CFrameWnd* frame, unsigned barId = 59393);
    bool SetIndicators(const std::vector<unsigned>& ids);
    int GetCount() const { return static_cast<int>(panes_.size()); }
    unsigned GetItemID(int index) const;
    int CommandToIndex(unsigned id) const;
    // Sets the text and, with update, repaints the pane at once.
    bool SetPaneText(int index, std::string_view text, bool update = true);
    std::string GetPaneText(int index) const;
    // Makes a pane wide enough for text (a pane's size came from its string).
    void SetPaneWidthFor(int index, std::string_view text);

    // Panes with an id take their text and enabled state from update
    // handlers; a pane without one keeps what it shows.
    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;

private:
    struct Pane {
        unsigned id;
        QLabel* label;
        std::string text;
        bool enabled;
    };
    std::vector<Pane> panes_;
};
