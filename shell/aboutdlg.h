#pragma once
#include <string>

#include "platform/framework/dialog.h"

class CPlennaSystemApp;

constexpr unsigned IDC_ABOUT_ICON = 1342;
constexpr unsigned IDC_ABOUT_MAKER = 1204;
constexpr unsigned IDC_ABOUT_VERSION = 1203;
constexpr unsigned IDC_ABOUT_EXTENSION = 1338;
constexpr unsigned IDC_ABOUT_CACHE = 1339;

// The About box of template 100, "ﾊﾞｰｼﾞｮﾝ情報": the version, the extensions
// in force and the image cache that memory allows.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent = nullptr) : CDialog(parent) {}
    // The four lines from the application's settings and the free memory.
    void Fill(const CPlennaSystemApp& app);
    void Fill(const CPlennaSystemApp& app, unsigned long long availableBytes);

    std::string m_strMaker;      // CP932
    std::string m_strVersion;
    std::string m_strExtension;
    std::string m_strCache;

protected:
    void CreateControls() override;
    void DoDataExchange(CDataExchange* pDX) override;
};
