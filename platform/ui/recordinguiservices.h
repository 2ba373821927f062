#pragma once
#include "platform/ui/uiservices.h"

#include <deque>
#include <string>
#include <vector>

// UI services for tests: every request is logged, and answers are taken from
// queues the test fills. An unanswered message box gives its default button;
// an unanswered file dialog is cancelled.
class RecordingUiServices : public UiServices {
public:
    struct MessageRecord {
        std::string text;     // CP932
        std::string caption;  // CP932
        unsigned type;
        int result;
    };
    struct ProgressRecord {
        std::string caption;
        std::string text;
        int lower = 0;
        int upper = 100;
        int pos = 0;
        int steps = 0;  // SetPos calls
        bool open = true;
    };

    // A finished print job or preview: its pages as PDF bytes.
    struct PrintRecord {
        std::string title;
        bool direct = false;
        bool preview = false;
        PrinterSettings settings;
        int pages = 0;
        std::string pdf;
    };

    void AnswerMessageBox(int result) { messageAnswers_.push_back(result); }
    // false cancels the next print dialog; unanswered ones print.
    void AnswerPrintDialog(bool print) { printAnswers_.push_back(print); }
    // The next setup dialog's answer: nothing cancels it; margins, when
    // given, are what the user entered.
    void AnswerPrintSetup(std::optional<PrinterSettings> settings, std::optional<PageMargins> margins = {})
    {
        setupAnswers_.push_back({settings, margins});
    }
    // The margins each setup dialog was filled with (none: shown without).
    std::vector<std::optional<PageMargins>> setupMarginsShown;
    bool printerInstalled = true;
    int printDialogs = 0;
    std::vector<PrintRecord> prints;
    void AnswerFileDialog(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }
    // Colour dialogs: the initial colours asked with; unanswered ones are cancelled.
    void AnswerColorDialog(std::optional<uint32_t> color) { colorAnswers_.push_back(color); }
    std::vector<uint32_t> colorDialogs;

    // Desktop opens asked for; each succeeds unless an answer says otherwise.
    void AnswerDesktopOpen(bool opened) { desktopAnswers_.push_back(opened); }
    std::vector<DesktopOpenRequest> desktopOpens;

    std::vector<MessageRecord> messages;
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<ProgressRecord> progress;
    int waitCursorShows = 0;  // times the cursor became a wait cursor
    bool waitCursorOn = false;

protected:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
    std::optional<uint32_t> ShowColorDialog(uint32_t initial) override;
    void SetWaitCursor(bool on) override;
    std::unique_ptr<ProgressWindow> CreateProgress(const std::string& caption) override;
    bool PrinterInstalled() override { return printerInstalled; }
    std::unique_ptr<QPagedPaintDevice> ShowPrintDialog(const PrinterSettings& settings, const CPrintInfo& info,
                                                       const std::string& title) override;
    bool ShowPrintSetup(PrinterSettings* settings, PageMargins* margins) override;
    void ShowPrintPreview(const PrinterSettings& settings, const std::string& title,
                          const std::function<void(QPagedPaintDevice*)>& render) override;
    bool LaunchDesktop(const DesktopOpenRequest& request) override;

private:
    std::deque<bool> desktopAnswers_;
    std::deque<bool> printAnswers_;
    struct SetupAnswer {
        std::optional<PrinterSettings> settings;
        std::optional<PageMargins> margins;
    };
    std::deque<SetupAnswer> setupAnswers_;
    std::deque<int> messageAnswers_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::deque<std::optional<uint32_t>> colorAnswers_;
};
