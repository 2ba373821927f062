// The custom-information tab of the information panel and the search
// commands of the main frame.
#include <QComboBox>
#include <QListWidget>
#include <QTimer>

#include "mapdoc/drawobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaproview.h"
#include "platform/framework/cmdui.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"
#include "shell/custominfolist.h"
#include "shell/custominfosearchdlg.h"
#include "shell/framedde.h"
#include "shell/mainframe.h"

// Defined here because CCustomInfoList and CCustomInfoSearchDlg are complete types in this place,
// which a unique_ptr needs to delete them.
CMainFrame::~CMainFrame() = default;

void SelectObjectsInView(CPlennaProView* view, const std::vector<CDrawObj*>& objects)
{
    if (!view)
        return;
    // The view switches to the objects' edit mode; the list follows once, below.
    view->Select(nullptr, false, false);
    for (CDrawObj* o : objects)
        view->Select(o, true, false);
}

// Must run before OnSearchCustomInfo, which uses m_pSearchDlg without a null test. The view
// selection goes through m_selectInView, which OnCustomInfoSelChange calls only when it is set.
void CMainFrame::InstallPanelCommands()
{
    m_pSearchDlg = std::make_unique<CCustomInfoSearchDlg>(this);
    m_selectInView = SelectObjectsInView;
    MapCommand(ID_SEARCH_CUSTOMINFO, [this] { OnSearchCustomInfo(); });
    MapCommand(ID_CLEAR_SEARCH_RESULT, [this] { OnClearSearchResult(); });
    MapUpdate(ID_SEARCH_CUSTOMINFO, [this](CCmdUI* ui) { OnUpdateSearchCustomInfo(ui); });
    MapUpdate(ID_CLEAR_SEARCH_RESULT, [this](CCmdUI* ui) { OnUpdateClearSearchResult(ui); });
}

void CMainFrame::OnUpdateSearchCustomInfo(CCmdUI* ui) { ui->Enable(!theCustomInfoList.IsEmpty()); }

void CMainFrame::OnUpdateClearSearchResult(CCmdUI* ui) { ui->Enable(!theSearchResultList.IsEmpty()); }

// Each connection has its own widget as context, so it ends with that widget, while the watch
// covers the frame being destroyed first. A second call with the same widgets would make each
// handler run twice.
void CMainFrame::ConnectCustomInfoList(QComboBox* filter, QListWidget* list)
{
    customInfo_ = std::make_unique<CCustomInfoList>(list);
    const Lifeline::Watch alive = Track();
    QObject::connect(filter, QOverload<int>::of(&QComboBox::activated), filter, [this, alive](int index) {
        if (alive.Alive())
            OnGroupFilterChosen(index);
    });
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [this, alive] {
        // Marks set by SyncSelection are not a user's choice; passing them on would select in the
        // view again and loop back here.
        if (alive.Alive() && customInfo_ && !customInfo_->Syncing())
            OnCustomInfoSelChange();
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [this, alive] {
        if (alive.Alive())
            OnCustomInfoDblClk();
    });
}

namespace {

CCustomInfoList::Source PanelSource(int filter) { return {&theCustomInfoList, &theSearchResultList, filter}; }

}  // namespace

void CMainFrame::RefreshCustomInfoList()
{
    if (!customInfo_ || !customInfo_->Widget())
        return;
    customInfoPending_ = true;
    // Objects waiting to be added are dropped, since the whole refresh walks the source list and
    // finds them there.
    customInfoAdded_.clear();
    ScheduleCustomInfoFlush();
}

void CMainFrame::CustomInfoAdded(CDrawObj* object)
{
    if (!customInfo_ || !customInfo_->Widget() || !object)
        return;
    // The watch is stored with the pointer because the object may be deleted before the flush
    // runs.
    if (!customInfoPending_)  // else the whole refresh takes it
        customInfoAdded_.emplace_back(object, object->Track());
    ScheduleCustomInfoFlush();
}

// The zero timer fires once control is back in the event loop, so a burst of changes shares one
// flush: 500 calls of CustomInfoAdded in a row start one timer. Callers must have checked
// customInfo_ and its widget, which are used here untested.
void CMainFrame::ScheduleCustomInfoFlush()
{
    if (customInfoScheduled_)
        return;
    customInfoScheduled_ = true;
    const Lifeline::Watch alive = Track();
    QTimer::singleShot(0, customInfo_->Widget(), [this, alive] {
        if (alive.Alive())
            FlushCustomInfoList();
    });
}

// Runs from the timer or directly from a handler that cannot wait. A direct call leaves a queued
// timer in place; if that later finds nothing marked, it returns at the first test.
void CMainFrame::FlushCustomInfoList()
{
    customInfoScheduled_ = false;
    if (!customInfo_ || (!customInfoPending_ && customInfoAdded_.empty()))
        return;
    // Read before customInfoPending_ is rewritten below, as it decides between Refresh and Add.
    const bool whole = customInfoPending_;
    std::vector<CDrawObj*> added;
    for (const auto& [object, watch] : customInfoAdded_)
        if (watch.Alive())
            added.push_back(object);
    customInfoAdded_.clear();
    // Held: nothing changes; the next refresh after the hold does it all.
    customInfoPending_ = !m_bListRefreshHold;
    if (!m_bListRefreshHold)
        return;
    if (whole)
        customInfo_->Refresh(PanelSource(m_nPanelFilter));
    else
        customInfo_->Add(added, PanelSource(m_nPanelFilter));
    // New items start unselected, so the marks are set again once they are in the list.
    SyncListSelection();
}

// Without an active map view, null is passed and all marks are cleared; m_pActiveSelection is not
// read then.
void CMainFrame::SyncListSelection()
{
    if (customInfo_)
        customInfo_->SyncSelection(m_pActiveMapView ? m_pActiveSelection : nullptr);
}

// The filter is stored first because both branches build their source from it. Index 4, for
// example, shows group 2, and a negative index counts as 0.
void CMainFrame::OnGroupFilterChosen(int index)
{
    m_nPanelFilter = index < 0 ? 0 : index;
    // The search result chosen by hand is shown; any other entry ends a search.
    if (m_nPanelFilter == 1) {
        RefreshCustomInfoList();
        FlushCustomInfoList();
        return;
    }
    OnClearSearchResult();
}

// Carries the list's selection to the map view, then sets the marks again from m_pActiveSelection.
// Without a map view it shows a message and leaves the marks as they are.
void CMainFrame::OnCustomInfoSelChange()
{
    if (!customInfo_)
        return;
    FlushCustomInfoList();
    if (!m_pActiveMapView) {
        AfxMessageBox(CP932("地図ウィンドウが有りません。"), MB_ICONSTOP);
        return;
    }
    QListWidget* list = customInfo_->Widget();
    // The caret can rest on an item that was just deselected; the view is not moved for that one.
    if (QListWidgetItem* caret = list ? list->currentItem() : nullptr; caret && caret->isSelected())
        if (CDrawObj* o = customInfo_->ObjectOf(caret))
            m_pActiveMapView->CenterOn(o->m_centre);
    if (m_selectInView)
        m_selectInView(m_pActiveMapView, customInfo_->SelectedObjects());
    SyncListSelection();
}

void CMainFrame::OnCustomInfoDblClk()
{
    if (!customInfo_)
        return;
    FlushCustomInfoList();
    if (CDrawObj* o = customInfo_->CaretObject())
        o->OnOpen(nullptr);
    // Opening the object may have changed its name or group, so a whole refresh is queued.
    RefreshCustomInfoList();
}

void CMainFrame::OnSearchCustomInfo()
{
    // The dialog takes 0, 0 as having no centre and disables its distance box. The centre must be
    // set before DoModal, as the dialog reads it while it opens.
    CPoint centre{0, 0};
    if (m_pActiveMapView)
        centre = m_pActiveMapView->GetCenterGeoPoint();
    m_pSearchDlg->SetCenter(centre.x, centre.y);
    if (m_pSearchDlg->DoModal() != IDOK)
        return;
    ShowSearchResults();
    UpdateAllDocumentViewsHint(kHintRepaint, nullptr);
}

void CMainFrame::ShowSearchResults()
{
    if (auto* filter = qobject_cast<QComboBox*>(m_wndInfoPanel.GetDlgItem(IDC_GROUP_FILTER))) {
        // The refresh is done explicitly below, so the combo's signals are kept back while its
        // index is set.
        const QSignalBlocker block(filter);
        filter->setCurrentIndex(1);
    }
    m_nPanelFilter = 1;
    RefreshCustomInfoList();
    FlushCustomInfoList();
    if (!m_bPanelShown)
        OnViewInfoPanel();
}

// The result is emptied before the refresh, so that filter 1 finds nothing left to list. The
// filter itself is not changed here.
void CMainFrame::OnClearSearchResult()
{
    theSearchResultList.RemoveAll();
    RefreshCustomInfoList();
    FlushCustomInfoList();
    UpdateAllDocumentViewsHint(kHintRepaint, nullptr);
}
