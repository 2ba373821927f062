#pragma once
#include <QCursor>
#include <cstdint>
#include <string>

#include "platform/base/geometry.h"
#include "platform/draw/colorref.h"
#include "platform/framework/lifeline.h"
#include "platform/persist/archive.h"
#include "platform/persist/object.h"

class CDC;
class CPlennaProDoc;
class CPlennaProView;

// Kinds of map objects.
enum DrawObjKind { kDrawFigure = 0, kDrawIcon = 1, kDrawMeasure = 2, kDrawOle = 3 };

// Tracker states of DrawTracker.
enum TrackerState { kTrackerNormal = 0, kTrackerSelected = 1, kTrackerActive = 2 };

// Base of every object drawn on a map above the map picture. Documents,
// views and tools use objects only through these virtual operations.
class CDrawObj : public CObject {
    DECLARE_SERIAL(CDrawObj)

public:
    CDrawObj() = default;
    // A new object at position with the host's current pen and brush.
    explicit CDrawObj(const CRect& position);

    // The common first record of every object: position, flags, id, text,
    // pen and brush (16-bit values widened without sign on loading).
    void Serialize(CArchive& ar) override;

    virtual int GetHandleCount() const { return 8; }
    // Handles are numbered from 1; any other number is handle 1.
    virtual CPoint GetHandle(int handle) const;
    virtual Qt::CursorShape GetHandleCursor(int handle) const;
    // These mark the document modified.
    virtual void SetLineColor(COLORREF color);
    virtual void SetFillColor(COLORREF color);
    // With a view the position in client pixels, else in map coordinates.
    virtual CRect GetDeviceRect(CPlennaProView* view) const;
    virtual void Draw(CDC* dc, CPlennaProView* view, bool selected);
    virtual void DrawTracker(CDC* dc, TrackerState state, CPlennaProView* view);
    // Redraws the old and the new area; nothing when position is unchanged.
    virtual void MoveTo(const CRect& position, CPlennaProView* view);
    // Not selected: 1 inside the position (top above bottom), else the
    // handle whose box holds point; 0 for none.
    virtual int HitTest(CPoint point, CPlennaProView* view, bool selected);
    virtual bool Intersects(const CRect& rect) const;
    // Moves the edges the handle owns to point, through MoveTo.
    virtual void MoveHandleTo(int handle, CPoint point, CPlennaProView* view);
    virtual void OnOpen(CPlennaProView* view);
    // Always 1.
    virtual int OnEditProperties();
    // A new object with this one's pen and brush, added to document if any.
    virtual CDrawObj* Clone(CPlennaProDoc* document) const;
    // Frees the object; whoever took it out of its list calls it.
    virtual void Remove() { delete this; }
    // The 6 by 6 client-pixel box around a handle, in map coordinates.
    virtual CRect GetHandleRect(int handle, CPlennaProView* view) const;

    // These mark the document modified.
    void SetLineStyle(int style, int width);
    void SetFillPattern(int pattern);

    // The base record, then group and name under flag 0x80, which storing
    // sets exactly when there is a group or a name: the figures' common head.
    void SerializeFigureHead(CArchive& ar);
    // Line colour, style and width, fill colour and pattern.
    void CopyPenAndBrushTo(CDrawObj& copy) const;

    // Repaints the object wherever it is shown.
    void Invalidate();
    // Marks the owning document modified, when there is one.
    void SetDocumentModified();
    int GetKind() const { return m_kind; }
    // Tells code that outlives a modal loop whether the object still exists.
    Lifeline::Watch Track() const { return m_life.Track(); }

    int32_t m_kind = kDrawFigure;
    CRect m_position;  // map coordinates, not normalised
    uint16_t m_flags = 0;
    uint32_t m_id = 0;
    std::string m_infoText;  // CP932
    CPlennaProDoc* m_pDocument = nullptr;
    int32_t m_group = 0;
    std::string m_name;  // CP932
    CPoint m_centre;
    // The pen and brush (the archive's own defaults until loaded or set).
    COLORREF m_lineColor = 0;
    int32_t m_lineStyle = 0;
    int32_t m_lineWidth = 1;
    COLORREF m_fillColor = 0xFFFFFF;
    int32_t m_fillPattern = 11;

private:
    Lifeline m_life;
};
