#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/colorref.h"
#include "platform/draw/gdiicon.h"
#include "shell/gripbar.h"

class QAction;
class QComboBox;

constexpr unsigned ID_CUSTOMINFO_GROUP = 32865;
constexpr unsigned ID_CUSTOMINFO_ADD_ICON_FILE = 32867;
constexpr unsigned ID_CUSTOMINFO_FONT = 32868;
constexpr unsigned ID_CUSTOMINFO_SIZE = 32869;
constexpr unsigned ID_CUSTOMINFO_COLOR = 32870;
constexpr unsigned ID_CUSTOMINFO_ICON = 32873;
constexpr unsigned IDC_BAR_GROUP_COMBO = 42000;
constexpr unsigned IDC_BAR_FONT_COMBO = 42001;
constexpr unsigned IDC_BAR_SIZE_COMBO = 42002;

// The texts of the text-size menu (items 32874 to 32887).
extern const char* const kTextSizeTexts[14];
constexpr unsigned ID_TEXT_SIZE_FIRST = 32874;

// The popups of the group, font and size buttons. Their id ranges are
// capped so that they never reach each other or the combos' ids: faces
// 40000 to 40999, groups 41000 (the standard group) to 41999.
constexpr unsigned ID_FONT_MENU_FIRST = 40000, ID_FONT_MENU_LAST = 40999;
constexpr unsigned ID_GROUP_MENU_FIRST = 41000, ID_GROUP_MENU_LAST = 41999;
struct PopupItem {
    unsigned id;
    std::string text;  // CP932
    bool checked;
};
class CFontList;
class CGroup;
// "標準" and the groups after it; the radio mark on the current group.
std::vector<PopupItem> GroupMenuItems(const CGroup& table);
// The faces that are not empty and do not start with "@"; the mark on the default face.
std::vector<PopupItem> FontMenuItems(CFontList& fonts, const std::string& defaultFace);
// "6" to "36"; the mark on the default size, else on "10".
std::vector<PopupItem> SizeMenuItems(int textSize10);

// The custom-information tool bar: lying horizontally its group, font and
// size buttons are combo boxes (150, 150 and 50 pixels), standing vertically
// they are buttons again; its colour and icon buttons show the current text
// colour and icon.
class CCustomInfoBar : public CGripBar {
public:
    CCustomInfoBar();
    ~CCustomInfoBar() override;

    // Creates and fills the three combos and lays the bar out horizontally;
    // false when a combo cannot be made (the bar keeps its buttons).
    bool CreateCombos();
    void RefreshGroupCombo();
    void SetColorButton(COLORREF color);
    void UpdateColorButton() { SetColorButton(m_crColor); }
    void SetIconButton(const CIcon* icon);
    void UpdateIconButton();
    void LayoutHorizontal();
    void LayoutVertical();
    bool IsVerticalLayout() const { return m_bVertical; }

    QComboBox* GroupCombo() const { return m_pGroupCombo; }
    QComboBox* FontCombo() const { return m_pFontCombo; }
    QComboBox* SizeCombo() const { return m_pSizeCombo; }
    // The pictures now shown by the colour and icon buttons.
    const CBitmap* ColorSwatch() const { return m_pColorSwatch.get(); }
    const CBitmap* IconPicture() const { return m_pIconPicture.get(); }
    COLORREF CurrentColor() const { return m_crColor; }

private:
    QAction* Action(unsigned id) const;
    void OnGroupChosen();
    void OnFontChosen();
    void OnSizeChosen();

    std::unique_ptr<CBitmap> m_pColorSwatch;
    std::unique_ptr<CBitmap> m_pIconPicture;
    bool m_bVertical = false;
    QComboBox* m_pGroupCombo = nullptr;
    QComboBox* m_pFontCombo = nullptr;
    QComboBox* m_pSizeCombo = nullptr;
    QAction* m_pComboActions[3] = {};
    COLORREF m_crColor = 0;
    CIcon m_icon;
};
