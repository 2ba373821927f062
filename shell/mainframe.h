#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/dialogbar.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/statusbar.h"
#include "platform/framework/toolbar.h"
#include "shell/appprofile.h"
#include "shell/custominfobar.h"
#include "shell/dlgbar.h"

class CCmdUI;
class CCustomInfoList;
class CCustomInfoSearchDlg;
class CDrawObj;
class CFrameDde;
class CGpsLink;
struct CMainFrameGps;
class CMarker;
class CMovingObjectDialogHost;
class CMovingObjectList;
class CMovingObjectLogs;
class CObject;
class CObjectList;
class CPlennaProView;
class QComboBox;
class QListWidget;
class QTabWidget;

// Commands and ids of the main frame.
constexpr unsigned ID_VIEW_MODEBAR = 32839;
constexpr unsigned ID_VIEW_INFOPANEL = 32864;
constexpr unsigned ID_VIEW_LINKFRAME = 32902;
// ID_SPLIT_JPEG and ID_MAP_CUTOUT are the map view's (mapdoc/plennaproview.h).
constexpr unsigned ID_IMPORT_CUSTOM_INFO = 32854;
constexpr unsigned ID_DATA_FINDER = 32851;
constexpr unsigned ID_INDICATOR_LEVEL = 59143;
constexpr unsigned IDW_INFOPANEL = 155;
constexpr unsigned IDC_INFO_TAB = 1295;
constexpr unsigned IDC_GROUP_FILTER = 1215;
constexpr unsigned IDC_CUSTOMINFO_LIST = 1216;
constexpr unsigned IDC_MAP_LIST = 1292;
constexpr unsigned kFrameTimerId = 2;
constexpr unsigned kFrameTimerMs = 60000;

// The MDI main window of PlennaSys: four tool bars, the status bar with its
// six panes, the information panel, the window placement and the frame's
// part of the command table.
class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    int OnCreate() override;
    void OnClose() override;
    void OnTimer(unsigned id) override;
    void OnInitMenuPopup(QMenu* menu) override;
    void RecalcLayout() override;

    // Services of the map views.
    void SetStatusPaneText(int pane, std::string_view text);  // CP932
    void ShowFigureToolBar();
    void HideFigureToolBar();
    CToolBar* GetFigureToolBar() { return &m_wndFigureBar; }
    void ShowCustomInfoBar();
    void HideCustomInfoBar();

    // The information panel.
    void RefreshMapList();
    // Asks for the custom-information list to follow its source; the list
    // changes once, at the next turn of the event loop, however often asked.
    void RefreshCustomInfoList();
    // Does a refresh that was asked for now.
    void FlushCustomInfoList();
    // One object added: unless a whole refresh is asked for, the list takes just it.
    void CustomInfoAdded(CDrawObj* object);
    // Refills the panel's and the custom-information bar's group combos.
    void RefreshGroupCombo();
    // The panel's group filter lists exactly the group table's names.
    bool GroupComboMatchesTable() const;
    // The text colour and icon pickers of the custom-information bar.
    void OnCustomInfoColor();
    void OnCustomInfoIcon();
    // Adds an ".ico" file to the icon library.
    void OnAddIconFile();
    // Merges custom information from an exchange, text or old file.
    void OnImportCustomInfo();
    // The group, font and size popups at their buttons of the custom-information bar.
    void OnCustomInfoGroupMenu();
    void OnCustomInfoFontMenu();
    void OnCustomInfoSizeMenu();
    void SetSelectionSource(CPlennaProView* view, CObjectList* selection);
    void SyncListSelection();
    void OnMapViewGone(CPlennaProView* view);
    void LayoutInfoBar() {}
    // The panel's group filter chosen (0 all, 1 the search result, n >= 2 group n - 2).
    void OnGroupFilterChosen(int index);
    void OnCustomInfoSelChange();
    void OnCustomInfoDblClk();
    // Search custom information, clear the search result.
    void OnSearchCustomInfo();
    void OnClearSearchResult();
    void OnUpdateSearchCustomInfo(CCmdUI* ui);
    void OnUpdateClearSearchResult(CCmdUI* ui);
    // The panel on the search result ("検索の結果"), the list refreshed, the panel shown.
    void ShowSearchResults();
    CCustomInfoSearchDlg* SearchDialog() const { return m_pSearchDlg.get(); }
    CCustomInfoList* CustomInfoList() const { return customInfo_.get(); }
    // Makes the view's selection exactly objects; the list's selection change
    // goes through it.
    std::function<void(CPlennaProView* view, const std::vector<CDrawObj*>& objects)> m_selectInView;
    // The full paths the map list holds, in list order.
    std::vector<std::string> MapListPaths() const;

    // DDE: a server registered (0 search program, 1 driver, 2 database
    // program), 0 when its advise loop was started, else -1; a driver text;
    // a conversation ended.
    int OnDdeConnect(int code);
    void OnDdeCommand(int code, const std::string& text);
    void OnDdeDisconnect(uint32_t conv);
    // The pending database command sent for a double-click at a map point.
    bool SendAccessCommand(CPoint mapPoint);
    // The database program told of an icon action of a linked group.
    bool NotifyAccessAction(std::string_view action, const CPoint* point, const std::string* text,
                            const CPoint* second);
    // Shows the search program's window or starts it.
    void OnDataFinder();
    // The previous hold; releasing it refreshes the list once.
    int SetListHold(int release);
    CFrameDde* Dde() const { return m_pDde.get(); }

    // The show command of the first showing: maximised when the stored
    // placement was, unless the program was asked otherwise.
    int StartShowCommand(int cmdShow) const;

    // Bar toggles.
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnViewModeBar();
    void OnViewInfoPanel();
    void OnViewLinkFrame();

    CGripBar m_wndToolBar;        // 128 "標準"
    CGripBar m_wndModeBar;        // 228 "編集ﾓｰﾄﾞ"
    CGripBar m_wndFigureBar;      // 231 "図形ﾂｰﾙ"
    CCustomInfoBar m_wndCustomInfoBar;  // 276 "ｶｽﾀﾑ情報ﾂｰﾙ"
    CStatusBar m_wndStatusBar;
    CDlgBar m_wndInfoPanel;  // 273, bar 155 "情報ﾘｽﾄ"

    std::string m_strPendingDbCommand;
    int m_bStatusBarShown = 1;
    int m_bToolBarShown = 1;
    int m_bModeBarShown = 1;
    int m_bFigureBarShown = 0;
    int m_bCustomInfoBarShown = 0;
    int m_bPanelShown = 0;
    int m_bGpsUsable = 0;
    int m_bShowPlot = 1;
    int m_bAutoMove = 1;
    int m_bPendingLayout = 0;
    int64_t m_logDay = 0;  // seconds of the day whose moving-object log is open
    unsigned m_nTimer = 0;
    CPlennaProView* m_pActiveMapView = nullptr;
    CObjectList* m_pActiveSelection = nullptr;
    int m_bListRefreshHold = 1;  // 0 suspends the custom-information list's refresh
    int m_nPanelFilter = 0;
    std::unique_ptr<CCustomInfoSearchDlg> m_pSearchDlg;
    std::unique_ptr<CFrameDde> m_pDde;

protected:
    // The DDE instance with the service "PlennaPro"; false without a session bus.
    bool InitDde();
    void CloseDde();
    // The moving-object lists, their logs and the GPS driver link (mainframegps.cpp).
    virtual void LoadMovingObjectLogs();
    virtual void SaveMovingObjectLogs();
    virtual void OnHourlyWork();

public:
    CGpsLink* GpsLink() const;
    CMovingObjectLogs* MovingObjectLogs() const;
    CMovingObjectList* MovingObjectList() const;
    QComboBox* LogCombo() const;
    // What the moving-object dialog changes through.
    CMovingObjectDialogHost& MovingObjectDialogHost();
    void OnSendToGpsDriver(int operation, int32_t id);
    // The driver link on the frame's DDE instance: connect, advise data, disconnect.
    int ConnectGpsDriver();
    void OnGpsDriverText(const std::string& text);
    void OnGpsDriverDisconnect(uint32_t conv);
    void OnGpsStart();
    void OnGpsStop();
    void OnGpsConfig();
    void OnAutoFollow();
    void OnViewTrack();
    void OnEraseTrack();
    void OnSaveTrackFile();
    void OnLoadTrackFile();
    void OnAddMovingObject();
    void OnMovingObjectProperties();
    void FillMovingObjectList();
    void SelectMovingObject(int index);
    bool CenterActiveView(int32_t x, int32_t y);
    void OnSelchangeLogCombo(int index);
    void OnItemchangedMovingObjectList(CMarker* object);
    void OnDblclkMovingObjectList();
    int m_nSelectedObject = -1;  // in the shown list

private:
    friend struct CMainFrameGps;
    struct GpsPartsDeleter {
        void operator()(CMainFrameGps* parts) const;
    };
    void InstallGpsCommands();
    QWidget* CreateMovingObjectPage();
    void RunMovingObjectDialog(int mode, int index);
    void ReportLogWrites();
    std::unique_ptr<CMainFrameGps, GpsPartsDeleter> gps_;

private:
    bool CreateToolBars();
    bool CreateInfoPanel();
    void BuildMenus();
    void BuildAccelerators();
    void ApplyFrameSettings(const FrameSettings& settings);
    void RestoreWindowPlacement();
    void SaveWindowPlacement();
    void ShowBar(CControlBar& bar, bool show);
    void OnDblClkMapList();
    void InstallPanelCommands();
    void ConnectCustomInfoList(QComboBox* filter, QListWidget* list);
    void ScheduleCustomInfoFlush();

    QTabWidget* tabs_ = nullptr;
    QListWidget* mapList_ = nullptr;
    std::vector<std::string> mapPaths_;
    std::unique_ptr<CCustomInfoList> customInfo_;
    bool customInfoPending_ = false;      // the whole list is to follow its source
    bool customInfoScheduled_ = false;    // a flush waits in the event loop
    std::vector<std::pair<CDrawObj*, Lifeline::Watch>> customInfoAdded_;  // added since
    unsigned restoredShowCmd_ = 0;
};

// Empties the view's selection and selects objects in it.
void SelectObjectsInView(CPlennaProView* view, const std::vector<CDrawObj*>& objects);

// Updates every view of every document of every template with the hint.
void UpdateAllDocumentViewsHint(intptr_t hint, CObject* object);
// Hint 9, after an import.
void UpdateAllDocumentViewsHint9();
