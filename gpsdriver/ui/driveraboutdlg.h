#pragma once
#include "platform/framework/dialog.h"

// "ﾊﾞｰｼﾞｮﾝ情報 Quorel": the program icon, its name and version.
class CDriverAboutDlg : public CDialog {
public:
    enum { IDD = 100 };
    explicit CDriverAboutDlg(CWnd* parent = nullptr) : CDialog(parent) {}

protected:
    void CreateControls() override;
};
