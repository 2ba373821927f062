/*
 * Keeps a list and a hash index of list positions in step, so that finding or removing a hit needs
 * no walk.
 */
#include "mapdoc/searchresultlist.h"

bool CSearchResultList::AddTail(CObject* object)
{
    if (!object || Contains(object))
        return false;
    index_.emplace(object, list_.AddTail(object));
    return true;
}

bool CSearchResultList::RemoveObject(const CObject* object)
{
    auto it = index_.find(object);
    if (it == index_.end())
        return false;
    // The position comes from the index entry, so that entry is erased afterwards.
    list_.RemoveAt(it->second);
    index_.erase(it);
    return true;
}

void CSearchResultList::RemoveAll()
{
    list_.RemoveAll();
    index_.clear();
}
