#pragma once
#include "platform/ui/desktopopen.h"
#include "platform/ui/printinfo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Message-box styles and results, with the class library's values.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_TYPEMASK = 0x0F;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// File-dialog flags the programs pass; the others have no meaning here.
constexpr unsigned OFN_READONLY = 0x00000001;
constexpr unsigned OFN_OVERWRITEPROMPT = 0x00000002;
constexpr unsigned OFN_HIDEREADONLY = 0x00000004;
constexpr unsigned OFN_NOCHANGEDIR = 0x00000008;
constexpr unsigned OFN_PATHMUSTEXIST = 0x00000800;
constexpr unsigned OFN_FILEMUSTEXIST = 0x00001000;
constexpr unsigned OFN_LONGNAMES = 0x00200000;

// The buttons of a message-box style, in order, and the result a plain
// Enter gives (its default button).
int MessageBoxButtonCount(unsigned type);
int MessageBoxButton(unsigned type, int index);
int MessageBoxDefaultResult(unsigned type);

struct FileDialogRequest {
    bool open = true;             // open, else save as
    std::string title;            // CP932; empty: the dialog's own
    std::string defaultExt;       // without the dot, appended to a bare name
    std::string initialName;      // native path or bare name
    std::string filter;           // CP932, "desc|*.a;*.b|desc|*.*||"
    unsigned flags = 0;           // OFN_*
    int filterIndex = 1;          // 1-based, as the class library counts
};

// A modeless progress window; closes when destroyed.
class ProgressWindow {
public:
    virtual ~ProgressWindow() = default;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void SetText(std::string_view text) = 0;  // CP932
};

// Every message box, file dialog, wait cursor and progress window goes
// through the installed services, so that tests can see and answer them.
// No modal box is opened while a paint runs: a message box asked for then
// is queued and shown after the paint, and the caller gets its default result.
class UiServices {
public:
    virtual ~UiServices() = default;

    // text and caption in CP932; an empty caption is the application's name.
    int MessageBox(std::string_view text, std::string_view caption, unsigned type);
    // The chosen native path, or nothing on cancel.
    std::optional<std::string> FileDialog(const FileDialogRequest& request);
    // The system colour dialog from an initial COLORREF (0x00BBGGRR): the
    // chosen colour, or nothing on cancel.
    std::optional<uint32_t> ColorDialog(uint32_t initial);
    void BeginWaitCursor();
    void EndWaitCursor();
    int WaitCursorDepth() const { return waitDepth_; }
    std::unique_ptr<ProgressWindow> OpenProgress(std::string_view caption);

    // Printing: whether any printer is installed; the print dialog (not for
    // a direct job), which gives the device to print on or nothing; the print
    // setup dialog (false on cancel); a preview window showing what render
    // paints. Titles CP932.
    bool HasPrinter();
    std::unique_ptr<QPagedPaintDevice> OpenPrinter(const PrinterSettings& settings, const CPrintInfo& info,
                                                   std::string_view title);
    // With margins, the dialog shows and returns them too.
    bool PrintSetup(PrinterSettings* settings, PageMargins* margins = nullptr);
    void PrintPreview(const PrinterSettings& settings, std::string_view title,
                      const std::function<void(QPagedPaintDevice*)>& render);
    // Opens a file or an address on the desktop (desktopopen.h); false when
    // nothing could open it. Callers refuse files that would run first.
    bool OpenWithDesktop(const DesktopOpenRequest& request) { return LaunchDesktop(request); }

protected:
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) = 0;
    virtual std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<uint32_t> ShowColorDialog(uint32_t) { return std::nullopt; }
    virtual void SetWaitCursor(bool on) = 0;
    virtual std::unique_ptr<ProgressWindow> CreateProgress(const std::string& caption) = 0;
    virtual bool PrinterInstalled() = 0;
    virtual std::unique_ptr<QPagedPaintDevice> ShowPrintDialog(const PrinterSettings& settings, const CPrintInfo& info,
                                                               const std::string& title) = 0;
    virtual bool ShowPrintSetup(PrinterSettings* settings, PageMargins* margins) = 0;
    virtual void ShowPrintPreview(const PrinterSettings& settings, const std::string& title,
                                  const std::function<void(QPagedPaintDevice*)>& render) = 0;
    virtual bool LaunchDesktop(const DesktopOpenRequest&) { return false; }

private:
    int waitDepth_ = 0;
};

// The installed services, else the default ones: the Qt ones once an
// application exists (the framework sets them), before that headless ones
// that show nothing, write message boxes to stderr and give each its default
// result.
UiServices& TheUiServices();
// Installs services (not owned); nullptr restores the default ones.
void SetUiServices(UiServices* services);
// Sets the default services (not owned); nullptr restores the headless ones.
void SetDefaultUiServices(UiServices* services);
// The caption of message boxes that name none (the application sets it).
void SetMessageBoxCaption(std::string_view cp932);
const std::string& MessageBoxCaption();

class ScopedUiServices {
public:
    explicit ScopedUiServices(UiServices& services) { SetUiServices(&services); }
    ~ScopedUiServices() { SetUiServices(nullptr); }
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;
};

// Marks a paint in progress for the scope (the views' paint handlers use it).
class PaintScope {
public:
    PaintScope();
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    static bool InPaint();
};

// The class library's message box of the application.
int AfxMessageBox(std::string_view text, unsigned type = MB_OK);

// The wait cursor for one scope.
class CWaitCursor {
public:
    CWaitCursor() { TheUiServices().BeginWaitCursor(); }
    ~CWaitCursor() { TheUiServices().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore() {}
};
