#pragma once
#include <string>

#include "platform/framework/dialog.h"

// Asks for a data file that could not be found: insert the CD and press OK,
// or choose where the file is ("場所指定する(&R)"). Texts CP932, paths native.
class CFileSearchDlg : public CDialog {
public:
    enum { IDD = 287, IDC_LOCATION = 1183, IDC_BROWSE = 1001 };

    explicit CFileSearchDlg(CWnd* parent = nullptr);

    // The searched path (the location starts as it), the default extension
    // without its dot and the file-dialog filter.
    void SetSearch(const std::string& path, const std::string& defaultExt, const std::string& filter);
    const std::string& GetLocation() const { return m_strLocation; }
    // 1 after OK, 0 after a location was chosen, -1 before either.
    int IsRetry() const { return m_nRetry; }

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

protected:
    void CreateControls() override;

private:
    void OnBrowse();

    std::string m_strPath;
    std::string m_strDefaultExt;
    std::string m_strFilter;
    std::string m_strLocation;
    int m_nRetry = -1;
};
