/*
 * Offers the call intervals in a combo box and translates between rows and minutes. SelectInterval
 * turns minutes into a row, OnInitDialog shows that row, and OnOK turns the chosen row back into
 * minutes for GetInterval.
 */
#include "gpsdriver/ui/callscheduledlg.h"
#include "gpsdriver/ui/okcancelrow.h"
#include "platform/ui/uiservices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CCallScheduleDlg::CCallScheduleDlg(CWnd* parent) : CDialog(parent) {}

void CCallScheduleDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(QString::fromUtf8("発信ｽｹｼﾞｭｰﾙ"));
    auto* layout = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    auto* combo = new QComboBox(w);
    // The order must match kMinutes entry by entry, because only the row number links a text to
    // its minutes.
    static const char* const kItems[] = {"なし", "1分", "2分", "3分", "5分", "10分", "15分", "20分", "30分", "1時間"};
    for (const char* item : kItems)
        combo->addItem(QString::fromUtf8(item));
    auto* label = new QLabel(QString::fromUtf8("発信間隔(&C)"), w);
    label->setBuddy(combo);
    row->addWidget(label);
    row->addWidget(combo);
    layout->addLayout(row);
    AddControl(IDC_INTERVAL, combo);
    layout->addLayout(OkCancelRow(this));
}

void CCallScheduleDlg::SelectInterval(int minutes)
{
    selected_ = -1;
    // 15 minutes gives row 6; 7 minutes matches nothing and leaves -1, which clears the combo box.
    for (int i = 0; i < static_cast<int>(std::size(kMinutes)); ++i)
        if (kMinutes[i] == minutes)
            selected_ = i;
    if (auto* combo = Control<QComboBox>(IDC_INTERVAL))
        combo->setCurrentIndex(selected_);
}

bool CCallScheduleDlg::OnInitDialog()
{
    Control<QComboBox>(IDC_INTERVAL)->setCurrentIndex(selected_);
    return true;
}

void CCallScheduleDlg::OnOK()
{
    const int index = Control<QComboBox>(IDC_INTERVAL)->currentIndex();
    interval_ = index >= 0 && index < static_cast<int>(std::size(kMinutes)) ? kMinutes[index] : 5;
    EndDialog(IDOK);
}
