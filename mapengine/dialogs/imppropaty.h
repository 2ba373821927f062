#pragma once
#include <string>

#include "platform/framework/propertypage.h"

class CMapPropertyHost;
class QListWidget;

// The link page "ﾘﾝｸ" of the map property sheet: the map documents this one
// links to. Adding and deleting act at once and turn the sheet's Cancel into Close.
class CImpPropaty : public CPropertyPage {
public:
    enum {
        IDD = 148,
        IDC_BROWSE = 1001,
        IDC_LINKS = 1027,
        IDC_PATH = 1028,
        IDC_DELETE = 1031,
        IDC_OPEN = 1032,
        IDC_ADD = 1034,
    };

    CImpPropaty();

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool m_bChanged = false;
    CMapPropertyHost* m_pHost = nullptr;
    std::string m_strPath;  // CP932, as the field shows it

protected:
    void CreateControls() override;

private:
    void OnBrowse();
    void OnAdd();
    void OnDelete();
    void OnOpenLink();
    void OnSelchangeLinkList();
    void FillList();
    void EnableItemButtons(bool enable);

    QListWidget* m_list = nullptr;
};
