#pragma once
#include <string>

#include "platform/framework/dialog.h"

constexpr unsigned IDC_SPLASH_PICTURE_EDITION1 = 1295;  // bitmap 382
constexpr unsigned IDC_SPLASH_PICTURE_EDITION2 = 1294;  // bitmap 320
constexpr unsigned IDC_SPLASH_PICTURE_STANDARD = 1293;  // bitmap 146
constexpr unsigned IDC_SPLASH_TEXT = 1033;
constexpr unsigned IDC_SPLASH_FOCUS = 1180;

// The modeless splash window of template 143 (no caption): the picture of
// the edition and the version text, while the program starts.
class CSplashDlg : public CDialog {
public:
    CSplashDlg() = default;
    // Stores the edition and creates the window without a parent.
    bool Create(int edition);
    bool OnInitDialog() override;

    std::string m_strText;  // CP932
    int m_nEdition = 0;

protected:
    void CreateControls() override;

private:
    void PaintNow();
};
