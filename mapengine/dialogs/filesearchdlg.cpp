/*
 * Asks where a missing data file is, and lets the user either retry the search or browse for the
 * file. SetSearch must come before the dialog is shown, as it supplies the starting location and
 * the settings of the file dialog. Both ways out end with IDOK, and m_nRetry tells the caller
 * which one was taken.
 */
#include "mapengine/dialogs/filesearchdlg.h"

#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CFileSearchDlg::CFileSearchDlg(CWnd* parent) : CDialog(parent)
{
    MapCommand(IDC_BROWSE, &CFileSearchDlg::OnBrowse);
}

void CFileSearchDlg::SetSearch(const std::string& path, const std::string& defaultExt, const std::string& filter)
{
    m_strPath = path;
    m_strDefaultExt = defaultExt;
    m_strFilter = filter;
    m_strLocation = path;
}

void CFileSearchDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(CP932("ファイル検索エラー")));
    auto* layout = new QVBoxLayout(w);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    top->addWidget(icon);
    top->addWidget(new QLabel(Cp932ToQString(
        CP932("CDROMをセットしてOKを押すか、\r\nファイルをインストールした場所を指定してください。"))));
    layout->addLayout(top);

    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit;
    auto* label = new QLabel(Cp932ToQString(CP932("ファイルの場所(&P)")));
    // The buddy lets the label's shortcut key move the focus to the edit field.
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit);
    layout->addLayout(row);
    AddControl(IDC_LOCATION, edit);

    auto* buttons = new QHBoxLayout;
    auto* browse = new QPushButton(Cp932ToQString(CP932("場所指定する(&R)")));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(Cp932ToQString(CP932("ｷｬﾝｾﾙ")));
    ok->setDefault(true);
    buttons->addWidget(browse);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    AddControl(IDC_BROWSE, browse);
    AddControl(IDOK, ok);
    AddControl(IDCANCEL, cancel);
}

bool CFileSearchDlg::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CFileSearchDlg::DoDataExchange(CDataExchange* pDX)
{
    // The location is a native path; the edit's text is CP932.
    std::string text = Utf8ToCp932(m_strLocation);
    // Works in both directions: text goes into the field when showing and is replaced by the
    // field's content when saving. The member is written only when saving, so merely showing a
    // path cannot lose characters that CP932 lacks.
    DDX_Text(pDX, IDC_LOCATION, text);
    if (pDX->m_bSaveAndValidate)
        m_strLocation = Cp932ToUtf8(text);
}

void CFileSearchDlg::OnOK()
{
    m_nRetry = 1;
    CDialog::OnOK();
}

void CFileSearchDlg::OnBrowse()
{
    // Takes over what the user has typed, so the file dialog starts from it.
    UpdateData(true);
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = m_strDefaultExt;
    request.initialName = m_strLocation;
    request.filter = m_strFilter;
    request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    const std::optional<std::string> chosen = TheUiServices().FileDialog(request);
    if (!chosen)
        return;
    m_strLocation = *chosen;
    // The dialog is closed directly because OnOK would set the flag to 1 and turn the chosen
    // location into a retry.
    m_nRetry = 0;
    EndDialog(IDOK);
}
