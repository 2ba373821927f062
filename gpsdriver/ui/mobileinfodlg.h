#pragma once
#include <string>

#include "gpsdriver/mobilelist.h"
#include "platform/framework/dialog.h"

// The unit dialog "移動体情報(追加)" or "移動体情報(編集)": order, name, phone,
// a fixed call time and the no-polling flag. OK checks the fixed call time
// against the other units' before it renumbers anything.
class CMobileInfoDlg : public CDialog {
public:
    enum {
        IDD = 138,
        IDC_ORDER = 1030,
        IDC_NAME = 1031,
        IDC_PHONE = 1032,
        IDC_TIMED = 1033,
        IDC_HOUR = 1034,
        IDC_MINUTE = 1035,
        IDC_NOPOLLING = 1036,
    };

    // edited: the unit being edited, null when adding; word: the caption
    // word ("追加", "編集"), CP932.
    CMobileInfoDlg(CWnd* parent, CMobileList& list, CMobile* edited, std::string word);

    bool OnInitDialog() override;
    void OnOK() override;

    // Texts CP932.
    int order = 1;
    std::string name;
    std::string phone;
    int timed = 0;
    int hour = 0;
    int minute = 0;
    int noPolling = 0;

protected:
    void CreateControls() override;

private:
    void OnTimedChanged();
    void ReadControls();

    CMobileList& list_;
    CMobile* edited_;
    std::string word_;
};
