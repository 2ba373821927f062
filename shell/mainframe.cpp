/*
 * Builds the main window and runs its bars, menus, settings and custom-information commands.
 * OnCreate brings the parts up in order, and OnClose saves and ends them, then restores them if
 * the window survives. The shown flags carry bar states between the profile and the widgets, and
 * most are read afresh from the widgets. The colour, icon, font and size commands change values
 * held by the application object, which may be absent, so they test for it first. The active view
 * and its selection are kept here for the information list to follow.
 */
#include "shell/mainframe.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>
#include <ctime>

#include "mapdoc/tables/dialogs/iconpicker.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/fontlist.h"
#include "platform/base/numbers.h"
#include "platform/draw/font.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/document.h"
#include "platform/framework/filedialog.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"
#include "shell/custominfolist.h"
#include "shell/custominfosearchdlg.h"
#include "shell/framedde.h"
#include "shell/plennasystemapp.h"
#include "shell/shellprompts.h"
#include "shell/shellresources.h"
#include "shell/windowpos.h"

using namespace appprofile;

namespace {

// Buttons of the tool bars by command id; 0 is a separator. Images follow
// the strips in button order.
const std::vector<unsigned> kMainButtons = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                            ID_EDIT_PASTE, 0, ID_FILE_PRINT, 0, 32777, 32778, 0, 32852, 0,
                                            ID_APP_ABOUT};
const std::vector<unsigned> kModeButtons = {32819, 32823, 32820};
const std::vector<unsigned> kFigureButtons = {32830, 32831, 32832, 32833, 32834, 32835, 32836,
                                              32840, 32845, 32846, 32842};
// 0 = 32871, 1 = 32872, 3 = 32865, 5 = 32873, 7 = 32870, 9 = 32868, 10 = 32869, 11 = 32867.
const std::vector<unsigned> kCustomInfoButtons = {32871, 32872, 0, 32865, 0, 32873, 0, 32870, 0, 32868, 32869, 32867};

// Creates one bar and gives each command the next image of its strip. Separators use up no image:
// in the main bar the first three commands take images 0 to 2, and ID_EDIT_CUT, after the
// separator, takes 3. The resource number also names the widget, as in "toolbar128".
bool FillToolBar(CToolBar& bar, CFrameWnd* frame, unsigned resource, const std::vector<unsigned>& buttons,
                 std::string_view title)
{
    if (!bar.Create(frame, AFX_IDW_TOOLBAR))
        return false;
    int image = 0;
    for (unsigned id : buttons) {
        if (id == 0)
            bar.AddSeparator();
        else
            bar.AddButton(id, ToolBarImage(resource, image++));
    }
    bar.SetWindowText(title);
    bar.ToolBar()->setObjectName(QStringLiteral("toolbar%1").arg(resource));
    bar.ToolBar()->setIconSize(QSize(16, 16));
    return true;
}

// A bar without a widget counts as hidden. isHidden looks at the bar's own state, not at its
// parents', so a bar still counts as shown while the frame itself is not visible.
bool Hidden(const CControlBar& bar) { return !bar.Widget() || bar.Widget()->isHidden(); }

}  // namespace

CMainFrame::CMainFrame()
{
    InstallPanelCommands();
    InstallGpsCommands();
    MapCommand(ID_CUSTOMINFO_COLOR, &CMainFrame::OnCustomInfoColor);
    MapCommand(ID_CUSTOMINFO_ICON, &CMainFrame::OnCustomInfoIcon);
    MapCommand(ID_CUSTOMINFO_ADD_ICON_FILE, &CMainFrame::OnAddIconFile);
    MapCommand(ID_IMPORT_CUSTOM_INFO, &CMainFrame::OnImportCustomInfo);
    MapCommand(ID_CUSTOMINFO_GROUP, &CMainFrame::OnCustomInfoGroupMenu);
    MapCommand(ID_CUSTOMINFO_FONT, &CMainFrame::OnCustomInfoFontMenu);
    MapCommand(ID_CUSTOMINFO_SIZE, &CMainFrame::OnCustomInfoSizeMenu);
    MapCommand(ID_VIEW_TOOLBAR, &CMainFrame::OnViewToolBar);
    MapCommand(ID_VIEW_STATUS_BAR, &CMainFrame::OnViewStatusBar);
    MapCommand(ID_VIEW_MODEBAR, &CMainFrame::OnViewModeBar);
    MapCommand(ID_VIEW_INFOPANEL, &CMainFrame::OnViewInfoPanel);
    MapCommand(ID_VIEW_LINKFRAME, &CMainFrame::OnViewLinkFrame);
    MapCommand(ID_DATA_FINDER, &CMainFrame::OnDataFinder);
    // The flags follow the bars, however they were shown or hidden.
    MapUpdate(ID_VIEW_TOOLBAR, [this](CCmdUI* ui) { ui->SetCheck(m_bToolBarShown = !Hidden(m_wndToolBar)); });
    MapUpdate(ID_VIEW_STATUS_BAR, [this](CCmdUI* ui) { ui->SetCheck(m_bStatusBarShown = !Hidden(m_wndStatusBar)); });
    MapUpdate(ID_VIEW_MODEBAR, [this](CCmdUI* ui) { ui->SetCheck(m_bModeBarShown = !Hidden(m_wndModeBar)); });
    MapUpdate(ID_VIEW_INFOPANEL, [this](CCmdUI* ui) { ui->SetCheck(Hidden(m_wndInfoPanel) ? 0 : 1); });
    MapUpdate(ID_VIEW_LINKFRAME, [](CCmdUI* ui) {
        CPlennaSystemApp* app = ThePlennaApp();
        ui->SetCheck(app && app->m_host.m_bShowLinkFrame ? 1 : 0);
    });
}

// Builds the parts in an order the later steps rely on. A result of -1 gives up the window, which
// happens when DDE, a tool bar, the panel or the status bar cannot be made. Without an application
// object the steps that need it are skipped or use 0.
int CMainFrame::OnCreate()
{
    CPlennaSystemApp* app = ThePlennaApp();
    // 1-2. DDE: initialised and the service registered before anything else.
    m_pActiveMapView = nullptr;
    if (!InitDde()) {
        AfxMessageBox(CP932("DDEｸﾗｲｱﾝﾄの初期化が出来ません!"), MB_ICONEXCLAMATION);
        return -1;
    }
    // 4. The frame's menus, with the commands' prompts, and its keys.
    InstallShellPrompts();
    BuildMenus();
    BuildAccelerators();
    // 5. The installed faces; the default font of new custom information.
    theFontList.Enumerate();
    // Searches the list enumerated just above. If the face is not installed, the application's
    // default font stays as it was.
    if (app)
        if (const LOGFONT* lf = theFontList.FindByFaceName(CP932("ＭＳ ゴシック")))
            app->m_defaultFont = *lf;
    // 6. Window placement.
    RestoreWindowPlacement();
    // 7. Tool bars.
    if (!CreateToolBars())
        return -1;
    if (app)
        app->m_nCurrentIcon = 0;
    // The combos and buttons sit on the bar that CreateToolBars has just made, so they cannot come
    // earlier. The icon index was set to 0 beforehand, so the button starts with icon 0.
    m_wndCustomInfoBar.CreateCombos();
    m_wndCustomInfoBar.SetColorButton(app ? app->m_crTextColor : 0);
    m_wndCustomInfoBar.SetIconButton(theIconLib.GetIcon(app ? app->m_nCurrentIcon : 0));
    // 8. Information panel, then the map list.
    if (!CreateInfoPanel())
        return -1;
    // Both calls fill widgets made by CreateInfoPanel: the map list is skipped while its pointer
    // is null, and the group filter is looked up by its control id.
    RefreshMapList();
    RefreshGroupCombo();
    // 9. Moving-object logs of today.
    m_logDay = static_cast<int64_t>(std::time(nullptr));
    LoadMovingObjectLogs();
    // 11. Status bar.
    if (!m_wndStatusBar.Create(this, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators({ID_SEPARATOR, ID_INDICATOR_LEVEL, ID_INDICATOR_KANA, ID_INDICATOR_CAPS,
                                       ID_INDICATOR_NUM, ID_INDICATOR_SCRL}))
        return -1;
    // Pane 1 is the level indicator, and this sample text sets its width.
    m_wndStatusBar.SetPaneWidthFor(1, CP932("ﾚﾍﾞﾙ4:1/100万"));
    // 12-13. Titles and docking: the four tool bars in one row at the top,
    // the panel at the left; the figure bar, the information bar and the
    // panel start hidden.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar, CBRS_ALIGN_TOP);
    DockControlBarAfter(&m_wndModeBar, &m_wndToolBar);
    DockControlBarAfter(&m_wndFigureBar, &m_wndModeBar);
    DockControlBarAfter(&m_wndCustomInfoBar, &m_wndFigureBar);
    ShowBar(m_wndFigureBar, false);
    ShowBar(m_wndCustomInfoBar, false);
    ShowBar(m_wndInfoPanel, false);
    // 14. Display settings.
    FrameSettings settings;
    // Without a profile the settings keep their initial values and are applied all the same. This
    // comes after docking because applying them shows and hides bars that must already exist.
    if (ProfileStore* store = app ? app->GetProfileStore() : nullptr)
        settings.Read(*store);
    ApplyFrameSettings(settings);
    // 15.
    m_bGpsUsable = app ? app->m_bGpsUsable : 0;
    // 16. Tab 0: the custom-information list.
    if (tabs_)
        tabs_->setCurrentIndex(0);
    // 17.
    m_nTimer = SetTimer(kFrameTimerId, kFrameTimerMs);
    return 0;
}

// The chain stops at the first bar that cannot be created, and OnCreate then gives up.
bool CMainFrame::CreateToolBars()
{
    return FillToolBar(m_wndToolBar, this, 128, kMainButtons, CP932("標準")) &&
           FillToolBar(m_wndModeBar, this, 228, kModeButtons, CP932("編集ﾓｰﾄﾞ")) &&
           FillToolBar(m_wndFigureBar, this, 231, kFigureButtons, CP932("図形ﾂｰﾙ")) &&
           FillToolBar(m_wndCustomInfoBar, this, 276, kCustomInfoButtons, CP932("ｶｽﾀﾑ情報ﾂｰﾙ"));
}

void CMainFrame::ApplyFrameSettings(const FrameSettings& s)
{
    m_bShowPlot = s.showPlot;
    m_bAutoMove = s.autoMove;
    m_bToolBarShown = s.showToolBar;
    m_bModeBarShown = s.showModeBar;
    m_bStatusBarShown = s.showStatusBar;
    ShowBar(m_wndToolBar, m_bToolBarShown);
    ShowBar(m_wndModeBar, m_bModeBarShown);
    ShowBar(m_wndStatusBar, m_bStatusBarShown);
    // OnViewInfoPanel toggles the flag, so it is set to 0 first and the call is certain to show
    // the panel. When the setting is off nothing is called, and the panel stays hidden as OnCreate
    // left it.
    if (s.showCustomList) {
        m_bPanelShown = 0;
        OnViewInfoPanel();
    }
    if (CPlennaSystemApp* app = ThePlennaApp())
        app->m_host.m_bShowLinkFrame = s.showLinkFrame;
}

void CMainFrame::ShowBar(CControlBar& bar, bool show) { ShowControlBar(&bar, show, false); }

// Applies the stored position, fitted to the screen. The window keeps its present geometry if the
// stored text cannot be parsed or the fitting refuses it.
void CMainFrame::RestoreWindowPlacement()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    WINDOWPLACEMENT p;
    if (!ParseWindowPos(app->GetProfileString(kSetting, kWindowPos, ""), &p))
        return;
    CRect available{0, 0, 1024, 768};
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        // Right and bottom are computed from the size because QRect::right() is one less than left
        // plus width: an area from 0 with width 1920 gives 1920 here, not 1919.
        available = CRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    if (!ClampWindowPlacement(&p, available))
        return;
    // Kept for StartShowCommand, which runs later and decides whether the window opens maximised.
    restoredShowCmd_ = p.showCmd;
    // Shown later with the program's show state; only the geometry now.
    WINDOWPLACEMENT normal = p;
    normal.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(normal);
}

// Chooses how the window first appears. A normal start takes over a stored maximised state, while
// a minimised or hidden start becomes a normal one even if the stored state was maximised. Other
// values pass through unchanged.
int CMainFrame::StartShowCommand(int cmdShow) const
{
    if (cmdShow == SW_SHOWNORMAL && restoredShowCmd_ == SW_SHOWMAXIMIZED)
        return SW_SHOWMAXIMIZED;
    if (cmdShow == SW_SHOWMINIMIZED || cmdShow == SW_MINIMIZE || cmdShow == 7 || cmdShow == SW_HIDE)
        return SW_SHOWNORMAL;
    return cmdShow;
}

void CMainFrame::SaveWindowPlacement()
{
    CPlennaSystemApp* app = ThePlennaApp();
    WINDOWPLACEMENT p;
    if (!app || !GetWindowPlacement(&p))
        return;
    // The minimised and maximised states are read from the live window, so this has to run before
    // the base class closes it.
    MarkPlacementForClose(&p, IsIconic(), IsZoomed());
    app->WriteProfileString(kSetting, kWindowPos, FormatWindowPos(p));
}

void CMainFrame::OnClose()
{
    CPlennaSystemApp* app = ThePlennaApp();
    // The settings written from here to the end of the shutdown go to the
    // profile in one rewrite.
    if (app)
        app->BeginShutdownWrites();
    // The base class's OnClose may destroy this frame. The watch outlives it and tells whether
    // members may still be used afterwards.
    const Lifeline::Watch alive = Track();
    // 1.
    if (m_nTimer)
        KillTimer(kFrameTimerId);
    m_nTimer = 0;
    // 2. Display settings.
    if (ProfileStore* store = app ? app->GetProfileStore() : nullptr) {
        FrameSettings s;
        s.showPlot = m_bShowPlot;
        s.autoMove = m_bAutoMove;
        s.showCustomList = m_bPanelShown;
        s.showLinkFrame = app->m_host.m_bShowLinkFrame;
        // The three bar flags are taken from the widgets at this moment, so a bar hidden without
        // its menu command is saved as hidden too.
        s.showToolBar = m_bToolBarShown = !Hidden(m_wndToolBar);
        s.showModeBar = m_bModeBarShown = !Hidden(m_wndModeBar);
        s.showStatusBar = m_bStatusBarShown = !Hidden(m_wndStatusBar);
        s.Write(*store);
    }
    // 3-4. Moving-object logs, DDE.
    SaveMovingObjectLogs();
    CloseDde();
    // 5.
    mapPaths_.clear();
    // 6.
    SaveWindowPlacement();
    // 7. The documents save themselves; the application's shutdown follows.
    CMDIFrameWnd::OnClose();
    // A close the user cancelled: the program runs on, its settings are written now.
    if (app && alive.Alive() && app->m_pMainWnd == this && IsWindow()) {
        // What the steps above ended comes back with the window the user
        // kept: the day's moving objects, the service and the driver link,
        // the map list and the hourly timer.
        LoadMovingObjectLogs();
        InitDde();
        RefreshMapList();
        m_nTimer = SetTimer(kFrameTimerId, kFrameTimerMs);
        // The writes have been held back since BeginShutdownWrites. As no shutdown follows, they
        // go out here, and a failure is reported with the profile's path.
        if (!app->FlushShutdownWrites())
            ReportFailedWrites({app->ProfilePath()});
    }
}

void CMainFrame::OnTimer(unsigned id)
{
    // The frame's own timer ends here; other timer ids are left to the base class.
    if (id == kFrameTimerId) {
        OnHourlyWork();
        return;
    }
    CMDIFrameWnd::OnTimer(id);
}

void CMainFrame::RecalcLayout()
{
    // The base class places the bars first, so that LayoutInfoBar works from their new positions.
    CMDIFrameWnd::RecalcLayout();
    LayoutInfoBar();
}

void CMainFrame::SetStatusPaneText(int pane, std::string_view text)
{
    // A pane outside the bar is ignored, and while the bar has no panes every index is refused.
    if (pane >= 0 && pane < m_wndStatusBar.GetCount())
        m_wndStatusBar.SetPaneText(pane, text, true);
}

// The flag decides, not the widget: the bar is touched only when the flag changes, so repeated
// calls cost nothing. The three methods below keep the same rule.
void CMainFrame::ShowFigureToolBar()
{
    if (m_bFigureBarShown)
        return;
    m_bFigureBarShown = 1;
    ShowBar(m_wndFigureBar, true);
}

void CMainFrame::HideFigureToolBar()
{
    if (!m_bFigureBarShown)
        return;
    m_bFigureBarShown = 0;
    ShowBar(m_wndFigureBar, false);
}

void CMainFrame::ShowCustomInfoBar()
{
    if (m_bCustomInfoBarShown)
        return;
    m_bCustomInfoBarShown = 1;
    ShowBar(m_wndCustomInfoBar, true);
}

void CMainFrame::HideCustomInfoBar()
{
    if (!m_bCustomInfoBarShown)
        return;
    m_bCustomInfoBarShown = 0;
    ShowBar(m_wndCustomInfoBar, false);
}

void CMainFrame::OnViewToolBar()
{
    // The new state comes from the widget and not from the flag, so the command does the opposite
    // of what the user sees even if the bar was hidden some other way. A hidden bar gives true and
    // is shown. The status bar and the mode bar work alike.
    m_bToolBarShown = Hidden(m_wndToolBar);
    ShowBar(m_wndToolBar, m_bToolBarShown);
}

void CMainFrame::OnViewStatusBar()
{
    m_bStatusBarShown = Hidden(m_wndStatusBar);
    ShowBar(m_wndStatusBar, m_bStatusBarShown);
}

void CMainFrame::OnViewModeBar()
{
    m_bModeBarShown = Hidden(m_wndModeBar);
    ShowBar(m_wndModeBar, m_bModeBarShown);
}

void CMainFrame::OnViewInfoPanel()
{
    m_bPanelShown = !m_bPanelShown;
    ShowBar(m_wndInfoPanel, m_bPanelShown);
    if (m_bPanelShown)
        m_wndInfoPanel.Invalidate();
}

void CMainFrame::OnViewLinkFrame()
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        app->m_host.m_bShowLinkFrame = !app->m_host.m_bShowLinkFrame;
    // The setting belongs to the whole application, so the views of every open document are told,
    // not just the active one.
    UpdateAllDocumentViewsHint(0, nullptr);
}

// Makes this view and its selection the ones the information list follows. Both pointers are only
// borrowed, so a view that ends must be reported to OnMapViewGone, or they would dangle.
void CMainFrame::SetSelectionSource(CPlennaProView* view, CObjectList* selection)
{
    m_pActiveMapView = view;
    m_pActiveSelection = selection;
    FlushCustomInfoList();
    SyncListSelection();
}

void CMainFrame::OnMapViewGone(CPlennaProView* view)
{
    // Only the view in use clears the pointers. If view B has already taken over when view A ends,
    // B and its selection stay in place.
    if (m_pActiveMapView == view) {
        m_pActiveMapView = nullptr;
        m_pActiveSelection = nullptr;
        SyncListSelection();
    }
}

void UpdateAllDocumentViewsHint(intptr_t hint, CObject* object)
{
    // The null sender means that no view is left out of the update.
    if (CWinApp* app = AfxGetApp())
        for (CDocument* doc : app->Documents())
            doc->UpdateAllViews(nullptr, hint, object);
}

void UpdateAllDocumentViewsHint9() { UpdateAllDocumentViewsHint(9, nullptr); }

// Tells whether the filter combo still shows the table's groups. It has two fixed rows and then
// the elements from 1 on, so element e stands in row e + 1: a table of 4 elements needs 5 rows,
// with element 1 in row 2. The texts of the fixed rows are not compared.
bool CMainFrame::GroupComboMatchesTable() const
{
    auto* filter = qobject_cast<QComboBox*>(m_wndInfoPanel.GetDlgItem(IDC_GROUP_FILTER));
    if (!filter || filter->count() != theGroupTable.GetCount() + 1)
        return false;
    for (int e = 1; e < theGroupTable.GetCount(); ++e)
        if (filter->itemText(e + 1) != Cp932ToQString(theGroupTable.GetName(e)))
            return false;
    return true;
}

void CMainFrame::RefreshGroupCombo()
{
    if (auto* filter = qobject_cast<QComboBox*>(m_wndInfoPanel.GetDlgItem(IDC_GROUP_FILTER))) {
        // Clearing and refilling would otherwise send a change signal for intermediate rows. The
        // list is refreshed once, explicitly, after the filter is back at row 0; a group chosen
        // earlier is thereby dropped.
        const QSignalBlocker block(filter);
        filter->clear();
        filter->addItem(Cp932ToQString(CP932("全て表示")));
        filter->addItem(Cp932ToQString(CP932("検索の結果")));
        for (int e = 1; e < theGroupTable.GetCount(); ++e)
            filter->addItem(Cp932ToQString(theGroupTable.GetName(e)));
        filter->setCurrentIndex(0);
        m_nPanelFilter = 0;
        RefreshCustomInfoList();
    }
    m_wndCustomInfoBar.RefreshGroupCombo();
}

namespace {

// The screen rectangle of a tool-bar button.
CRect ButtonRect(const CToolBar& bar, unsigned id)
{
    // A missing tool bar, an unknown command or an action without a widget all lead to the default
    // rectangle, and callers use the result without testing it. The corner is mapped to screen
    // coordinates because the popups are placed on the screen.
    QToolBar* toolBar = bar.ToolBar();
    const int index = bar.CommandToIndex(id);
    QWidget* button = toolBar && index >= 0 ? toolBar->widgetForAction(bar.GetButton(index)) : nullptr;
    if (!button)
        return {};
    const QPoint topLeft = button->mapToGlobal(QPoint(0, 0));
    return CRect{topLeft.x(), topLeft.y(), topLeft.x() + button->width(), topLeft.y() + button->height()};
}

}  // namespace

void CMainFrame::OnCustomInfoColor()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    CColorPopup popup(this);
    popup.m_anchorRect = ButtonRect(m_wndCustomInfoBar, ID_CUSTOMINFO_COLOR);
    popup.SetColor(app->m_crTextColor);
    // Leaving the popup in any way but OK keeps both the stored colour and the button as they
    // were.
    if (popup.DoModal() != IDOK)
        return;
    app->m_crTextColor = popup.GetColor();
    m_wndCustomInfoBar.SetColorButton(app->m_crTextColor);
}

void CMainFrame::OnCustomInfoIcon()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    CIconPicker picker(this);
    // The picker works on the shared library and returns an index into it, which GetIcon then
    // turns into the button's picture.
    picker.m_pLibrary = &theIconLib;
    picker.m_nChosen = app->m_nCurrentIcon;
    picker.m_anchorRect = ButtonRect(m_wndCustomInfoBar, ID_CUSTOMINFO_ICON);
    if (picker.DoModal() != IDOK)
        return;
    app->m_nCurrentIcon = picker.m_nChosen;
    m_wndCustomInfoBar.SetIconButton(theIconLib.GetIcon(app->m_nCurrentIcon));
}

namespace {

// The popup below the bar's button; the id chosen, 0 for none.
unsigned RunPopup(const CToolBar& bar, unsigned buttonId, const std::vector<PopupItem>& items)
{
    QMenu menu;
    // An action group is exclusive by default, so at most one entry carries the check mark. The
    // group and the actions belong to the menu and end with it, which is why the id is copied out
    // before returning.
    auto* group = new QActionGroup(&menu);
    for (const PopupItem& item : items) {
        QAction* action = menu.addAction(Cp932ToQString(item.text));
        action->setData(item.id);
        action->setCheckable(true);
        action->setChecked(item.checked);
        group->addAction(action);
    }
    const CRect button = ButtonRect(bar, buttonId);
    // Blocks until the user picks an entry or dismisses the menu, which gives null. Left and
    // bottom place the menu directly under the button.
    QAction* chosen = menu.exec(QPoint(button.left, button.bottom));
    return chosen ? chosen->data().toUInt() : 0;
}

}  // namespace

void CMainFrame::OnCustomInfoGroupMenu()
{
    const unsigned id = RunPopup(m_wndCustomInfoBar, ID_CUSTOMINFO_GROUP, GroupMenuItems(theGroupTable));
    // An id outside the group range changes nothing. Inside it, the distance from the first id is
    // the table element, so ID_GROUP_MENU_FIRST + 2 makes element 2 current.
    if (id >= ID_GROUP_MENU_FIRST && id <= ID_GROUP_MENU_LAST) {
        theGroupTable.SetCurrent(static_cast<int>(id - ID_GROUP_MENU_FIRST));
        m_wndCustomInfoBar.RefreshGroupCombo();
    }
}

void CMainFrame::OnCustomInfoFontMenu()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    const std::vector<PopupItem> items = FontMenuItems(theFontList, GetFaceName(app->m_defaultFont));
    const unsigned id = RunPopup(m_wndCustomInfoBar, ID_CUSTOMINFO_FONT, items);
    // The menu returns an id but fonts are found by face name, so the matching item supplies the
    // text. If the list has no such face, the default font is kept.
    for (const PopupItem& item : items)
        if (item.id == id)
            if (const LOGFONT* lf = theFontList.FindByFaceName(item.text))
                app->m_defaultFont = *lf;
}

void CMainFrame::OnCustomInfoSizeMenu()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return;
    const std::vector<PopupItem> items = SizeMenuItems(app->m_nTextSize);
    const unsigned id = RunPopup(m_wndCustomInfoBar, ID_CUSTOMINFO_SIZE, items);
    // The size is stored as ten times the number in the menu, so choosing "12" gives 120.
    for (const PopupItem& item : items)
        if (item.id == id)
            app->m_nTextSize = CAtoi(item.text) * 10;
}

void CMainFrame::OnAddIconFile()
{
    CFileDialog dlg(true, "ico", {}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                    CP932("ｱｲｺﾝﾌｧｲﾙ (*.ico) | *.ico| 全てのﾌｧｲﾙ (*.*) | *.*||"), this);
    if (dlg.DoModal() != IDOK)
        return;
    // A file our reader cannot take adds nothing; the user is told.
    if (theIconLib.AddFromFile(dlg.GetPathName()) == 0) {
        AfxMessageBox(CP932("ｱｲｺﾝﾌｧｲﾙを読み込めません。"), MB_ICONSTOP);
        return;
    }
    // Adding a file leaves the current icon index alone; the button and the bar are merely
    // refreshed.
    m_wndCustomInfoBar.UpdateIconButton();
    if (m_wndCustomInfoBar.Widget())
        m_wndCustomInfoBar.Widget()->update();
}
