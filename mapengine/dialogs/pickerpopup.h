#pragma once
#include <vector>

#include "platform/base/geometry.h"
#include "platform/framework/dialog.h"

// Where a popup of the size given opens for a button at anchor (screen
// coordinates): below it and left-aligned, above it when it would reach the
// bottom of the screen, right-aligned when it would reach the right edge.
CPoint PlacePopup(const CRect& anchor, int width, int height, int screenWidth, int screenHeight);

// A captionless popup of cells that follows the pointer and closes on the
// first click: the colour, pattern and line pickers. The cells are controls
// with consecutive ids from 1088; the caller sets m_anchorRect (the screen
// rectangle of the button that opens it) before running it.
class CPickerPopup : public CDialog {
public:
    static constexpr unsigned kFirstCell = 1088;

    explicit CPickerPopup(CWnd* parent = nullptr);

    CRect m_anchorRect;
    CRect m_createRect;             // x, y, width and height at creation
    unsigned m_currentCell = kFirstCell;

    bool OnInitDialog() override;
    void OnMouseMove(unsigned flags, CPoint point) override;
    void OnLButtonDown(unsigned flags, CPoint point) override;
    void OnLButtonDblClk(unsigned flags, CPoint point) override;

    // Paints the popup's cells (the popup's canvas calls it).
    void PaintPopup(QPainter& painter, const CRect& clip);
    // The cell under a client point, 0 for none.
    unsigned CellAt(CPoint point) const;

protected:
    // Size of the popup in pixels and its cells (ids in ascending order).
    void BuildPopup(int width, int height);
    QWidget* AddCell(unsigned id, const CRect& rect);
    // A control that takes the mouse itself (the colour popup's button).
    virtual bool IsPassThrough(CPoint) const { return false; }
    // The cell was chosen with the left button.
    virtual void OnCellChosen(unsigned id) { (void)id; }
    virtual void DrawCell(CDC& dc, unsigned id, const CRect& rect) = 0;
    void OnPaint(CDC& dc) override;
    void RepaintCell(unsigned id);
    CRect CellRect(unsigned id) const;
    bool Inside(CPoint point) const;

    std::vector<unsigned> cells_;
    QWidget* canvas_ = nullptr;
};
