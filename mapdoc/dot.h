#pragma once
#include <cstdint>

#include "platform/base/geometry.h"
#include "platform/base/time32.h"
#include "platform/persist/archive.h"

class CDC;
class CPlennaProView;

// Flag word of moving objects and their track points.
constexpr uint16_t kMarkerStatusMask = 0x0007;  // status 0 to 7 from the driver
constexpr uint16_t kMarkerFixValid = 0x0008;    // the receiver had a fix
constexpr uint16_t kDotHighlighted = 0x0020;    // the point the moving-object dialog shows

// The colour of a status (flags & 7).
uint32_t MarkerStatusColor(uint16_t flags);
// A map point in the view's client pixels, held within +-2^28.
CPoint MarkerClientPoint(const CPlennaProView* view, int32_t x, int32_t y);

// One time-stamped point of a moving object's track. Its archive form is x,
// y, the positioning and reception times (int32 each), the reserved word and
// the flags (uint16 each); loading drops the highlight.
class CDot : public CObject {
    DECLARE_SERIAL(CDot)

public:
    CDot() = default;

    void Serialize(CArchive& ar) override;
    // A 9 by 9 disc in the status colour with the positioning time beside it
    // (the highlighted point larger, its time on a yellow box), in the font
    // current in dc; nothing when the disc lies outside the clip box.
    void Draw(CDC* dc, CPlennaProView* view) const;

    int32_t m_x = 0;
    int32_t m_y = 0;
    Time32 m_fixTime = 0;   // reported by the receiver
    Time32 m_recvTime = 0;  // when the position arrived
    uint16_t m_tag = 0;     // reserved, always 0
    uint16_t m_flags = 0;
};
