/*
 * Runs a frameless popup whose cells are chosen with the mouse, while derived classes supply the
 * cells and their drawing. CreateControls of the derived class calls BuildPopup first and then
 * AddCell, and OnInitDialog uses the resulting size to place the window and captures the mouse.
 * Pointer moves shift m_currentCell and repaint two cells; a click reports the cell through
 * OnCellChosen and ends the dialog. Painting goes from the canvas through PaintPopup to OnPaint
 * and DrawCell.
 */
#include "mapengine/dialogs/pickerpopup.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "platform/draw/dc.h"
#include "platform/ui/uiservices.h"

CPoint PlacePopup(const CRect& anchor, int width, int height, int screenWidth, int screenHeight)
{
    CPoint at{anchor.left, anchor.bottom};
    // With a screen height of 768, an anchor bottom of 750 and a popup 70 high, 820 is past the
    // screen, so the popup goes above the anchor.
    if (anchor.bottom + height >= screenHeight)
        at.y = anchor.top - height;
    if (anchor.left + width >= screenWidth)
        at.x = anchor.right - width;
    return at;
}

namespace {

// Paints the popup and its cells under them; the mouse goes to the popup.
class PickerCanvas : public QWidget {
public:
    PickerCanvas(CPickerPopup* owner, QWidget* parent) : QWidget(parent), owner_(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect r = event->rect();
        owner_->PaintPopup(painter, CRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }

private:
    CPickerPopup* owner_;
};

}  // namespace

CPickerPopup::CPickerPopup(CWnd* parent) : CDialog(parent) {}

void CPickerPopup::PaintPopup(QPainter& painter, const CRect& clip) { DoPaint(painter, clip); }

void CPickerPopup::BuildPopup(int width, int height)
{
    QWidget* w = Widget();
    w->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    w->setFixedSize(width, height);
    // Without tracking, Qt reports moves only while a button is held, and the highlight would not
    // follow the pointer.
    w->setMouseTracking(true);
    m_createRect = CRect{0, 0, width, height};
    // The canvas is made before the cells, so they stack above it; they paint no background and
    // let its drawing show through. The popup widget owns it as its parent.
    canvas_ = new PickerCanvas(this, w);
    canvas_->setGeometry(0, 0, width, height);
}

QWidget* CPickerPopup::AddCell(unsigned id, const CRect& rect)
{
    auto* cell = new QWidget(Widget());
    cell->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // The popup paints the cells and takes their mouse.
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    cell->setAttribute(Qt::WA_NoSystemBackground);
    AddControl(id, cell);
    // This order serves both painting and hit testing.
    cells_.push_back(id);
    return cell;
}

bool CPickerPopup::OnInitDialog()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const CPoint at = PlacePopup(m_anchorRect, m_createRect.Width(), m_createRect.Height(), s.width(), s.height());
    Widget()->move(at.x, at.y);
    // Capture lets the popup see clicks outside its own area, which is how they can cancel it.
    SetCapture();
    return true;
}

CRect CPickerPopup::CellRect(unsigned id) const
{
    const QWidget* cell = GetDlgItem(id);
    if (!cell)
        return {};
    const QRect g = cell->geometry();
    // The edges come from width and height because QRect::right() is left + width - 1, one short
    // of the exclusive edge used here.
    return CRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

unsigned CPickerPopup::CellAt(CPoint point) const
{
    for (unsigned id : cells_)
        if (CellRect(id).PtInRect(point))
            return id;
    return 0;
}

bool CPickerPopup::Inside(CPoint point) const
{
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point);
}

void CPickerPopup::RepaintCell(unsigned id)
{
    const CRect r = CellRect(id);
    if (canvas_)
        canvas_->update(r.left, r.top, r.Width(), r.Height());
}

void CPickerPopup::OnMouseMove(unsigned flags, CPoint point)
{
    if (!Inside(point)) {
        // Outside the popup, a move with a button held cancels; a plain move leaves the highlight
        // where it was.
        if (flags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) {
            ReleaseCapture();
            EndDialog(IDCANCEL);
        }
        return;
    }
    // The capture is given up over such a control so that it gets its own mouse events, and is
    // taken again once the pointer is elsewhere in the popup.
    if (IsPassThrough(point)) {
        if (GetCapture() == this)
            ReleaseCapture();
        return;
    }
    if (GetCapture() != this)
        SetCapture();
    const unsigned cell = CellAt(point);
    // Gaps and margins give 0, which keeps the last highlight.
    if (cell && cell != m_currentCell) {
        const unsigned old = m_currentCell;
        m_currentCell = cell;
        RepaintCell(old);
        RepaintCell(cell);
    }
}

void CPickerPopup::OnLButtonDown(unsigned flags, CPoint point)
{
    if (!Inside(point)) {
        ReleaseCapture();
        EndDialog(IDCANCEL);
        return;
    }
    if (const unsigned cell = CellAt(point)) {
        m_currentCell = cell;
        // The choice is stored before the dialog ends, so the caller can read it once DoModal
        // returns IDOK.
        OnCellChosen(cell);
        ReleaseCapture();
        EndDialog(IDOK);
        return;
    }
    CDialog::OnLButtonDown(flags, point);
}

void CPickerPopup::OnLButtonDblClk(unsigned flags, CPoint point)
{
    if (!Inside(point)) {
        ReleaseCapture();
        EndDialog(IDCANCEL);
        return;
    }
    CDialog::OnLButtonDblClk(flags, point);
}

void CPickerPopup::OnPaint(CDC& dc)
{
    for (unsigned id : cells_)
        DrawCell(dc, id, CellRect(id));
}
