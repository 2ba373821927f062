#pragma once
#include <string>

#include "platform/framework/dialog.h"

// "ﾓﾃﾞﾑの設定": speed, initial command, pulse dialling, memory receive,
// hang-up by DTR and the retry limit of one port. Texts CP932.
class CModemSetDlg : public CDialog {
public:
    enum {
        IDD = 136,
        IDC_SPEED = 1050,
        IDC_INITIALCMD = 1051,
        IDC_PULSE = 1052,
        IDC_RECVMODE = 1053,
        IDC_OFFLINE = 1054,
        IDC_RETRY = 1055,
    };
    static constexpr int kSpeeds[] = {9600, 19200, 38400, 57600, 115200};

    explicit CModemSetDlg(CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    std::string caption;
    int speed = 38400;
    std::string initialCmd;
    int pulseDial = 0;
    int recvMode = 0;
    int offLineMethod = 0;
    int retry = 5;

protected:
    void CreateControls() override;
};
