#pragma once
#include "mapengine/dialogs/pickerpopup.h"
#include "platform/draw/colorref.h"

constexpr unsigned IDC_COLOR_OTHER = 1087;
constexpr unsigned IDC_COLOR_CUSTOM = 1108;

// The colour popup: twenty fixed colours (cells 1088 to 1107, four columns
// by five rows) and the custom colour (cell 1108) beside "その他(&O)...".
class CColorPopup : public CPickerPopup {
public:
    explicit CColorPopup(CWnd* parent = nullptr);

    void SetColor(COLORREF color) { m_customColor = color; }
    // After IDOK: the chosen cell's colour, or the custom colour.
    COLORREF GetColor() const;

    COLORREF m_customColor = 0;
    static const COLORREF m_palette[20];

protected:
    void CreateControls() override;
    bool IsPassThrough(CPoint point) const override;
    void DrawCell(CDC& dc, unsigned id, const CRect& rect) override;

private:
    void OnOther();
};
