#pragma once
#include "mapengine/dialogs/pickerpopup.h"

class CIconLib;

constexpr unsigned IDD_ICON_PICKER = 275;
constexpr unsigned IDC_ICON_PREVIEW = 1108;
constexpr unsigned IDC_ICON_PAGE_SPIN = 1164;

// The icon picker: twelve icons a page (cells 1088 to 1099, three columns by
// four rows), the chosen icon in the preview and the page spin below. The
// caller sets the library, the chosen number and m_anchorRect; after IDOK
// m_nChosen is the icon clicked. A click on an empty cell cancels.
class CIconPicker : public CPickerPopup {
public:
    explicit CIconPicker(CWnd* parent = nullptr);

    const CIconLib* m_pLibrary = nullptr;
    int m_nChosen = 0;
    int m_nPage = 0;

    bool OnInitDialog() override;
    void OnLButtonDown(unsigned flags, CPoint point) override;
    void OnRButtonDown(unsigned flags, CPoint point) override;
    // The cell under the mouse, 0 to 11.
    int CellUnderMouse() const { return static_cast<int>(m_currentCell - kFirstCell); }
    void SetPage(int page);

protected:
    void CreateControls() override;
    bool IsPassThrough(CPoint point) const override;
    void DrawCell(CDC& dc, unsigned id, const CRect& rect) override;
    void OnPaint(CDC& dc) override;

private:
    void DrawIconCell(CDC& dc, int number, const CRect& rect, bool framed);
    int Count() const;
};
