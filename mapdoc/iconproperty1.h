#pragma once
#include <string>

#include "platform/framework/propertypage.h"

class CIconObj;

// The page "一般": icon number, title, group, text, the related file with its
// run button and the double-click check. With several icons only the icon
// number, the group and the check can be changed.
class CIconProperty1 : public CPropertyPage {
public:
    enum {
        IDD = 107,
        IDC_SPIN = 1124,
        IDC_TEXT = 1128,
        IDC_FILE = 1130,
        IDC_ICON_NUMBER = 1146,
        IDC_TITLE = 1147,
        IDC_GROUP = 1148,
        IDC_PICTURE = 1149,
        IDC_RUN = 1150,
        IDC_OPEN_DIRECT = 1304,
        IDC_CLEAR_FILE = 1330,
        IDC_BROWSE_FILE = 1331,
    };

    CIconProperty1();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A file dropped on the sheet (native path): the related file, and the
    // title when it is empty.
    void DropRelatedFile(const std::string& path);

    CIconObj* m_pIcon = nullptr;  // the sheet's working copy
    bool m_bModified = false;
    bool m_bMultiple = false;

    int m_nIcon = 0;
    std::string m_strTitle;  // CP932
    std::string m_strText;
    std::string m_strFile;
    bool m_bOpenDirect = false;

protected:
    void CreateControls() override;

private:
    void ShowIcon(int number);
    void OnChangeSpin();
    void OnChangeIconNumber();
    void OnChangeFile();
    void OnRun();
    void OnClearFile();
    void OnBrowseFile();
    void EnableRun();
};
