#pragma once
#include "platform/framework/dialog.h"

// "発信ｽｹｼﾞｭｰﾙ": the call interval of the schedule.
class CCallScheduleDlg : public CDialog {
public:
    enum { IDD = 140, IDC_INTERVAL = 1040 };

    explicit CCallScheduleDlg(CWnd* parent = nullptr);

    // Preselects the item of that many minutes (none when no item has them).
    void SelectInterval(int minutes);
    // The chosen item's minutes, 5 when none is chosen.
    int GetInterval() const { return interval_; }

    bool OnInitDialog() override;
    void OnOK() override;

    static constexpr int kMinutes[] = {0, 1, 2, 3, 5, 10, 15, 20, 30, 60};

protected:
    void CreateControls() override;

private:
    int selected_ = -1;
    int interval_ = 5;
};
