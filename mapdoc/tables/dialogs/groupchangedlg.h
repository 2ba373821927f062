#pragma once
#include "platform/framework/dialog.h"

class CGroup;

constexpr unsigned IDD_GROUP_CHANGE = 285;
constexpr unsigned IDC_GROUP_COMBO = 1182;

// Chooses the group that selected information moves to: the combo lists
// entries 1 to the last (index = group number) with the current group
// selected; after OK m_nResult is the chosen entry (group number + 1).
class CGroupChangeDlg : public CDialog {
public:
    CGroupChangeDlg(const CGroup& table, CWnd* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nResult = 0;

protected:
    void CreateControls() override;

private:
    const CGroup& table_;
};
