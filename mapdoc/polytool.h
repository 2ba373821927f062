#pragma once
#include "mapdoc/drawtool.h"

class CDrawPoly;

// Draws polygons, polylines and routes point by point: each click fixes a
// point, the last point follows the pointer, and the mouse stays captured
// until a double click, a right click or a click on the first point.
class CPolyTool : public CDrawTool {
public:
    explicit CPolyTool(int shape) : CDrawTool(shape) {}

    void OnContextMenu(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonDblClk(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonUp(CPlennaProView*, unsigned, CPoint) override {}
    void OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnCancel() override;
    // The figure under construction removed: the construction ends.
    void OnObjectRemoved(const CDrawObj* object) override;

    CDrawPoly* m_pDrawObj = nullptr;

private:
    void Finish(CPlennaProView* view);
};
