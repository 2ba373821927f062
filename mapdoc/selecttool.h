#pragma once
#include "mapdoc/drawtool.h"

// Selects, moves and resizes objects (shape 0: figures, shape 8:
// custom-information icons), drags the rubber band and shows the drag's
// readout in the status bar; the other tools drag through it.
class CSelectTool : public CDrawTool {
public:
    explicit CSelectTool(int shape) : CDrawTool(shape) {}

    void OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonDblClk(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnLButtonUp(CPlennaProView* view, unsigned flags, CPoint point) override;
    void OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point) override;
    // One object edits itself; several are edited together on a working
    // copy in the host's sheets and written back as the groups allow.
    void OnEditProperties(CPlennaProView* view) override;
};
