/*
 * Hosts ordinary widgets in a tool bar and ties each to a numeric id. Create builds the tool bar
 * and the content widget inside it; AddControl uses frame_ unchecked, so the bar needs its frame
 * before controls are added. Notifications run from a control to the frame under the control's id,
 * and button states come back through OnUpdateCmdUI. Texts are CP932 outside and QString inside.
 */
#include "platform/framework/dialogbar.h"

#include "platform/framework/cmdui.h"
#include "platform/framework/commandprompts.h"
#include "platform/framework/controlnotify.h"
#include "platform/framework/framewnd.h"
#include "platform/text/cp932.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>

namespace {

class ButtonCmdUI : public CCmdUI {
public:
    ButtonCmdUI(unsigned id, QAbstractButton* b) : CCmdUI(id), b_(b) {}
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        if (b_->isEnabled() != on)
            b_->setEnabled(on);
    }
    void SetCheck(int check) override
    {
        // Qt ignores setChecked on a button that is not checkable, so this has to come first.
        // Every nonzero check value shows as checked.
        b_->setCheckable(true);
        b_->setChecked(check != 0);
    }
    void SetText(std::string_view text) override { b_->setText(Cp932ToQString(text)); }

private:
    QAbstractButton* b_;
};

Qt::ToolBarArea AreaOf(unsigned alignment)
{
    // The bits are tested in the order left, right, bottom. A value with several of them takes the
    // first match, and one with none goes to the top.
    if (alignment & CBRS_ALIGN_LEFT)
        return Qt::LeftToolBarArea;
    if (alignment & CBRS_ALIGN_RIGHT)
        return Qt::RightToolBarArea;
    if (alignment & CBRS_ALIGN_BOTTOM)
        return Qt::BottomToolBarArea;
    return Qt::TopToolBarArea;
}

}  // namespace

bool CDialogBar::Create(CFrameWnd* frame, unsigned alignment, unsigned barId)
{
    auto* bar = new QToolBar(frame->Widget());
    // Qt identifies tool bars by object name when it saves a window layout, so the name comes from
    // the id: 5 gives "bar5".
    bar->setObjectName(QStringLiteral("bar%1").arg(barId));
    content_ = new QWidget(bar);
    bar->addWidget(content_);
    if (!CreateBar(frame, bar, barId))
        return false;
    if (auto* main = qobject_cast<QMainWindow*>(frame->Widget()))
        main->addToolBar(AreaOf(alignment), bar);
    return true;
}

void CDialogBar::AddControl(unsigned id, QWidget* control)
{
    controls_.push_back({id, control});
    ApplyCommandPrompt(control, id);
    // The controls talk to the frame, as a dialog bar's did.
    CFrameWnd* frame = frame_;
    const Lifeline::Watch alive = frame->Track();
    // A control can send a notification after the frame has gone. The watch is checked before the
    // raw pointer is used, and the notification is then dropped.
    ConnectNotifications(control, [frame, alive, id](unsigned code) {
        if (alive.Alive())
            frame->Notify(id, code);
    });
}

QWidget* CDialogBar::GetDlgItem(unsigned id) const
{
    // With duplicate ids the control added first wins. A control that was destroyed leaves its
    // entry behind, and its QPointer then yields nullptr.
    for (const Entry& e : controls_)
        if (e.id == id)
            return e.widget.data();
    return nullptr;
}

void CDialogBar::SetDlgItemText(unsigned id, std::string_view text)
{
    // An unknown id gives nullptr, which every qobject_cast passes on, so nothing happens; the
    // same goes for other widget types.
    QWidget* w = GetDlgItem(id);
    const QString t = Cp932ToQString(text);
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
}

std::string CDialogBar::GetDlgItemText(unsigned id) const
{
    QWidget* w = GetDlgItem(id);
    if (auto* l = qobject_cast<QLabel*>(w))
        return QStringToCp932(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return QStringToCp932(e->text());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return QStringToCp932(b->text());
    return {};
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, bool disableIfNoHandler)
{
    for (const Entry& e : controls_) {
        // Destroyed controls and controls that are not buttons fail this cast and get no update.
        if (auto* b = qobject_cast<QAbstractButton*>(e.widget.data())) {
            ButtonCmdUI ui(e.id, b);
            ui.DoUpdate(target, disableIfNoHandler);
        }
    }
}
