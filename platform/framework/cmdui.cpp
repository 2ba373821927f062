/*
 * Carries item state from update handlers to a sink: the base merely notes that Enable was called,
 * one subclass records values, the other drives a QAction. DoUpdate queries the target and may
 * then fall back on whether a command handler exists.
 */
#include "platform/framework/cmdui.h"

#include "platform/framework/cmdtarget.h"
#include "platform/text/cp932.h"

#include <QAction>

void CCmdUI::Enable(bool) { m_bEnableChanged = true; }
void CCmdUI::SetCheck(int) {}
void CCmdUI::SetRadio(bool on) { SetCheck(on ? 1 : 0); }
void CCmdUI::SetText(std::string_view) {}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler)
{
    // Cleared for each pass, or an earlier Enable would suppress the fallback.
    m_bEnableChanged = false;
    const bool updated = target->OnCmdMsg(m_nID, CmdCall::UpdateUI, this);
    // A handler that only sets a check mark leaves the flag false, so the fallback still decides
    // enabling.
    if (disableIfNoHandler && !m_bEnableChanged)
        Enable(target->OnCmdMsg(m_nID, CmdCall::HasHandler, this));
    return updated;
}

void CTestCmdUI::Enable(bool on)
{
    // The base call sets the flag that stops DoUpdate from overriding this choice.
    CCmdUI::Enable(on);
    m_bEnabled = on;
}
void CTestCmdUI::SetCheck(int check) { m_nCheck = check; }
void CTestCmdUI::SetRadio(bool on) { m_nCheck = on ? 1 : 0; }
void CTestCmdUI::SetText(std::string_view text)
{
    m_bTextSet = true;
    m_strText = std::string(text);
}

void CActionCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    if (action_->isEnabled() != on)
        action_->setEnabled(on);
}

void CActionCmdUI::SetCheck(int check)
{
    // QAction ignores setChecked while it isn't checkable, so this comes first. Check value 2
    // shows as plain checked.
    if (!action_->isCheckable())
        action_->setCheckable(true);
    if (action_->isChecked() != (check != 0))
        action_->setChecked(check != 0);
}

void CActionCmdUI::SetRadio(bool on) { SetCheck(on ? 1 : 0); }

void CActionCmdUI::SetText(std::string_view text)
{
    const QString t = Cp932ToQString(text);
    if (action_->text() != t)
        action_->setText(t);
}
