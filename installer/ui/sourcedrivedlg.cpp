/*
 * Asks for the drive that holds the system CD and stays open until a map folder is found there or
 * the dialog is cancelled. OnInitDialog fills the list in the order of drives_, so the list's
 * index is also the index into drives_ when OnOK probes the chosen root. A successful probe leaves
 * the folder in m_strMapFolder for the caller.
 */
#include "installer/ui/sourcedrivedlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

void CSourceDriveDlg::CreateControls()
{
    Widget()->setWindowTitle(QString::fromUtf8("ドライブの指定"));
    auto* layout = new QVBoxLayout(Widget());
    layout->addWidget(new QLabel(QString::fromUtf8("PLENNAPRO98システムCDの入っているドライブを指定して下さい。")));
    auto* list = new QComboBox;
    layout->addWidget(list);
    AddControl(IDC_DRIVE_LIST, list);
    auto* status = new QLabel;
    layout->addWidget(status);
    AddControl(IDC_DRIVE_STATUS, status);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    AddControl(IDOK, ok);
}

bool CSourceDriveDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    drives_ = ListSourceDrives(ReadMountTable());
    auto* list = Control<QComboBox>(IDC_DRIVE_LIST);
    if (list) {
        for (const SourceDrive& d : drives_)
            list->addItem(QString::fromStdString(d.root));
        list->setCurrentIndex(FirstCdRomDrive(drives_));
    }
    SetDlgItemText(IDC_DRIVE_STATUS, m_strStatus);
    return true;
}

void CSourceDriveDlg::OnOK()
{
    auto* list = Control<QComboBox>(IDC_DRIVE_LIST);
    const int index = list ? list->currentIndex() : -1;
    // currentIndex is -1 for an empty list, which fails this test and leads to the same message as
    // a failed probe.
    if (index >= 0 && index < static_cast<int>(drives_.size())) {
        const std::string folder = ProbeMapFolder(drives_[static_cast<size_t>(index)].root);
        if (!folder.empty()) {
            m_strMapFolder = folder;
            EndDialog(IDOK);
            return;
        }
    }
    AfxMessageBox(CP932("正しいドライブを指定して下さい。"), MB_ICONSTOP);
    m_strStatus = CP932("必要なﾌｧｲﾙが見付かりません");
    SetDlgItemText(IDC_DRIVE_STATUS, m_strStatus);
}
