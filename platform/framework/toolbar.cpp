/*
 * Builds a QToolBar inside a frame and treats its actions as an indexed row of command buttons.
 * The command id is stored in each QAction's data, from where the lookups and the state update
 * read it back, so there is no second table to keep in step. Create has to come first: without a
 * tool bar AddButton returns null and the count is 0.
 */
#include "platform/framework/toolbar.h"

#include "platform/framework/cmdui.h"
#include "platform/framework/commandprompts.h"
#include "platform/framework/framewnd.h"
#include "platform/text/cp932.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

bool CToolBar::Create(CFrameWnd* frame, unsigned barId)
{
    auto* bar = new QToolBar(frame->Widget());
    // Qt identifies tool bars by object name when it saves and restores a main window's layout, so
    // the name is built from the id, as in bar59392.
    bar->setObjectName(QStringLiteral("bar%1").arg(barId));
    if (!CreateBar(frame, bar, barId))
        return false;
    if (auto* main = qobject_cast<QMainWindow*>(frame->Widget()))
        main->addToolBar(Qt::TopToolBarArea, bar);
    return true;
}

QToolBar* CToolBar::ToolBar() const { return qobject_cast<QToolBar*>(Widget()); }

QAction* CToolBar::AddButton(unsigned id, const QIcon& icon, std::string_view tip)
{
    QToolBar* bar = ToolBar();
    if (!bar)
        return nullptr;
    QAction* action = bar->addAction(icon, Cp932ToQString(tip));
    action->setData(id);
    ApplyCommandPrompt(action, id);
    // Set after ApplyCommandPrompt so that a tip given by the caller has the last word.
    if (!tip.empty())
        action->setToolTip(Cp932ToQString(tip));
    CFrameWnd* frame = frame_;
    // The click handler holds a raw frame pointer, so the watch is checked before it is used. The
    // bar as context ends the connection when the bar is destroyed.
    const Lifeline::Watch alive = frame->Track();
    QObject::connect(action, &QAction::triggered, bar, [frame, alive, id] {
        if (alive.Alive())
            frame->OnCommand(id);
    });
    return action;
}

void CToolBar::AddSeparator()
{
    if (QToolBar* bar = ToolBar())
        bar->addSeparator();
}

int CToolBar::GetCount() const { return ToolBar() ? static_cast<int>(ToolBar()->actions().size()) : 0; }

QAction* CToolBar::GetButton(int index) const
{
    if (!ToolBar())
        return nullptr;
    const QList<QAction*> actions = ToolBar()->actions();
    return index >= 0 && index < actions.size() ? actions[index] : nullptr;
}

unsigned CToolBar::GetItemID(int index) const
{
    QAction* a = GetButton(index);
    // Separators are actions too and take up an index; button, separator, button has its second
    // command at index 2.
    return a && !a->isSeparator() ? a->data().toUInt() : 0;
}

int CToolBar::CommandToIndex(unsigned id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemID(i) == id && id != 0)
            return i;
    return -1;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler)
{
    for (int i = 0; i < GetCount(); ++i) {
        QAction* a = GetButton(i);
        const unsigned id = GetItemID(i);
        if (!a || id == 0)
            continue;
        CActionCmdUI ui(id, a);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}
