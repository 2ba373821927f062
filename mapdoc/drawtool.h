#pragma once
#include <QCursor>
#include <string>
#include <vector>

#include "platform/base/geometry.h"

class CDrawObj;
class CPlennaProView;

// Modes of a drag.
enum SelectMode { kSelectNone = 0, kSelectNetSelect = 1, kSelectMove = 2, kSelectSize = 3 };

// Values of theCurrentShape.
enum ToolShape {
    kToolSelect = 0,
    kToolLine = 1,
    kToolRect = 2,
    kToolRoundRect = 3,
    kToolEllipse = 4,
    kToolPolygon = 5,
    kToolPolyline = 6,
    kToolIcon = 7,
    kToolIconSelect = 8,
    kToolMeasure = 9,
    kToolRoute = 10,
};

// A mouse tool: what the map view's mouse messages do for one shape. One
// instance of each exists for the whole run; points are client pixels.
class CDrawTool {
public:
    explicit CDrawTool(int shape);
    virtual ~CDrawTool() = default;
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;

    virtual void OnContextMenu(CPlennaProView*, unsigned, CPoint) {}
    // Closes an in-place item, captures the mouse, remembers the press.
    virtual void OnLButtonDown(CPlennaProView* view, unsigned flags, CPoint point);
    virtual void OnLButtonDblClk(CPlennaProView*, unsigned, CPoint) {}
    // Releases the capture; a click without movement falls back to the
    // select tool of the kind.
    virtual void OnLButtonUp(CPlennaProView* view, unsigned flags, CPoint point);
    // Sets the cursor of the shape.
    virtual void OnMouseMove(CPlennaProView* view, unsigned flags, CPoint point);
    virtual void OnEditProperties(CPlennaProView*) {}
    virtual void OnCancel();
    // An object leaves the program's lists: a tool working on it lets go.
    virtual void OnObjectRemoved(const CDrawObj*) {}

    // The first tool of the shape, or none.
    static CDrawTool* FindTool(int shape);
    // Every tool, for OnObjectRemoved.
    static const std::vector<CDrawTool*>& Tools();

    const int m_shape;
};

// The tool list: every tool in the order they were made.
extern std::vector<CDrawTool*> theToolList;

// State of the drag under way, shared by all tools.
extern CPoint theDownPoint;
extern CPoint theLastPoint;
extern unsigned theDownFlags;
extern int theSelectMode;
extern int theDragHandle;  // 1-based, 0 none
extern CPoint theLastMapPoint;

// The program-wide tools: the last figure tool chosen, the last information tool.
extern int theLastFigureShape;
extern int theLastInfoShape;

// Shows the refusal of a group without the add flag (the capture released
// first); true when the current group allows adding.
bool CheckAddPermission(CPlennaProView* view);
// The program's tool cursors by resource number.
constexpr int kCursorPolygon = 236;
constexpr int kCursorIcon = 274;
constexpr int kCursorIconSelect = 282;
constexpr int kCursorSelect = 283;
Qt::CursorShape ToolCursorShape(int resource);
void SetViewCursor(CPlennaProView* view, Qt::CursorShape shape);
// The pointer's position as the drag readouts begin it (CP932).
std::string PositionText(const CPoint& mapPoint);
