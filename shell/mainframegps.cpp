/*
 * Runs the frame's share of the moving objects: their commands, the list page, the logs' start,
 * hourly work and shutdown, and the GPS driver link. The state sits in one CMainFrameGps, which
 * InstallGpsCommands creates; it has to run first, because most methods here use gps_ unchecked.
 * CreateMovingObjectPage then supplies the combo and the list, and LoadMovingObjectLogs fills
 * both. Driver text goes to the link, which reaches the view and the list through the host
 * interface. theMovingObjects.shown picks the array on display and m_nSelectedObject is an index
 * into it, so switching arrays resets the selection to -1.
 */
#include "shell/mainframe.h"

#include <QComboBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <filesystem>

#include "mapdoc/markerlog.h"
#include "mapdoc/markericons.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/plennaproview.h"
#include "platform/base/paths.h"
#include "platform/base/time32.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/filedialog.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"
#include "shell/framedde.h"
#include "shell/gpslink.h"
#include "shell/movingobjectdialog.h"
#include "shell/movingobjectlist.h"
#include "shell/movingobjectlogs.h"
#include "shell/plennasystemapp.h"

namespace {

constexpr unsigned ID_GPS_START = 32858;
constexpr unsigned ID_GPS_STOP = 32859;
constexpr unsigned ID_GPS_CONFIG = 32860;
constexpr unsigned ID_AUTO_FOLLOW = 32861;
constexpr unsigned ID_VIEW_TRACK = 32891;
constexpr unsigned ID_ERASE_TRACK = 32892;
constexpr unsigned ID_SAVE_TRACK_FILE = 32893;
constexpr unsigned ID_LOAD_TRACK_FILE = 32894;
constexpr unsigned ID_ADD_MOVING_OBJECT = 32904;
constexpr unsigned ID_MOVING_OBJECT_PROPERTIES = 32906;
constexpr unsigned IDC_LOG_COMBO = 1217;
constexpr unsigned IDC_MOVING_OBJECT_LIST = 1322;
// The Add command's update handler and OnAddMovingObject both test this limit: with 9999 live
// objects one more can be added, with 10000 none.
constexpr size_t kMaxLiveObjects = 10000;

const char kTrackFilter[] = "ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv,*.txt) | *.csv; *.txt ||";

bool HasPoints(const CMarker* object) { return object && object->GetDotCount() > 0; }

}  // namespace

// What the frame gives the driver link and the moving-object dialog.
struct CMainFrameGps final : CGpsLinkHost, CMovingObjectDialogHost {
    // Members are built in declaration order, so frame_ is set before link receives *this as its
    // host. The logs, list and combo members are still empty then; they are filled in after
    // construction.
    explicit CMainFrameGps(CMainFrame& frame) : frame_(frame), link(theMovingObjects.live, *this) {}

    bool HasActiveView() const override { return frame_.m_pActiveMapView != nullptr; }
    // Called inside the DDE callback: the refusal's message waits for its end.
    void CenterOn(int32_t x, int32_t y) override
    {
        // Without a DDE instance there is no callback to wait for, so the view is centred at once.
        if (CFrameDde* dde = frame_.Dde())
            dde->CenterOn(CPoint{x, y});
        else
            frame_.CenterActiveView(x, y);
    }
    void CheckEntryWarning(int32_t x, int32_t y) override
    {
        if (frame_.m_pActiveMapView)
            frame_.m_pActiveMapView->CheckEntryWarning(CPoint{x, y});
    }
    void InvalidateObject(const CMarker& object) override
    {
        if (frame_.m_pActiveMapView)
            object.InvalidateIcon(nullptr, frame_.m_pActiveMapView);
    }
    void SearchMarkerChanged() override
    {
        if (frame_.m_pActiveMapView)
            InvalidateMapMarkers(frame_.m_pActiveMapView);
    }
    void MovingObjectChanged(CMarker* object, bool) override
    {
        // The list has rows for the live objects only while shown is 0. With a log on display the
        // changed object has no row to update; before the page is created there is no list at all.
        if (list && theMovingObjects.shown == 0)
            list->Update(object);
    }
    bool AutoFollow() const override { return frame_.m_bAutoMove != 0; }

    void FillMovingObjectList() override { frame_.FillMovingObjectList(); }
    void SendToGpsDriver(int operation, int32_t id) override { frame_.OnSendToGpsDriver(operation, id); }
    void SelectMovingObject(int index) override { frame_.SelectMovingObject(index); }
    void UpdateAllDocumentViews() override { ::UpdateAllDocumentViews(); }

    bool CenterActiveView(int32_t x, int32_t y) override { return frame_.CenterActiveView(x, y); }

    CMainFrame& frame_;
    CGpsLink link;
    // Null until LoadMovingObjectLogs has run, which the saving and the hourly work check before
    // doing anything.
    std::unique_ptr<CMovingObjectLogs> logs;
    std::unique_ptr<CMovingObjectList> list;
    // Borrowed: the page is its Qt parent and deletes it.
    QComboBox* combo = nullptr;
};

// The delete stands here because CMainFrameGps is complete only in this source; the header's
// unique_ptr sees just the forward declaration.
void CMainFrame::GpsPartsDeleter::operator()(CMainFrameGps* parts) const { delete parts; }

// This and the next three accessors give null before InstallGpsCommands. Afterwards the link
// exists at once, while the others can still be null until the page and the logs are made.
CGpsLink* CMainFrame::GpsLink() const { return gps_ ? &gps_->link : nullptr; }
CMovingObjectLogs* CMainFrame::MovingObjectLogs() const { return gps_ ? gps_->logs.get() : nullptr; }
CMovingObjectList* CMainFrame::MovingObjectList() const { return gps_ ? gps_->list.get() : nullptr; }
QComboBox* CMainFrame::LogCombo() const { return gps_ ? gps_->combo : nullptr; }
// Has no null to return, so it may be called only after InstallGpsCommands.
CMovingObjectDialogHost& CMainFrame::MovingObjectDialogHost() { return *gps_; }

void CMainFrame::InstallGpsCommands()
{
    // The parts must exist before any handler below can run, as the update handlers use gps_
    // without a check. make_unique cannot supply the custom deleter, hence the plain new.
    gps_.reset(new CMainFrameGps(*this));
    MapCommand(ID_GPS_START, &CMainFrame::OnGpsStart);
    MapCommand(ID_GPS_STOP, &CMainFrame::OnGpsStop);
    MapCommand(ID_GPS_CONFIG, &CMainFrame::OnGpsConfig);
    MapCommand(ID_AUTO_FOLLOW, &CMainFrame::OnAutoFollow);
    MapCommand(ID_VIEW_TRACK, &CMainFrame::OnViewTrack);
    MapCommand(ID_ERASE_TRACK, &CMainFrame::OnEraseTrack);
    MapCommand(ID_SAVE_TRACK_FILE, &CMainFrame::OnSaveTrackFile);
    MapCommand(ID_LOAD_TRACK_FILE, &CMainFrame::OnLoadTrackFile);
    MapCommand(ID_ADD_MOVING_OBJECT, &CMainFrame::OnAddMovingObject);
    MapCommand(ID_MOVING_OBJECT_PROPERTIES, &CMainFrame::OnMovingObjectProperties);
    MapUpdate(ID_GPS_START, [this](CCmdUI* ui) { ui->Enable(m_bGpsUsable && !gps_->link.Connected()); });
    MapUpdate(ID_GPS_STOP, [this](CCmdUI* ui) { ui->Enable(m_bGpsUsable && gps_->link.Connected()); });
    MapUpdate(ID_GPS_CONFIG, [this](CCmdUI* ui) { ui->Enable(m_bGpsUsable && gps_->link.Connected()); });
    MapUpdate(ID_AUTO_FOLLOW, [this](CCmdUI* ui) {
        ui->Enable(m_bGpsUsable != 0);
        ui->SetCheck(m_bAutoMove ? 1 : 0);
    });
    MapUpdate(ID_VIEW_TRACK, [this](CCmdUI* ui) { ui->SetCheck(m_bShowPlot ? 1 : 0); });
    // In edition 1 erasing affects just the selected live object, so that object must exist and
    // have points: index 5 among 3 live objects leaves the command disabled. In other editions
    // OnEraseTrack restarts the tracks without needing a selection, so a usable GPS is enough.
    MapUpdate(ID_ERASE_TRACK, [this](CCmdUI* ui) {
        const CPlennaSystemApp* app = ThePlennaApp();
        bool enable = m_bGpsUsable != 0;
        if (enable && app && app->m_nEdition == 1) {
            const CMarkerArray& live = theMovingObjects.live;
            enable = theMovingObjects.shown == 0 && m_nSelectedObject >= 0 &&
                     m_nSelectedObject < static_cast<int>(live.size()) &&
                     HasPoints(live[static_cast<size_t>(m_nSelectedObject)].get());
        }
        ui->Enable(enable);
    });
    MapUpdate(ID_SAVE_TRACK_FILE, [this](CCmdUI* ui) { ui->Enable(m_bGpsUsable != 0); });
    MapUpdate(ID_LOAD_TRACK_FILE, [this](CCmdUI* ui) { ui->Enable(m_bGpsUsable != 0); });
    MapUpdate(ID_ADD_MOVING_OBJECT,
              [](CCmdUI* ui) { ui->Enable(theMovingObjects.live.size() < kMaxLiveObjects); });
    MapUpdate(ID_MOVING_OBJECT_PROPERTIES, [this](CCmdUI* ui) { ui->Enable(m_nSelectedObject >= 0); });
}

// Requires gps_. The page is created without a parent, so the caller has to place it in a widget
// that will own it.
QWidget* CMainFrame::CreateMovingObjectPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    gps_->combo = new QComboBox(page);
    gps_->list = std::make_unique<CMovingObjectList>(page);
    layout->addWidget(gps_->combo);
    layout->addWidget(gps_->list->Widget());
    m_wndInfoPanel.AddControl(IDC_LOG_COMBO, gps_->combo);
    m_wndInfoPanel.AddControl(IDC_MOVING_OBJECT_LIST, gps_->list->Widget());
    const Lifeline::Watch alive = Track();
    // The connection ends with the page, not with the frame, so the watch covers a frame that goes
    // first. The activated signal comes from the user's choice only; code that sets the index must
    // call OnSelchangeLogCombo itself.
    QObject::connect(gps_->combo, QOverload<int>::of(&QComboBox::activated), page, [this, alive](int index) {
        if (alive.Alive())
            OnSelchangeLogCombo(index);
    });
    gps_->list->onSelect = [this](CMarker* object) { OnItemchangedMovingObjectList(object); };
    gps_->list->onDoubleClick = [this] { OnDblclkMovingObjectList(); };
    return page;
}

void CMainFrame::LoadMovingObjectLogs()
{
    CPlennaSystemApp* app = ThePlennaApp();
    const Time32 now = Time32Now();
    m_logDay = now;
    gps_->logs = std::make_unique<CMovingObjectLogs>(theMovingObjects, app ? app->m_strProgramFolder : ProgramFolder(),
                                                     app ? app->m_nEdition : 0);
    gps_->logs->Init(now);
    if (QComboBox* combo = gps_->combo) {
        // Clearing and refilling move the current index, and nobody should react to these
        // intermediate states.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItem(Cp932ToQString(CP932("最新ログ")));
        // Entry 0 stands for the live objects and carries no data. Each log entry keeps its file
        // name as item data, which OnSelchangeLogCombo reads back to load it.
        for (const LogComboEntry& entry : gps_->logs->ListLogs())
            combo->addItem(Cp932ToQString(entry.text), QString::fromStdString(entry.file));
        combo->setCurrentIndex(0);
    }
    theMovingObjects.shown = 0;
    m_nSelectedObject = -1;
    FillMovingObjectList();
}

void CMainFrame::ReportLogWrites()
{
    if (gps_->logs)
        ReportFailedWrites(gps_->logs->TakeFailedWrites());
}

void CMainFrame::SaveMovingObjectLogs()
{
    if (!gps_->logs)
        return;
    // The rows refer to the objects about to go.
    if (gps_->list)
        gps_->list->Fill(nullptr);
    m_nSelectedObject = -1;
    // Shutdown comes before the failures are collected, so that writes failing during it are
    // included.
    gps_->logs->Shutdown();
    // Reported once with the application's own failures at its end.
    std::vector<std::string> failed = gps_->logs->TakeFailedWrites();
    if (CPlennaSystemApp* app = ThePlennaApp())
        app->m_failedFrameWrites.insert(app->m_failedFrameWrites.end(), failed.begin(), failed.end());
    else
        ReportFailedWrites(failed);
    gps_->link.Disconnect();
}

void CMainFrame::OnHourlyWork()
{
    if (!gps_->logs)
        return;
    // Progress texts go to status pane 0. The log day is read after this call, since the call may
    // have moved it, and OnSaveTrackFile builds its suggested name from it. A restart makes the
    // drawn tracks and the rows stale, so both are renewed.
    const bool restarted =
        gps_->logs->OnTimer(Time32Now(), [this](const std::string& text) { SetStatusPaneText(0, text); });
    m_logDay = gps_->logs->LogDay();
    ReportLogWrites();
    if (restarted) {
        UpdateAllDocumentViews();
        FillMovingObjectList();
    }
}

void CMainFrame::OnSendToGpsDriver(int operation, int32_t id)
{
    // The dialog sends after it may have changed the live objects, so the link's index is dropped
    // before it is used again.
    gps_->link.InvalidateIndex();
    gps_->link.SendToGpsDriver(operation, id);
}

int CMainFrame::ConnectGpsDriver()
{
    // The instance is handed over at each attempt, as 0 when DDE is not running. InitDde stores
    // m_pDde before it first connects, so the instance is already available here. A result of 0
    // means connected.
    gps_->link.Attach(m_pDde ? m_pDde->Dde().Instance() : 0);
    return gps_->link.Connect();
}

void CMainFrame::OnGpsDriverText(const std::string& text) { gps_->link.OnDriverText(text); }

void CMainFrame::OnGpsDriverDisconnect(uint32_t conv) { gps_->link.OnDisconnect(conv); }

void CMainFrame::OnGpsStart()
{
    if (gps_->link.Connected())
        return;
    // A running driver is found by its service on the bus; "Config" shows its window.
    if (ConnectGpsDriver() == 0) {
        gps_->link.Execute("Config");
        return;
    }
    // Nothing is connected here after a successful start: the new driver is linked through
    // OnDdeConnect(1) once it registers its service.
    if (!CGpsLink::StartDriver())
        AfxMessageBox(CP932("GPSﾄﾞﾗｲﾊﾞを起動できません."), MB_ICONSTOP);
}

void CMainFrame::OnGpsStop() { gps_->link.Execute("Close"); }

void CMainFrame::OnGpsConfig() { gps_->link.Execute("Config"); }

// Together with OnViewTrack this keeps one rule: following implies visible tracks. From both off,
// switching following on gives 1 and 1; hiding the tracks then gives 0 and 0. Switching following
// off leaves the tracks shown, and showing them again does not resume it.
void CMainFrame::OnAutoFollow()
{
    m_bAutoMove = !m_bAutoMove;
    if (m_bAutoMove)
        m_bShowPlot = 1;
}

void CMainFrame::OnViewTrack()
{
    m_bShowPlot = !m_bShowPlot;
    if (!m_bShowPlot)
        m_bAutoMove = 0;
    UpdateAllDocumentViews();
}

// To be called after any change to the arrays. The link's index is dropped even when there is no
// list yet, because it depends on the objects and not on the rows.
void CMainFrame::FillMovingObjectList()
{
    gps_->link.InvalidateIndex();
    if (gps_->list)
        gps_->list->Fill(theMovingObjects.Shown());
}

bool CMainFrame::CenterActiveView(int32_t x, int32_t y)
{
    if (!m_pActiveMapView)
        return false;
    m_pActiveMapView->CenterOn(CPoint{x, y});
    return true;
}

void CMainFrame::OnItemchangedMovingObjectList(CMarker* chosen)
{
    // Reset first, so that a null choice or an object not in the shown array ends with no
    // selection.
    m_nSelectedObject = -1;
    if (!chosen)
        return;
    const CMarkerArray* shown = theMovingObjects.Shown();
    if (!shown)
        return;
    for (size_t i = 0; i < shown->size(); ++i) {
        CMarker* object = (*shown)[i].get();
        // The old mark is removed before the new one is set, in a single pass. If the chosen
        // object was already marked, it passes through both branches and ends selected.
        if (object->m_selected) {
            object->m_selected = 0;
            // Name and position are passed back unchanged; only the icon is replaced. Adding the
            // status bits to the base keeps the icon matching the object's status.
            object->SetPosition(&object->m_name, MarkerIcon(kIconUnitSmall + (object->m_flags & kMarkerStatusMask)),
                                object->m_x, object->m_y);
        }
        if (object == chosen) {
            object->m_selected = 1;
            m_nSelectedObject = static_cast<int>(i);
            object->SetPosition(&object->m_name, MarkerIcon(kIconUnitLarge + (object->m_flags & kMarkerStatusMask)),
                                object->m_x, object->m_y);
            // The point (0, 0) counts as having no position yet and does not move the view; (0, 5)
            // does.
            if (m_pActiveMapView && (object->m_x != 0 || object->m_y != 0))
                m_pActiveMapView->CenterOn(CPoint{object->m_x, object->m_y});
        }
    }
    m_bShowPlot = 1;
    UpdateAllDocumentViews();
}

void CMainFrame::SelectMovingObject(int index)
{
    const CMarkerArray* shown = theMovingObjects.Shown();
    if (!shown || index < 0 || index >= static_cast<int>(shown->size()))
        return;
    CMarker* object = (*shown)[static_cast<size_t>(index)].get();
    if (gps_->list) {
        // With the widget's signals blocked, the selection is handled once, by the direct call
        // below, and not a second time through the list.
        const QSignalBlocker block(gps_->list->Widget());
        gps_->list->Select(object);
    }
    OnItemchangedMovingObjectList(object);
}

void CMainFrame::RunMovingObjectDialog(int mode, int index)
{
    CMarkerArray* list = mode == CMovingObjectDialog::kLogList ? &theMovingObjects.log : &theMovingObjects.live;
    CMovingObjectDialog dlg(this, *gps_);
    dlg.m_mode = mode;
    dlg.m_pList = list;
    dlg.m_index = index;
    // The frame may be destroyed while the modal dialog runs its event loop, so no member is
    // touched afterwards without this check. The list is refilled whatever button closed the
    // dialog.
    const Lifeline::Watch alive = Track();
    dlg.DoModal();
    if (alive.Alive())
        FillMovingObjectList();
}

void CMainFrame::OnAddMovingObject()
{
    if (theMovingObjects.live.size() >= kMaxLiveObjects)
        return;
    // The index is one past the last object: with 12 live objects, 12.
    RunMovingObjectDialog(CMovingObjectDialog::kAdd, static_cast<int>(theMovingObjects.live.size()));
}

void CMainFrame::OnMovingObjectProperties()
{
    if (m_nSelectedObject < 0)
        return;
    RunMovingObjectDialog(theMovingObjects.shown != 0 ? CMovingObjectDialog::kLogList : CMovingObjectDialog::kLiveList,
                          m_nSelectedObject);
}

void CMainFrame::OnDblclkMovingObjectList() { OnMovingObjectProperties(); }

void CMainFrame::OnSelchangeLogCombo(int index)
{
    QComboBox* combo = gps_->combo;
    // Set before the list is refilled, because Shown() follows it. Index 0 skips the loading, as
    // the live objects are already in memory; picking the same log again reloads it.
    theMovingObjects.shown = index;
    m_nSelectedObject = -1;
    if (index != 0) {
        // The rows refer to the log list's objects, which go now.
        if (gps_->list)
            gps_->list->Fill(nullptr);
        const std::string file = combo ? combo->itemData(index).toString().toStdString() : std::string();
        gps_->logs->LoadLogList(file);
    }
    UpdateAllDocumentViews();
    FillMovingObjectList();
}

// Edition 1 clears the selected live object's points and nothing else. Other editions, or a
// missing application object, also restart the tracks through the logs, with or without a
// selection.
void CMainFrame::OnEraseTrack()
{
    CPlennaSystemApp* app = ThePlennaApp();
    CMarkerArray& live = theMovingObjects.live;
    if (theMovingObjects.shown == 0 && m_nSelectedObject >= 0 && m_nSelectedObject < static_cast<int>(live.size())) {
        live[static_cast<size_t>(m_nSelectedObject)]->RemoveAllDots();
        UpdateAllDocumentViews();
    }
    if (!app || app->m_nEdition != 1) {
        gps_->logs->RestartTracks();
        UpdateAllDocumentViews();
    }
    FillMovingObjectList();
}

void CMainFrame::OnSaveTrackFile()
{
    CPlennaSystemApp* app = ThePlennaApp();
    std::tm tm{};
    LocalTime32(static_cast<Time32>(m_logDay), &tm);
    char name[64];
    // tm counts years from 1900 and months from 0: tm_year 130, tm_mon 2 and tm_mday 7 give
    // log2030_03_07.csv in edition 1 and log20300307.csv otherwise.
    std::snprintf(name, sizeof name, app && app->m_nEdition == 1 ? "log%04d_%02d_%02d.csv" : "log%04d%02d%02d.csv",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    CFileDialog dlg(false, "csv", name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, CP932(kTrackFilter), this);
    if (dlg.DoModal() != IDOK)
        return;
    // Writes whichever array is on display, the live objects or the loaded log.
    const CMarkerArray* shown = theMovingObjects.Shown();
    if (shown && !StoreTrackTextLog(dlg.GetPathName(), *shown))
        ReportFailedWrites({dlg.GetPathName()});
}

void CMainFrame::OnLoadTrackFile()
{
    CFileDialog dlg(true, "csv", "textlog.csv", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                    CP932(kTrackFilter), this);
    if (dlg.DoModal() != IDOK || !gps_->logs)
        return;
    const std::string title = gps_->logs->ImportTrackFile(dlg.GetPathName());
    // Reported before the title is tested, so that failed writes are shown even when the import
    // yields no title.
    ReportLogWrites();
    if (title.empty())
        return;
    QComboBox* combo = gps_->combo;
    if (!combo)
        return;
    // The file name is the key of an entry: title "trip" looks for "trip.mbd". Importing the same
    // title again reuses its entry instead of adding a duplicate.
    const QString file = QString::fromStdString(title + ".mbd");
    int index = combo->findData(file);
    if (index < 0) {
        combo->addItem(QString::fromStdString(title), file);
        index = combo->count() - 1;
    }
    {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }
    // Setting the index in code does not emit activated, so the imported log is loaded and shown
    // by this explicit call.
    OnSelchangeLogCombo(index);
}
