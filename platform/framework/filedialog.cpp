/*
 * Fills a file dialog request from the constructor's arguments, runs it through the UI services
 * and splits the chosen path into name, title and extension.
 */
#include "platform/framework/filedialog.h"

CFileDialog::CFileDialog(bool openFileDialog, std::string_view defaultExt, std::string_view fileName, unsigned flags,
                         std::string_view filter, CWnd*)
{
    m_ofn.open = openFileDialog;
    m_ofn.defaultExt = std::string(defaultExt);
    m_ofn.initialName = std::string(fileName);
    m_ofn.flags = flags;
    m_ofn.filter = std::string(filter);
}

int CFileDialog::DoModal()
{
    std::optional<std::string> chosen = TheUiServices().FileDialog(m_ofn);
    // On cancel path_ is left alone, so a path from an earlier DoModal call remains.
    if (!chosen)
        return IDCANCEL;
    path_ = *chosen;
    return IDOK;
}

std::string CFileDialog::GetFileName() const
{
    // Only '/' separates folders here: "a/b/c.txt" gives "c.txt".
    const size_t slash = path_.rfind('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string CFileDialog::GetFileTitle() const
{
    const std::string name = GetFileName();
    const size_t dot = name.rfind('.');
    // The last dot counts, so "a.tar.gz" has the title "a.tar" and the extension "gz". A leading
    // dot starts no extension: ".profile" is all title.
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string CFileDialog::GetFileExt() const
{
    const std::string name = GetFileName();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}
