/*
 * Runs the toolbar for the current group, font, text size, colour and icon. CreateCombos puts each
 * combo box before the button it replaces, and the two layout methods switch between combos and
 * buttons as the bar turns. Choices go straight into theGroupTable and the application object,
 * which also supply the initial selections. The free functions at the end turn the same lists into
 * popup menu items with the current one checked.
 */
#include "shell/custominfobar.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QPixmap>
#include <QToolBar>

#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/dialogs/swatches.h"
#include "platform/base/numbers.h"
#include "platform/draw/dc.h"
#include "platform/text/cp932.h"
#include "shell/plennasystemapp.h"

// The position matters: it is added to ID_TEXT_SIZE_FIRST for the menu id, and entry 3 is the
// menu's fallback. The application keeps sizes in tenths, so "10" corresponds to 100.
const char* const kTextSizeTexts[14] = {"6", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "32", "36"};

namespace {

constexpr int kButtonSide = 22;

QPixmap Pixmap(const CBitmap* bitmap) { return bitmap ? QPixmap::fromImage(bitmap->Image()) : QPixmap(); }

}  // namespace

CCustomInfoBar::CCustomInfoBar() = default;
CCustomInfoBar::~CCustomInfoBar() = default;

QAction* CCustomInfoBar::Action(unsigned id) const
{
    const int index = CommandToIndex(id);
    return index >= 0 ? GetButton(index) : nullptr;
}

bool CCustomInfoBar::CreateCombos()
{
    QToolBar* bar = ToolBar();
    if (!bar)
        return false;
    const unsigned buttons[3] = {ID_CUSTOMINFO_GROUP, ID_CUSTOMINFO_FONT, ID_CUSTOMINFO_SIZE};
    const int widths[3] = {150, 150, 50};
    // Pointers to the members, so that one loop can create and store all three combos.
    QComboBox** combos[3] = {&m_pGroupCombo, &m_pFontCombo, &m_pSizeCombo};
    const QFont gui = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    for (int i = 0; i < 3; ++i) {
        QAction* before = Action(buttons[i]);
        if (!before)
            return false;
        auto* combo = new QComboBox;
        combo->setFixedWidth(widths[i]);
        combo->setMaxVisibleItems(10);
        combo->setFont(gui);
        *combos[i] = combo;
        // The bar takes over the combo and returns an action for it. Visibility has to be switched
        // through that action, since hiding a widget inside a QToolBar directly does not work.
        m_pComboActions[i] = bar->insertWidget(before, combo);
    }
    RefreshGroupCombo();
    CPlennaSystemApp* app = ThePlennaApp();
    const std::string defaultFace = app ? GetFaceName(app->m_defaultFont) : std::string();
    int fontIndex = 0;
    std::string face;
    if (theFontList.BeginEnum())
        while (theFontList.GetNextFaceName(&face)) {
            // A leading '@' marks the vertical-writing variant of a font, which would only double
            // the list.
            if (face.empty() || face[0] == '@')
                continue;
            // Taken before the item is added, so count() is the index this face is about to get.
            // Skipped faces do not shift it.
            if (face == defaultFace)
                fontIndex = m_pFontCombo->count();
            m_pFontCombo->addItem(Cp932ToQString(face));
        }
    m_pFontCombo->setCurrentIndex(m_pFontCombo->count() > 0 ? fontIndex : -1);
    int sizeIndex = 0;
    for (int i = 0; i < 14; ++i) {
        m_pSizeCombo->addItem(QString::fromLatin1(kTextSizeTexts[i]));
        if (app && CAtoi(kTextSizeTexts[i]) * 10 == app->m_nTextSize)
            sizeIndex = i;
    }
    m_pSizeCombo->setCurrentIndex(sizeIndex);
    // activated fires only on a user's choice, so setting an index from code, as RefreshGroupCombo
    // does, writes nothing back.
    QObject::connect(m_pGroupCombo, &QComboBox::activated, bar, [this] { OnGroupChosen(); });
    QObject::connect(m_pFontCombo, &QComboBox::activated, bar, [this] { OnFontChosen(); });
    QObject::connect(m_pSizeCombo, &QComboBox::activated, bar, [this] { OnSizeChosen(); });
    // Docked at a side the bar stands vertically: buttons instead of combos.
    QObject::connect(bar, &QToolBar::orientationChanged, bar, [this](Qt::Orientation o) {
        if ((o == Qt::Vertical) != m_bVertical) {
            if (o == Qt::Vertical)
                LayoutVertical();
            else
                LayoutHorizontal();
        }
    });
    // orientationChanged reports later changes only, so the orientation already in force is
    // applied here.
    if (bar->orientation() == Qt::Vertical)
        LayoutVertical();
    else
        LayoutHorizontal();
    return true;
}

void CCustomInfoBar::RefreshGroupCombo()
{
    if (!m_pGroupCombo)
        return;
    m_pGroupCombo->clear();
    // Table entry 0 is left out, so combo index 0 is table entry 1. The table's current group is
    // counted the same way: with 4 entries the combo has 3 items and the current group runs from 0
    // to 2.
    for (int e = 1; e < theGroupTable.GetCount(); ++e)
        m_pGroupCombo->addItem(Cp932ToQString(theGroupTable.GetName(e)));
    int current = theGroupTable.GetCurrent();
    // The current group may lie beyond a table that has become shorter; the table itself is then
    // reset, so that it agrees with the combo.
    if (current < 0 || current >= m_pGroupCombo->count()) {
        theGroupTable.SetCurrent(0);
        current = 0;
    }
    m_pGroupCombo->setCurrentIndex(m_pGroupCombo->count() > 0 ? current : -1);
}

void CCustomInfoBar::LayoutHorizontal()
{
    m_bVertical = false;
    const unsigned buttons[3] = {ID_CUSTOMINFO_GROUP, ID_CUSTOMINFO_FONT, ID_CUSTOMINFO_SIZE};
    for (int i = 0; i < 3; ++i) {
        // The button stays visible where no combo was made, so the function remains reachable.
        if (QAction* button = Action(buttons[i]))
            button->setVisible(m_pComboActions[i] == nullptr);
        if (m_pComboActions[i])
            m_pComboActions[i]->setVisible(true);
    }
    UpdateIconButton();
    UpdateColorButton();
}

void CCustomInfoBar::LayoutVertical()
{
    m_bVertical = true;
    const unsigned buttons[3] = {ID_CUSTOMINFO_GROUP, ID_CUSTOMINFO_FONT, ID_CUSTOMINFO_SIZE};
    for (int i = 0; i < 3; ++i) {
        if (QAction* button = Action(buttons[i]))
            button->setVisible(true);
        if (m_pComboActions[i])
            m_pComboActions[i]->setVisible(false);
    }
    UpdateIconButton();
    UpdateColorButton();
}

void CCustomInfoBar::SetColorButton(COLORREF color)
{
    // Stored before the button is looked up, so the colour is kept even when the bar has no such
    // button.
    m_crColor = color;
    QAction* button = Action(ID_CUSTOMINFO_COLOR);
    if (!button)
        return;
    m_pColorSwatch = MakeColorSwatch(CSize{kButtonSide, kButtonSide}, color);
    button->setIcon(QIcon(Pixmap(m_pColorSwatch.get())));
    button->setIconText(Cp932ToQString(CP932("色")));
}

void CCustomInfoBar::SetIconButton(const CIcon* icon)
{
    // Keeps a copy, so the caller's icon need not outlive the call; null leaves just the plain
    // background.
    m_icon = icon ? *icon : CIcon();
    UpdateIconButton();
}

void CCustomInfoBar::UpdateIconButton()
{
    QAction* button = Action(ID_CUSTOMINFO_ICON);
    if (!button)
        return;
    auto picture = std::make_unique<CBitmap>();
    // On failure the previous picture and button icon stay in place.
    if (!picture->CreateCompatibleBitmap(nullptr, kButtonSide, kButtonSide))
        return;
    {
        // The inner block ends the drawing context before the bitmap is moved and turned into a
        // pixmap.
        CDC dc(picture->Image());
        dc.FillSolidRect(CRect{0, 0, kButtonSide, kButtonSide}, GetSysColor(COLOR_BTNFACE));
        if (!m_icon.IsNull())
            dc.DrawIconEx(0, 0, &m_icon, kButtonSide - 1, kButtonSide - 1);
        dc.Flush();
    }
    m_pIconPicture = std::move(picture);
    button->setIcon(QIcon(Pixmap(m_pIconPicture.get())));
    button->setIconText(QStringLiteral("IC"));
}

void CCustomInfoBar::OnGroupChosen()
{
    // The index goes in without an offset, because the current group is also counted from table
    // entry 1.
    if (m_pGroupCombo && m_pGroupCombo->currentIndex() >= 0)
        theGroupTable.SetCurrent(m_pGroupCombo->currentIndex());
}

void CCustomInfoBar::OnFontChosen()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (!app || !m_pFontCombo)
        return;
    // A face the list does not find leaves the default font as it was.
    if (const LOGFONT* lf = theFontList.FindByFaceName(QStringToCp932(m_pFontCombo->currentText())))
        app->m_defaultFont = *lf;
}

void CCustomInfoBar::OnSizeChosen()
{
    CPlennaSystemApp* app = ThePlennaApp();
    if (app && m_pSizeCombo && m_pSizeCombo->currentIndex() >= 0)
        app->m_nTextSize = CAtoi(QStringToCp932(m_pSizeCombo->currentText())) * 10;
}

std::vector<PopupItem> GroupMenuItems(const CGroup& table)
{
    std::vector<PopupItem> items;
    // Entry 1 gets the first menu id, and entry 3 gets the first id plus 2 and is checked when the
    // current group is 2. Entries that would run past the last id are left out.
    for (int e = 1; e < table.GetCount() && ID_GROUP_MENU_FIRST + (e - 1) <= ID_GROUP_MENU_LAST; ++e)
        items.push_back({ID_GROUP_MENU_FIRST + static_cast<unsigned>(e - 1), table.GetName(e), e - 1 == table.GetCurrent()});
    return items;
}

std::vector<PopupItem> FontMenuItems(CFontList& fonts, const std::string& defaultFace)
{
    std::vector<PopupItem> items;
    std::string face;
    // Ids follow the number of accepted faces, so skipped names leave no gaps and the id minus
    // ID_FONT_MENU_FIRST is the index in items.
    if (fonts.BeginEnum())
        while (fonts.GetNextFaceName(&face) && ID_FONT_MENU_FIRST + items.size() <= ID_FONT_MENU_LAST)
            if (!face.empty() && face[0] != '@')
                items.push_back({ID_FONT_MENU_FIRST + static_cast<unsigned>(items.size()), face, face == defaultFace});
    return items;
}

std::vector<PopupItem> SizeMenuItems(int textSize10)
{
    std::vector<PopupItem> items;
    bool any = false;
    for (int i = 0; i < 14; ++i) {
        const bool checked = CAtoi(kTextSizeTexts[i]) * 10 == textSize10;
        any = any || checked;
        items.push_back({ID_TEXT_SIZE_FIRST + static_cast<unsigned>(i), kTextSizeTexts[i], checked});
    }
    // A size outside the list, such as 130 for 13 points, would leave the menu without a check
    // mark.
    if (!any)
        items[3].checked = true;  // 32877, "10"
    return items;
}
