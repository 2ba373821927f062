#pragma once
#include "platform/ui/uiservices.h"

#include <string>
#include <string_view>

class CWnd;

// The class library's file dialog over the UI services. Texts CP932, paths native.
class CFileDialog {
public:
    CFileDialog(bool openFileDialog, std::string_view defaultExt = {}, std::string_view fileName = {},
                unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, std::string_view filter = {},
                CWnd* parent = nullptr);
    // IDOK with a path chosen, else IDCANCEL.
    int DoModal();
    // The chosen path; its file name; the name without extension; the
    // extension without the dot.
    std::string GetPathName() const { return path_; }
    std::string GetFileName() const;
    std::string GetFileTitle() const;
    std::string GetFileExt() const;

    FileDialogRequest m_ofn;

private:
    std::string path_;
};
