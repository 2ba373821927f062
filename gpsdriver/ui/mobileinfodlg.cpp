/*
 * Shows the form for one unit, either being edited or newly added, and hands the result back
 * through the dialog's public fields. The caller fills these fields before the dialog runs;
 * OnInitDialog copies them into the controls, and OnOK reads them back and checks them. On IDOK
 * the caller stores name, phone, time and flag itself, whereas the order has already been applied
 * to the list here. A null edited_ means adding, which allows one order number more than there are
 * units.
 */
#include "gpsdriver/ui/mobileinfodlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "gpsdriver/mobilerows.h"
#include "gpsdriver/ui/okcancelrow.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CMobileInfoDlg::CMobileInfoDlg(CWnd* parent, CMobileList& list, CMobile* edited, std::string word)
    : CDialog(parent), list_(list), edited_(edited), word_(std::move(word))
{
    MapCommand(IDC_TIMED, &CMobileInfoDlg::OnTimedChanged);
}

void CMobileInfoDlg::CreateControls()
{
    QWidget* w = Widget();
    const std::string caption = word_.empty() ? CP932("移動体情報") : CP932("移動体情報(") + word_ + ")";
    w->setWindowTitle(Cp932ToQString(caption));
    auto* grid = new QGridLayout(w);
    auto label = [&](const char* utf8, int row) { grid->addWidget(new QLabel(QString::fromUtf8(utf8), w), row, 0); };
    auto spin = [&](unsigned id, int lo, int hi) {
        auto* s = new QSpinBox(w);
        s->setRange(lo, hi);
        AddControl(id, s);
        return s;
    };
    label("発信ｵｰﾀﾞ(&I):", 0);
    // The range 1 to 1 is a placeholder; OnInitDialog sets the real upper limit from the list.
    grid->addWidget(spin(IDC_ORDER, 1, 1), 0, 1);
    label("名称(&N)", 1);
    auto* nameEdit = new QLineEdit(w);
    grid->addWidget(nameEdit, 1, 1, 1, 3);
    AddControl(IDC_NAME, nameEdit);
    label("電話番号(&T)", 2);
    auto* phoneEdit = new QLineEdit(w);
    grid->addWidget(phoneEdit, 2, 1, 1, 3);
    AddControl(IDC_PHONE, phoneEdit);
    auto* timedBox = new QCheckBox(QString::fromUtf8("この時間に発信(&S)"), w);
    grid->addWidget(timedBox, 3, 0);
    AddControl(IDC_TIMED, timedBox);
    grid->addWidget(spin(IDC_HOUR, 0, 23), 3, 1);
    grid->addWidget(new QLabel(QStringLiteral(":"), w), 3, 2);
    grid->addWidget(spin(IDC_MINUTE, 0, 59), 3, 3);
    auto* noPollingBox = new QCheckBox(QString::fromUtf8("定期ポーリングをしない(&P)"), w);
    grid->addWidget(noPollingBox, 4, 0, 1, 4);
    AddControl(IDC_NOPOLLING, noPollingBox);
    grid->addLayout(OkCancelRow(this, word_.empty() ? QStringLiteral("OK") : Cp932ToQString(word_)), 5, 0, 1, 4);
}

bool CMobileInfoDlg::OnInitDialog()
{
    // The spin box keeps the order within 1 and the number of units (one
    // more when adding).
    const int last = ClampOrder(list_, 1 << 30, edited_ == nullptr);
    auto* orderSpin = Control<QSpinBox>(IDC_ORDER);
    // The range has to come before the value, because a QSpinBox forces each value into its
    // current range: with 1 to 1 still set, an order of 5 would end up as 1.
    orderSpin->setRange(1, last);
    orderSpin->setValue(ClampOrder(list_, order, edited_ == nullptr));
    Control<QLineEdit>(IDC_NAME)->setText(Cp932ToQString(name));
    Control<QLineEdit>(IDC_PHONE)->setText(Cp932ToQString(phone));
    CheckDlgButton(IDC_TIMED, timed ? 1 : 0);
    Control<QSpinBox>(IDC_HOUR)->setValue(hour);
    Control<QSpinBox>(IDC_MINUTE)->setValue(minute);
    CheckDlgButton(IDC_NOPOLLING, noPolling ? 1 : 0);
    // Brings the hour and minute fields in line with the box as it was just set.
    OnTimedChanged();
    return true;
}

void CMobileInfoDlg::OnTimedChanged()
{
    const bool on = IsDlgButtonChecked(IDC_TIMED) != 0;
    EnableDlgItem(IDC_HOUR, on);
    EnableDlgItem(IDC_MINUTE, on);
}

// Overwrites the public fields even if OnOK then refuses the input. The dialog stays open in that
// case, and the next OK reads everything again. Hour and minute are read even while disabled, so
// they mean something only together with timed.
void CMobileInfoDlg::ReadControls()
{
    order = ClampOrder(list_, Control<QSpinBox>(IDC_ORDER)->value(), edited_ == nullptr);
    name = QStringToCp932(Control<QLineEdit>(IDC_NAME)->text());
    phone = QStringToCp932(Control<QLineEdit>(IDC_PHONE)->text());
    timed = IsDlgButtonChecked(IDC_TIMED) ? 1 : 0;
    hour = Control<QSpinBox>(IDC_HOUR)->value();
    minute = Control<QSpinBox>(IDC_MINUTE)->value();
    noPolling = IsDlgButtonChecked(IDC_NOPOLLING) ? 1 : 0;
}

void CMobileInfoDlg::OnOK()
{
    ReadControls();
    // The unit may have gone while the dialog ran (a list from the main program).
    if (edited_ && !Contains(list_, edited_)) {
        // Ending as a cancel keeps the caller from storing the input in a unit that is gone.
        EndDialog(IDCANCEL);
        return;
    }
    if (timed) {
        // The time is compared as minutes since midnight, so 7:30 becomes 7 * 60 + 30 = 450.
        const std::string clash = CallTimeClash(list_, edited_, hour * 60 + minute);
        if (!clash.empty()) {
            AfxMessageBox(clash, MB_ICONSTOP);
            if (QWidget* field = GetDlgItem(IDC_ORDER))
                field->setFocus();
            return;
        }
    }
    // Comes last because it renumbers units in the shared list: the refusals above must leave the
    // numbers as they were.
    ApplyOrder(list_, edited_, static_cast<uint16_t>(order));
    EndDialog(IDOK);
}
