#pragma once
#include "platform/framework/cmdtarget.h"

#include <map>
#include <memory>

#include "platform/persist/profilestore.h"
#include "platform/ui/printinfo.h"
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CCommandLineInfo;
class CDocTemplate;
class CRecentFileList;
class CDocument;
class CWnd;
class CFrameWnd;
class QTimer;
class QObject;

// The application object. One exists at a time; the framework finds it
// through AfxGetApp. Run: InitInstance, the event loop with idle work, then
// ExitInstance.
class CWinApp : public CCmdTarget {
public:
    // appName: CP932, the caption of message boxes and the profile's name.
    explicit CWinApp(std::string_view appName = {});
    ~CWinApp() override;

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance();
    // Idle work while the event loop has nothing to do; count starts at 0
    // after each burst of events. Return true to be called again (count + 1).
    // The base updates the main window's tool bars, status bar and
    // accelerators at count 0.
    virtual bool OnIdle(long count);
    // InitInstance; when it succeeds the event loop until the main window
    // closes; then ExitInstance, whose result is returned.
    int Run();
    // Idle work now, as if the loop had gone idle (tests, and the end of a
    // modal loop).
    void RunIdle();

    // Documents.
    void AddDocTemplate(std::unique_ptr<CDocTemplate> tmpl);
    const std::vector<std::unique_ptr<CDocTemplate>>& DocTemplates() const { return templates_; }
    // Opens a native path through the templates; an open document of that
    // path is activated and returned, not opened twice. nullptr on failure.
    virtual CDocument* OpenDocumentFile(const std::string& path);
    // Every open document of every template.
    std::vector<CDocument*> Documents() const;
    // Asks every document to save (SaveModified); false when one refused.
    bool SaveAllModified();
    void CloseAllDocuments(bool endSession);
    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();

    // The program's arguments (after its name) through info's ParseParam.
    void ParseCommandLine(CCommandLineInfo& info);
    void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::string>& args);
    // Carries the shell command out: a new document, or the named one opened
    // (printing and DDE requests open it too); false when that failed.
    bool ProcessShellCommand(CCommandLineInfo& info);
    void Enable3dControls() {}

    // The profile: the store the program gives (registry profile or INI
    // file; not owned), else values kept in memory. Texts are in the store's
    // own encoding.
    void SetProfileStore(ProfileStore* store) { store_ = store; }
    ProfileStore* GetProfileStore() const { return store_; }
    void SetRegistryKey(std::string_view company) { m_strRegistryKey = std::string(company); }
    virtual int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue);
    virtual std::string GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view defaultValue = {});
    virtual bool WriteProfileInt(std::string_view section, std::string_view entry, int value);
    virtual bool WriteProfileString(std::string_view section, std::string_view entry, std::string_view value);

    // The recent-file list ("Recent File List", "File1".. in the profile).
    void LoadStdProfileSettings(int maxRecentFiles = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const std::string& path);
    // The menu item ID_FILE_MRU_FILE1 stands for the list: it shows the first
    // entry and the others follow it ("&1 path", ...); greyed when empty.
    void UpdateRecentFileMenu(CCmdUI* cmdUI);
    CRecentFileList* RecentFileList() const { return recent_.get(); }

    void BeginWaitCursor();
    void EndWaitCursor();

    // The application's printer: its setup, false from the defaults when no
    // printer is installed; ID_FILE_PRINT_SETUP runs the setup dialog.
    bool GetPrinterDeviceDefaults(PrinterSettings* settings) const;
    void OnFilePrintSetup();
    PrinterSettings m_printerSettings;

    std::string m_pszAppName;      // CP932
    std::string m_strRegistryKey;  // CP932
    CWnd* m_pMainWnd = nullptr;    // not owned unless given to SetMainWnd
    int m_nCmdShow = 1;            // how the program was asked to show (SW_SHOWNORMAL)
    void SetMainWnd(std::unique_ptr<CWnd> wnd);
    // Called when the main window is destroyed: the loop ends.
    void OnMainWndDestroyed(CWnd* wnd);

private:
    void ScheduleIdle();
    std::vector<std::unique_ptr<CDocTemplate>> templates_;
    std::map<std::pair<std::string, std::string>, std::string> profile_;
    ProfileStore* store_ = nullptr;
    std::unique_ptr<CRecentFileList> recent_;
    std::unique_ptr<CWnd> ownedMain_;
    QTimer* idleTimer_ = nullptr;
    QObject* idleWatch_ = nullptr;
    long idleCount_ = 0;
    bool inIdle_ = false;
    bool running_ = false;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
