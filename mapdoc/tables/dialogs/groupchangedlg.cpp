/*
 * Offers the groups of a table in a combo box and reports the chosen entry in m_nResult. The table
 * is only read, and it is held by reference, so it must outlive the dialog.
 */
#include "mapdoc/tables/dialogs/groupchangedlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "mapdoc/tables/group.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CGroupChangeDlg::CGroupChangeDlg(const CGroup& table, CWnd* parent) : CDialog(parent), table_(table) {}

void CGroupChangeDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("ｶｽﾀﾑ情報ｸﾞﾙｰﾌﾟの変更")));
    auto* layout = new QVBoxLayout(w);
    auto* combo = new QComboBox;
    combo->setMaxVisibleItems(12);
    layout->addWidget(combo);
    AddControl(IDC_GROUP_COMBO, combo);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(Cp932ToQString(CP932("ｷｬﾝｾﾙ")));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
}

bool CGroupChangeDlg::OnInitDialog()
{
    auto* combo = Control<QComboBox>(IDC_GROUP_COMBO);
    combo->clear();
    // Entry 0 is left out, which makes combo index i stand for entry i + 1.
    for (int e = 1; e < table_.GetCount(); ++e)
        combo->addItem(Cp932ToQString(table_.GetName(e)));
    const int current = table_.GetCurrent();
    // A current group outside the list falls back to the first row.
    combo->setCurrentIndex(current >= 0 && current < combo->count() ? current : 0);
    return true;
}

void CGroupChangeDlg::OnOK()
{
    const int index = Control<QComboBox>(IDC_GROUP_COMBO)->currentIndex();
    // An empty combo has index -1; OK then does nothing and the dialog stays open.
    if (index < 0)
        return;
    // Undoes the shift made when filling: the third row, index 2, gives entry 3.
    m_nResult = index + 1;
    EndDialog(IDOK);
}
