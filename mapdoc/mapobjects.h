#pragma once
#include <cstdint>
#include <optional>

#include "mapdoc/objectlist.h"
#include "platform/base/geometry.h"
#include "mapdoc/searchresultlist.h"

class CPlennaProDoc;

// The program-wide map objects: every figure, custom-information icon and
// measuring shape of all map windows (owned by the application), and the
// result of the last custom-information search (non-empty: a search is on).
extern CObjectList theCustomInfoList;
extern CSearchResultList theSearchResultList;
// theCustomInfoList must be saved at exit. Every change of custom
// information sets it, and every assignment is counted, so a reader can
// tell whether anything changed since it last looked.
class CModifiedFlag {
public:
    CModifiedFlag& operator=(bool value)
    {
        m_value = value;
        ++m_changes;
        return *this;
    }
    operator bool() const { return m_value; }
    uint64_t Changes() const { return m_changes; }

private:
    bool m_value = false;
    uint64_t m_changes = 0;
};
extern CModifiedFlag theCustomInfoModified;

// The active mouse tool: 0 select, 1 line, 2 rectangle, 3 rounded
// rectangle, 4 ellipse, 5 polygon, 6 polyline, 7 place icon, 8 select
// icons, 9 measuring rectangle, 10 route.
extern int theCurrentShape;

// The document of the view that was activated last.
extern CPlennaProDoc* theActiveDocument;

// The map area last copied as a picture (map coordinates); none after a
// copy of objects. A later paste of a picture is placed there.
extern std::optional<CRect> theCopiedAreaRect;
