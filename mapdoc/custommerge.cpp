#include "mapdoc/custommerge.h"

#include <cstring>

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
    std::string key(8, '\0');
    std::memcpy(key.data(), &object.m_centre.x, 4);
    std::memcpy(key.data() + 4, &object.m_centre.y, 4);
    return key + object.m_name;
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
    same.push_back(theCustomInfoList.AddTail(object));
    theCustomInfoModified = true;
    ++merged_;
}

void CCustomInfoMerger::Finish()
{
    for (CDrawObj* object : replaced_)
        object->Remove();
    replaced_.clear();
}
