#include "mapengine/dialogs/imppropaty.h"

#include "mapengine/dialogs/mappropertyhost.h"
#include "mapengine/geoinfo.h"
#include "mapengine/pathhistory.h"
#include "mapengine/textfields.h"
#include "platform/framework/ddx.h"
#include "platform/framework/propertysheet.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kResolveFailed = "ｲﾒｰｼﾞ文書の参照解決に失敗しました";

std::string NamePart(const std::string& cp932Path) { return GetFileNamePart(cp932Path); }

// Resolves a file name through the data-file locator (key "map"): the
// native path, or empty when it is not found.
std::string Resolve(const std::string& cp932Name)
{
    std::string path = Cp932ToUtf8(cp932Name);
    if (thePathHistory.FindDataFile("map", path) == kDataFileNotFound)
        return {};
    return path;
}

}  // namespace

CImpPropaty::CImpPropaty() : CPropertyPage(CP932("ﾘﾝｸ"))
{
    MapCommand(IDC_BROWSE, &CImpPropaty::OnBrowse);
    MapCommand(IDC_ADD, &CImpPropaty::OnAdd);
    MapCommand(IDC_DELETE, &CImpPropaty::OnDelete);
    MapCommand(IDC_OPEN, &CImpPropaty::OnOpenLink);
    MapNotify(IDC_LINKS, LBN_SELCHANGE, &CImpPropaty::OnSelchangeLinkList);
}

void CImpPropaty::CreateControls()
{
    QWidget* w = Widget();
    auto* grid = new QGridLayout(w);
    auto* path = new QLineEdit;
    path->setMinimumWidth(240);
    auto* browse = new QPushButton(Cp932ToQString(CP932("参照(&R)")));
    m_list = new QListWidget;
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(Cp932ToQString(CP932("追加(&A)")));
    auto* remove = new QPushButton(Cp932ToQString(CP932("削除(&D)")));
    auto* open = new QPushButton(Cp932ToQString(CP932("ﾘﾝｸを開く(&O)")));
    auto* update = new QPushButton(Cp932ToQString(CP932("ﾘﾝｸを更新(&U)")));
    update->hide();
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(open);
    buttons->addWidget(update);
    buttons->addStretch();
    grid->addWidget(path, 0, 0);
    grid->addWidget(browse, 0, 1);
    grid->addWidget(m_list, 1, 0);
    grid->addLayout(buttons, 1, 1);
    AddControl(IDC_PATH, path);
    AddControl(IDC_BROWSE, browse);
    AddControl(IDC_LINKS, m_list);
    AddControl(IDC_ADD, add);
    AddControl(IDC_DELETE, remove);
    AddControl(IDC_OPEN, open);
}

void CImpPropaty::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, IDC_PATH, m_strPath); }

void CImpPropaty::FillList()
{
    m_list->clear();
    const GeoInfo& geo = m_pHost->GetGeoInfo();
    for (int i = 0; i < geo.m_linkNames.GetSize(); ++i)
        m_list->addItem(Cp932ToQString(NamePart(Utf8ToCp932(geo.m_linkNames[i]))));
}

void CImpPropaty::EnableItemButtons(bool enable)
{
    GetDlgItem(IDC_DELETE)->setEnabled(enable);
    GetDlgItem(IDC_OPEN)->setEnabled(enable);
}

bool CImpPropaty::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    FillList();
    m_bChanged = false;
    EnableItemButtons(false);
    return true;
}

void CImpPropaty::OnSelchangeLinkList()
{
    if (m_list->selectedItems().isEmpty()) {
        EnableItemButtons(false);
        return;
    }
    EnableItemButtons(true);
    if (QListWidgetItem* focused = m_list->currentItem()) {
        m_strPath = QStringToCp932(focused->text());
        SetDlgItemText(IDC_PATH, m_strPath);
    }
}

void CImpPropaty::OnBrowse()
{
    UpdateData(true);
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "RXF";
    request.initialName = Cp932ToUtf8(m_strPath);
    request.filter = CP932("地図定義ﾌｧｲﾙ (*.rxf) | *.rxf| 全てのﾌｧｲﾙ (*.*) | *.*||");
    request.flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES;
    if (std::optional<std::string> chosen = TheUiServices().FileDialog(request)) {
        m_strPath = Utf8ToCp932(*chosen);
        UpdateData(false);
    }
}

void CImpPropaty::OnAdd()
{
    UpdateData(true);
    const std::string name = NamePart(m_strPath);
    if (name.empty())
        return;
    GeoInfo& geo = m_pHost->GetGeoInfo();
    if (name == NamePart(Utf8ToCp932(m_pHost->GetDocumentPath()))) {
        AfxMessageBox(CP932("ﾘﾝｸ元のﾊﾟｽと同一のため、ﾘﾝｸ出来ません。"), MB_OK | MB_ICONSTOP);
        return;
    }
    for (int i = 0; i < geo.m_linkNames.GetSize(); ++i) {
        if (name == NamePart(Utf8ToCp932(geo.m_linkNames[i]))) {
            AfxMessageBox(CP932("すでにﾘﾝｸ済みのﾊﾟｽです。"), MB_OK | MB_ICONSTOP);
            return;
        }
    }
    const std::string resolved = Resolve(name);
    if (resolved.empty()) {
        AfxMessageBox(Utf8ToCp932(kResolveFailed), MB_OK | MB_ICONSTOP);
        return;
    }
    CMapPropertyHost::OpenedMap opened;
    if (m_pHost->OpenMapDocument(resolved, &opened)) {
        geo.AddLink(resolved, opened.geoRect);
        m_list->addItem(Cp932ToQString(NamePart(Utf8ToCp932(resolved))));
        m_bChanged = true;
    }
    m_strPath.clear();
    UpdateData(false);
    if (CPropertySheet* sheet = GetSheet())
        sheet->CancelToClose();
}

void CImpPropaty::OnDelete()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (!selected.isEmpty()) {
        GeoInfo& geo = m_pHost->GetGeoInfo();
        for (QListWidgetItem* item : selected)
            geo.RemoveLink(Cp932ToUtf8(QStringToCp932(item->text())));
        FillList();
        EnableItemButtons(false);
        m_bChanged = true;
    }
    UpdateData(false);
    if (CPropertySheet* sheet = GetSheet())
        sheet->CancelToClose();
}

void CImpPropaty::OnOpenLink()
{
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        if (!item->isSelected())
            continue;
        const std::string resolved = Resolve(QStringToCp932(item->text()));
        CMapPropertyHost::OpenedMap opened;
        if (resolved.empty() || !m_pHost->OpenMapDocument(resolved, &opened)) {
            AfxMessageBox(Utf8ToCp932(kResolveFailed), MB_OK | MB_ICONSTOP);
            return;
        }
    }
}
