#pragma once
#include "mapdoc/drawtool.h"

// Places custom-information icons (shape 7) and stays active for the next.
class CIconTool : public CDrawTool {
public:
    CIconTool() : CDrawTool(kToolIcon) {}

    void OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonDblClk(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonUp(CPlennaProView*, unsigned, CPoint) override {}
    void OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point) override;
};
