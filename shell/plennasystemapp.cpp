/*
 * Starts and ends the program and links the map documents and views to the application and its
 * main frame. The host looks up the application object, and where needed its frame, anew on each
 * call, so a call made before the frame exists or after it is gone is dropped or gets a default.
 * Start-up runs in a fixed order: settings and program folder first, then edition, shared tables,
 * frame, command line, style table and the first document. Shutdown collects the paths of files
 * that could not be written and shows them in one message at the end. The global pointers to the
 * host, the profile and the style table refer to objects the application owns, so they are cleared
 * before those objects go.
 */
#include "shell/plennasystemapp.h"

#include <QToolBar>

#include "mapdoc/childframe.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/tables/dialogs/groupeditdlg.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/enginedialogs.h"
#include "mapengine/pathhistory.h"
#include "mapengine/styletable.h"
#include "mapengine/symbolicons.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/doctemplate.h"
#include "platform/persist/profile.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"
#include "shell/aboutdlg.h"
#include "shell/appcommandlineinfo.h"
#include "shell/desktopentries.h"
#include "shell/driverprobe.h"
#include "shell/mainframe.h"
#include "shell/programfiles.h"
#include "shell/programwidestore.h"
#include "shell/shellresources.h"
#include "shell/splashdlg.h"
#include "shell/startdocument.h"
#include "shell/tablestores.h"

#include <QtGlobal>
#include <filesystem>

using namespace appprofile;

namespace {

// Together with the application name this forms the path of the profile, so changing either one
// makes the program look for its settings elsewhere.
constexpr char kCompany[] = "ORVANE";
constexpr char kAppName[] = "PlennaSystem";  // string 57344
// The service of shell open: the program's file name.
constexpr char kShellOpenService[] = "PlennaSys";
// The cursors of the view's tools, in the order the tools use them.
constexpr unsigned kCursorIds[8] = {133, 134, 140, 139, 138, 137, 136, 135};

// Null in two cases: no application object of this class, or no main window of the frame's class
// yet. Callers must test the result.
CMainFrame* TheMainFrame()
{
    CPlennaSystemApp* app = ThePlennaApp();
    return app ? app->MainFrame() : nullptr;
}

}  // namespace

// Without a main frame the text goes to the base class instead of being lost.
void CAppDocHost::SetStatusPaneText(int pane, std::string_view text)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame()) {
            frame->SetStatusPaneText(pane, text);
            return;
        }
    CMapDocHost::SetStatusPaneText(pane, text);
}

void CAppDocHost::RefreshCustomInfoList()
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame())
            frame->RefreshCustomInfoList();
}

void CAppDocHost::CustomInfoAdded(CDrawObj* object)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame())
            frame->CustomInfoAdded(object);
}

void CAppDocHost::SetSelectionSource(CPlennaProView* view, CObjectList* selection)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame())
            frame->SetSelectionSource(view, selection);
}

void CAppDocHost::SyncListSelection()
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame())
            frame->SyncListSelection();
}

void CAppDocHost::SetListHold(int release)
{
    if (CMainFrame* frame = TheMainFrame())
        frame->SetListHold(release);
}

// False also means that there is no frame to carry the command.
bool CAppDocHost::SendAccessCommand(CPoint mapPoint)
{
    CMainFrame* frame = TheMainFrame();
    return frame && frame->SendAccessCommand(mapPoint);
}

// Both notifications end in the same method of the frame. This one has no title and no second
// point, so it passes null for them; mapPoint itself may be null and is handed on as it is.
bool CAppDocHost::NotifyAccessAction(std::string_view action, const CPoint* mapPoint)
{
    CMainFrame* frame = TheMainFrame();
    return frame && frame->NotifyAccessAction(action, mapPoint, nullptr, nullptr);
}

// The anchor is a by-value parameter, so the address passed on is valid only during this call.
bool CAppDocHost::NotifyDatabase(std::string_view action, CPoint anchor, const std::string& title,
                                 const CPoint* second)
{
    CMainFrame* frame = TheMainFrame();
    return frame && frame->NotifyAccessAction(action, &anchor, &title, second);
}

// 0 when there is no frame.
int CAppDocHost::GetGroupFilter() const
{
    CPlennaSystemApp* app = ThePlennaApp();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    return frame ? frame->m_nPanelFilter : 0;
}

void CAppDocHost::OnMapViewGone(CPlennaProView* view)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame())
            frame->OnMapViewGone(view);
}

CMapDocHost::NewInfoDefaults CAppDocHost::GetNewInfoDefaults() const
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app)
        return CMapDocHost::GetNewInfoDefaults();
    // The order must follow the fields of NewInfoDefaults: icon, face name, text size, text
    // colour. These come from the application alone, so no frame is needed.
    return {app->m_nCurrentIcon, GetFaceName(app->m_defaultFont), app->m_nTextSize, app->m_crTextColor};
}

void CAppDocHost::ShowFigureToolBar(bool show)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame()) {
            if (show)
                frame->ShowFigureToolBar();
            else
                frame->HideFigureToolBar();
        }
}

void CAppDocHost::ShowCustomInfoBar(bool show)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        if (CMainFrame* frame = app->MainFrame()) {
            if (show)
                frame->ShowCustomInfoBar();
            else
                frame->HideCustomInfoBar();
        }
}

// Gives the button's rectangle in screen coordinates, or an empty one when there is no frame, bar,
// button or visible widget.
CRect CAppDocHost::FigureToolBarButton(int index) const
{
    CPlennaSystemApp* app = ThePlennaApp();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    if (!frame || !frame->GetFigureToolBar()->ToolBar())
        return {};
    // The index counts buttons and separators, as the bar was filled.
    QToolBar* bar = frame->GetFigureToolBar()->ToolBar();
    QAction* action = frame->GetFigureToolBar()->GetButton(index);
    // An action has a widget only while it sits in this bar, so both the action and the widget can
    // be null here.
    QWidget* button = action ? bar->widgetForAction(action) : nullptr;
    if (!button || !button->isVisible())
        return {};
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // Right and bottom lie one past the last pixel: a 24 by 22 button at (200, 50) gives {200, 50,
    // 224, 72}.
    return {at.x(), at.y(), at.x() + button->width(), at.y() + button->height()};
}

void CAppDocHost::DrawMovingObjects(CDC* dc, CPlennaProView* view)
{
    CPlennaSystemApp* app = ThePlennaApp();
    CMainFrame* frame = app ? app->MainFrame() : nullptr;
    // The map markers are handed to drawing in any case; without a frame the plot switch counts as
    // off.
    DrawMapMarkers(dc, view, frame && frame->m_bShowPlot);
}

void CAppDocHost::ClearSearchMarker() { ClearMarker(theSearchMarker); }

void CAppDocHost::InvalidateMarkers(CPlennaProView* view) { InvalidateMapMarkers(view); }

bool CAppDocHost::GetMarkupMarker(CPoint* position) const { return GetMarkupMarkerPosition(position); }

int CAppDocHost::GetSplitQuality() const
{
    const CPlennaSystemApp* app = ThePlennaApp();
    return app ? app->m_nSplitQuality : CMapDocHost::GetSplitQuality();
}

// Uses the same fallback as the getter, so reading and writing go to the same place whether or not
// the application exists.
void CAppDocHost::SetSplitQuality(int quality)
{
    if (CPlennaSystemApp* app = ThePlennaApp())
        app->m_nSplitQuality = quality;
    else
        CMapDocHost::SetSplitQuality(quality);
}

// The cast gives null both when no application object exists and when it is of another class,
// which lets the map code run under a different application.
CPlennaSystemApp* ThePlennaApp() { return dynamic_cast<CPlennaSystemApp*>(AfxGetApp()); }

// Only wiring happens here: commands, the host and the stores around the global tables. Profile,
// folder and edition are not known until InitInstance, so nothing is loaded yet.
CPlennaSystemApp::CPlennaSystemApp() : CWinApp(kAppName)
{
    MapCommand(ID_APP_ABOUT, &CPlennaSystemApp::OnAppAbout);
    MapCommand(ID_AUTO_SCROLL, &CPlennaSystemApp::OnAutoScroll);
    MapCommand(ID_EDIT_GROUPS, &CPlennaSystemApp::OnEditGroups);
    MapUpdate(ID_AUTO_SCROLL, &CPlennaSystemApp::OnUpdateAutoScroll);
    MapCommand(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    MapCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    MapCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    m_host.m_bAutoScroll = true;
    m_host.m_nAutoScrollInterval = 100;
    m_host.m_bShowLinkFrame = true;
    // The global host pointer refers to a member of this object; the destructor must take it back.
    SetMapDocHost(&m_host);
    InstallEngineDialogs();
    groupStore_ = std::make_unique<CGroupTableStore>(theGroupTable);
    // Takes the address of the edition, not its value, because the edition is determined only in
    // InitInstance, after this store has been built.
    iconStore_ = std::make_unique<CIconLibraryStore>(theIconLib, &m_nEdition);
    objectsStore_ = std::make_unique<CProgramObjectsStore>(theCustomInfoList, theSearchResultList, theCustomInfoModified);
    // The raw pointers are the ones used for loading and saving. The setters can point them at
    // other stores, or at null to skip a table, while the default stores stay owned by the
    // unique_ptr members.
    groupTable_ = groupStore_.get();
    iconLibrary_ = iconStore_.get();
    objects_ = objectsStore_.get();
}

// Runs before the members are destroyed, so no global pointer outlives its target. The style table
// is normally released in ExitInstance already; the test covers an end without that.
CPlennaSystemApp::~CPlennaSystemApp()
{
    SetMapDocHost(nullptr);
    if (styleTable_)
        SetTheStyleTable(nullptr);
    SetProfileStore(nullptr);
}

CMainFrame* CPlennaSystemApp::MainFrame() const { return dynamic_cast<CMainFrame*>(m_pMainWnd); }

std::string CPlennaSystemApp::ProgramFile(const std::string& relative) const
{
    return ProgramFilePath(m_strProgramFolder, relative);
}

std::string CPlennaSystemApp::IconLibraryFile() const
{
    return ProgramFile(m_nEdition == 2 ? "Shared/IconLib.dlj" : "Shared/IconLib.dlm");
}

// Parses the command line into its own info object, since this runs before any set-up. Returns
// false, and the start goes on normally, when no document is named, the path cannot be resolved or
// the hand-over fails.
bool CPlennaSystemApp::HandDocumentToRunningProgram()
{
    CAppCommandLineInfo info;
    if (args_)
        ParseCommandLine(info, *args_);
    else
        ParseCommandLine(info);
    if (info.m_nShellCommand != CCommandLineInfo::FileOpen || info.m_strFileName.empty())
        return false;
    std::error_code ec;
    // The running program may have another current directory, so a relative name such as "maps/a"
    // is resolved here first. The error code form reports failure without throwing.
    const std::filesystem::path path = std::filesystem::absolute(info.m_strFileName, ec);
    return !ec && HandShellOpenToRunningProgram(kShellOpenService, path.string());
}

void CPlennaSystemApp::OpenHandedDocument(const std::string& path)
{
    auto* frame = MainFrame();
    // A request that arrives while the frame has no window is dropped.
    if (!frame || !frame->IsWindow())
        return;
    frame->ActivateFrame(-1);
    OpenDocumentFile(path);
}

// A failure is only logged; the start goes on without the entries.
void CPlennaSystemApp::RegisterDesktopEntries()
{
    const DesktopEntriesReport report = WriteDesktopEntries(DesktopDataHome(), InstalledPrograms(m_strProgramFolder));
    for (const std::string& file : report.failed)
        qWarning("PlennaSys: could not write %s/%s", DesktopDataHome().c_str(), file.c_str());
}

// The order of the steps matters: the profile and folder must exist before they are read, the
// edition must be final before the icon library is chosen, and the style table must be in place
// before the shell command opens a document. False means the program is not to run, which is also
// the normal result after a hand-over.
bool CPlennaSystemApp::InitInstance()
{
    // A document named on the command line opens in the program already running.
    if (HandDocumentToRunningProgram())
        return false;

    // 1. Defaults of new figures and information.
    m_nTextSize = 120;
    m_crTextColor = 0;
    m_host.m_crLineColor = m_host.m_crFillColor = 0xFF0000;
    m_host.m_nFillPattern = 0;

    // 2. The registry profile under the maker's key.
    SetRegistryKey(kCompany);
    profile_ = std::make_unique<Profile>(Profile::PathFor(kCompany, kAppName));
    // The global store only points at the profile; profile_ keeps ownership. Profile values are
    // read from step 8 on, so this must come first.
    SetProfileStore(profile_.get());
    SetMessageBoxCaption(kAppName);

    // 3. Program folder.
    m_strProgramFolder = ProgramFolder();
    // Removes trailing slashes but keeps a lone root: "/opt/app//" becomes "/opt/app", while "/"
    // stays.
    while (m_strProgramFolder.size() > 1 && m_strProgramFolder.back() == '/')
        m_strProgramFolder.pop_back();
    // Needs both the stripped folder and the profile's path, so it cannot move further up.
    RemoveStaleProgramTemps(m_strProgramFolder, profile_->Path());

    // 4. Driver probe: read, never started.
    const DriverProbe probe = ProbeDriver(m_strProgramFolder);
    m_bGpsUsable = probe.gpsUsable ? 1 : 0;
    // Provisional: step 11 may still change it to 2.
    m_nEdition = probe.edition;

    // 5. Map-folder watch.
    if (auto map = FindPathNoCase(JoinPath(m_strProgramFolder, "map")))
        mapWatch_.Open(*map);

    // 6-7. The tool bitmaps come with the frame's bars; OLE needs no start here.
    Enable3dControls();

    // 8. Cursors and the recent-file list.
    m_cursors.clear();
    for (unsigned id : kCursorIds)
        m_cursors.push_back(ToolCursor(id));
    LoadStdProfileSettings(4);

    // 9. Profile values and the printer defaults.
    m_host.m_strFirstOpenFile = GetProfileString(kInitialize, kFirstOpenFile, "");
    // The default applies when the profile has no such value.
    m_nSplitQuality = GetProfileInt(kSetting, kCompress, kDefaultSplitQuality);
    m_printer.Read(*profile_);
    // m_printerSettings is the working copy that the setup dialog changes; it is copied back into
    // m_printer before the profile is written.
    m_printerSettings = m_printer.setup;
    m_host.m_printMargins = {m_printer.leftMargin, m_printer.topMargin, m_printer.rightMargin, m_printer.bottomMargin};
    m_host.m_bOpenMaximized = GetProfileInt(kSetting, kOpenMaximized, 0) != 0;

    // 10. Folder history.
    LoadFolderHistory(thePathHistory);

    // 11. The companion of edition 2, tested after the driver: it wins.
    if (HasVelmoCompanion(m_strProgramFolder))
        m_nEdition = 2;
    // The host holds its own copy, taken only once the edition is final. A later change of
    // m_nEdition would not reach the map windows.
    m_host.m_nEdition = m_nEdition;

    // 12-14. Icon library, group table, program-wide objects.
    LoadProgramWideTables();

    // 15. The one document template.
    AddDocTemplate(MakeTemplate<CMultiDocTemplate, CPlennaProDoc, CChildFrame, CPlennaProView>(129, PlennaDocString()));

    // 16. Main frame.
    auto frame = std::make_unique<CMainFrame>();
    // On failure the frame is still owned by the local pointer and is destroyed on return.
    if (!frame->LoadFrame(128))
        return false;
    // Ownership moves to the application here, so from this line on the frame is reached through
    // m_pMainWnd or MainFrame().
    SetMainWnd(std::move(frame));
    m_pMainWnd->DragAcceptFiles(true);
    // Started only now because a handed document needs the frame. Both callbacks capture this, so
    // the server is stopped first thing in ExitInstance.
    shellOpen_.Start(
        kShellOpenService, [this](const std::string& path) { OpenHandedDocument(path); },
        [this] { return MainFrame() && MainFrame()->IsWindow(); });
    RegisterDesktopEntries();

    // 17. Command line.
    CAppCommandLineInfo info;
    if (args_)
        ParseCommandLine(info, *args_);
    else
        ParseCommandLine(info);
    m_nCachePages = info.m_nCachePages;
    m_bExtMapDraw = info.m_bExtMapDraw;
    m_host.m_bMakeSpeg = info.m_bMakeSpeg != 0;

    // 18. Splash.
    if (info.m_bShowSplash) {
        splash_ = std::make_unique<CSplashDlg>();
        // A splash that cannot be created is dropped and the start continues without it.
        if (!splash_->Create(m_nEdition))
            splash_.reset();
    }

    // 19. Start document when the command line names none.
    std::string startDocument;
    // Applies only when the command line asks for a new document. startDocument stays empty
    // otherwise, and that later tells the program's own choice from a document the user named.
    if (info.m_nShellCommand == CCommandLineInfo::FileNew) {
        startDocument = ChooseStartDocument(m_host.m_strFirstOpenFile, m_strProgramFolder);
        if (!startDocument.empty()) {
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
            info.m_strFileName = startDocument;
        }
    }

    // 20. Style table.
    styleTable_ = std::make_unique<CStyleTable>(m_bExtMapDraw != 0);
    LoadStyleFile(*styleTable_, StyleFilePath(m_strProgramFolder));
    LoadSymbolIcons(*styleTable_);
    // Published only after the styles and symbol icons are loaded, and before the shell command
    // can open a map that draws with them.
    SetTheStyleTable(styleTable_.get());

    // 21. The shell command. A start document the program chose itself that
    // does not open gives a new empty document rather than no program.
    bool ok = ProcessShellCommand(info);
    // A document named by the user that fails to open is not retried, as startDocument is then
    // empty; the start fails instead. The retry uses a fresh info object with its default command
    // and without the failed file name.
    if (!ok && !startDocument.empty() && m_pMainWnd) {
        CAppCommandLineInfo fresh;
        ok = ProcessShellCommand(fresh);
    }
    if (!ok) {
        if (splash_)
            splash_->DestroyWindow();
        splash_.reset();
        return false;
    }
    CMainFrame* main = MainFrame();
    // The frame is shown only after the first document has been opened or created, and the splash
    // closes after that.
    main->ShowWindow(main->StartShowCommand(m_nCmdShow));
    main->UpdateWindow();
    if (splash_)
        splash_->DestroyWindow();
    splash_.reset();
    return true;
}

// Each table has its own fallback, so a missing file does not stop the start. Needs the final
// edition and the program folder.
void CPlennaSystemApp::LoadProgramWideTables()
{
    // 12. Icon library: edition 2 its own file; otherwise an old ".dat"
    // takes the ".dlm" name when there is no ".dlm".
    if (iconLibrary_) {
        iconLibrary_->Clear();
        const std::string file = IconLibraryFile();
        if (m_nEdition != 2) {
            const std::string old = ProgramFile("Shared/IconLib.dat");
            // With only "IconLib.dat" present, the file is renamed and then loaded under the new
            // name. With both present the old one is left alone.
            if (!FindPathNoCase(file) && FindPathNoCase(old))
                RenameNoReplace(old, file);
        }
        if (!LoadFirstOf(*iconLibrary_, {file}))
            iconLibrary_->SetDefaults();
    }
    // 13. Group table.
    if (groupTable_) {
        // Standard groups are set when the file cannot be loaded.
        if (!LoadFirstOf(*groupTable_, {ProgramFile("Shared/GroupDef.dat")}))
            groupTable_->SetDefaults();
    }
    // 14. Program-wide objects: "global.dat", else the older "Custom.dat"
    // only when "global.dat" cannot be opened; else empty. A damaged file is
    // set aside and reported, and the older set does not take its place.
    if (objects_) {
        // Clears before loading so that nothing is added to earlier content, and again after
        // damage so that no partly read objects remain.
        const auto load = [this](const std::string& path) {
            objects_->Clear();
            const ProgramWideStore::LoadResult result = objects_->Load(path);
            if (result == ProgramWideStore::Damaged) {
                objects_->Clear();
                const std::string aside = SetAsideDamagedFile(path);
                ReportDamagedObjectsFile(path, aside);
            }
            return result;
        };
        // The right side runs only on CannotOpen. If "global.dat" is damaged, the left test is
        // false, "Custom.dat" is not read and the list stays empty as the lambda left it. If
        // neither file loads, the list is cleared once more.
        if (load(ProgramFile("Custom/global.dat")) == ProgramWideStore::CannotOpen &&
            load(ProgramFile("Custom/Custom.dat")) != ProgramWideStore::Loaded)
            objects_->Clear();
    }
}

// Writes only modified tables but empties each one, even when its save failed, so this belongs at
// the very end. failed must not be null.
void CPlennaSystemApp::SaveProgramWideTables(std::vector<std::string>* failed)
{
    const auto save = [failed](ProgramWideStore* store, const std::string& path) {
        if (!store)
            return;
        // An unmodified table is not written, so its file keeps its content and date.
        if (store->IsModified() && !store->Save(path))
            failed->push_back(path);
        store->Clear();
    };
    save(objects_, ProgramFile("Custom/global.dat"));
    save(iconLibrary_, IconLibraryFile());
    save(groupTable_, ProgramFile("Shared/GroupDef.dat"));
}

// Must be paired with FlushShutdownWrites; changes made in between are held back.
void CPlennaSystemApp::BeginShutdownWrites()
{
    if (profile_)
        profile_->DeferWrites();
}

std::string CPlennaSystemApp::ProfilePath() const
{
    return profile_ ? profile_->Path() : std::string();
}

// True without a profile, since nothing is waiting to be written.
bool CPlennaSystemApp::FlushShutdownWrites()
{
    return !profile_ || profile_->FlushWrites();
}

void ReportDamagedObjectsFile(const std::string& path, const std::string& aside)
{
    // Paths are held as UTF-8, while the message box takes CP932, so text and paths are converted
    // alike.
    std::string text = Utf8ToCp932("ｶｽﾀﾑ情報ﾌｧｲﾙが壊れているため読み込めませんでした.\n") + Utf8ToCp932(path);
    if (!aside.empty())
        text += Utf8ToCp932("\n\n壊れたﾌｧｲﾙは次の名前で残してあります.\n") + Utf8ToCp932(aside);
    AfxMessageBox(text, MB_ICONSTOP);
}

void ReportFailedWrites(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    std::string text = Utf8ToCp932("次のﾌｧｲﾙに書き込めませんでした.\n元のﾌｧｲﾙはそのまま残っています.\n");
    for (const std::string& path : paths)
        text += "\n" + Utf8ToCp932(path);
    AfxMessageBox(text, MB_ICONSTOP);
}

// Also copes with a start that ended early: each part is tested before use, and the saving is
// skipped when no profile was created.
int CPlennaSystemApp::ExitInstance()
{
    shellOpen_.Stop();
    if (splash_)
        splash_->DestroyWindow();
    splash_.reset();
    // Starts with the files the frame could not write at its close, so the user sees one message
    // for both.
    std::vector<std::string> failed = std::move(m_failedFrameWrites);
    m_failedFrameWrites.clear();
    // The profile's changes from here on go out as one rewrite.
    BeginShutdownWrites();
    // Without a profile the start stopped before any table was loaded; saving then would have
    // nothing real to write.
    if (profile_) {
        // 1-2.
        WriteProfileInt(kSetting, kOpenMaximized, m_host.m_bOpenMaximized ? 1 : 0);
        mapWatch_.Close();
        // 4-8. Each file is rewritten atomically; one that fails keeps its old file.
        if (styleTable_ && !styleTable_->Save(StyleFilePath(m_strProgramFolder)))
            failed.push_back(StyleFilePath(m_strProgramFolder));
        if (!thePathHistory.Save())
            failed.push_back(CPathHistory::HistoryFilePath());
        SaveProgramWideTables(&failed);
        // 9.
        WriteProfileInt(kSetting, kCompress, m_nSplitQuality);
        // Brings the working copy back before m_printer is written, else the last setup would be
        // lost.
        m_printer.setup = m_printerSettings;
        m_printer.Write(*profile_);
        // 10.
        SetTheStyleTable(nullptr);
        styleTable_.reset();
        // 11.
        if (!m_host.m_strFirstOpenFile.empty())
            WriteProfileString(kInitialize, kFirstOpenFile, m_host.m_strFirstOpenFile);
    }
    // 12.
    const int result = CWinApp::ExitInstance();
    // False is possible only with a profile, so profile_ can be dereferenced in the next line.
    if (!FlushShutdownWrites())
        failed.push_back(profile_->Path());
    ReportFailedWrites(failed);
    return result;
}

// The map folder is polled during idle time; a reported change refills the frame's map list.
bool CPlennaSystemApp::OnIdle(long count)
{
    if (mapWatch_.IsOpen() && mapWatch_.Poll())
        if (CMainFrame* frame = MainFrame())
            frame->RefreshMapList();
    return CWinApp::OnIdle(count);
}

CDocument* CPlennaSystemApp::OpenDocumentFile(const std::string& path)
{
    // Folders have no short form here: the path goes on as given.
    return CWinApp::OpenDocumentFile(path);
}

void CPlennaSystemApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.Fill(*this);
    dlg.DoModal();
}

// Lets the user edit the groups, then renumbers the program-wide objects to match. On cancel the
// objects are left untouched.
void CPlennaSystemApp::OnEditGroups()
{
    CGroupEditDlg dlg(theGroupTable, MainFrame());
    std::vector<int> groups;
    // Collects one group number for each drawable object, duplicates included; entries of other
    // classes are passed over.
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;)
        if (auto* obj = dynamic_cast<CDrawObj*>(theCustomInfoList.GetNext(pos)))
            groups.push_back(obj->m_group);
    dlg.SetObjectGroups(groups);
    if (dlg.DoModal() != IDOK)
        return;
    // Deleted groups' objects go to the standard group, higher ones move down
    // (the list as it is now: the dialog's loop may have changed it).
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;)
        if (auto* obj = dynamic_cast<CDrawObj*>(theCustomInfoList.GetNext(pos))) {
            // For example, when group 3 is deleted, an object in group 4 gets number 3. Each
            // object is looked up once from its old number, so no shift is applied twice.
            const int renumbered = dlg.RenumberedGroup(obj->m_group);
            if (renumbered != obj->m_group) {
                obj->m_group = renumbered;
                // Set only when a number really changed. The objects store was built with this
                // flag.
                theCustomInfoModified = true;
            }
        }
    if (CMainFrame* frame = MainFrame())
        frame->RefreshGroupCombo();
    UpdateAllDocumentViews();
}

void CPlennaSystemApp::OnAutoScroll() { m_host.m_bAutoScroll = !m_host.m_bAutoScroll; }

void CPlennaSystemApp::OnUpdateAutoScroll(CCmdUI* cmdUI) { cmdUI->SetCheck(m_host.m_bAutoScroll ? 1 : 0); }

void CPlennaSystemApp::OnFilePrintSetup()
{
    if (!TheUiServices().HasPrinter()) {
        AfxMessageBox(CP932("ﾌﾟﾘﾝﾀｰが正しくｲﾝｽﾄｰﾙされていません。"), MB_ICONSTOP);
        return;
    }
    // The margins are edited in a local copy and taken over only when the dialog is accepted.
    PageMargins margins{m_printer.leftMargin, m_printer.topMargin, m_printer.rightMargin, m_printer.bottomMargin};
    if (!TheUiServices().PrintSetup(&m_printerSettings, &margins))
        return;
    m_printer.leftMargin = margins.left;
    m_printer.topMargin = margins.top;
    m_printer.rightMargin = margins.right;
    m_printer.bottomMargin = margins.bottom;
    // The stored profile, the working settings and the host's margins are brought into line here;
    // the profile file itself gets them in ExitInstance.
    m_printer.setup = m_printerSettings;
    m_host.m_printMargins = margins;
}
