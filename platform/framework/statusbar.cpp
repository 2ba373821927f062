/*
 * Keeps the panes of a status bar in a vector beside the labels that show them, and lets command
 * handlers fill them. A pane stores its text apart from its label, because a disabled pane shows
 * an empty label and needs the text back once enabled. OnUpdateCmdUI offers the panes that have an
 * id to the target through a PaneCmdUI.
 */
#include "platform/framework/statusbar.h"

#include "platform/framework/cmdui.h"
#include "platform/framework/framewnd.h"
#include "platform/text/cp932.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// Enable writes to the caller's local flag and not to the pane, so OnUpdateCmdUI can tell whether
// the state changed.
class PaneCmdUI : public CCmdUI {
public:
    PaneCmdUI(unsigned id, CStatusBar* bar, int index, bool* enabled) : CCmdUI(id), bar_(bar), index_(index), enabled_(enabled) {}
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        *enabled_ = on;
    }
    void SetText(std::string_view text) override
    {
        // An unchanged text costs no relabelling or repaint.
        if (bar_->GetPaneText(index_) != text)
            bar_->SetPaneText(index_, text, true);
    }

private:
    CStatusBar* bar_;
    int index_;
    bool* enabled_;
};

}  // namespace

bool CStatusBar::Create(CFrameWnd* frame, unsigned barId)
{
    auto* bar = new QStatusBar(frame->Widget());
    bar->setSizeGripEnabled(false);
    if (!CreateBar(frame, bar, barId))
        return false;
    if (auto* main = qobject_cast<QMainWindow*>(frame->Widget()))
        main->setStatusBar(bar);
    return true;
}

bool CStatusBar::SetIndicators(const std::vector<unsigned>& ids)
{
    // Needs a successful Create first; otherwise the panes stay as they are.
    auto* bar = qobject_cast<QStatusBar*>(Widget());
    if (!bar)
        return false;
    // Deleting a label also takes it out of the bar; its text and minimum width are lost with it.
    for (Pane& p : panes_)
        delete p.label;
    panes_.clear();
    for (unsigned id : ids) {
        auto* label = new QLabel(bar);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (id == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        panes_.push_back({id, label, {}, true});
    }
    return true;
}

unsigned CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)].id : 0;
}

int CStatusBar::CommandToIndex(unsigned id) const
{
    // The first match wins when panes share an id.
    for (int i = 0; i < GetCount(); ++i)
        if (panes_[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

bool CStatusBar::SetPaneText(int index, std::string_view text, bool update)
{
    if (index < 0 || index >= GetCount())
        return false;
    Pane& p = panes_[static_cast<size_t>(index)];
    p.text = std::string(text);
    // A disabled pane stores the text but keeps its label empty.
    p.label->setText(p.enabled ? Cp932ToQString(text) : QString());
    if (update && p.label->isVisible())
        p.label->repaint();
    return true;
}

std::string CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? panes_[static_cast<size_t>(index)].text : std::string();
}

void CStatusBar::SetPaneWidthFor(int index, std::string_view text)
{
    if (index < 0 || index >= GetCount())
        return;
    QLabel* label = panes_[static_cast<size_t>(index)].label;
    label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(Cp932ToQString(text)) + 8);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, bool)
{
    for (int i = 0; i < GetCount(); ++i) {
        Pane& p = panes_[static_cast<size_t>(i)];
        if (p.id == 0)
            continue;
        // Starts from the present state, which holds unless Enable is called.
        bool enabled = p.enabled;
        PaneCmdUI ui(p.id, this, i, &enabled);
        ui.DoUpdate(target, false);
        if (enabled != p.enabled) {
            p.enabled = enabled;
            // A text set while the pane was disabled was only stored, so it appears here.
            p.label->setText(enabled ? Cp932ToQString(p.text) : QString());
        }
    }
}
