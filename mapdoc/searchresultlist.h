#pragma once
#include <unordered_map>

#include "mapdoc/objectlist.h"

// The result of the last custom-information search: the hits in search
// order, never owned, each at most once, with an index so that asking for
// one object does not walk the list (every icon asks while it is drawn and
// hit). Not empty: a search is on.
class CSearchResultList {
public:
    CSearchResultList() = default;
    CSearchResultList(const CSearchResultList&) = delete;
    CSearchResultList& operator=(const CSearchResultList&) = delete;

    bool IsEmpty() const { return list_.IsEmpty(); }
    int GetCount() const { return list_.GetCount(); }
    bool Contains(const CObject* object) const { return index_.count(object) != 0; }
    // Appends object unless it is already a hit; true when it was added.
    bool AddTail(CObject* object);
    // Takes object out; true when it was a hit.
    bool RemoveObject(const CObject* object);
    void RemoveAll();

    // The hits in order, for listing.
    const CObjectList& List() const { return list_; }
    POSITION GetHeadPosition() const { return list_.GetHeadPosition(); }
    CObject* GetNext(POSITION& position) const { return list_.GetNext(position); }

private:
    CObjectList list_{10};
    std::unordered_map<const CObject*, POSITION> index_;
};
