#pragma once
#include "platform/uiservices.h"

// The real UI services: QMessageBox, QFileDialog, the override cursor and
// QProgressDialog, with Japanese button texts.
class QtUiServices : public UiServices {
protected:
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) override;
    std::optional<std::string> ShowFileDialog(const FileDialogRequest& request) override;
    void SetWaitCursor(bool on) override;
    std::unique_ptr<ProgressWindow> CreateProgress(const std::string& caption) override;
};
