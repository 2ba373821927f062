/*
 * Runs the driver's main window and connects the serial link, the DDE server, the core that
 * handles records and commands, the call scheduler and the list window. A 250 ms timer polls the
 * link, serves postponed requests and then ticks the scheduler. The link can wait while window
 * events still arrive, so handlers that would disturb it test LinkBusy first and either refuse or
 * leave a request for RunDeferred. OnClose shuts the parts down in a fixed order and saves the
 * settings and the unit list.
 */
#include "gpsdriver/ui/gpsdriverdlg.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "gpsdriver/inibatch.h"
#include "gpsdriver/receivermodel.h"
#include "gpsdriver/ui/driveraboutdlg.h"
#include "gpsdriver/ui/drivericons.h"
#include "gpsdriver/ui/mobilelistdlg.h"
#include "gpsdriver/ui/modemsetdlg.h"
#include "gpsdriver/ui/statusmessagedlg.h"
#include "platform/base/numbers.h"
#include "platform/base/postcall.h"
#include "platform/serial/serialport.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

// A file-wide copy of the model, so that the static LampModel can answer without a dialog object.
// OnInitDialog and OnSelchangeModel set it together with core_.model.
int theLampModel = 5;

bool IsModemModel(int model) { return model >= 3 && model <= 7; }

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

const std::string& Receiving()
{
    // The states shown by OnGpsData begin with this text, which is how a status line is recognised
    // as one of them.
    static const std::string text = CP932("受信中...");
    return text;
}

// Window-state changes and shows of the main window: the title bar's
// minimise goes to the notification area, and a window shown from outside
// (a second instance, "Config") leaves it.
class StateWatch : public QObject {
public:
    StateWatch(std::function<void()> minimized, std::function<void()> shown)
        : minimized_(std::move(minimized)), shown_(std::move(shown))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && w && (w->windowState() & Qt::WindowMinimized))
            minimized_();
        else if (event->type() == QEvent::Show)
            shown_();
        // False passes the event on to the window; the filter only observes.
        return false;
    }

private:
    std::function<void()> minimized_;
    std::function<void()> shown_;
};

}  // namespace

int CGpsDriverDlg::LampModel() { return theLampModel; }

std::string CGpsDriverDlg::Title() { return CP932("GPS/移動体管理ドライバ"); }

// Without a port from the caller the dialog creates and owns a SerialPort. Members are initialised
// in declaration order, so ownPort_ must be declared before port_dev_, and port_dev_ before link_.
// The server's handler may name core_ ahead of its construction because it runs only for calls
// posted after Start.
CGpsDriverDlg::CGpsDriverDlg(CommPort* port)
    : ownPort_(port ? nullptr : std::make_unique<SerialPort>()),
      port_dev_(port ? *port : *ownPort_),
      link_(port_dev_),
      server_([this](DdeCode code, const std::string& text) { core_.OnDdeCommand(code, text); }),
      core_(server_, *this),
      ini_(DriverIniPath())
{
    link_.SetModemSide(&modemSide_);
    // The link waits through wait_, which is what lets InterruptLink end a wait early.
    link_.SetWaiter([this](uint32_t ms) { wait_.Wait(ms); });
    MapCommand(IDC_SETTINGS, &CGpsDriverDlg::OnSettings);
    MapCommand(IDC_MODEM, &CGpsDriverDlg::OnModem);
    MapCommand(IDC_LIST, &CGpsDriverDlg::OnList);
    MapCommand(IDC_MESSAGE, &CGpsDriverDlg::OnMessage);
    MapCommand(IDM_ABOUTBOX, &CGpsDriverDlg::OnAbout);
    MapNotify(IDC_MODEL, CBN_SELCHANGE, &CGpsDriverDlg::OnSelchangeModel);
    MapNotify(IDC_PORT, CBN_SELCHANGE, &CGpsDriverDlg::OnSelchangePort);
    // The unit travels as an address in the message's integer parameter, and the result of the
    // call goes back to the sender.
    MapMessage(WM_CALLMOBILE, [this](uintptr_t request, intptr_t unit) {
        return static_cast<intptr_t>(OnCallMobile(static_cast<int>(request), reinterpret_cast<CMobile*>(unit)));
    });
    MapMessage(WM_HIDELIST, [this](uintptr_t, intptr_t) {
        OnHideList();
        return intptr_t{0};
    });
    MapMessage(WM_TRAYNOTIFY, [this](uintptr_t, intptr_t) {
        OnTrayNotify();
        return intptr_t{0};
    });
}

// Covers a dialog destroyed without OnClose. After OnClose nothing is left to do: list_ is null,
// the icon is hidden and Stop returns at once.
CGpsDriverDlg::~CGpsDriverDlg()
{
    RemoveTrayIcon();
    if (list_)
        list_->DestroyWindow();
    server_.Stop();
}

void CGpsDriverDlg::CreateControls()
{
    QWidget* w = Widget();
    w->setWindowTitle(Cp932ToQString(Title()));
    w->setWindowIcon(DriverIcon(kIconApp));
    auto label = [w](const char* utf8, int x, int y, int width) {
        auto* l = new QLabel(QString::fromUtf8(utf8), w);
        l->setGeometry(x, y, width, 20);
        return l;
    };
    auto edit = [this, w](unsigned id, int x, int y, int width) {
        auto* e = new QLineEdit(w);
        e->setReadOnly(true);
        e->setGeometry(x, y, width, 22);
        AddControl(id, e);
    };
    auto button = [this, w](unsigned id, const char* utf8, int x, int y) {
        auto* b = new QPushButton(QString::fromUtf8(utf8), w);
        // In a Qt dialog an auto-default button can take the Enter key.
        b->setAutoDefault(false);
        b->setGeometry(x, y, 78, 24);
        AddControl(id, b);
        return b;
    };
    label("GPS時刻", 8, 9, 60);
    edit(IDC_GPSTIME, 70, 8, 170);
    label("位置情報", 8, 35, 60);
    edit(IDC_POSITION, 70, 34, 210);
    label("状態", 8, 61, 60);
    edit(IDC_STATUS, 70, 60, 170);
    auto* appIcon = new QLabel(w);
    appIcon->setPixmap(DriverIcon(kIconApp).pixmap(24, 24));
    appIcon->setGeometry(250, 6, 24, 24);
    AddControl(IDC_APPICON, appIcon);
    auto* statusIcon = new QLabel(w);
    statusIcon->setGeometry(250, 59, 24, 24);
    AddControl(IDC_STATUSICON, statusIcon);
    button(IDC_LIST, "ﾘｽﾄ(&L)", 294, 6);
    button(IDC_SETTINGS, "設定(&C)", 294, 60);
    auto* separator = new QFrame(w);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(8, 92, 364, 4);
    AddControl(IDC_SEPARATOR, separator);
    QLabel* modelLabel = label("機種(&M)", 8, 103, 62);
    auto* model = new QComboBox(w);
    modelLabel->setBuddy(model);
    model->setGeometry(70, 100, 170, 24);
    AddControl(IDC_MODEL, model);
    QLabel* portLabel = label("接続先(&P)", 8, 133, 62);
    auto* port = new QComboBox(w);
    portLabel->setBuddy(port);
    port->setGeometry(70, 130, 170, 24);
    AddControl(IDC_PORT, port);
    button(IDC_MESSAGE, "ﾒｯｾｰｼﾞ(&S)", 250, 100);
    button(IDC_MODEM, "ﾓﾃﾞﾑ(&M)", 250, 130);
    label("V1.4.4.7", 332, 133, 52);

    // The system menu's About item, on the window's own menu.
    auto* about = new QAction(Cp932ToQString(CP932("ﾊﾞｰｼﾞｮﾝ情報(Sabrel) (&A)...")), w);
    // The watch from Track() is asked before the dialog is touched, here and in the other delayed
    // calls.
    QObject::connect(about, &QAction::triggered, w, [this, alive = Track()] {
        if (alive.Alive())
            OnSysCommand(IDM_ABOUTBOX);
    });
    w->addAction(about);
    w->setContextMenuPolicy(Qt::ActionsContextMenu);
    w->resize(384, 164);
}

bool CGpsDriverDlg::OnInitDialog()
{
    QWidget* w = Widget();
    auto* model = Control<QComboBox>(IDC_MODEL);
    // The model number is kept as item data because rows and numbers differ: model 7 stands in row
    // 5.
    for (int m : kListedModels)
        if (const char* text = GetReceiverModel(m).text)
            model->addItem(QString::fromUtf8(text), m);
    auto* port = Control<QComboBox>(IDC_PORT);
    for (int i = 1; i <= DriverSettings::kPorts; ++i)
        port->addItem(QStringLiteral("PORT%1").arg(i));

    // The settings area below the settings button folds away.
    width_ = w->width();
    // With the sizes from CreateControls the port box ends at 154 and the settings button at 84,
    // so the collapsed height is 164 - (154 - 84) = 94. The + 1 is needed because QRect::bottom()
    // is the last row inside the rectangle.
    fullHeight_ = w->height();
    const int portBottom = port->geometry().bottom() + 1;
    const int settingsBottom = GetDlgItem(IDC_SETTINGS)->geometry().bottom() + 1;
    collapsedHeight_ = fullHeight_ - (portBottom - settingsBottom);
    // Needs width_ and both heights, so it can't come earlier.
    Expand(false);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Places the window in the lower right corner with room for the full height, so the
        // settings area can unfold there. The frame isn't counted yet; KeepOnScreen corrects for
        // it after the show.
        w->move(area.right() + 1 - width_, area.bottom() + 1 - fullHeight_);
    }
    auto* watch = new StateWatch(
        [this, alive = Track()] {
            if (alive.Alive())
                PostCall([this, alive] {
                    // Tested again because the window may have been restored or destroyed since
                    // the event.
                    if (alive.Alive() && IsIconic())
                        MinimizeToTray();
                });
        },
        [this, alive = Track()] {
            if (!alive.Alive())
                return;
            if (inTray_)
                RemoveTrayIcon();
            PostCall([this, alive] {
                if (alive.Alive())
                    KeepOnScreen(FrameExtra());
            });
        });
    // The window now owns the filter and deletes it with itself.
    watch->setParent(w);
    w->installEventFilter(watch);

    server_.Start();
    SetTimer(kPollTimer, 250);

    settings_.Read(ini_);
    scheduler_.retry = settings_.retry;
    core_.statusTexts = settings_.messageBind;
    port_ = settings_.port;
    model_ = settings_.model;
    // Must come before the link opens, as it sets modemSpeed_ and the link's modes.
    ApplyPortSettings(port_);
    port->setCurrentIndex(port_);
    SelectModel(model_);
    core_.model = model_;
    theLampModel = model_;

    // port_ is a row counted from 0 while the link counts ports from 1, so row 0 opens PORT1.
    link_.Open(this, port_ + 1, modemSpeed_, model_);
    if (IsModemModel(model_))
        SendInitialCommand();
    EnableModemButtons();

    const CGpsDriverCore::LoadResult loaded = core_.LoadMobileList();
    // A damaged file that could not be moved is never rewritten; its message says so.
    saveFailureShown_ = loaded.damaged && loaded.setAside.empty();
    list_ = std::make_unique<CMobileListDlg>(this);
    list_->Create(this);
    listShown_ = false;
    scheduler_.callee = nullptr;
    // Posted, so that the message box doesn't hold up OnInitDialog. The result is captured by
    // value because the local is gone by then.
    if (loaded.damaged)
        PostCall([this, alive = Track(), loaded] {
            if (alive.Alive() && !closed_)
                ReportDamagedList(loaded);
        });
    return true;
}

void CGpsDriverDlg::ReportDamagedList(const CGpsDriverCore::LoadResult& loaded)
{
    // Paths are UTF-8 and the window's texts CP932, so each path is converted before it goes into
    // a message.
    const std::string path = Utf8ToCp932(CGpsDriverCore::MobileListPath());
    if (loaded.setAside.empty())
        AfxMessageBox(CFormat(CP932("移動体ﾘｽﾄ %s は壊れています。\r\n読み込めた%d件で続けますが、"
                                    "このﾌｧｲﾙを移せないため上書きしません。").c_str(),
                              path.c_str(), static_cast<int>(core_.list.size())),
                      MB_ICONEXCLAMATION);
    else
        AfxMessageBox(CFormat(CP932("移動体ﾘｽﾄ %s は壊れていたため %s に移しました。\r\n"
                                    "読み込めた%d件で続けます。").c_str(),
                              path.c_str(), Utf8ToCp932(loaded.setAside).c_str(),
                              static_cast<int>(core_.list.size())),
                      MB_ICONEXCLAMATION);
}

// Splits the stored settings of one port between the dialog and the link. The speed takes effect
// only when the link is next opened, so callers apply the settings first and open afterwards.
void CGpsDriverDlg::ApplyPortSettings(int index)
{
    const ModemSettings& m = settings_.modem[index];
    pulseDial_ = m.pulseDial;
    initialCmd_ = m.initialCmd;
    modemSpeed_ = m.baudRate;
    link_.recvMode = m.recvMode;
    link_.offLineMethod = m.offLineMethod;
}

// An empty command still sends the line end.
void CGpsDriverDlg::SendInitialCommand() { link_.Send(initialCmd_ + "\r\n"); }

void CGpsDriverDlg::EnableModemButtons()
{
    const bool modem = IsModemModel(model_);
    for (unsigned id : {IDC_MODEM, IDC_LIST, IDC_MESSAGE})
        EnableDlgItem(id, modem);
}

void CGpsDriverDlg::SelectModel(int model)
{
    auto* combo = Control<QComboBox>(IDC_MODEL);
    // For a model that isn't listed, such as 5, findData gives -1 and the box shows no choice;
    // model_ keeps the number.
    combo->setCurrentIndex(combo->findData(model));
}

void CGpsDriverDlg::Expand(bool expanded)
{
    expanded_ = expanded;
    EnableDlgItem(IDC_MODEL, expanded);
    EnableDlgItem(IDC_PORT, expanded);
    ShowDlgItem(IDC_SEPARATOR, expanded);
    // Measured before the resize, because frame and client sizes may be out of step just after it.
    const QSize frame = FrameExtra();
    Widget()->setFixedSize(width_, expanded ? fullHeight_ : collapsedHeight_);
    KeepOnScreen(frame);
}

QSize CGpsDriverDlg::FrameExtra() const
{
    const QWidget* w = Widget();
    const QRect frame = w->frameGeometry();
    // Gives 0 by 0 while the window has no frame.
    return {std::max(0, frame.width() - w->width()), std::max(0, frame.height() - w->height())};
}

void CGpsDriverDlg::KeepOnScreen(QSize frameExtra)
{
    QWidget* w = Widget();
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame around the client area, once the window manager has given one.
    const int width = width_ + frameExtra.width();
    // Uses the intended size and not the window's current one, which may still lag behind a
    // resize.
    const int height = (expanded_ ? fullHeight_ : collapsedHeight_) + frameExtra.height();
    const QPoint from = w->frameGeometry().topLeft();
    QPoint at = from;
    // On an area 1920 wide starting at 0, a window 384 wide at x = 1600 would end at 1984 and is
    // moved to 1536.
    if (at.x() + width > area.right() + 1)
        at.setX(area.right() + 1 - width);
    if (at.y() + height > area.bottom() + 1)
        at.setY(area.bottom() + 1 - height);
    // The left and top limits come last, so a window larger than the screen keeps its upper left
    // corner visible.
    at.setX(std::max(at.x(), area.left()));
    at.setY(std::max(at.y(), area.top()));
    if (at != from)
        w->move(at);
}

void CGpsDriverDlg::OnSettings() { Expand(!expanded_); }

// Confirming the dialog never ends it; it only unfolds the settings area.
void CGpsDriverDlg::OnOK()
{
    if (!expanded_)
        Expand(true);
}

// The first cancel folds the settings area and the next one minimises. Ending the driver is left
// to OnClose.
void CGpsDriverDlg::OnCancel()
{
    if (expanded_)
        Expand(false);
    else
        OnSysCommand(SC_MINIMIZE);
}

void CGpsDriverDlg::OnSysCommand(unsigned id)
{
    switch (id) {
    case SC_MINIMIZE: MinimizeToTray(); break;
    case SC_RESTORE: RestoreFromTray(); break;
    case SC_CLOSE: OnClose(); break;
    case IDM_ABOUTBOX: OnAbout(); break;
    default: CDialog::OnSysCommand(id); break;
    }
}

// Reached by the minimise command and, through StateWatch, with the window already minimised. That
// is why the branch without a notification area tests IsIconic before it minimises.
void CGpsDriverDlg::MinimizeToTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a notification area the window stays reachable.
        if (!IsIconic())
            ShowWindow(SW_MINIMIZE);
        return;
    }
    // Created once and then reused, since RemoveTrayIcon only hides it. The window is its parent
    // and deletes it.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(DriverIcon(kIconTray), Widget());
        tray_->setToolTip(QStringLiteral("GPS Driver"));
        QObject::connect(tray_, &QSystemTrayIcon::activated, Widget(), [this, alive = Track()] {
            if (alive.Alive())
                PostMessage(WM_TRAYNOTIFY);
        });
    }
    tray_->show();
    // Tells the Show handler of StateWatch that a window shown again from outside must take the
    // icon away.
    inTray_ = true;
    ShowWindow(SW_HIDE);
}

void CGpsDriverDlg::RemoveTrayIcon()
{
    if (tray_)
        tray_->hide();
    inTray_ = false;
}

void CGpsDriverDlg::RestoreFromTray()
{
    // Comes before the show, so that the Show handler finds inTray_ already cleared.
    RemoveTrayIcon();
    ShowWindow(SW_RESTORE);
    if (QWidget* w = Widget()) {
        w->raise();
        w->activateWindow();
    }
}

void CGpsDriverDlg::OnTrayNotify() { RestoreFromTray(); }

void CGpsDriverDlg::OnAbout()
{
    // A modal loop started now would run on top of the link's wait and keep it from returning.
    if (LinkBusy())
        return;
    CDriverAboutDlg about(this);
    about.DoModal();
}

void CGpsDriverDlg::OnSelchangeModel()
{
    auto* combo = Control<QComboBox>(IDC_MODEL);
    if (combo->currentIndex() < 0)
        return;
    if (LinkBusy()) {
        // Served as soon as the link has left its wait.
        modelChangePending_ = true;
        InterruptLink();
        return;
    }
    // Read at the moment of the change, so a postponed call uses the latest choice.
    const int model = combo->currentData().toInt();
    OnStatusText(CFormat(CP932("機種=%d").c_str(), model));
    link_.Close();
    // model_ changes only after a successful open. On failure the port is opened again with the
    // old model and the box goes back to it.
    if (link_.Open(this, port_ + 1, modemSpeed_, model)) {
        model_ = model;
    } else {
        AfxMessageBox(CP932("ポートが開けません"), MB_ICONSTOP);
        link_.Open(this, port_ + 1, modemSpeed_, model_);
        SelectModel(model_);
    }
    // Follows both outcomes, so the core and the lamp model agree with the model in use.
    core_.model = model_;
    theLampModel = model_;
    if (IsModemModel(model_))
        SendInitialCommand();
    EnableModemButtons();
}

void CGpsDriverDlg::OnSelchangePort()
{
    auto* combo = Control<QComboBox>(IDC_PORT);
    const int index = combo->currentIndex();
    if (index < 0 || index >= DriverSettings::kPorts)
        return;
    if (LinkBusy()) {
        portChangePending_ = true;
        InterruptLink();
        return;
    }
    link_.Close();
    // The new port's speed must be in place before the open. port_ keeps the old row until that
    // succeeds, so the failure path can restore settings, link and box from it.
    ApplyPortSettings(index);
    if (link_.Open(this, index + 1, modemSpeed_, model_)) {
        port_ = index;
        if (IsModemModel(model_))
            SendInitialCommand();
        return;
    }
    AfxMessageBox(CP932("ポートが開けません"), MB_ICONSTOP);
    ApplyPortSettings(port_);
    link_.Open(this, port_ + 1, modemSpeed_, model_);
    combo->setCurrentIndex(port_);
}

void CGpsDriverDlg::OnModem()
{
    if (LinkBusy())
        return;
    CModemSetDlg dlg(this);
    dlg.caption = CFormat(CP932("ﾓﾃﾞﾑの設定(ﾎﾟｰﾄ%d)").c_str(), port_ + 1);
    dlg.speed = modemSpeed_;
    dlg.initialCmd = initialCmd_;
    dlg.pulseDial = pulseDial_;
    dlg.recvMode = link_.recvMode;
    dlg.offLineMethod = link_.offLineMethod;
    // The retry setting is shared by all ports, unlike the values above, which belong to the
    // current one.
    dlg.retry = scheduler_.retry;
    const Lifeline::Watch alive = Track();
    // Events run while the dialog is open, so the driver may have closed or the link become busy
    // meanwhile. The watch is asked first because the other tests read members of this object.
    if (dlg.DoModal() != IDOK || !alive.Alive() || closed_ || LinkBusy())
        return;
    // Changes the settings in memory only; OnClose writes them to the file.
    ModemSettings& m = settings_.modem[port_];
    m.pulseDial = dlg.pulseDial;
    m.initialCmd = dlg.initialCmd;
    m.baudRate = dlg.speed;
    m.recvMode = dlg.recvMode;
    m.offLineMethod = dlg.offLineMethod;
    ApplyPortSettings(port_);
    scheduler_.retry = dlg.retry;
    // Opened again so that a new speed takes effect, after which the modem gets its initial
    // command anew.
    link_.Close();
    link_.Open(this, port_ + 1, modemSpeed_, model_);
    SendInitialCommand();
}

void CGpsDriverDlg::OnMessage()
{
    if (LinkBusy())
        return;
    CStatusMessageDlg dlg(this);
    // The dialog edits a copy, so a cancel leaves the core's texts as they were.
    dlg.texts = core_.statusTexts;
    const Lifeline::Watch alive = Track();
    if (dlg.DoModal() == IDOK && alive.Alive())
        core_.statusTexts = dlg.texts;
}

void CGpsDriverDlg::OnList()
{
    listShown_ = !listShown_;
    if (list_)
        list_->ShowWindow(listShown_ ? SW_SHOW : SW_HIDE);
}

void CGpsDriverDlg::OnHideList()
{
    if (list_)
        list_->ShowWindow(SW_HIDE);
    // Keeps the flag in step when the list asks to be hidden, so that the next OnList shows it.
    listShown_ = false;
}

int CGpsDriverDlg::OnCallMobile(int request, CMobile* unit)
{
    // Returns 0 without placing a call while the link is in a wait or the driver has closed. The
    // scheduler's calls come through here too, with request 0.
    if (LinkBusy() || closed_)
        return 0;
    return CallMobile(link_, core_.list, unit, request, pulseDial_ != 0);
}

void CGpsDriverDlg::OnMoveToLatest(CMobile* unit)
{
    // A unit that is no longer in the list is ignored; its pointer isn't handed to the core.
    if (Contains(core_.list, unit))
        core_.OnMoveToLatest(unit);
}

void CGpsDriverDlg::OnTimer(unsigned id)
{
    if (id == kSaveTimer) {
        SaveListNow();
        return;
    }
    if (id != kPollTimer) {
        CDialog::OnTimer(id);
        return;
    }
    // A hang-up is waiting for the modem: the link and the scheduler pause.
    if (LinkBusy() || closed_)
        return;
    // Requests that arrive during a wait in Poll are served right after it, before the scheduler
    // can start a new call.
    link_.Poll();
    RunDeferred();
    // RunDeferred may have carried out a postponed close, after which the link is closed and the
    // units are deleted.
    if (closed_)
        return;
    const LocalMinute now = CurrentLocalMinute();
    scheduler_.Tick(
        now.minute, now.minuteOfDay, link_, core_.list, [this](CMobile* u) { return OnCallMobile(0, u); },
        [this](CMobile* u) {
            if (list_)
                list_->PostMessage(WM_MOBILEPOLLED, 0, reinterpret_cast<intptr_t>(u));
        });
}

// Both steps serve the postponed requests: the link is told to break off and its current wait
// ends, so control gets back to the timer and RunDeferred.
void CGpsDriverDlg::InterruptLink()
{
    link_.Interrupt();
    wait_.Cancel();
}

void CGpsDriverDlg::RunDeferred()
{
    // A close comes first and drops the other requests, which would only reopen the link.
    if (closePending_) {
        OnClose();
        return;
    }
    // The flag is cleared before the handler runs, because the handler sets it again if the link
    // is busy once more.
    if (std::exchange(portChangePending_, false))
        OnSelchangePort();
    if (std::exchange(modelChangePending_, false))
        OnSelchangeModel();
    // Taken out as a whole, since EditMobile may add to deferredEdits_ during the loop. Client ids
    // are kept instead of pointers, so a unit deleted in the meantime is simply not found.
    std::vector<int> edits = std::exchange(deferredEdits_, {});
    for (int clientId : edits)
        if (CMobile* unit = FindByClientId(core_.list, clientId))
            EditMobile(unit);
}

void CGpsDriverDlg::OnStatusText(const std::string& text)
{
    const std::string current = GetDlgItemText(IDC_STATUS);
    // The bare receiving text doesn't overwrite a fuller one, such as the fix state that OnGpsData
    // has put there.
    if (text == Receiving() && StartsWith(current, Receiving()))
        return;
    SetDlgItemText(IDC_STATUS, text);
}

void CGpsDriverDlg::SetStatusIcon(int id)
{
    statusIcon_ = id;
    if (auto* icon = Control<QLabel>(IDC_STATUSICON))
        icon->setPixmap(DriverIcon(id).pixmap(24, 24));
}

void CGpsDriverDlg::OnGpsData(int valid, GpsRecord& record)
{
    const char* state;
    int icon;
    // The order decides: a waiting record shows as waiting even when it is invalid, and noFix
    // counts only for a valid one.
    if (record.waiting) {
        state = "受信中...(待機)";
        icon = kIconWaiting;
    } else if (!valid) {
        state = "受信中...(無効データ)";
        icon = kIconInvalid;
    } else if (record.noFix) {
        state = "受信中...(ロスト)";
        icon = kIconLost;
    } else {
        state = "受信中...(捕捉)";
        icon = kIconFix;
    }
    // Another message in the status line stays; only a receiving text is replaced by the more
    // exact state.
    if (StartsWith(GetDlgItemText(IDC_STATUS), Receiving()))
        SetDlgItemText(IDC_STATUS, Utf8ToCp932(state));
    SetStatusIcon(icon);
    // Waiting and invalid records change only the state and icon. A valid record without a fix
    // still goes on to the core and the fields.
    if (record.waiting || !valid)
        return;
    core_.OnGpsData(valid, record);
    SetDlgItemText(IDC_GPSTIME, CFormat("%d/%d/%d %02d:%02d:%02d", record.year, record.month, record.day,
                                        record.hour, record.minute, record.second));
    // The tenths follow the seconds without a separator: 35 degrees, 41 minutes, 8 seconds and 3
    // tenths read 35.41.083.
    SetDlgItemText(IDC_POSITION, CFormat(CP932("東経%d.%02d.%02d%01d 北緯%d.%02d.%02d%01d").c_str(), record.lonDeg,
                                         record.lonMin, record.lonSec, record.lonTenth, record.latDeg, record.latMin,
                                         record.latSec, record.latTenth));
}

void CGpsDriverDlg::ShowConfig()
{
    RestoreFromTray();
    if (!expanded_)
        Expand(true);
}

void CGpsDriverDlg::EditMobile(CMobile* unit)
{
    if (LinkBusy()) {
        // The unit dialog's loop would hold the wait below it.
        deferredEdits_.push_back(unit->clientId);
        return;
    }
    if (list_)
        list_->EditMobile(unit);
}

void CGpsDriverDlg::RecalcSchedule()
{
    // list_ is null until OnInitDialog has loaded the units and again after OnClose, so this and
    // the other calls to the list test it.
    if (list_)
        list_->RecalcSchedule();
}

void CGpsDriverDlg::RefillList()
{
    if (list_)
        list_->Refill();
}

void CGpsDriverDlg::AppendRow(CMobile* unit)
{
    if (list_)
        list_->AppendRow(unit);
}

void CGpsDriverDlg::UnitRemoving(CMobile* unit)
{
    // Told even without a list window, as the scheduler keeps a pointer to the unit being called.
    scheduler_.UnitRemoving(unit);
    if (list_)
        list_->UnitRemoving(unit);
}

void CGpsDriverDlg::MobilePolled(CMobile* unit)
{
    if (list_)
        list_->PostMessage(WM_MOBILEPOLLED, 0, reinterpret_cast<intptr_t>(unit));
}

void CGpsDriverDlg::ListChanged()
{
    // Changes in quick succession share one save. The delay counts from the first of them, as
    // later ones don't restart the timer.
    if (saveScheduled_ || closed_)
        return;
    saveScheduled_ = true;
    SetTimer(kSaveTimer, kSaveDelayMs);
}

void CGpsDriverDlg::SaveListNow()
{
    // A message box would hold the link's wait below it: the timer comes again.
    if (LinkBusy() || closed_)
        return;
    // Stopped before the message box below, whose loop would otherwise let the timer fire again.
    KillTimer(kSaveTimer);
    saveScheduled_ = false;
    if (core_.SaveMobileList()) {
        // After a success the next failure is reported again.
        saveFailureShown_ = false;
        return;
    }
    // Told once; the next change tries again, and closing reports it again.
    if (std::exchange(saveFailureShown_, true))
        return;
    AfxMessageBox(CFormat(CP932("移動体ﾘｽﾄ %s を保存できませんでした。").c_str(),
                          Utf8ToCp932(CGpsDriverCore::MobileListPath()).c_str()),
                  MB_ICONEXCLAMATION);
}

void CGpsDriverDlg::CloseDriver() { OnClose(); }

void CGpsDriverDlg::OnClose()
{
    if (closed_)
        return;
    if (LinkBusy()) {
        // Closed as soon as the link has left its wait (it is still in use below).
        closePending_ = true;
        InterruptLink();
        return;
    }
    // Set before anything is taken down, because events that run during the close would otherwise
    // enter the handlers again.
    closed_ = true;
    // Every setting of the close, the list window's base cycle with them,
    // goes to the settings file in one rewrite.
    IniBatch ini(ini_.Path());
    // Lets the list window write its values into this batch while it is destroyed. The batch is a
    // local object, so the pointer is cleared once the settings are written.
    closingIni_ = &ini;
    if (list_) {
        // The list window goes while the units still exist; DeleteAll follows much later.
        list_->DestroyWindow();
        list_.reset();
    }
    RemoveTrayIcon();
    KillTimer(kPollTimer);
    KillTimer(kSaveTimer);
    saveScheduled_ = false;
    server_.Stop();
    settings_.port = Control<QComboBox>(IDC_PORT)->currentIndex();
    // With no row chosen, the port in use is saved.
    if (settings_.port < 0)
        settings_.port = port_;
    settings_.retry = scheduler_.retry;
    settings_.model = model_;
    settings_.messageBind = core_.statusTexts;
    settings_.Write(ini);
    closingIni_ = nullptr;
    std::vector<std::string> unsaved;
    // A failure doesn't stop the close: the paths are collected and reported in one message after
    // everything has been tried.
    if (!ini.Commit())
        unsaved.push_back(ini_.Path());
    link_.Close();
    if (!core_.SaveMobileList())
        unsaved.push_back(CGpsDriverCore::MobileListPath());
    // Only after the save, which needs the units.
    core_.DeleteAll();
    if (!unsaved.empty()) {
        std::string text = CP932("次のﾌｧｲﾙを保存できませんでした。以前の内容のままです。");
        for (const std::string& path : unsaved)
            text += "\r\n" + Utf8ToCp932(path);
        AfxMessageBox(text, MB_ICONEXCLAMATION);
    }
    EndDialog(IDOK);
}
