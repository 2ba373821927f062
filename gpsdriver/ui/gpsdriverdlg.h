#pragma once
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "gpsdriver/callschedule.h"
#include "gpsdriver/driverhooks.h"
#include "gpsdriver/driversettings.h"
#include "gpsdriver/gpsdrivercore.h"
#include "gpsdriver/gpsport.h"
#include "gpsdriver/modemside.h"
#include "gpsdriver/modemwait.h"
#include "gpsdriver/server/positionserver.h"
#include "platform/framework/dialog.h"
#include "platform/persist/privateprofile.h"

class CMobileListDlg;
class CommPort;
class QSystemTrayIcon;

// Messages of the driver's windows.
constexpr unsigned WM_HIDELIST = WM_USER + 5;
constexpr unsigned WM_MOBILEPOLLED = WM_USER + 6;
constexpr unsigned WM_CALLMOBILE = WM_USER + 7;
constexpr unsigned WM_TRAYNOTIFY = WM_USER + 120;

// The driver's main window "GPS/移動体管理ドライバ": it owns the serial link,
// the DDE server, the units and their list window, keeps the settings file
// and sits in the notification area.
class CGpsDriverDlg : public CDialog, public DriverHooks, public GpsPortSink {
public:
    enum {
        IDD = 102,
        IDC_SETTINGS = 1000,
        IDC_MODEL = 1001,
        IDC_PORT = 1002,
        IDC_GPSTIME = 1003,
        IDC_POSITION = 1004,
        IDC_APPICON = 1005,
        IDC_STATUS = 1006,
        IDC_SEPARATOR = 1007,
        IDC_LIST = 1014,
        IDC_MODEM = 1015,
        IDC_MESSAGE = 1041,
        IDC_STATUSICON = 1046,
        IDM_ABOUTBOX = 16,
    };
    static constexpr unsigned kPollTimer = 1;
    // Rewrites the list file once after a burst of changes.
    static constexpr unsigned kSaveTimer = 3;
    static constexpr unsigned kSaveDelayMs = 1000;

    // port: the serial device of the link (null: a real serial port).
    explicit CGpsDriverDlg(CommPort* port = nullptr);
    ~CGpsDriverDlg() override;

    static std::string Title();

    bool OnInitDialog() override;
    void OnSysCommand(unsigned id) override;
    void OnTimer(unsigned id) override;
    void OnClose() override;
    void OnOK() override;
    void OnCancel() override;
    void OnSettings();
    void OnSelchangeModel();
    void OnSelchangePort();
    void OnModem();
    void OnList();
    void OnMessage();
    void OnTrayNotify();
    void OnHideList();
    // request 0 scheduled, 1 call, 2 call with lamp; 1 when dialled.
    int OnCallMobile(int request, CMobile* unit);
    void OnMoveToLatest(CMobile* unit);
    void OnAbout();

    // GpsPortSink
    void OnGpsData(int valid, GpsRecord& record) override;
    void OnStatusText(const std::string& text) override;

    // DriverHooks
    void ShowConfig() override;
    void EditMobile(CMobile* unit) override;
    void RecalcSchedule() override;
    void RefillList() override;
    void AppendRow(CMobile* unit) override;
    void UnitRemoving(CMobile* unit) override;
    void MobilePolled(CMobile* unit) override;
    void ListChanged() override;
    void CloseDriver() override;

    CGpsDriverCore& Core() { return core_; }
    CGpsPort& Link() { return link_; }
    ModemWait& Waits() { return wait_; }
    CCallScheduler& Scheduler() { return scheduler_; }
    CPositionServer& Server() { return server_; }
    CMobileListDlg* ListWindow() const { return list_.get(); }
    // The settings file; while closing, the one rewrite that the close makes.
    ProfileStore& Ini() { return closingIni_ ? *closingIni_ : ini_; }
    const DriverSettings& Settings() const { return settings_; }
    bool IsExpanded() const { return expanded_; }
    bool InTray() const { return inTray_; }
    int Model() const { return model_; }
    int PortIndex() const { return port_; }
    int StatusIcon() const { return statusIcon_; }
    bool LinkBusy() const { return wait_.Busy(); }
    bool Closed() const { return closed_; }
    bool ListSavePending() const { return saveScheduled_; }
    int FullHeight() const { return fullHeight_; }
    int CollapsedHeight() const { return collapsedHeight_; }
    // The model whose lamp-call item the list window offers.
    static int LampModel();

protected:
    void CreateControls() override;

private:
    void Expand(bool expanded);
    void ApplyPortSettings(int index);
    void SendInitialCommand();
    void EnableModemButtons();
    void SelectModel(int model);
    void SetStatusIcon(int id);
    void MinimizeToTray();
    void RestoreFromTray();
    void RemoveTrayIcon();
    // Ends the link's wait so that a pending change or the close is served.
    void InterruptLink();
    void RunDeferred();
    void SaveListNow();
    void ReportDamagedList(const CGpsDriverCore::LoadResult& loaded);
    // Moves the window up or left where its frame would leave the available screen.
    void KeepOnScreen(QSize frameExtra);
    // What the window manager's frame adds to the client area.
    QSize FrameExtra() const;

    std::unique_ptr<CommPort> ownPort_;
    CommPort& port_dev_;
    CGpsPort link_;
    CModemSide modemSide_;
    ModemWait wait_;
    CPositionServer server_;
    CGpsDriverCore core_;
    CCallScheduler scheduler_;
    PrivateProfile ini_;
    ProfileStore* closingIni_ = nullptr;
    DriverSettings settings_;
    std::unique_ptr<CMobileListDlg> list_;
    bool listShown_ = false;
    QSystemTrayIcon* tray_ = nullptr;
    bool inTray_ = false;

    // The current port's values (memory receive and hang-up by DTR are the link's).
    int pulseDial_ = 0;
    std::string initialCmd_;
    int modemSpeed_ = 38400;
    int port_ = 0;
    int model_ = 5;

    bool expanded_ = false;
    int width_ = 0;
    int fullHeight_ = 0;
    int collapsedHeight_ = 0;
    int statusIcon_ = 0;
    bool closePending_ = false;
    bool modelChangePending_ = false;
    bool portChangePending_ = false;
    bool saveScheduled_ = false;
    bool saveFailureShown_ = false;
    bool closed_ = false;
    std::vector<int> deferredEdits_;  // client ids of "$P$" that came during a wait
};
