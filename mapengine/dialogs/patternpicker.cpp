/*
 * Two popup choosers built on CPickerPopup, one for fill patterns in a grid and one for pen styles
 * in a column. SetSelection, called before the popup runs, sets both the stored choice and the
 * highlighted cell. Hovering then moves only the highlight, and a click stores the choice through
 * OnCellChosen. In both classes a cell id minus kFirstCell is the index into the patterns or
 * styles, so creation, drawing and selection must keep the same order.
 */
#include "mapengine/dialogs/patternpicker.h"

#include "mapengine/dialogs/fillpatterns.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"

namespace {

constexpr int kCell = 20, kGap = 1, kMargin = 4;
constexpr int kRowWidth = 54, kRowHeight = 12;

}  // namespace

CPatternPicker::CPatternPicker(CWnd* parent) : CPickerPopup(parent)
{
    for (int i = 0; i < kPatternCount; ++i)
        LoadPatternBitmap(kFirstPatternResource + i, &m_patterns[i]);
}

void CPatternPicker::SetSelection(int pattern)
{
    m_selection = pattern;
    m_currentCell = kFirstCell + static_cast<unsigned>(pattern);
}

void CPatternPicker::CreateControls()
{
    // Four columns by three rows give 8 + 80 + 3 = 91 pixels across and 8 + 60 + 2 = 70 down.
    BuildPopup(2 * kMargin + 4 * kCell + 3 * kGap, 2 * kMargin + 3 * kCell + 2 * kGap);
    for (unsigned i = 0; i < kPatternCount; ++i) {
        // Cells run row by row: index 6 is column 2, row 1, so x = 4 + 2 * 21 = 46 and y = 4 + 21
        // = 25.
        const int x = kMargin + static_cast<int>(i % 4) * (kCell + kGap);
        const int y = kMargin + static_cast<int>(i / 4) * (kCell + kGap);
        AddCell(kFirstCell + i, CRect{x, y, x + kCell, y + kCell});
    }
}

void CPatternPicker::DrawCell(CDC& dc, unsigned id, const CRect& rect)
{
    const COLORREF oldText = dc.SetTextColor(0x000000);
    const COLORREF oldBack = dc.SetBkColor(0xFFFFFF);
    const int oldMode = dc.SetBkMode(OPAQUE);
    CBrush brush(&m_patterns[id - kFirstCell]);
    const bool current = id == m_currentCell;
    // The highlighted cell is inset by 2 for its two-pixel red frame, the others by 1 for a
    // one-pixel black one. A 20-pixel cell thus draws 16 or 18 pixels wide.
    CRect r{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    if (!current)
        r = CRect{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
    CPen pen(PS_INSIDEFRAME, current ? 2 : 1, current ? 0x0000FF : 0x000000);
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(r);
    // The old brush and pen go back before the local ones are destroyed, so the shared dc never
    // keeps a dead object.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    dc.SetBkMode(oldMode);
    dc.SetBkColor(oldBack);
    dc.SetTextColor(oldText);
}

const CLinePicker::Style CLinePicker::kStyles[8] = {
    {PS_INSIDEFRAME, 0}, {PS_INSIDEFRAME, 2}, {PS_INSIDEFRAME, 3}, {PS_INSIDEFRAME, 4},
    {PS_DASH, 0},        {PS_DOT, 0},         {PS_DASHDOT, 0},     {PS_DASHDOTDOT, 0},
};

CLinePicker::CLinePicker(CWnd* parent) : CPickerPopup(parent) {}

void CLinePicker::SetSelection(int row)
{
    m_selection = row;
    m_currentCell = kFirstCell + static_cast<unsigned>(row);
}

int CLinePicker::GetSelection(int* penStyle, int* width) const
{
    // An out-of-range row yields the style of row 0, but the return value is still the stored
    // number.
    const int row = m_selection >= 0 && m_selection < 8 ? m_selection : 0;
    if (penStyle)
        *penStyle = kStyles[row].penStyle;
    if (width)
        *width = kStyles[row].width;
    return m_selection;
}

int CLinePicker::IndexOf(int penStyle, int width)
{
    // Both values must match: an inside-frame pen of width 3 is row 2, while a dashed pen of width
    // 2 matches nothing and gives row 0.
    for (int i = 0; i < 8; ++i)
        if (kStyles[i].penStyle == penStyle && kStyles[i].width == width)
            return i;
    return 0;
}

void CLinePicker::CreateControls()
{
    BuildPopup(2 * kMargin + kRowWidth, 2 * kMargin + 8 * kRowHeight);
    for (unsigned i = 0; i < 8; ++i) {
        const int y = kMargin + static_cast<int>(i) * kRowHeight;
        AddCell(kFirstCell + i, CRect{kMargin, y, kMargin + kRowWidth, y + kRowHeight});
    }
}

void CLinePicker::DrawCell(CDC& dc, unsigned id, const CRect& rect)
{
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const CRect r{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    dc.FillSolidRect(r, id == m_currentCell ? 0xFFFFFF : 0xC0C0C0);
    const Style& s = kStyles[id - kFirstCell];
    CPen pen(s.penStyle, s.width, 0x000000);
    CPen* oldPen = dc.SelectObject(&pen);
    const int y = (rect.top + rect.bottom) / 2;
    dc.MoveTo(rect.left + 2, y);
    dc.LineTo(rect.right - 3, y);
    dc.SelectObject(oldPen);
    dc.SetBkMode(oldMode);
}
