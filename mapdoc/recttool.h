#pragma once
#include "mapdoc/drawtool.h"

// Draws lines, rectangles, rounded rectangles and ellipses, and stretches
// the measuring rectangle (shape 9), from the press to the release.
class CRectTool : public CDrawTool {
public:
    explicit CRectTool(int shape) : CDrawTool(shape) {}

    void OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonUp(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point) override;
};
