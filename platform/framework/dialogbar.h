#pragma once
#include "platform/framework/controlbar.h"

#include <QPointer>
#include <string>
#include <string_view>
#include <vector>

// A bar holding dialog controls by id (what a dialog-bar template held is
// built in code into Content()). Buttons send their command to the frame and
// take their state from update handlers.
class CDialogBar : public CControlBar {
public:
    // alignment: CBRS_ALIGN_TOP, _LEFT, _RIGHT or _BOTTOM.
    bool Create(CFrameWnd* frame, unsigned alignment, unsigned barId);
    QWidget* Content() const { return content_; }
    void AddControl(unsigned id, QWidget* control);
    QWidget* GetDlgItem(unsigned id) const;
    void SetDlgItemText(unsigned id, std::string_view text);  // CP932
    std::string GetDlgItemText(unsigned id) const;

    void OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler) override;

private:
    struct Entry {
        unsigned id;
        QPointer<QWidget> widget;
    };
    QWidget* content_ = nullptr;
    std::vector<Entry> controls_;
};
