/*
 * Shows message boxes, colour and file dialogs, the wait cursor and the progress window through Qt
 * widgets, converting titles and messages from CP932. The message box and the file dialog are held
 * in a QPointer and checked after exec, because the active window that owns them can be destroyed
 * while their loop runs. Results go back as button ids, a packed colour or a path, with an empty
 * optional for a cancelled dialog. File names and the default extension are UTF-8, unlike the
 * titles.
 */
#include "platform/framework/qtuiservices.h"

#include "platform/framework/filefilter.h"
#include "platform/text/cp932.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// The letter after the ampersand is the access key, so Alt+A presses the abort button. An id
// outside the list gives an empty text.
QString ButtonText(int result)
{
    switch (result) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QString::fromUtf8("キャンセル");
    case IDABORT: return QString::fromUtf8("中止(&A)");
    case IDRETRY: return QString::fromUtf8("再試行(&R)");
    case IDIGNORE: return QString::fromUtf8("無視(&I)");
    case IDYES: return QString::fromUtf8("はい(&Y)");
    case IDNO: return QString::fromUtf8("いいえ(&N)");
    }
    return {};
}

// Qt uses the role to place a button and to find the one Esc stands for, which is why Cancel has
// RejectRole. Abort, Retry and Ignore share ActionRole.
QMessageBox::ButtonRole RoleOf(int result)
{
    switch (result) {
    case IDOK: return QMessageBox::AcceptRole;
    case IDYES: return QMessageBox::YesRole;
    case IDNO: return QMessageBox::NoRole;
    case IDCANCEL: return QMessageBox::RejectRole;
    default: return QMessageBox::ActionRole;
    }
}

// The mask drops the button and default bits of type, leaving just the icon choice.
QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The dialog can vanish with its parent window while the work goes on; the methods test the
// pointer and then do nothing.
class QtProgress : public ProgressWindow {
public:
    explicit QtProgress(const std::string& caption)
    {
        dialog_ = new QProgressDialog(QApplication::activeWindow());
        dialog_->setWindowTitle(Cp932ToQString(caption));
        // A null button removes Qt's own Cancel, so the user cannot stop the work from here.
        dialog_->setCancelButton(nullptr);
        dialog_->setMinimumDuration(0);
        // Without these two, reaching the maximum would reset and hide the window while its owner
        // still uses it.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->setRange(0, 100);
        dialog_->show();
        dialog_->repaint();
    }
    ~QtProgress() override
    {
        if (dialog_)
            dialog_->deleteLater();
    }
    void SetRange(int lower, int upper) override
    {
        if (dialog_)
            dialog_->setRange(lower, upper);
    }
    void SetPos(int pos) override
    {
        if (!dialog_)
            return;
        // The work runs on this thread: paint now, without running the loop.
        dialog_->setValue(pos);
        dialog_->repaint();
    }
    void SetText(std::string_view text) override
    {
        if (!dialog_)
            return;
        dialog_->setLabelText(Cp932ToQString(text));
        dialog_->repaint();
    }

private:
    QPointer<QProgressDialog> dialog_;
};

}  // namespace

int QtUiServices::ShowMessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    // On the heap: its parent may go while its loop runs.
    QPointer<QMessageBox> box = new QMessageBox(IconOf(type), Cp932ToQString(caption), Cp932ToQString(text),
                                                QMessageBox::NoButton, QApplication::activeWindow());
    const int count = MessageBoxButtonCount(type);
    // buttons[i] stays paired with MessageBoxButton(type, i), and the click is mapped back through
    // the same index. The array holds three, so the count must not exceed that.
    QAbstractButton* buttons[3] = {};
    for (int i = 0; i < count; ++i) {
        const int result = MessageBoxButton(type, i);
        buttons[i] = box->addButton(ButtonText(result), RoleOf(result));
    }
    const int def = MessageBoxDefaultResult(type);
    for (int i = 0; i < count; ++i)
        if (MessageBoxButton(type, i) == def)
            box->setDefaultButton(static_cast<QPushButton*>(buttons[i]));
    box->exec();
    // The box went away with its parent, so there is no click to read and the default answer
    // stands in.
    if (!box)
        return def;
    QAbstractButton* clicked = box->clickedButton();
    box->deleteLater();
    for (int i = 0; i < count; ++i)
        if (clicked == buttons[i])
            return MessageBoxButton(type, i);
    // Closed by Esc or the title bar: Cancel where there is one, as Windows does.
    for (int i = 0; i < count; ++i)
        if (MessageBoxButton(type, i) == IDCANCEL)
            return IDCANCEL;
    return count == 1 ? IDOK : def;
}

std::optional<uint32_t> QtUiServices::ShowColorDialog(uint32_t initial)
{
    // Red sits in the low byte: 0xFF8000 splits into red 0, green 128 and blue 255. The result is
    // packed in the same order.
    const QColor chosen = QColorDialog::getColor(QColor(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF),
                                                 QApplication::activeWindow());
    // Qt reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return static_cast<uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
}

std::optional<std::string> QtUiServices::ShowFileDialog(const FileDialogRequest& request)
{
    QPointer<QFileDialog> guard = new QFileDialog(QApplication::activeWindow(), Cp932ToQString(request.title));
    QFileDialog& dialog = *guard;
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only opening with OFN_FILEMUSTEXIST demands an existing file; saving has to accept new
    // names.
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                          : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // Qt asks before overwriting unless told not to, so the flag is inverted.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & OFN_OVERWRITEPROMPT));
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from one: 2 selects filters[1], while 0 or a number past the end
        // falls back to the first filter.
        const int index = request.filterIndex - 1;
        dialog.selectNameFilter(filters.value(index >= 0 && index < filters.size() ? index : 0));
    }
    if (!request.defaultExt.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    if (!request.initialName.empty()) {
        const QFileInfo info(QString::fromStdString(request.initialName));
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    const int accepted = dialog.exec();
    if (!guard)
        return std::nullopt;
    guard->deleteLater();
    if (accepted != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = guard->selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first().toStdString();
}

// Qt keeps override cursors on a stack, so each call with true needs its own call with false.
void QtUiServices::SetWaitCursor(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

std::unique_ptr<ProgressWindow> QtUiServices::CreateProgress(const std::string& caption)
{
    return std::make_unique<QtProgress>(caption);
}
