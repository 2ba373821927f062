#pragma once
#include "platform/framework/dialog.h"

// "ﾊﾞｰｼﾞｮﾝ情報(Tessari)": the program icon and its version.
class CInstallerAboutDlg : public CDialog {
public:
    explicit CInstallerAboutDlg(CWnd* parent = nullptr) : CDialog(parent) {}

protected:
    void CreateControls() override;
};
