#pragma once
#include <string>

class CDialog;

// Dialog data exchange: one call moves a member to its control or back.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // Remembers the control that a failure puts the focus on.
    void PrepareCtrl(unsigned id) { m_idLastControl = id; }
    // Ends the exchange: the focus goes to the last control, UpdateData
    // returns false. The message has been shown already.
    [[noreturn]] void Fail();

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    unsigned m_idLastControl = 0;
};

// Text (CP932) of an edit, combo box edit, label or button.
void DDX_Text(CDataExchange* pDX, unsigned id, std::string& value);
// Numbers in an edit or spin box; anything else than a number with surrounding spaces is
// refused with the class library's message.
void DDX_Text(CDataExchange* pDX, unsigned id, int& value);
void DDX_Text(CDataExchange* pDX, unsigned id, unsigned& value);
void DDX_Text(CDataExchange* pDX, unsigned id, double& value);
// 0 unchecked, 1 checked, 2 indeterminate.
void DDX_Check(CDataExchange* pDX, unsigned id, int& value);
void DDX_Check(CDataExchange* pDX, unsigned id, bool& value);
// The index of the checked radio among the consecutive radio controls that
// start at firstId; -1 when none is checked.
void DDX_Radio(CDataExchange* pDX, unsigned firstId, int& value);
// Combo box: index of the selection (-1 none), or the text of the selection
// (an editable combo: its edit text); DDX_CBString selects by prefix,
// DDX_CBStringExact by the whole text, both without regard to case.
void DDX_CBIndex(CDataExchange* pDX, unsigned id, int& index);
void DDX_CBString(CDataExchange* pDX, unsigned id, std::string& value);
void DDX_CBStringExact(CDataExchange* pDX, unsigned id, std::string& value);
// List box: index of the current item (-1 none), or its text.
void DDX_LBIndex(CDataExchange* pDX, unsigned id, int& index);
void DDX_LBString(CDataExchange* pDX, unsigned id, std::string& value);

// Range checks after the exchange of the field they follow; only when saving.
// The message is "%1 から %2 までの整数を入力してください。" (numbers for doubles).
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* pDX, unsigned value, unsigned minValue, unsigned maxValue);
void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue);

// The class library's messages of data exchange (CP932).
std::string DdxRangeMessage(const std::string& minText, const std::string& maxText, bool integer);
