#pragma once
#include "mapdoc/drawobj.h"

// Shapes of CDrawRect.
enum DrawRectShape { kShapeRectangle = 0, kShapeRoundRect = 1, kShapeEllipse = 2, kShapeLine = 3, kShapeMeasure = 4 };

// A figure that two corners define: rectangle, rounded rectangle, ellipse,
// line (from left, top to right, bottom) or the measuring rectangle.
class CDrawRect : public CDrawObj {
    DECLARE_SERIAL(CDrawRect)

public:
    CDrawRect() = default;
    // In the current group, named "*線･矩形・楕円".
    explicit CDrawRect(const CRect& position, int shape = kShapeRectangle);

    // Group and name are stored only when there is one of them.
    void Serialize(CArchive& ar) override;
    int GetHandleCount() const override;
    CPoint GetHandle(int handle) const override;
    Qt::CursorShape GetHandleCursor(int handle) const override;
    void Draw(CDC* dc, CPlennaProView* view, bool selected) override;
    bool Intersects(const CRect& rect) const override;
    void MoveHandleTo(int handle, CPoint point, CPlennaProView* view) override;
    // The property sheet with the shape's measurements.
    int OnEditProperties() override;
    CDrawObj* Clone(CPlennaProDoc* document) const override;

    int32_t m_shape = kShapeRectangle;
    CPoint m_roundness{16, 16};  // corner ellipse: drawn in pixels, set in map units
};
