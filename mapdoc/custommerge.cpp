/*
 * Replaces or appends imported objects through a map from anchor and name to list positions, which
 * the constructor fills once and Merge keeps in step with the list; whatever Merge replaces waits
 * in replaced_ until Finish or the destructor frees it.
 */
#include "mapdoc/custommerge.h"

#include "mapdoc/custominfoindex.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"

CCustomInfoMerger::CCustomInfoMerger()
{
    for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        const auto* object = static_cast<const CDrawObj*>(theCustomInfoList.GetNext(pos));
        if (object)
            index_[KeyOf(*object)].push_back(at);
    }
}

CCustomInfoMerger::~CCustomInfoMerger() { Finish(); }

std::string CCustomInfoMerger::KeyOf(const CDrawObj& object)
{
    return CCustomInfoIndex::Key(object.m_centre, object.m_name);
}

void CCustomInfoMerger::Merge(CDrawObj* object)
{
    std::deque<POSITION>& same = index_[KeyOf(*object)];
    if (!same.empty()) {
        const POSITION at = same.front();
        same.pop_front();
        auto* old = static_cast<CDrawObj*>(theCustomInfoList.GetAt(at));
        theCustomInfoList.RemoveAt(at);
        theSearchResultList.RemoveObject(old);
        replaced_.push_back(old);
        ++replacedTotal_;
    }
    object->m_pDocument = nullptr;
    // The new object queues last under its key, so a later record with the same key replaces it
    // once the older ones are used up.
    same.push_back(theCustomInfoList.AddTail(object));
    theCustomInfoModified = true;
    ++merged_;
}

void CCustomInfoMerger::Finish()
{
    for (CDrawObj* object : replaced_)
        object->Remove();
    // Emptied so that the destructor's call frees nothing twice.
    replaced_.clear();
}
