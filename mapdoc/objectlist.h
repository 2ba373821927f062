#pragma once
#include "platform/persist/collections.h"

// A list of map objects that never deletes them: its destructor frees only
// its nodes. Objects enter and leave the document's and the program-wide
// lists only through CPlennaProDoc::AddObject and RemoveObject.
class CObjectList : public CObList {
public:
    explicit CObjectList(int blockSize = 10) : CObList(blockSize) {}
    // Removes object when it is in the list; true when it was.
    bool RemoveObject(const CObject* object)
    {
        POSITION pos = Find(object);
        if (!pos)
            return false;
        RemoveAt(pos);
        return true;
    }
};
