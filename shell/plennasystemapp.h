#pragma once
#include <QCursor>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapdoc/mapdochost.h"
#include "platform/draw/colorref.h"
#include "platform/dde/shellopen.h"
#include "platform/draw/font.h"
#include "platform/framework/winapp.h"
#include "shell/appprofile.h"
#include "shell/mapfolderwatch.h"

class CCmdUI;
class CMainFrame;
class CSplashDlg;
class CStyleTable;
class Profile;
class ProgramWideStore;

// Commands of the application.
constexpr unsigned ID_AUTO_SCROLL = 32779;
constexpr unsigned ID_EDIT_GROUPS = 32863;

// What the map documents and views take from the application: its settings
// and the main frame's status panes.
class CAppDocHost : public CMapDocHost {
public:
    void SetStatusPaneText(int pane, std::string_view text) override;
    void RefreshCustomInfoList() override;
    void CustomInfoAdded(CDrawObj* object) override;
    void SetSelectionSource(CPlennaProView* view, CObjectList* selection) override;
    void SyncListSelection() override;
    void SetListHold(int release) override;
    // The database program's conversation through the main frame.
    bool SendAccessCommand(CPoint mapPoint) override;
    bool NotifyAccessAction(std::string_view action, const CPoint* mapPoint) override;
    bool NotifyDatabase(std::string_view action, CPoint anchor, const std::string& title,
                        const CPoint* second) override;
    int GetGroupFilter() const override;
    void OnMapViewGone(CPlennaProView* view) override;
    // The application's current icon, font, size and colour.
    NewInfoDefaults GetNewInfoDefaults() const override;
    void ShowFigureToolBar(bool show) override;
    void ShowCustomInfoBar(bool show) override;
    CRect FigureToolBarButton(int index) const override;
    // The markers and, when the frame shows tracks, its moving objects.
    void DrawMovingObjects(CDC* dc, CPlennaProView* view) override;
    void ClearSearchMarker() override;
    void InvalidateMarkers(CPlennaProView* view) override;
    bool GetMarkupMarker(CPoint* position) const override;
    // The application's "compress".
    int GetSplitQuality() const override;
    void SetSplitQuality(int quality) override;
};

// The application object of PlennaSys: start-up in its fixed order, idle
// work (the map-folder watch), shutdown, and the program-wide settings that
// the map windows share.
class CPlennaSystemApp : public CWinApp {
public:
    CPlennaSystemApp();
    ~CPlennaSystemApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    bool OnIdle(long count) override;
    CDocument* OpenDocumentFile(const std::string& path) override;

    void OnAppAbout();
    void OnAutoScroll();
    // The group editor: on OK the objects follow deleted groups, the group
    // combos are refilled and every view repainted.
    void OnEditGroups();
    void OnUpdateAutoScroll(CCmdUI* cmdUI);
    void OnFilePrintSetup();

    // The words of the command line (the process's arguments unless set).
    void SetCommandLine(std::vector<std::string> args) { args_ = std::move(args); }
    // The program-wide tables (not owned; a missing one is skipped). The
    // group table, the icon library and the program-wide objects are installed at construction.
    void SetIconLibrary(ProgramWideStore* store) { iconLibrary_ = store; }
    void SetGroupTable(ProgramWideStore* store) { groupTable_ = store; }
    void SetProgramWideObjects(ProgramWideStore* store) { objects_ = store; }

    CMainFrame* MainFrame() const;
    // Shutdown: the profile's changes are held from Begin on and written in
    // one rewrite by Flush (false when that write failed).
    void BeginShutdownWrites();
    bool FlushShutdownWrites();
    // The registry profile's file ("" before the start).
    std::string ProfilePath() const;
    CStyleTable* StyleTable() const { return styleTable_.get(); }
    CSplashDlg* Splash() const { return splash_.get(); }
    // The path of a file under the program folder (found without regard to case).
    std::string ProgramFile(const std::string& relative) const;
    // The icon library's file for the edition and its count of standard icons.
    std::string IconLibraryFile() const;
    int StandardIconCount() const { return m_nEdition == 2 ? 45 : 18; }

    // Settings read by the other parts of the program.
    int m_nCachePages = 10;  // "IMCACHE=", -1 for "MAX"
    int m_bExtMapDraw = 0;
    int m_nEdition = 0;      // 0 standard, 1 "HALVERIN", 2 "VlUtil"
    int m_bGpsUsable = 0;
    PrinterProfile m_printer;  // the margins; the setup goes to m_printerSettings
    int m_nLinePickerRow = 0;  // the pen of new figures is the host's
    int m_nCurrentIcon = 0;
    LOGFONT m_defaultFont{};  // of new custom information; empty until a face is found
    int m_nTextSize = 120;    // 1/10 point
    COLORREF m_crTextColor = 0;
    std::string m_strProgramFolder;
    int m_nAutoScrollTick = 0;
    int m_nSplitQuality = kDefaultSplitQuality;  // "compress"
    std::vector<QCursor> m_cursors;              // resources 133, 134, 140, 139, 138, 137, 136, 135
    // Auto-scroll, link frames, the split-JPEG switch, "OpenMiximized" and
    // the remembered start document live with the settings the map windows read.
    CAppDocHost m_host;
    // Files the main frame could not write at its close, reported with the application's own.
    std::vector<std::string> m_failedFrameWrites;

private:
    void LoadProgramWideTables();
    void SaveProgramWideTables(std::vector<std::string>* failed);
    bool ShellCommand(class CAppCommandLineInfo& info);
    // True when the command line's document went to a running PlennaSys.
    bool HandDocumentToRunningProgram();
    void OpenHandedDocument(const std::string& path);
    void RegisterDesktopEntries();

    std::optional<std::vector<std::string>> args_;
    std::unique_ptr<Profile> profile_;
    CMapFolderWatch mapWatch_;
    std::unique_ptr<CStyleTable> styleTable_;
    std::unique_ptr<CSplashDlg> splash_;
    CShellOpenServer shellOpen_;
    // The group table and icon library stores installed by default.
    std::unique_ptr<ProgramWideStore> groupStore_;
    std::unique_ptr<ProgramWideStore> iconStore_;
    std::unique_ptr<ProgramWideStore> objectsStore_;
    ProgramWideStore* iconLibrary_ = nullptr;
    ProgramWideStore* groupTable_ = nullptr;
    ProgramWideStore* objects_ = nullptr;
};

// A damaged program-wide object file, set aside under the name aside ("" when
// it could not be moved), in a message (stop icon).
void ReportDamagedObjectsFile(const std::string& path, const std::string& aside);
// Files that could not be written at exit or on close, in one message (stop
// icon); nothing for none.
void ReportFailedWrites(const std::vector<std::string>& paths);

// The application object (nullptr when another application runs).
CPlennaSystemApp* ThePlennaApp();
