#pragma once
#include <memory>
#include <string>
#include <vector>

#include "mapdoc/objectlist.h"
#include "platform/base/geometry.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dcoverlay.h"
#include "platform/framework/view.h"

class CCmdUI;
class CDrawObj;
class COleDataObject;
class COleDropTarget;
class CPlennaProDoc;

// Commands of the map view.
constexpr unsigned ID_ZOOM_IN = 32777;
constexpr unsigned ID_ZOOM_OUT = 32778;
constexpr unsigned ID_LEVEL_FIRST = 32780;  // "Lebel 1" .. "Lebel 9": 32780 .. 32788
constexpr unsigned ID_LEVEL_LAST = 32788;
constexpr unsigned ID_SCROLL_UP = 32791;     // the centre up: the map moves down
constexpr unsigned ID_SCROLL_DOWN = 32792;
constexpr unsigned ID_SCROLL_LEFT = 32793;
constexpr unsigned ID_SCROLL_RIGHT = 32794;
constexpr unsigned ID_ZOOM_IN_KEY = 32895;   // Page Down, the wheel toward the user
constexpr unsigned ID_ZOOM_OUT_KEY = 32896;  // Page Up, the wheel away from the user
constexpr unsigned ID_HALF_LEFT = 32907;
constexpr unsigned ID_HALF_RIGHT = 32908;
constexpr unsigned ID_HALF_UP = 32909;
constexpr unsigned ID_HALF_DOWN = 32910;
constexpr unsigned ID_CENTER_HERE = 32911;
constexpr unsigned ID_MOVE_TO_MARK = 32914;
constexpr unsigned ID_EXPORT_CUSTOM_INFO = 32856;
constexpr unsigned ID_CANCEL_EDIT = 32768;
constexpr unsigned ID_MODE_NORMAL = 32819;
constexpr unsigned ID_MODE_INFO = 32820;
constexpr unsigned ID_MODE_FIGURE = 32823;
constexpr unsigned ID_TOOL_SELECT = 32830;     // 32830 .. 32836: shapes 0, 2, 4, 5, 6, 1, 10
constexpr unsigned ID_TOOL_RECT = 32831;
constexpr unsigned ID_TOOL_ELLIPSE = 32832;
constexpr unsigned ID_TOOL_POLYGON = 32833;
constexpr unsigned ID_TOOL_POLYLINE = 32834;
constexpr unsigned ID_TOOL_LINE = 32835;
constexpr unsigned ID_TOOL_ROUTE = 32836;
constexpr unsigned ID_LINE_STYLE = 32840;
constexpr unsigned ID_FILL_COLOR = 32842;
constexpr unsigned ID_LINE_COLOR = 32845;
constexpr unsigned ID_FILL_PATTERN = 32846;
constexpr unsigned ID_GROUP_CHANGE = 32857;
constexpr unsigned ID_INFO_SELECT = 32871;
constexpr unsigned ID_INFO_PLACE = 32872;
constexpr unsigned ID_SPLIT_JPEG = 32899;
constexpr unsigned ID_MAP_CUTOUT = 32913;
constexpr unsigned ID_LINK_FIRST = 43000;  // the popup's link items
constexpr unsigned ID_LINK_LAST = 44000;

// Edit modes of a view.
constexpr int kEditFigure = 0;
constexpr int kEditInfo = 8;
constexpr int kEditNormal = 9;

// Edge zones of HitTestScrollZone.
constexpr int kZoneUp = 1;
constexpr int kZoneDown = 2;
constexpr int kZoneLeft = 4;
constexpr int kZoneRight = 8;
constexpr int kZoneInner = 16;

// Pan cursors (resources 306 to 314; 310 is the neutral one).
constexpr int kPanCursorWest = 306;
constexpr int kPanCursorNorth = 308;
constexpr int kPanCursorNeutral = 310;
constexpr int kPanCursorSouth = 312;
constexpr int kPanCursorEast = 314;

// The window of a map document: the map at nine zoom levels with margins,
// link frames, objects and moving objects, painted through an off-screen
// bitmap of the clip box; it scrolls by commands, edge clicks, automatic
// scrolling at the edge, middle-button panning and the wheel.
//
// Coordinates: map coordinates (1/100 arc-second); map pixels (the pixel
// frame of the map's GeoInfo); display pixels = map pixels x num / den;
// client pixels = display pixels - m_ptCenter + client centre.
class CPlennaProView : public CView {
public:
    CPlennaProView();
    ~CPlennaProView() override;

    CPlennaProDoc* GetDocument() const;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* sender, intptr_t hint, CObject* hintObject) override;
    void OnActivateView(bool activate, CView* activateView, CView* deactiveView) override;
    void OnTimer(unsigned id) override;
    void OnLButtonDown(unsigned flags, CPoint point) override;
    void OnLButtonUp(unsigned flags, CPoint point) override;
    void OnLButtonDblClk(unsigned flags, CPoint point) override;
    void OnRButtonUp(unsigned flags, CPoint point) override;
    void OnMButtonDown(unsigned flags, CPoint point) override;
    void OnMouseMove(unsigned flags, CPoint point) override;
    // The right click at a screen point: the tool's handling, then the popup menu.
    void OnContextMenu(CPoint screen);
    bool OnMouseWheel(unsigned flags, short delta, CPoint point) override;
    // The main frame forgets the view when it was its active map view.
    void OnDestroy() override;
    // Printing (viewprint.cpp): one page, the map or a text report.
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    void SetLevel(int level);
    void ClampCenter();
    // Centres on a map point unless it is in the inner half of the window;
    // FALSE outside the map (with a message) or when nothing moved.
    bool CenterOn(const CPoint& mapPoint);
    // A loaded map whose defined range holds the point.
    bool IsWithinMap(const CPoint& mapPoint) const;
    // The message CenterOn gives for a point outside the map.
    static void ReportOutsideMap();
    CPoint GetCenterGeoPoint() const;
    CPoint GetViewCenterGeo() const;
    CPoint ClientToMap(const CPoint& client) const;
    CRect ClientToMapRect(const CRect& client) const;
    CPoint MapToClient(const CPoint& map) const;
    CRect MapToClientRect(const CRect& map) const;
    int HitTestScrollZone(const CPoint& client) const;
    // Writes the selection to an exchange or text file the user names.
    void OnExportCustomInfo();
    // In normal mode only the measuring range counts as selected.
    bool IsSelected(const CObject* object) const;
    // Invalidates an object's area: its box, the handles' margin when it is
    // selected in the active view, and room for its labels. Call it before
    // and after a change; the next paint draws the state (immediate is the
    // same).
    void InvalObj(CDrawObj* object, bool immediate = false);

    // The selection holds objects of one kind: selecting a figure switches
    // to figure mode, an icon to information mode. Without add the old
    // selection is dropped first; a null object only notifies.
    void Select(CDrawObj* object, bool add = false, bool notify = true);
    // The objects that meet a client rectangle, of the mode's kind; with
    // ctrl from the program-wide list.
    void SelectWithinRect(const CRect& client, bool add, bool ctrl);
    void Deselect(CDrawObj* object);
    // Without repaint; a tool working on the object lets go of it.
    void RemoveFromSelection(CDrawObj* object);
    // Copies of the selected objects, added to the document.
    void CloneSelection();
    // Replaces the measuring range (the old one freed).
    void SetMeasureObject(CDrawObj* object);
    // The entry warning of the topmost object at a map point (with a beep).
    bool CheckEntryWarning(const CPoint& mapPoint);
    void SetEditMode(int mode);

    // The rubber band of a drag (client pixels), drawn by every paint.
    void ShowBand(const CRect& rect);
    void HideBand();

    // Map-area pictures and map commands (viewmaparea.cpp). The measuring
    // range as a picture on the clipboard, drawn as the window shows that
    // area without the range itself; theCopiedAreaRect becomes the range.
    // False without a range or when no picture was made (a range too small
    // or too large for memory is reported).
    bool CopyMapArea();
    // The range cut out to a grey bitmap with its ".def" companion (the
    // range's edges and scale), both written together or neither.
    void OnMapCutout();
    // The document's JPEG map rewritten as a split JPEG; on failure the
    // document stays as it was.
    void OnSplitJpeg();
    // What the paint draws last: rubber bands and other drag feedback.
    CDCOverlay m_overlay;

    // The status texts (CP932): a map point's coordinates, and the level.
    static std::string CoordinateText(const CPoint& mapPoint);
    std::string LevelText() const;
    // The level text rebuilt for the view's level, as on activation.
    std::string ActivationLevelText();

    // Whole map pixels that n display pixels make at the current zoom.
    int ScrollStep(int n) const;
    // Moves the centre by (dx, dy) display pixels, clamped; scrolls the
    // window contents and repaints the uncovered strip at once. FALSE when
    // nothing moved.
    bool MoveCenter(int dx, int dy);

    // Clipboard, drag and drop and embedded items (viewclipboard.cpp, viewdrop.cpp).
    // The drop target is registered here; without it the window is not made.
    int OnCreate() override;
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* cmdUI);
    void OnEditCut();
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* cmdUI);
    void OnInsertObject();
    // The objects of "Plenna Draw Data" become the selection, each asking its
    // group's add permission; false without that format or with damaged data.
    bool PasteNative(COleDataObject* data);
    // A new embedded item made from the data, at a map point with its own
    // extent or over a map rectangle; added to the document and selected.
    void PasteEmbedded(COleDataObject* data, CPoint mapPoint);
    void PasteEmbeddedAt(COleDataObject* data, const CRect& mapRect);
    // A 127 x 95 pixel box around the client centre, in map coordinates.
    CRect GetDefaultObjectRect();
    // The extent (HIMETRIC) of the item the data would make, no offset.
    bool GetObjectInfo(COleDataObject* data, CSize* size, CSize* offset);
    unsigned OnDragEnter(COleDataObject* data, unsigned keyState, CPoint point);
    unsigned OnDragOver(COleDataObject* data, unsigned keyState, CPoint point);
    void OnDragLeave();
    // The effect the drop had: a copy when an item was embedded.
    unsigned OnDrop(COleDataObject* data, unsigned dropEffect, CPoint point);
    CPoint m_dragPoint;  // client pixels
    CSize m_dragSize;
    CSize m_dragOffset;
    unsigned m_prevDropEffect = 0;  // the effect the feedback shows, 0 for none
    bool m_bDragDataAcceptable = false;
    std::unique_ptr<COleDropTarget> m_pDropTarget;
    void MapClipboardCommands();
    // Figure mode with the select tool, keeping the selection.
    void SwitchToFigureSelect();

    CRect m_rectSavedExtent;
    int m_nEditMode = 9;
    CPoint m_ptPanOrigin;
    bool m_bPanning = false;
    int m_nPanCursor = 0;  // the pan cursor shown, 0 for the arrow
    CObjectList m_selection{10};
    bool m_bActive = false;
    CDrawObj* m_pMeasureObj = nullptr;
    int m_nDen = 1;
    int m_nNum = 1;
    int m_nLevel = 3;
    CPoint m_ptAnchor{-1, -1};  // screen coordinates
    CPoint m_ptCenter;          // display pixels
    CRect m_rectExtent;         // display pixels
    int m_nSavedDen = 1;
    int m_nSavedNum = 1;
    CRect m_rectClient;
    int m_nStillTicks = 0;
    CPoint m_ptStillCursor;
    int m_nMaxLevel = 8;
    int m_nMinLevel = 0;
    int m_nWheelDelta = 0;  // wheel units not yet turned into a level step
    CBitmap m_offscreen;    // the off-screen bitmap of the last paint
    // The report lines the current print job took, empty for the map.
    std::vector<std::string> m_printJobLines;

protected:
    void OnPaint(CDC& dc) override;
    void PaintContents(CDC& dc);
    QWidget* MakeViewWidget(QWidget* parent) override;

    // Moves the window contents by (dx, dy) and paints the uncovered strip at once.
    virtual void ScrollContents(int dx, int dy);
    // The pointer as the auto-scroll timer sees it.
    virtual CPoint GetCursorScreenPos() const;
    virtual bool IsLeftButtonDown() const;
    virtual bool IsCursorOverView() const;
    // After the view moved or zoomed: the status bar's coordinates of the
    // map point now under a pointer resting in the view.
    void RefreshPointerCoordinates();

private:
    void PrintReport(CDC* pDC, const std::vector<std::string>& lines);
    void PrintMap(CDC* pDC, CPrintInfo* pInfo);
    void PrintMapBands(CDC* pDC, const CRect& printable);

    bool IsMapLoaded() const;
    CPoint ClientCenter() const;
    // Engine zoom of a level (the engine is set to it); 1/1 for other maps.
    void LevelZoom(int level, int* num, int* den);
    void MoveByZone(int zone, int stepX, int stepY, bool* moved);
    void UpdateLevelText();
    void EndPan();
    void SetPanCursor(int resource);
    void OnZoom(int delta);
    void OnUpdateZoomIn(CCmdUI* cmdUI);
    void OnUpdateZoomOut(CCmdUI* cmdUI);
    void OnUpdateScroll(CCmdUI* cmdUI);
    void OnUpdateMoveToMark(CCmdUI* cmdUI);
    void OnCenterHere();
    void OnMoveToMark();
    // The properties command; false with nothing selected, which leaves it
    // to the document's map properties.
    bool OnEditProperties();
    void OnModeNormal();
    void OnModeFigure();
    void OnModeInfo();
    void OnToolCommand(unsigned id);
    void OnCancelEdit();
    void OnEditClear();
    void OnUpdateEditClear(CCmdUI* cmdUI);
    void OnSelectAll();
    void OnUpdateSelectAll(CCmdUI* cmdUI);
    void OnGroupChange();
    void OnUpdateGroupChange(CCmdUI* cmdUI);
    void OnLink(unsigned id);
    // The links of the map at a map point, in link order.
    std::vector<int> LinksAt(const CPoint& mapPoint) const;
    // Opens a linked map and centres it on the point; false when nothing opened.
    bool OpenLink(int link, const CPoint& mapPoint, bool fromPopup);
    void OpenLinkAt(const CPoint& mapPoint);
    class CDrawTool* CurrentTool() const;
    void MapInputCommands();
    static int ToolShapeOf(unsigned id);
    void DispatchLButtonDown(unsigned flags, CPoint point);
    void RunToolContextMenu(CPoint client);
    // Losing the activation while the mouse is held.
    void OnCaptureLost();
    void OnFigureSetting(unsigned id);
    // The measuring range drawn into picture; false (reported) when it is
    // empty or too large.
    bool RenderMapArea(CBitmap* picture);
    void MapAreaCommands();

    bool goneReported_ = false;
};

// One view timer runs at a time: the active view's.
extern bool theViewTimerRunning;
