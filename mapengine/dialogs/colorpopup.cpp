/*
 * Shows a small grid of colours to pick from, with one more cell for a colour of the user's own.
 * CreateControls lays out the cells and the button, DrawCell paints a cell by its id, and GetColor
 * translates the current cell back into a colour. The current cell and the custom colour are the
 * state that these share, so whatever changes them while the popup is open must also repaint the
 * cells concerned.
 */
#include "mapengine/dialogs/colorpopup.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

constexpr int kCell = 20, kGap = 1, kMargin = 4;
// 8 + 80 + 3 = 91 wide; the height below is 8 + 100 + 5 + 24 = 137.
constexpr int kWidth = 2 * kMargin + 4 * kCell + 3 * kGap;
constexpr int kButtonRow = 24;
constexpr int kHeight = 2 * kMargin + 5 * kCell + 5 * kGap + kButtonRow;

}  // namespace

// A COLORREF holds red in its low byte, so 0xFF0000 is blue and 0x0000FF red.
const COLORREF CColorPopup::m_palette[20] = {
    0x404040, 0x000000, 0x808080, 0xFF0000, 0x800000, 0x0000FF, 0x000080, 0xFF00FF, 0x800080, 0x00FF00,
    0x008000, 0xFFFF00, 0x808000, 0x00FFFF, 0x008080, 0xFFFFFF, 0xC0C0C0, 0xFF8080, 0x8080FF, 0x80FF80,
};

namespace {

// The button is as narrow as the popup's cells allow: its label's font
// shrinks until the text fits inside the style's margins.
void FitLabel(QPushButton& button)
{
    const QStyle* style = button.style();
    const int room = button.width() - style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) -
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
    // The ampersand only marks the shortcut key and takes no room in the drawn label.
    const QString text = QString(button.text()).remove(QLatin1Char('&'));
    QFont font = button.font();
    // Stops at 5 points even if the text is still too wide, so the loop ends for any label.
    while (QFontMetrics(font).horizontalAdvance(text) > room && font.pointSizeF() > 5)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button.setFont(font);
}

}  // namespace

CColorPopup::CColorPopup(CWnd* parent) : CPickerPopup(parent)
{
    // Starting on the custom cell makes GetColor return the colour given to SetColor until another
    // cell is picked.
    m_currentCell = IDC_COLOR_CUSTOM;
    MapCommand(IDC_COLOR_OTHER, &CColorPopup::OnOther);
}

void CColorPopup::CreateControls()
{
    BuildPopup(kWidth, kHeight);
    for (unsigned i = 0; i < 20; ++i) {
        // Cell 5 is in column 1 of row 1, so x and y are both 4 + 21 = 25.
        const int x = kMargin + static_cast<int>(i % 4) * (kCell + kGap);
        const int y = kMargin + static_cast<int>(i / 4) * (kCell + kGap);
        AddCell(kFirstCell + i, CRect{x, y, x + kCell, y + kCell});
    }
    const int y = kMargin + 5 * (kCell + kGap);
    const int right = kWidth - kMargin;
    AddCell(IDC_COLOR_CUSTOM, CRect{right - kCell, y, right, y + kCell});
    auto* other = new QPushButton(Cp932ToQString(CP932("その他(&O)...")), Widget());
    other->setGeometry(kMargin, y, right - kCell - kGap - kMargin - 1, kCell);
    FitLabel(*other);
    AddControl(IDC_COLOR_OTHER, other);
}

COLORREF CColorPopup::GetColor() const
{
    if (m_currentCell >= kFirstCell && m_currentCell < kFirstCell + 20)
        return m_palette[m_currentCell - kFirstCell];
    // Any id outside the twenty fixed cells counts as the custom colour, which also keeps the
    // palette index in range.
    return m_customColor;
}

bool CColorPopup::IsPassThrough(CPoint point) const
{
    const QWidget* button = GetDlgItem(IDC_COLOR_OTHER);
    return button && button->geometry().contains(point.x, point.y);
}

void CColorPopup::DrawCell(CDC& dc, unsigned id, const CRect& rect)
{
    const COLORREF color = id == IDC_COLOR_CUSTOM ? m_customColor : m_palette[id - kFirstCell];
    const CRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    CBrush brush(color);
    // The current cell gets a white outline two wide; the others are outlined in their own colour,
    // so no frame shows.
    CPen pen(PS_SOLID, id == m_currentCell ? 2 : 1, id == m_currentCell ? 0xFFFFFF : color);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(inner);
    // The old brush and pen go back before the local ones are destroyed, so the context is not
    // left with dead objects.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void CColorPopup::OnOther()
{
    const std::optional<uint32_t> chosen = TheUiServices().ColorDialog(m_customColor);
    if (!chosen)
        return;
    m_customColor = *chosen;
    const unsigned old = m_currentCell;
    // Changed before the repaints, because DrawCell compares with it: the old cell loses its
    // outline and the custom cell gains it.
    m_currentCell = IDC_COLOR_CUSTOM;
    RepaintCell(old);
    RepaintCell(IDC_COLOR_CUSTOM);
    ReleaseCapture();
    EndDialog(IDOK);
}
