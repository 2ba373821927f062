/*
 * Keeps a hash set of anchor and name keys in step with theCustomInfoList, rebuilding it on lookup
 * when the remembered change or list count differs and otherwise taking in a single appended
 * object without a pass over the list.
 */
#include "mapdoc/custominfoindex.h"

#include <cstring>

#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"

std::string CCustomInfoIndex::Key(CPoint anchor, const std::string& name)
{
    // The anchor takes a fixed eight bytes, so no name can run into it and two keys are equal only
    // when both parts are.
    std::string key(2 * sizeof(int32_t), '\0');
    const int32_t xy[2] = {anchor.x, anchor.y};
    std::memcpy(key.data(), xy, sizeof xy);
    return key + name;
}

bool CCustomInfoIndex::Current() const
{
    return changes_ == theCustomInfoModified.Changes() && count_ == theCustomInfoList.GetCount();
}

void CCustomInfoIndex::Rebuild()
{
    keys_.clear();
    for (POSITION p = theCustomInfoList.GetHeadPosition(); p;) {
        const auto* object = static_cast<const CDrawObj*>(theCustomInfoList.GetNext(p));
        keys_.insert(Key(object->m_centre, object->m_name));
    }
    changes_ = theCustomInfoModified.Changes();
    count_ = theCustomInfoList.GetCount();
}

bool CCustomInfoIndex::Contains(CPoint anchor, const std::string& name)
{
    if (!Current())
        Rebuild();
    return keys_.count(Key(anchor, name)) != 0;
}

void CCustomInfoIndex::Added(const CDrawObj& object)
{
    // Only one step behind: the object appended and the one change it made.
    if (changes_ + 1 != theCustomInfoModified.Changes() || count_ + 1 != theCustomInfoList.GetCount()) {
        // Marks the set stale, so that the next Contains rebuilds it.
        changes_ = UINT64_MAX;
        return;
    }
    keys_.insert(Key(object.m_centre, object.m_name));
    changes_ = theCustomInfoModified.Changes();
    count_ = theCustomInfoList.GetCount();
}
