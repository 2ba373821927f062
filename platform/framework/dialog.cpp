/*
 * Runs dialogs whose logic lives in a CDialog and whose window is a separate Qt widget. DoModal
 * and Create make the widget, BuildIn attaches it and has the controls built, and OnInitDialog
 * fills them through UpdateData. Control signals and focus changes come back as notifications by
 * id, while OK, Cancel and closing reach OnOK and OnCancel, which finish through EndDialog.
 * Handlers may delete the dialog while it is running, so callbacks and the modal loop hold a
 * lifeline watch and test it before they touch a member.
 */
#include "platform/framework/dialog.h"

#include "platform/framework/controlnotify.h"
#include "platform/framework/ddx.h"
#include "platform/framework/labelbuddies.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

// Esc, Enter on the default button and the title bar's close reach the
// dialog's OnCancel and OnOK.
class CDialogWidget : public QDialog {
public:
    CDialogWidget(CDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner), alive_(owner->Track()) {}
    // QDialog::reject is not called while the owner lives, so an OnCancel override that does not
    // end the dialog keeps the window open. The same holds for accept and OnOK.
    void reject() override
    {
        if (alive_.Alive())
            owner_->OnCancel();
        else
            QDialog::reject();
    }
    void accept() override
    {
        if (alive_.Alive())
            owner_->OnOK();
        else
            QDialog::accept();
    }

private:
    CDialog* owner_;
    Lifeline::Watch alive_;
};

class FocusWatch : public QObject {
public:
    explicit FocusWatch(std::function<void(QObject*, bool)> onFocus) : onFocus_(std::move(onFocus)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            onFocus_(watched, true);
        else if (event->type() == QEvent::FocusOut)
            onFocus_(watched, false);
        // False passes the event on, so the control still handles its own focus change.
        return false;
    }

private:
    std::function<void(QObject*, bool)> onFocus_;
};

// A dialog frame is not resized by the user: a dialog with a layout takes the
// size of its content (following it when controls show or hide), at least
// wide enough for its whole title. A dialog that set its own size keeps it.
void FitToContent(QWidget* dialog)
{
    QLayout* layout = dialog->layout();
    // Qt sets WA_Resized when the window was given an explicit size.
    if (!layout || dialog->testAttribute(Qt::WA_Resized))
        return;
    // The title bar's icon and buttons beside the title's text.
    const int titleWidth = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) * 6 / 5 + 120;
    const QSize hint = layout->totalSizeHint();
    // A title 100 pixels wide asks for 100 * 6 / 5 + 120 = 240. A layout hint of 300 is wide
    // enough, and the constraint then follows the layout; with a hint of 200 the window is fixed
    // at 240 and at the height its content needs for that width.
    if (hint.width() >= titleWidth) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
        return;
    }
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(titleWidth) : hint.height();
    dialog->setFixedSize(titleWidth, height);
}

}  // namespace

CDialog::CDialog(CWnd* parent) : parent_(parent) {}

CDialog::~CDialog()
{
    // The loop is a local of DoModal further up the stack. Once it ends, DoModal sees that the
    // dialog is gone and returns without using it.
    if (loop_)
        loop_->quit();  // a modal loop that runs below us ends
    delete focusWatch_;
}

void CDialog::BuildIn(QWidget* widget)
{
    // Entries from an earlier run would otherwise be found first under the same ids. The window is
    // attached before CreateControls because the controls are built inside Widget(), and the
    // buddies come last because they need the finished controls.
    controls_.clear();
    if (!Attach(widget, true))
        return;
    CreateControls();
    AssignLabelBuddies(widget);
}

int CDialog::DoModal()
{
    // Without a parent window the program's main window serves as parent, if there is one.
    QWidget* parentWidget = parent_ && parent_->Widget() ? parent_->Widget()
                            : AfxGetMainWnd()       ? AfxGetMainWnd()->Widget()
                                                    : nullptr;
    auto* dialog = new CDialogWidget(this, parentWidget);
    dialog->setModal(true);
    BuildIn(dialog);
    if (!IsWindow())
        return -1;
    const Lifeline::Watch alive = Track();
    // Set before OnInitDialog, which may itself call EndDialog: its result must not be
    // overwritten, and ended_ then skips the loop so the window is never shown. IDCANCEL remains
    // the result if the window is destroyed without EndDialog.
    modalResult_ = IDCANCEL;
    ended_ = false;
    running_ = true;
    OnInitDialog();
    if (!alive.Alive())
        return IDCANCEL;
    if (!ended_ && Widget()) {
        // An own loop rather than QDialog::exec, which ends when the dialog is
        // hidden: a dialog that is the program's main window hides itself in
        // the notification area and goes on running.
        dialog->setWindowModality(Qt::ApplicationModal);
        // Measured after OnInitDialog, when texts and visibility have been set.
        FitToContent(dialog);
        dialog->show();
        QEventLoop loop;
        loop_ = &loop;
        // Destroying the window from elsewhere must end the loop too, or DoModal would wait on
        // with nothing to close.
        QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::DialogExec);
        if (!alive.Alive())
            return IDCANCEL;  // deleted by something its loop ran
        loop_ = nullptr;
    }
    running_ = false;
    // Copied first, so no member is read after DestroyWindow.
    const int result = modalResult_;
    DestroyWindow();
    return result;
}

// A parent given here replaces the constructor's; unlike DoModal, there is no fallback to the main
// window. The window is not shown here, so the caller does that unless OnInitDialog has.
bool CDialog::Create(CWnd* parent)
{
    if (parent)
        parent_ = parent;
    QWidget* parentWidget = parent_ ? parent_->Widget() : nullptr;
    auto* dialog = new CDialogWidget(this, parentWidget);
    dialog->setModal(false);
    BuildIn(dialog);
    if (!IsWindow())
        return false;
    ended_ = false;
    OnInitDialog();
    if (Widget() && !Widget()->isVisible())
        FitToContent(Widget());
    return true;
}

// Stores the result and hides the window without destroying it. For a modal dialog DoModal does
// the destroying after its loop returns; a modeless one stays hidden.
void CDialog::EndDialog(int result)
{
    modalResult_ = result;
    ended_ = true;
    if (loop_)
        loop_->quit();
    if (auto* d = qobject_cast<QDialog*>(Widget()))
        d->hide();
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    // A refused field leaves the dialog open with the focus on that field.
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { OnCancel(); }

namespace {
// Thrown by Fail and caught in UpdateData. DoDataExchange must therefore be run through
// UpdateData, or the exception escapes.
struct DataExchangeFailure {};
}  // namespace

void CDataExchange::Fail()
{
    if (QWidget* w = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->selectAll();
    }
    throw DataExchangeFailure{};
}

// Nothing is rolled back: if the second of three fields fails, the first member has its new value
// and the third keeps its old one.
bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return false;
    }
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::AddControl(unsigned id, QWidget* control)
{
    controls_.push_back({id, control});
    const Lifeline::Watch alive = Track();
    // The watch is captured beside this because the control's signals may still arrive after the
    // dialog object is gone.
    auto notify = [this, alive, id](unsigned code) {
        if (alive.Alive())
            Notify(id, code);
    };
    // These two ids bypass Notify: a click calls the virtual OnOK or OnCancel directly.
    if (id == static_cast<unsigned>(IDOK) || id == static_cast<unsigned>(IDCANCEL)) {
        if (auto* b = qobject_cast<QAbstractButton*>(control))
            QObject::connect(b, &QAbstractButton::clicked, control, [this, alive, id] {
                if (!alive.Alive())
                    return;
                if (id == static_cast<unsigned>(IDOK))
                    OnOK();
                else
                    OnCancel();
            });
    } else {
        ConnectNotifications(control, notify);
    }
    const bool textField = qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                           qobject_cast<QTextEdit*>(control) || qobject_cast<QComboBox*>(control);
    if (textField) {
        // One filter object serves all text fields, so the id is looked up from the watched widget
        // at each event.
        if (!focusWatch_) {
            focusWatch_ = new FocusWatch([this, alive](QObject* watched, bool in) {
                if (!alive.Alive())
                    return;
                for (const ControlEntry& c : controls_)
                    if (c.widget == watched) {
                        Notify(c.id, in ? EN_SETFOCUS : EN_KILLFOCUS);
                        return;
                    }
            });
        }
        control->installEventFilter(focusWatch_);
    }
}

// The first control registered under an id wins. The result is null for an unknown id and also for
// a control that has been destroyed, since the entry's QPointer clears itself.
QWidget* CDialog::GetDlgItem(unsigned id) const
{
    for (const ControlEntry& c : controls_)
        if (c.id == id)
            return c.widget.data();
    return nullptr;
}

bool CDialog::OnCmdMsg(unsigned id, CmdCall call, CCmdUI* cmdUI)
{
    if (CWnd::OnCmdMsg(id, call, cmdUI))
        return true;
    // Commands go to the dialog first, then to its parent and last to the application. The test
    // against this stops a dialog that is its own parent from calling itself forever.
    if (parent_ && parent_ != this && parent_->OnCmdMsg(id, call, cmdUI))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, call, cmdUI);
}

void CDialog::SetDlgItemText(unsigned id, std::string_view text)
{
    QWidget* w = GetDlgItem(id);
    const QString t = Cp932ToQString(text);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(t);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable())
            c->setEditText(t);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(t);
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        te->setPlainText(t);
}

// Line ends of multi-line edits come back as plain LF here, while DDX_Text converts them to CR LF.
// An unknown id gives an empty string.
std::string CDialog::GetDlgItemText(unsigned id) const
{
    QWidget* w = GetDlgItem(id);
    QString t;
    if (auto* e = qobject_cast<QLineEdit*>(w))
        t = e->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        t = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        t = b->text();
    else if (auto* c = qobject_cast<QComboBox*>(w))
        t = c->currentText();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        t = p->toPlainText();
    else if (auto* te = qobject_cast<QTextEdit*>(w))
        t = te->toPlainText();
    return QStringToCp932(t);
}

void CDialog::SetDlgItemInt(unsigned id, int value) { SetDlgItemText(id, std::to_string(value)); }

// Reads a leading number and ignores what follows: " -42abc" gives -42, which DDX_Text would
// refuse. Without digits, or beyond the limit, the result is 0 and *translated is false, which
// tells it from a real 0.
int CDialog::GetDlgItemInt(unsigned id, bool* translated) const
{
    const std::string t = GetDlgItemText(id);
    size_t i = 0;
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        neg = t[i++] == '-';
    long long v = 0;
    const size_t start = i;
    // Stopping once v passes 2147483647 keeps the next step within long long. The limit applies to
    // the digits before the sign, so -2147483648 is refused as well.
    while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v <= 0x7FFFFFFFLL)
        v = v * 10 + (t[i++] - '0');
    const bool ok = i > start && v <= 0x7FFFFFFFLL;
    if (translated)
        *translated = ok;
    return ok ? static_cast<int>(neg ? -v : v) : 0;
}

void CDialog::CheckDlgButton(unsigned id, int check)
{
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
        // Qt ignores setChecked on a button that is not checkable.
        b->setCheckable(true);
        b->setChecked(check != 0);
    }
}

int CDialog::IsDlgButtonChecked(unsigned id) const
{
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return b && b->isChecked() ? 1 : 0;
}

void CDialog::CheckRadioButton(unsigned first, unsigned last, unsigned check)
{
    for (unsigned id = first; id <= last; ++id) {
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
            // As in DDX_Radio, exclusivity is lifted so that the old choice can be cleared. Ids
            // without a button are skipped here and do not end the range, and a check outside it
            // clears every button.
            const bool exclusive = b->autoExclusive();
            b->setAutoExclusive(false);
            b->setChecked(id == check);
            b->setAutoExclusive(exclusive);
        }
    }
}

void CDialog::EnableDlgItem(unsigned id, bool enable)
{
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(enable);
}

// Where FitToContent chose the layout's fixed-size constraint, the window grows or shrinks with
// this change.
void CDialog::ShowDlgItem(unsigned id, bool show)
{
    if (QWidget* w = GetDlgItem(id))
        w->setVisible(show);
}
