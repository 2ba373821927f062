#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gpsdriver/mobilerows.h"
#include "platform/framework/dialog.h"

class CGpsDriverDlg;
class CGpsDriverCore;
class QTreeWidget;

// The modeless list window "移動体管理表" of the driver's units: their rows,
// sort and context menu, the unit dialog, calls, the call schedule and the
// track logs.
class CMobileListDlg : public CDialog {
public:
    enum {
        IDD = 134,
        IDC_MOBILES = 1020,
        IDC_DISCONNECT = 1021,
        IDC_SCHEDULE = 1022,
        IDC_LOGREAD = 1023,
        IDC_LOGWRITE = 1024,
        IDC_CLOCK = 1025,
        ID_MOBILE_EDIT = 32771,
        ID_MOBILE_CALL = 32772,
        ID_MOBILE_CALLLAMP = 32773,
        ID_MOBILE_MOVETOLATEST = 32774,
    };
    static constexpr unsigned kClockTimer = 2;

    explicit CMobileListDlg(CGpsDriverDlg* main);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(unsigned id) override;
    void OnDestroy() override;

    // Rows: one per unit, item data the unit.
    void AppendRow(CMobile* unit);
    void Refill();
    CMobile* GetSelectedMobile() const;
    void SelectMobile(const CMobile* unit);
    void UnitRemoving(CMobile* unit);
    // The texts of every row in their order (tests, sorting).
    std::vector<MobileRow> Rows() const;

    void RecalcSchedule();
    void OnMobilePolled(CMobile* unit);

    // Commands.
    void OnColumnClick(int column);
    void OnEdit();
    void EditMobile(CMobile* unit);
    void OnAdd();
    void OnDelete();
    void OnCall();
    void OnCallWithLamp();
    void OnMoveToLatest();
    void OnForcedDisconnect();
    void OnSchedule();
    void OnLogRead();
    void OnLogWrite();

    // Which items of the context menu are enabled.
    struct MenuState {
        bool edit, call, callWithLamp, moveToLatest;
    };
    MenuState ContextMenuState() const;

    int baseCycle = 5;
    CMobile* scheduleStart = nullptr;

protected:
    void CreateControls() override;

private:
    void FillRow(int row, CMobile* unit);
    void ShowContextMenu();
    void UpdateClock();
    void WriteBaseCycle();
    CGpsDriverCore& Core() const;

    CGpsDriverDlg* main_;
    QTreeWidget* rows_ = nullptr;
    RowSort sort_;
};
