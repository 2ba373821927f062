/*
 * Steps through the editable status texts with one pair of fields. code_ selects the text on
 * screen, and each move runs Keep, then changes code_, then Show, so that an edit lands under the
 * code it was typed for. Edits go straight into texts while paging, so a caller should take them
 * over only after IDOK.
 */
#include "gpsdriver/ui/statusmessagedlg.h"
#include "platform/ui/uiservices.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CStatusMessageDlg::CStatusMessageDlg(CWnd* parent) : CDialog(parent)
{
    MapCommand(IDC_PREV, &CStatusMessageDlg::OnPrev);
    MapCommand(IDC_NEXT, &CStatusMessageDlg::OnNext);
}

void CStatusMessageDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(QString::fromUtf8("ｽﾃｰﾀｽﾒｯｾｰｼﾞの編集"));
    auto* layout = new QVBoxLayout(w);
    auto* form = new QFormLayout;
    auto* code = new QLineEdit(w);
    code->setReadOnly(true);
    form->addRow(QString::fromUtf8("ｽﾃｰﾀｽｺｰﾄﾞ"), code);
    AddControl(IDC_CODE, code);
    auto* text = new QLineEdit(w);
    form->addRow(QString::fromUtf8("対応ﾒｯｾｰｼﾞ文(&M):"), text);
    AddControl(IDC_TEXT, text);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto add = [&](unsigned id, const QString& label) {
        auto* b = new QPushButton(label, w);
        // Auto-default is off so that Enter on a focused button does not make that button the
        // default; OK gets the default role explicitly below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        AddControl(id, b);
        return b;
    };
    add(IDC_PREV, QStringLiteral("&<<"));
    add(IDC_NEXT, QStringLiteral("&>>"));
    buttons->addStretch();
    add(IDOK, QStringLiteral("OK"))->setDefault(true);
    add(IDCANCEL, QString::fromUtf8("ｷｬﾝｾﾙ"));
    layout->addLayout(buttons);
}

bool CStatusMessageDlg::OnInitDialog()
{
    // Keep and Show index texts without a check, so it needs at least entries 1 to 6. Missing ones
    // are added empty; entries 0 and 7 are never shown or changed here.
    texts.resize(8);
    code_ = 1;
    Show();
    return true;
}

void CStatusMessageDlg::Keep() { texts[code_] = GetDlgItemText(IDC_TEXT); }

void CStatusMessageDlg::Show()
{
    SetDlgItemInt(IDC_CODE, code_);
    SetDlgItemText(IDC_TEXT, texts[code_]);
}

void CStatusMessageDlg::OnNext()
{
    Keep();
    // Wraps within 1 to 6: 6 goes to 1 here, and OnPrev takes 1 back to 6.
    code_ = code_ == 6 ? 1 : code_ + 1;
    Show();
}

void CStatusMessageDlg::OnPrev()
{
    Keep();
    code_ = code_ == 1 ? 6 : code_ - 1;
    Show();
}

void CStatusMessageDlg::OnOK()
{
    Keep();
    EndDialog(IDOK);
}
