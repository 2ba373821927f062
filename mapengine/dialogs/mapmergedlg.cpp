#include "mapengine/dialogs/mapmergedlg.h"

#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CMapMergeDlg::CMapMergeDlg(CWnd* parent) : CDialog(parent)
{
    MapCommand(IDC_BROWSE, &CMapMergeDlg::OnBrowse);
}

void CMapMergeDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("地図の統合")));
    auto* layout = new QVBoxLayout(w);
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit;
    edit->setMinimumWidth(280);
    auto* label = new QLabel(Cp932ToQString(CP932("ｺｱﾌｧｲﾙ(&F):")));
    label->setBuddy(edit);
    auto* browse = new QPushButton(Cp932ToQString(CP932("参照(&R)")));
    row->addWidget(label);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(Cp932ToQString(CP932("ｷｬﾝｾﾙ")));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    AddControl(IDC_CORE_FILE, edit);
    AddControl(IDC_BROWSE, browse);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
}

bool CMapMergeDlg::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CMapMergeDlg::DoDataExchange(CDataExchange* pDX)
{
    std::string text = Utf8ToCp932(m_strCoreFile);
    DDX_Text(pDX, IDC_CORE_FILE, text);
    if (pDX->m_bSaveAndValidate)
        m_strCoreFile = Cp932ToUtf8(text);
}

void CMapMergeDlg::OnBrowse()
{
    UpdateData(true);
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "rxf";
    request.initialName = m_strCoreFile;
    request.filter = CP932("地図定義ﾌｧｲﾙ (*.rxf) | *.rxf|全てのﾌｧｲﾙ (*.*) | *.*||");
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES;
    if (std::optional<std::string> chosen = TheUiServices().FileDialog(request)) {
        m_strCoreFile = *chosen;
        UpdateData(false);
    }
}
