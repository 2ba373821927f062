#pragma once
#include <string>
#include <vector>

#include "platform/framework/dialog.h"

// "ｽﾃｰﾀｽﾒｯｾｰｼﾞの編集": the texts of status codes 1 to 6, one at a time, on a
// copy that OK gives back. Texts CP932.
class CStatusMessageDlg : public CDialog {
public:
    enum { IDD = 141, IDC_CODE = 1060, IDC_TEXT = 1061, IDC_PREV = 1062, IDC_NEXT = 1063 };

    explicit CStatusMessageDlg(CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnPrev();
    void OnNext();
    int Code() const { return code_; }

    std::vector<std::string> texts;  // codes 0 to 7

protected:
    void CreateControls() override;

private:
    void Keep();
    void Show();

    int code_ = 1;
};
