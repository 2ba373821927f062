#pragma once
#include "mapdoc/drawobj.h"

class CPlennaProCntrItem;

// An embedded item on the map: the only kind of object that belongs to one
// document (kind 3). It owns its container item, which holds the data.
// Archive form: the base record, the extent (cx, cy), the item as an object.
class CDrawOleObj : public CDrawObj {
    DECLARE_SERIAL(CDrawOleObj)

public:
    CDrawOleObj();
    // In the current group, named "*OLEｵﾌﾞｼﾞｪｸﾄ" (neither is stored).
    explicit CDrawOleObj(const CRect& position);
    // Frees the item (closed without saving).
    ~CDrawOleObj() override;

    void Serialize(CArchive& ar) override;
    // No group visibility test; a failed item draws the red hatched placeholder.
    void Draw(CDC* dc, CPlennaProView* view, bool selected) override;
    void MoveTo(const CRect& position, CPlennaProView* view) override;
    // A static item does nothing; others open (their primary verb, the open verb with Ctrl).
    void OnOpen(CPlennaProView* view) override;
    int OnEditProperties() override;
    // A copy with a copy of the item; null (nothing left behind) when the item cannot be copied.
    CDrawObj* Clone(CPlennaProDoc* document) const override;
    // Frees the item with its storage, then the object.
    void Remove() override;

    int32_t m_drawFailed = 0;
    CPlennaProCntrItem* m_pClientItem = nullptr;  // owned
    CSize m_extent;                               // HIMETRIC, as the item last gave it
};
