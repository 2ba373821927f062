#include "mapdoc/objectlistio.h"

#include <vector>

#include "mapdoc/drawobj.h"
#include "mapdoc/objectlist.h"
#include "platform/persist/archive.h"

void WriteObjectList(CArchive& ar, const CObjectList& list)
{
    ar.WriteCount(static_cast<uint32_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        ar.WriteObject(list.GetNext(pos));
}

void ReadObjectList(CArchive& ar, CObjectList* list)
{
    const size_t mark = ar.LoadMark();
    std::vector<CObject*> read;
    try {
        // Every element takes at least its two-byte tag.
        const uint32_t count = ar.ReadCount(2);
        read.reserve(count);
        for (uint32_t n = 0; n < count; ++n) {
            const size_t before = ar.LoadMark();
            CObject* object = ar.ReadObject(RUNTIME_CLASS(CDrawObj));
            // A new object always takes a new slot; anything else is null or
            // an object read before.
            if (!object || ar.LoadMark() == before)
                throw CArchiveException(CArchiveException::badIndex);
            auto* drawObj = static_cast<CDrawObj*>(object);
            drawObj->m_pDocument = nullptr;
            read.push_back(object);
        }
    } catch (...) {
        // Each object read whole owns its parts (an embedded object its
        // item), and one that failed was freed with its parts: only the
        // objects of the list are left to free.
        ar.TakeObjectsLoadedSince(mark);
        for (CObject* object : read)
            delete object;
        throw;
    }
    ar.TakeObjectsLoadedSince(mark);  // the list owns them now
    for (CObject* object : read)
        list->AddTail(object);
}
