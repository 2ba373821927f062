/*
 * Builds the docked information panel and serves its map list. Creation makes the tab pages first,
 * then registers the controls under their ids, by which the frame looks them up later, and
 * connects their signals last. RefreshMapList reads the map folder into the list widget and copies
 * the paths to mapPaths_, which MapListPaths returns. A double click opens the path stored with
 * the current item.
 */
#include "shell/mainframe.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/base/paths.h"
#include "platform/text/cp932.h"
#include "shell/plennasystemapp.h"

// The information panel: tabs of the custom information, the installed maps
// and the moving objects. The map list is whole; the other tabs' contents
// come with their lists.
bool CMainFrame::CreateInfoPanel()
{
    if (!m_wndInfoPanel.Create(this, CBRS_ALIGN_LEFT, IDW_INFOPANEL))
        return false;
    m_wndInfoPanel.SetWindowText(CP932("情報ﾘｽﾄ"));
    // The panel docks at the left or the right only.
    if (auto* bar = qobject_cast<QToolBar*>(m_wndInfoPanel.Widget()))
        bar->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
    QWidget* content = m_wndInfoPanel.Content();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 2, 2, 2);
    tabs_ = new QTabWidget(content);
    layout->addWidget(tabs_);
    auto* customPage = new QWidget;
    auto* customLayout = new QVBoxLayout(customPage);
    auto* groupFilter = new QComboBox(customPage);
    auto* customList = new QListWidget(customPage);
    customList->setSortingEnabled(true);
    customList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    customLayout->addWidget(groupFilter);
    customLayout->addWidget(customList);
    mapList_ = new QListWidget;
    mapList_->setSortingEnabled(true);
    tabs_->addTab(customPage, Cp932ToQString(CP932("ｶｽﾀﾑ")));
    tabs_->addTab(mapList_, Cp932ToQString(CP932("地図")));
    tabs_->addTab(CreateMovingObjectPage(), Cp932ToQString(CP932("移動体")));
    m_wndInfoPanel.AddControl(IDC_INFO_TAB, tabs_);
    m_wndInfoPanel.AddControl(IDC_GROUP_FILTER, groupFilter);
    m_wndInfoPanel.AddControl(IDC_CUSTOMINFO_LIST, customList);
    m_wndInfoPanel.AddControl(IDC_MAP_LIST, mapList_);
    ConnectCustomInfoList(groupFilter, customList);
    // The lambda holds the frame's bare pointer, so it asks the watch first; a double click that
    // arrives after the frame has gone does nothing.
    const Lifeline::Watch alive = Track();
    QObject::connect(mapList_, &QListWidget::itemDoubleClicked, mapList_, [this, alive] {
        if (alive.Alive())
            OnDblClkMapList();
    });
    m_wndInfoPanel.FollowClient(MdiArea());
    m_wndInfoPanel.Layout();
    return true;
}

void CMainFrame::RefreshMapList()
{
    // Cleared before the early returns, so that without a list, an application or a map folder no
    // paths of an earlier fill remain.
    mapPaths_.clear();
    if (!mapList_)
        return;
    mapList_->clear();
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    auto folder = FindPathNoCase(JoinPath(app->m_strProgramFolder, "map"));
    if (!folder)
        return;
    QDir dir(QString::fromStdString(*folder));
    // "*.rxf" without regard to case.
    const QStringList all = dir.entryList(QDir::Files, QDir::Name);
    for (const QString& name : all) {
        if (!name.endsWith(QStringLiteral(".rxf"), Qt::CaseInsensitive))
            continue;
        const std::string path = JoinPath(*folder, name.toStdString());
        // The row shows the name without its four-character extension, "city.RXF" as "city"; the
        // full path travels in the item's user data.
        auto* item = new QListWidgetItem(name.left(name.size() - 4));
        item->setData(Qt::UserRole, QString::fromStdString(path));
        mapList_->addItem(item);
    }
    // The paths are read back from the widget because it sorts its rows itself. mapPaths_[i]
    // therefore belongs to row i, whatever order the folder gave.
    for (int i = 0; i < mapList_->count(); ++i)
        mapPaths_.push_back(mapList_->item(i)->data(Qt::UserRole).toString().toStdString());
}

std::vector<std::string> CMainFrame::MapListPaths() const { return mapPaths_; }

void CMainFrame::OnDblClkMapList()
{
    QListWidgetItem* item = mapList_ ? mapList_->currentItem() : nullptr;
    if (!item)
        return;
    const std::string path = item->data(Qt::UserRole).toString().toStdString();
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
}
