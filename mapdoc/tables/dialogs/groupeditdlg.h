#pragma once
#include <vector>

#include "platform/framework/dialog.h"

class CGroup;

constexpr unsigned IDD_GROUP_EDIT = 272;
constexpr unsigned IDC_GROUP_LIST = 1158;
constexpr unsigned IDC_GROUP_NAME = 1159;
constexpr unsigned IDC_GROUP_ADD = 1160;
constexpr unsigned IDC_GROUP_DELETE = 1161;
constexpr unsigned IDC_GROUP_UPDATE = 1162;
constexpr unsigned IDC_GROUP_SPIN = 1164;
constexpr unsigned IDC_GROUP_LEVEL = 1181;
constexpr unsigned IDC_GROUP_CAN_ADD = 1286;
constexpr unsigned IDC_GROUP_CAN_DELETE = 1288;
constexpr unsigned IDC_GROUP_CAN_MOVE = 1289;
constexpr unsigned IDC_GROUP_CAN_EDIT = 1290;
constexpr unsigned IDC_GROUP_CAN_SHOW = 1291;

// The group editor: renames, adds and deletes the groups (entries 2 onward)
// and sets their levels and flags on a working copy. OK rebuilds the table;
// Cancel leaves it. The objects' groups are the caller's: it gives their
// group numbers for the question on deleting a group that holds some, and
// after OK renumbers each object with RenumberedGroup (deleted groups become
// 0, those above a deleted one move down).
class CGroupEditDlg : public CDialog {
public:
    CGroupEditDlg(CGroup& table, CWnd* parent = nullptr);

    void SetObjectGroups(std::vector<int> groups) { objectGroups_ = std::move(groups); }
    // The number an object of group g has after the deletions of this run.
    int RenumberedGroup(int group) const;
    bool DeletedAny() const { return !deleted_.empty(); }

    bool OnInitDialog() override;
    void OnOK() override;

    int m_nSelected = -1;

protected:
    void CreateControls() override;

private:
    void FillList();
    // Writes the controls back to the selected item; false (message shown,
    // item reselected) for an empty or duplicate name.
    bool Commit();
    void LoadSelected();
    void EnableControls();
    bool NameTaken(const QString& name, int except) const;
    void SelectRow(int row);
    int Value() const;

    void OnSelChange();
    void OnNameChange();
    void OnAdd();
    void OnDelete();
    void OnUpdate();
    void OnLevelChange();

    CGroup& table_;
    std::vector<int> objectGroups_;
    std::vector<int> deleted_;  // group numbers, each in the numbering of its time
    bool changed_ = false;
    bool loading_ = false;
};
