/*
 * Packs custom information into one archive and merges such an archive back into the global
 * tables. Writing and reading both go through library, groups and objects in that order. Merging
 * then translates the file's own group and icon numbers into those of theGroupTable and theIconLib
 * before each object is handed to the merger.
 */
#include "mapdoc/customexchange.h"

#include <unordered_map>

#include "mapdoc/custommerge.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/objectlistio.h"
#include "platform/persist/archive.h"

namespace {

constexpr int kStandardIcons = 16;  // 0 to 15: in every library

}  // namespace

std::string ExchangeFileBytes(CIconLib& library, CGroup& groups, const CObjectList& objects)
{
    // An export is not a save of the tables, so the flags are noted here and put back after
    // Serialize.
    const bool libraryModified = library.IsModified();
    const bool groupsModified = groups.IsModified();
    // Holds borrowed pointers only; the objects still belong to the caller's list.
    CObjectList written;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
        CObject* object = objects.GetNext(pos);
        if (object && static_cast<CDrawObj*>(object)->GetKind() != kDrawOle)
            written.AddTail(object);
    }
    CArchive ar(CArchive::store);
    library.Serialize(ar);
    groups.Serialize(ar);
    WriteObjectList(ar, written);
    library.SetModified(libraryModified);
    groups.SetModified(groupsModified);
    return ar.Data();
}

CExchangeContents::~CExchangeContents()
{
    while (!objects.IsEmpty())
        static_cast<CDrawObj*>(objects.RemoveHead())->Remove();
}

void LoadExchangeFile(const std::string& bytes, CExchangeContents* contents)
{
    CArchive ar(CArchive::load, bytes);
    try {
        contents->library.Serialize(ar);
        contents->groups.Serialize(ar);
        ReadObjectList(ar, &contents->objects);
    } catch (...) {
        contents->library.RemoveAll();
        contents->groups.RemoveAll();
        throw;
    }
}

int MergeExchangeContents(CExchangeContents& contents, CCustomInfoMerger& merger)
{
    std::unordered_map<int, int> newIndex;  // the file's icon number -> ours
    // Icons the library already holds, by their bytes: a file imported
    // again reuses them instead of appending copies.
    std::unordered_map<std::string, int> held;
    // Starts after the standard icons, whose numbers are kept unchanged. For identical records
    // emplace keeps the lowest index.
    for (int i = kStandardIcons; i < theIconLib.GetCount(); ++i)
        held.emplace(theIconLib.GetRecord(i)->Bytes(), i);
    int merged = 0;
    while (!contents.objects.IsEmpty()) {
        // Once off the list the object is no longer freed by the destructor of contents, so it
        // must be either removed or merged.
        auto* object = static_cast<CDrawObj*>(contents.objects.RemoveHead());
        if (object->GetKind() == kDrawOle) {
            object->Remove();
            continue;
        }
        // Object group numbers are one below table entries: m_group 2 is entry 3 here, and the
        // entry AddGroup returns is lowered by one again.
        const int entry = object->m_group + 1;
        int group = 0;
        if (object->m_group >= 0 && entry < contents.groups.GetCount()) {
            const int ours = theGroupTable.AddGroup(contents.groups.GetName(entry), contents.groups.GetLevel(entry),
                                                    CGroup::kAll);
            group = ours >= CGroup::kStandardEntry ? ours - 1 : 0;
        }
        object->m_group = group;
        if (object->GetKind() == kDrawIcon && object->IsKindOf(RUNTIME_CLASS(CIconObj))) {
            auto* icon = static_cast<CIconObj*>(object);
            const int number = icon->m_iconIndex;
            if (number < 0) {
                icon->m_iconIndex = 0;
            } else if (number >= kStandardIcons) {
                if (auto found = newIndex.find(number); found != newIndex.end()) {
                    icon->m_iconIndex = found->second;
                } else if (const CIconRecord* record = contents.library.GetRecord(number)) {
                    const auto same = held.find(record->Bytes());
                    // Add's result is one above the new record's index, hence the subtraction.
                    icon->m_iconIndex = same != held.end() ? same->second : theIconLib.Add(*record) - 1;
                    newIndex.emplace(number, icon->m_iconIndex);
                } else {
                    icon->m_iconIndex = 0;
                }
            }
            // Must follow the renumbering, as the icon is looked up by its new index.
            icon->ResolveIcon();
        }
        merger.Merge(object);
        ++merged;
    }
    contents.library.RemoveAll();
    contents.groups.RemoveAll();
    theCustomInfoModified = true;
    return merged;
}
