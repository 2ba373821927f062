/*
 * Sends user interaction through one replaceable UiServices object: the public calls handle the
 * paint, caption and nesting rules, then hand over to a protected virtual that does the showing.
 * TheUiServices picks the object afresh at each call: the installed one, else the default one,
 * else a headless fallback. PaintScope keeps a nesting counter that the modal calls consult;
 * during a paint a message box is put off through PostCall, while the dialogs return at once as if
 * cancelled. The pointers, the counter and the caption are process-wide and unlocked, so calls
 * must not come from several threads at once.
 */
#include "platform/ui/uiservices.h"

#include "platform/base/postcall.h"
#include "platform/text/cp932.h"

#include <QPagedPaintDevice>
#include <cstdio>

namespace {

class SilentProgress : public ProgressWindow {
public:
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    void SetText(std::string_view) override {}
};

// What programs without windows get: nothing is shown or asked.
class HeadlessUiServices : public UiServices {
protected:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) override
    {
        std::fprintf(stderr, "%s: %s\n", Cp932ToUtf8(caption).c_str(), Cp932ToUtf8(text).c_str());
        return MessageBoxDefaultResult(type);
    }
    std::optional<std::string> ShowFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void SetWaitCursor(bool) override {}
    std::unique_ptr<ProgressWindow> CreateProgress(const std::string&) override
    {
        return std::make_unique<SilentProgress>();
    }
    bool PrinterInstalled() override { return false; }
    std::unique_ptr<QPagedPaintDevice> ShowPrintDialog(const PrinterSettings&, const CPrintInfo&,
                                                       const std::string&) override
    {
        return nullptr;
    }
    bool ShowPrintSetup(PrinterSettings*) override { return false; }
    void ShowPrintPreview(const PrinterSettings&, const std::string&,
                          const std::function<void(QPagedPaintDevice*)>&) override
    {
    }
};

UiServices* g_installed = nullptr;
UiServices* g_default = nullptr;
int g_paintDepth = 0;

// A function-local static is built on first use, so the caption is usable even from another file's
// static initialisers.
std::string& Caption()
{
    static std::string caption;
    return caption;
}

// Slots at or beyond count hold 0, which is no button's result.
struct ButtonRow {
    int count;
    int buttons[3];
};

ButtonRow RowOf(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {2, {IDOK, IDCANCEL, 0}};
    case MB_ABORTRETRYIGNORE: return {3, {IDABORT, IDRETRY, IDIGNORE}};
    case MB_YESNOCANCEL: return {3, {IDYES, IDNO, IDCANCEL}};
    case MB_YESNO: return {2, {IDYES, IDNO, 0}};
    case MB_RETRYCANCEL: return {2, {IDRETRY, IDCANCEL, 0}};
    // MB_OK and unknown types land here, so count is at least 1 and buttons[0] is valid for any
    // input.
    default: return {1, {IDOK, 0, 0}};
    }
}

}  // namespace

int MessageBoxButtonCount(unsigned type) { return RowOf(type).count; }

int MessageBoxButton(unsigned type, int index)
{
    const ButtonRow row = RowOf(type);
    return index >= 0 && index < row.count ? row.buttons[index] : 0;
}

int MessageBoxDefaultResult(unsigned type)
{
    const ButtonRow row = RowOf(type);
    // The default button is held in bits 8 to 11: MB_YESNO | MB_DEFBUTTON2 gives index 1 and so
    // IDNO. An index past the row, as in MB_OKCANCEL | MB_DEFBUTTON3, falls back to the first
    // button, here IDOK.
    const int index = static_cast<int>((type & MB_DEFMASK) >> 8);
    return row.buttons[index < row.count ? index : 0];
}

int UiServices::MessageBox(std::string_view text, std::string_view caption, unsigned type)
{
    std::string t(text);
    std::string c = caption.empty() ? Caption() : std::string(caption);
    if (PaintScope::InPaint()) {
        // The lambda owns copies of the strings, because the caller's views may be gone when it
        // runs. It looks the services up again instead of keeping this, so the box goes to
        // whichever are in force by then; the button pressed there is discarded.
        PostCall([t, c, type] { TheUiServices().ShowMessageBox(t, c, type); });
        return MessageBoxDefaultResult(type);
    }
    return ShowMessageBox(t, c, type);
}

std::optional<std::string> UiServices::FileDialog(const FileDialogRequest& request)
{
    if (PaintScope::InPaint())
        return std::nullopt;
    return ShowFileDialog(request);
}

std::optional<uint32_t> UiServices::ColorDialog(uint32_t initial)
{
    if (PaintScope::InPaint())
        return std::nullopt;
    return ShowColorDialog(initial);
}

void UiServices::BeginWaitCursor()
{
    // Only the outermost Begin and its matching End touch the cursor; nested pairs just count.
    if (waitDepth_++ == 0)
        SetWaitCursor(true);
}

void UiServices::EndWaitCursor()
{
    // A surplus End is ignored, so the depth cannot go below zero and spoil the next Begin.
    if (waitDepth_ == 0)
        return;
    if (--waitDepth_ == 0)
        SetWaitCursor(false);
}

std::unique_ptr<ProgressWindow> UiServices::OpenProgress(std::string_view caption)
{
    return CreateProgress(std::string(caption));
}

bool UiServices::HasPrinter() { return PrinterInstalled(); }

std::unique_ptr<QPagedPaintDevice> UiServices::OpenPrinter(const PrinterSettings& settings, const CPrintInfo& info,
                                                           std::string_view title)
{
    // The paint test comes first, so the printer query is not made during a paint.
    if (PaintScope::InPaint() || !PrinterInstalled())
        return nullptr;
    return ShowPrintDialog(settings, info, std::string(title));
}

bool UiServices::PrintSetup(PrinterSettings* settings)
{
    if (PaintScope::InPaint())
        return false;
    return ShowPrintSetup(settings);
}

void UiServices::PrintPreview(const PrinterSettings& settings, std::string_view title,
                              const std::function<void(QPagedPaintDevice*)>& render)
{
    // Unlike a message box, a preview asked for during a paint is dropped, and render is not
    // called.
    if (!PaintScope::InPaint())
        ShowPrintPreview(settings, std::string(title), render);
}

UiServices& TheUiServices()
{
    if (g_installed)
        return *g_installed;
    if (g_default)
        return *g_default;
    static HeadlessUiServices headless;
    return headless;
}

void SetUiServices(UiServices* services) { g_installed = services; }
void SetDefaultUiServices(UiServices* services) { g_default = services; }

void SetMessageBoxCaption(std::string_view cp932) { Caption() = std::string(cp932); }
const std::string& MessageBoxCaption() { return Caption(); }

// A counter and not a flag: when a nested paint ends, the outer one still counts as running.
PaintScope::PaintScope() { ++g_paintDepth; }
PaintScope::~PaintScope() { --g_paintDepth; }
bool PaintScope::InPaint() { return g_paintDepth > 0; }

int AfxMessageBox(std::string_view text, unsigned type) { return TheUiServices().MessageBox(text, {}, type); }
