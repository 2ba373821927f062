// Archive loading of registered classes (collections, geo-reference, folder
// history items) from arbitrary bytes: refused with an exception, never a crash.
#include "mapengine/geoinfo.h"
#include "mapengine/pathhistory.h"
#include "platform/persist/archive.h"
#include "platform/persist/archiveexception.h"
#include "platform/persist/collections.h"
#include "tests/fuzz/fuzzinput.h"

#include <set>

namespace {

// Collections never own their objects, and one object may sit in several
// (back-references): gather everything reachable once, then free each once.
void Gather(CObject* object, std::set<CObject*>& objects)
{
    // The set also ends cycles: a list that contains itself is entered once.
    if (!object || !objects.insert(object).second)
        return;
    // Only these two kinds of collection are searched; another object is taken as a leaf.
    if (object->IsKindOf(RUNTIME_CLASS(CObList))) {
        const auto& list = *static_cast<CObList*>(object);
        for (POSITION position = list.GetHeadPosition(); position;)
            Gather(list.GetNext(position), objects);
    } else if (object->IsKindOf(RUNTIME_CLASS(CObArray))) {
        for (CObject* element : static_cast<CObArray*>(object)->Items())
            Gather(element, objects);
    }
}

void FreeContents(CObList& list)
{
    // Gathering comes before any deletion, because Gather() looks inside the objects and needs
    // them alive. The list itself belongs to the caller and is only emptied.
    std::set<CObject*> objects;
    for (POSITION position = list.GetHeadPosition(); position;)
        Gather(list.GetNext(position), objects);
    list.RemoveAll();
    for (CObject* object : objects)
        delete object;
}

}  // namespace

// Gives the same bytes to three readers in turn: a single object, the contents of a list and a
// GeoInfo. Each has its own archive and try block, so a refusal by one does not keep the next from
// running.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        CArchive ar(CArchive::load, bytes);
        CObList holder;
        holder.AddTail(ar.ReadObject(nullptr));
        FreeContents(holder);
    } catch (const CArchiveException&) {
    }
    // Declared outside the try block, so that objects already in the list when Serialize() throws
    // are still freed.
    CObList list;
    try {
        CArchive ar(CArchive::load, bytes);
        list.Serialize(ar);
    } catch (const CArchiveException&) {
    }
    FreeContents(list);
    try {
        CArchive ar(CArchive::load, bytes);
        GeoInfo info;
        info.Serialize(ar);
    } catch (const CArchiveException&) {
    }
    return 0;
}

extern "C" void PlennaFuzzSeeds(std::vector<std::string>* seeds)
{
    GeoInfo info;
    info.AddLink("a.rxf", CRect{0, 100, 100, 0});
    CArchive one(CArchive::store);
    one << static_cast<const CObject*>(&info);
    seeds->push_back(one.Data());

    CObList list;
    CPathItem item;
    list.AddTail(&item);
    // The same item a second time makes the archive write a back-reference, the case for which
    // FreeContents() must delete each object just once.
    list.AddTail(&item);
    CArchive two(CArchive::store);
    list.Serialize(two);
    seeds->push_back(two.Data());
    // The item is a local variable, so the list is emptied without FreeContents(), which would
    // delete it.
    list.RemoveAll();
}
