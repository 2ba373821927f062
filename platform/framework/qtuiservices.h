/*
 * Declares the overrides through which UiServices reaches Qt; they are protected, so outside code
 * enters by the base class. The class adds no data members: the progress window and the print
 * device, which outlive the call that makes them, pass to the caller in a unique_ptr.
 */
#pragma once
#include "platform/ui/uiservices.h"

// The real UI services: QMessageBox, QFileDialog, the override cursor and
// QProgressDialog, with Japanese button texts.
class QtUiServices : public UiServices {
protected:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
    std::optional<uint32_t> ShowColorDialog(uint32_t initial) override;
    void SetWaitCursor(bool on) override;
    std::unique_ptr<ProgressWindow> CreateProgress(const std::string& caption) override;
    bool PrinterInstalled() override;
    std::unique_ptr<QPagedPaintDevice> ShowPrintDialog(const PrinterSettings& settings, const CPrintInfo& info,
                                                       const std::string& title) override;
    // With null margins only the settings are written back.
    bool ShowPrintSetup(PrinterSettings* settings, PageMargins* margins) override;
    void ShowPrintPreview(const PrinterSettings& settings, const std::string& title,
                          const std::function<void(QPagedPaintDevice*)>& render) override;
    bool LaunchDesktop(const DesktopOpenRequest& request) override;
};
