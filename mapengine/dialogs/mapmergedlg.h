#pragma once
#include <string>

#include "platform/framework/dialog.h"

// "地図の統合": asks for the core file, the map document whose picture is
// joined into the current map. The path is native.
class CMapMergeDlg : public CDialog {
public:
    enum { IDD = 302, IDC_CORE_FILE = 1290, IDC_BROWSE = 1291 };

    explicit CMapMergeDlg(CWnd* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    std::string m_strCoreFile;

protected:
    void CreateControls() override;

private:
    void OnBrowse();
};
