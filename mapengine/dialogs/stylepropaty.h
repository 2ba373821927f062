#pragma once
#include <memory>

#include "mapengine/styleentry.h"
#include "mapengine/styletable.h"
#include "platform/draw/bitmap.h"
#include "platform/framework/propertypage.h"

// The display page "表示" of the map property sheet (vector maps): a working
// copy of the style table's entries (colours, font, size, the size-adjust and
// background flags, the display levels), written back to the style table on OK.
class CStylePropaty : public CPropertyPage {
public:
    enum {
        IDD = 151,
        IDC_ITEM = 1037,
        IDC_FONT = 1040,
        IDC_LEVEL_FROM_SPIN = 1042,
        IDC_LEVEL_FROM = 1043,
        IDC_LEVEL_TO = 1044,
        IDC_LEVEL_TO_SPIN = 1045,
        IDC_COLOR = 1047,
        IDC_BACK_COLOR = 1048,
        IDC_SIZE = 1051,
        IDC_SIZE_ADJUST = 1052,
        IDC_PAINT_BACK = 1054,
    };
    static constexpr int kListedEntries = 21;  // areas and lines 0-15, texts 16-20

    CStylePropaty();

    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The entry of the item list's selection, -1 when none.
    int GetSelectedEntry() const;

    bool m_bChanged = false;
    int m_nCurrent = 0;
    bool m_bSizeAdjust = false;
    bool m_bPaintBack = false;
    int m_nLevelFrom = 1;  // display level + 1
    int m_nLevelTo = 1;
    MapStyleEntry m_entries[CStyleTable::kEntryCount];

protected:
    void CreateControls() override;

private:
    void OnSelchangeItem();
    void OnColor();
    void OnBackColor();
    void ChooseColor(unsigned button, COLORREF* color);
    void OnSelchangeFont();
    void OnSelchangeSize();
    void OnSizeAdjust();
    void OnPaintBack();
    void OnChangeLevelFrom();
    void OnChangeLevelTo();
    void ShowSwatch(unsigned button, COLORREF color, std::unique_ptr<CBitmap>* owned);
    void SetLevelQuietly(unsigned control, int value);
    MapStyleEntry* Selected();

    bool m_bInitialised = false;
    std::unique_ptr<CBitmap> m_colorSwatch;
    std::unique_ptr<CBitmap> m_backSwatch;
};
