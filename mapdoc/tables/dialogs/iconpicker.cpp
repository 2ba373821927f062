/*
 * Lets the user pick one icon from a library through a popup of cells, where an icon's number is
 * page * 12 + cell. m_nPage and m_currentCell hold that position: opening derives both from
 * m_nChosen, the page spin changes the page, and painting and clicking turn them back into a
 * number. m_nChosen changes just before the popup ends with IDOK, so a cancelled run leaves the
 * caller's number as it was.
 */
#include "mapdoc/tables/dialogs/iconpicker.h"

#include <QSpinBox>
#include <QWidget>

#include "mapdoc/tables/iconlib.h"
#include "platform/draw/brush.h"
#include "platform/draw/dc.h"
#include "platform/draw/pen.h"
#include "platform/ui/uiservices.h"

namespace {

constexpr int kCell = 22, kGap = 1, kMargin = 3;
constexpr int kWidth = 2 * kMargin + 3 * kCell + 2 * kGap;
// Four rows of 23 pixels below the margin, then 2 more: 3 + 92 + 2 = 97.
constexpr int kPreviewTop = kMargin + 4 * (kCell + kGap) + 2;
constexpr int kHeight = kPreviewTop + kCell + kMargin;

}  // namespace

CIconPicker::CIconPicker(CWnd* parent) : CPickerPopup(parent)
{
    MapNotify(IDC_ICON_PAGE_SPIN, EN_CHANGE, [this] {
        if (auto* spin = Control<QSpinBox>(IDC_ICON_PAGE_SPIN))
            SetPage(spin->value());
    });
}

int CIconPicker::Count() const { return m_pLibrary ? m_pLibrary->GetCount() : 0; }

void CIconPicker::CreateControls()
{
    BuildPopup(kWidth, kHeight);
    for (unsigned i = 0; i < 12; ++i) {
        const int x = kMargin + static_cast<int>(i % 3) * (kCell + kGap);
        const int y = kMargin + static_cast<int>(i / 3) * (kCell + kGap);
        AddCell(kFirstCell + i, CRect{x, y, x + kCell, y + kCell});
    }
    auto* preview = new QWidget(Widget());
    preview->setGeometry(kMargin, kPreviewTop, kCell, kCell);
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    AddControl(IDC_ICON_PREVIEW, preview);
    auto* spin = new QSpinBox(Widget());
    spin->setRange(0, 999);
    spin->setGeometry(kMargin + kCell + 4, kPreviewTop, kWidth - 2 * kMargin - kCell - 4, kCell);
    AddControl(IDC_ICON_PAGE_SPIN, spin);
}

bool CIconPicker::OnInitDialog()
{
    // Icon 29 opens page 2 with cell 5 current (2 * 12 + 5); a negative number, meaning no choice,
    // opens page 0 at cell 0.
    m_nPage = m_nChosen >= 0 ? m_nChosen / 12 : 0;
    m_currentCell = kFirstCell + static_cast<unsigned>(m_nChosen >= 0 ? m_nChosen % 12 : 0);
    if (auto* spin = Control<QSpinBox>(IDC_ICON_PAGE_SPIN)) {
        // setRange and setValue can emit a change, which would run SetPage while the popup is
        // still being set up.
        const QSignalBlocker block(spin);
        // The last page comes from the last number, not the count: 24 icons end at number 23, so
        // page 1 is the last.
        spin->setRange(0, Count() > 0 ? (Count() - 1) / 12 : 0);
        spin->setValue(m_nPage);
    }
    return CPickerPopup::OnInitDialog();
}

void CIconPicker::SetPage(int page)
{
    m_nPage = page;
    if (canvas_)
        canvas_->update();
}

bool CIconPicker::IsPassThrough(CPoint point) const
{
    const QWidget* spin = GetDlgItem(IDC_ICON_PAGE_SPIN);
    return spin && spin->geometry().contains(point.x, point.y);
}

void CIconPicker::DrawIconCell(CDC& dc, int number, const CRect& rect, bool framed)
{
    // Off screen in the cell's size, then onto the popup.
    QImage picture(rect.Width(), rect.Height(), QImage::Format_RGB32);
    {
        CDC cell(picture);
        cell.FillSolidRect(CRect{0, 0, rect.Width(), rect.Height()}, GetSysColor(COLOR_BTNFACE));
        if (const CIcon* icon = m_pLibrary ? m_pLibrary->GetIcon(number) : nullptr)
            cell.DrawIconEx(0, 0, icon, rect.Width(), rect.Height());
        if (framed) {
            CPen pen(PS_INSIDEFRAME, 2, 0xFF0000);
            // The pen lives only in this block, so the old pen and brush go back into the DC
            // before it is destroyed.
            CPen* oldPen = cell.SelectObject(&pen);
            CGdiObject* oldBrush = cell.SelectStockObject(NULL_BRUSH);
            cell.Rectangle(0, 0, rect.Width(), rect.Height());
            cell.SelectObject(oldBrush);
            cell.SelectObject(oldPen);
        }
        cell.Flush();
    }
    if (QPainter* painter = dc.Painter())
        painter->drawImage(rect.left, rect.top, picture);
}

void CIconPicker::DrawCell(CDC& dc, unsigned id, const CRect& rect)
{
    DrawIconCell(dc, m_nPage * 12 + static_cast<int>(id - kFirstCell), rect, id == m_currentCell);
}

void CIconPicker::OnPaint(CDC& dc)
{
    // The base paints first, so the preview lands on top of it. With m_nChosen at -1 GetIcon gives
    // null and the preview is a plain face-coloured square.
    CPickerPopup::OnPaint(dc);
    DrawIconCell(dc, m_nChosen, CellRect(IDC_ICON_PREVIEW), false);
}

void CIconPicker::OnLButtonDown(unsigned flags, CPoint point)
{
    if (Inside(point) && CellAt(point)) {
        // Must precede CellUnderMouse, which computes its result from m_currentCell.
        m_currentCell = CellAt(point);
        const int number = m_nPage * 12 + CellUnderMouse();
        ReleaseCapture();
        if (number < Count()) {
            m_nChosen = number;
            EndDialog(IDOK);
        } else {
            EndDialog(IDCANCEL);
        }
        return;
    }
    CPickerPopup::OnLButtonDown(flags, point);
}

void CIconPicker::OnRButtonDown(unsigned, CPoint)
{
    ReleaseCapture();
    EndDialog(IDCANCEL);
}
