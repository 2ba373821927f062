#pragma once
#include <cstdint>
#include <string>

#include "mapdoc/drawobj.h"
#include "platform/draw/gdiicon.h"

// Where the title stands beside the icon; top and bottom run downward in the
// vertical form of the font. Any other value counts as left.
enum IconTitleSide { kTitleRight = 0, kTitleLeft = 1, kTitleTop = 2, kTitleBottom = 3 };

// A custom-information icon: a point of interest at a geographic anchor,
// drawn as an icon of the program-wide library with its title, carrying a
// text, a note, a related file and a picture. Icons live in the program-wide
// list only (no document); their group decides whether they show, from which
// level on, and whether they may be moved or edited.
//
// Of the base fields: kind 1, the position (the label of the last layout in
// map coordinates), flag 0x01 (open the related file on a double-click), the
// id (record number of the text file), group, name (the title) and m_centre,
// the anchor: the only authoritative position.
class CIconObj : public CDrawObj {
    DECLARE_SERIAL(CIconObj)

public:
    // For loading: kind 1, empty strings and extent cache, created now.
    CIconObj();
    // A new icon at the anchor (r.left, r.bottom) with the host's current
    // icon, font and colour for new information, in the current group; its
    // position a 100 by 100 square standing on (r.left, r.top).
    explicit CIconObj(const CRect& r);

    // Base record, then the icon's own; storing stamps m_creationTick.
    void Serialize(CArchive& ar) override;
    int GetHandleCount() const override { return 4; }
    // 1 top-left, 2 top-right, 3 bottom-right, 4 bottom-left; others top-left.
    CPoint GetHandle(int handle) const override;
    Qt::CursorShape GetHandleCursor(int handle) const override;
    // With a view: the layout there, the position in normalised client pixels.
    CRect GetDeviceRect(CPlennaProView* view) const override;
    void Draw(CDC* dc, CPlennaProView* view, bool selected) override;
    // Only with the group's move flag; the anchor moves with the position.
    void MoveTo(const CRect& position, CPlennaProView* view) override;
    int HitTest(CPoint point, CPlennaProView* view, bool selected) override;
    bool Intersects(const CRect& rect) const override;
    // The whole icon moves: its left-bottom corner goes to point.
    void MoveHandleTo(int handle, CPoint point, CPlennaProView* view) override;
    // The related file (flag 0x01) or the property sheet.
    void OnOpen(CPlennaProView* view) override;
    int OnEditProperties() override;
    CDrawObj* Clone(CPlennaProDoc* document) const override;

    // Measures the title when the cache is empty (or when printing) and lays
    // the label out around the anchor in the view; false when the cached
    // label is not visible in dc (no font selected then).
    bool CalcLayout(CDC* dc, CPlennaProView* view);
    // One record of the custom-information text file.
    bool SerializeText(CArchive& ar);
    void SetGroup(int group);
    // Hint 1 with the icon in every view of every document.
    void InvalidateInAllViews();

    // Whether the group of this icon shows it in the view's level and under
    // the search; the draw filter, and the hit filter with both conditions.
    bool IsDrawnAt(const CPlennaProView* view, bool selected) const;
    bool IsHittable(const CPlennaProView* view, bool selected) const;
    // The picture of m_iconIndex in the program-wide library (none outside it).
    void ResolveIcon();

    CRect m_labelRect;          // client pixels of the view laid out last
    uint32_t m_creationTick = 0;
    COLORREF m_textColor = 0;
    int32_t m_reservedA = 0;
    CIcon m_hIcon;              // never stored
    int32_t m_iconIndex = 0;
    std::string m_fontFace;     // CP932
    int32_t m_fontSize = 0;     // tenths of a point
    int32_t m_showIcon = 1;
    int32_t m_showTitle = 1;
    int32_t m_reservedB = 0;    // archived as 16 bits
    int32_t m_titleSide = kTitleRight;
    int32_t m_reservedC = 0;
    int32_t m_reservedD = 15;
    std::string m_text;         // CP932, one line
    std::string m_note;         // CP932, lines separated by CR LF
    std::string m_relatedFile;  // CP932
    std::string m_imagePath;    // CP932
    CRect m_extentCache;        // (0, 0, cx, cy) of the title; empty: measure again
    // Set by the icon tool on an icon it has just placed: cancelling the
    // sheet it opens at once drops the icon again. Never stored or copied.
    bool m_bJustPlaced = false;
};
