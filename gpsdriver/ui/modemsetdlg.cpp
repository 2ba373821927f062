/*
 * Edits one port's modem settings through public fields: the caller fills them before the dialog
 * runs, OnInitDialog copies them into the controls that CreateControls built, and OnOK copies the
 * controls back and ends the dialog. The fields change only in OnOK, so leaving by another way
 * keeps the caller's values.
 */
#include "gpsdriver/ui/modemsetdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gpsdriver/ui/okcancelrow.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CModemSetDlg::CModemSetDlg(CWnd* parent) : CDialog(parent) {}

void CModemSetDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(QString::fromUtf8("ﾓﾃﾞﾑの設定"));
    auto* layout = new QVBoxLayout(w);
    auto* form = new QFormLayout;
    auto* speedBox = new QComboBox(w);
    for (int s : kSpeeds)
        speedBox->addItem(QString::number(s), s);
    form->addRow(QString::fromUtf8("通信速度(&B)"), speedBox);
    AddControl(IDC_SPEED, speedBox);
    auto* cmd = new QLineEdit(w);
    form->addRow(QString::fromUtf8("初期化ｺﾏﾝﾄﾞ(&I)"), cmd);
    AddControl(IDC_INITIALCMD, cmd);
    auto* retrySpin = new QSpinBox(w);
    retrySpin->setRange(0, 10);
    form->addRow(QString::fromUtf8("ﾎﾟｰﾘﾝｸﾞﾘﾄﾗｲ回数"), retrySpin);
    AddControl(IDC_RETRY, retrySpin);
    layout->addLayout(form);
    // Adds one check box below the form and registers it under its id, so the order of the calls
    // is the order on screen.
    auto check = [&](unsigned id, const char* utf8) {
        auto* c = new QCheckBox(QString::fromUtf8(utf8), w);
        layout->addWidget(c);
        AddControl(id, c);
    };
    check(IDC_PULSE, "ﾊﾟﾙｽﾀﾞｲｱﾙ(&P)");
    check(IDC_RECVMODE, "ﾒﾓﾘｰ受信ｵﾝ(&M)");
    check(IDC_OFFLINE, "&ERｵﾌで回線を切断");
    layout->addLayout(OkCancelRow(this));
}

bool CModemSetDlg::OnInitDialog()
{
    if (!caption.empty())
        SetWindowText(caption);
    auto* speedBox = Control<QComboBox>(IDC_SPEED);
    // The item data holds the speed as a number. A speed that is not in kSpeeds gives index -1 and
    // selects the first entry: 4800 shows as 9600, and OK then stores 9600.
    const int index = speedBox->findData(speed);
    speedBox->setCurrentIndex(index >= 0 ? index : 0);
    SetDlgItemText(IDC_INITIALCMD, initialCmd);
    // The spin box clamps to its range of 0 to 10, so a retry of 15 shows as 10 and OK returns 10.
    Control<QSpinBox>(IDC_RETRY)->setValue(retry);
    CheckDlgButton(IDC_PULSE, pulseDial ? 1 : 0);
    CheckDlgButton(IDC_RECVMODE, recvMode ? 1 : 0);
    CheckDlgButton(IDC_OFFLINE, offLineMethod ? 1 : 0);
    return true;
}

void CModemSetDlg::OnOK()
{
    speed = Control<QComboBox>(IDC_SPEED)->currentData().toInt();
    initialCmd = GetDlgItemText(IDC_INITIALCMD);
    retry = Control<QSpinBox>(IDC_RETRY)->value();
    pulseDial = IsDlgButtonChecked(IDC_PULSE) ? 1 : 0;
    recvMode = IsDlgButtonChecked(IDC_RECVMODE) ? 1 : 0;
    offLineMethod = IsDlgButtonChecked(IDC_OFFLINE) ? 1 : 0;
    EndDialog(IDOK);
}
