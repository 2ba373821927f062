#pragma once
#include "platform/base/geometry.h"
#include "platform/persist/object.h"

// Update hints that documents broadcast to their map views.
enum ViewHint {
    kHintRepaint = 0,
    kHintObject = 1,        // the hint object: a CDrawObj
    kHintObjectList = 2,    // a CObjectList, or none for the selection
    kHintDeleted = 3,       // a CObjectList of objects deleted
    kHintOleObjects = 4,
    kHintCenterRequest = 5, // centre on the document's m_ptCenterRequest
    kHintResetAnchor = 6,
    kHintMapLoaded = 7,
    kHintCenterOn = 8,      // a CHintPoint in map coordinates
    kHintDropSelection = 9,
};

// A map point handed along with hint 8.
class CHintPoint : public CObject {
public:
    explicit CHintPoint(CPoint point) : m_point(point) {}
    CPoint m_point;
};
