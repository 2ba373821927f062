/*
 * Keeps each button's state as a set of bits in a property of its Qt action. An update pass gives
 * every button with a command id a short-lived command-state object, whose Enable and SetCheck
 * read the stored bits, replace their own and pass the result to SetButtonState. The action and
 * the repaint are touched there, and only on a difference.
 */
#include "shell/gripbar.h"

#include <QAction>
#include <QToolBar>

#include "platform/framework/framewnd.h"

namespace {

const char kStateProperty[] = "plennaButtonState";

}  // namespace

CSize CGripBar::CalcDynamicLayout(CSize size, bool horizontal, bool floatingOrStretching)
{
    if (floatingOrStretching)
        return size;
    if (horizontal)
        size.cx += kGripper;
    else
        size.cy += kGripper;
    return size;
}

uint32_t CGripBar::ButtonState(int index) const
{
    const QAction* a = GetButton(index);
    return a ? a->property(kStateProperty).toUInt() : 0;
}

void CGripBar::SetButtonState(int index, uint32_t state)
{
    QAction* a = GetButton(index);
    // A button without the property reads as 0, so setting 0 on it changes nothing.
    if (!a || ButtonState(index) == state)
        return;
    a->setProperty(kStateProperty, state);
    a->setEnabled(!(state & kDisabled));
    if (!a->isCheckable())
        a->setCheckable(true);
    a->setChecked(state & kPressed);
    ++repaints_;
    if (ToolBar())
        ToolBar()->update();
}

void CGripBar::OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler)
{
    for (int i = 0; i < GetCount(); ++i) {
        const unsigned id = GetItemID(i);
        if (id == 0)
            continue;
        CGripBarCmdUI ui(this, i, id);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CGripBarCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    uint32_t state = bar_->ButtonState(index_) & ~CGripBar::kDisabled;
    // Disabling also releases the button: 0x20000 becomes 0x40000, while an indeterminate bit
    // stays.
    if (!on)
        state = (state | CGripBar::kDisabled) & ~CGripBar::kPressed;
    bar_->SetButtonState(index_, state);
}

void CGripBarCmdUI::SetCheck(int check)
{
    uint32_t state = bar_->ButtonState(index_) & ~(CGripBar::kPressed | CGripBar::kIndeterminate);
    if (check == 1)
        state |= CGripBar::kPressed;
    else if (check == 2)
        state |= CGripBar::kIndeterminate;
    bar_->SetButtonState(index_, state);
}
