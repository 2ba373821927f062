#pragma once
#include <string>
#include <vector>

#include "mapdoc/objectlist.h"
#include "platform/base/geometry.h"
#include "platform/draw/bitmap.h"
#include "platform/framework/view.h"

class CCmdUI;
class CDrawObj;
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
    void OnMButtonDown(unsigned flags, CPoint point) override;
    void OnMouseMove(unsigned flags, CPoint point) override;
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
    CPoint GetCenterGeoPoint() const;
    CPoint GetViewCenterGeo() const;
    CPoint ClientToMap(const CPoint& client) const;
    CRect ClientToMapRect(const CRect& client) const;
    CPoint MapToClient(const CPoint& map) const;
    CRect MapToClientRect(const CRect& map) const;
    int HitTestScrollZone(const CPoint& client) const;
    bool IsSelected(const CObject* object) const { return m_selection.Find(object) != nullptr; }
    // Invalidates an object's area (enlarged for its handles when selected);
    // immediate repaints it at once.
    void InvalObj(CDrawObj* object, bool immediate = false);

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

    bool goneReported_ = false;
};

// One view timer runs at a time: the active view's.
extern bool theViewTimerRunning;
