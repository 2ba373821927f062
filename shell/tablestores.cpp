/*
 * Adapts three tables of the map document to the ProgramWideStore interface, each store working on
 * an object it only refers to. Loading reads the whole file into memory and parses it through an
 * archive, whose exceptions become the result Damaged. Saving builds the bytes in memory first and
 * then writes them atomically. The modified flag is cleared after a parse, sound or not, and after
 * a save that succeeds.
 */
#include "shell/tablestores.h"

#include "mapdoc/drawobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/objectlistio.h"
#include "mapdoc/searchresultlist.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "platform/base/files.h"
#include "platform/persist/archive.h"

namespace {

// Reads the whole file into the object; trailing bytes are left alone.
ProgramWideStore::LoadResult LoadArchive(CObject& object, const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return ProgramWideStore::CannotOpen;
    try {
        CArchive ar(CArchive::load, std::move(bytes));
        object.Serialize(ar);
    } catch (const CArchiveException&) {
        return ProgramWideStore::Damaged;
    }
    return ProgramWideStore::Loaded;
}

bool SaveArchive(CObject& object, const std::string& path)
{
    CArchive ar(CArchive::store);
    object.Serialize(ar);
    return WriteFileAtomic(path, ar.Data());
}

}  // namespace

void CGroupTableStore::Clear()
{
    table_.RemoveAll();
    table_.SetModified(false);
}

ProgramWideStore::LoadResult CGroupTableStore::Load(const std::string& path)
{
    const LoadResult result = LoadArchive(table_, path);
    // What comes from the file is no change that needs saving.
    table_.SetModified(false);
    return result;
}

void CGroupTableStore::SetDefaults() { table_.SetDefaults(); }

bool CGroupTableStore::IsModified() const { return table_.IsModified(); }

bool CGroupTableStore::Save(const std::string& path)
{
    // The flag stays set when the write fails.
    const bool was = table_.IsModified();
    // The flag was taken before Serialize() runs, so the outcome does not depend on what storing
    // does to it.
    const bool ok = SaveArchive(table_, path);
    table_.SetModified(ok ? false : was);
    return ok;
}

void CIconLibraryStore::Clear()
{
    library_.RemoveAll();
    library_.SetModified(false);
}

ProgramWideStore::LoadResult CIconLibraryStore::Load(const std::string& path)
{
    const LoadResult result = LoadArchive(library_, path);
    library_.SetModified(false);
    return result;
}

// A null edition pointer counts as edition 0.
void CIconLibraryStore::SetDefaults() { AddStandardIcons(library_, edition_ ? *edition_ : 0); }

bool CIconLibraryStore::IsModified() const { return library_.IsModified(); }

bool CIconLibraryStore::Save(const std::string& path)
{
    // Put back when the write fails, so that the library still counts as unsaved.
    const bool was = library_.IsModified();
    const bool ok = SaveArchive(library_, path);
    library_.SetModified(ok ? false : was);
    return ok;
}

void CProgramObjectsStore::Clear()
{
    // The search result goes first, while the objects it refers to still exist.
    searchResult_.RemoveAll();
    // Each object leaves the list before Remove() is called on it, so the list never holds a
    // pointer to a deleted one.
    while (!list_.IsEmpty())
        static_cast<CDrawObj*>(list_.RemoveHead())->Remove();
    modified_ = false;
}

ProgramWideStore::LoadResult CProgramObjectsStore::Load(const std::string& path)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return CannotOpen;
    LoadResult result = Loaded;
    try {
        CArchive ar(CArchive::load, std::move(bytes));
        // The list is not cleared here; LoadFirstOf() does that before each try.
        ReadObjectList(ar, &list_);
    } catch (const CArchiveException&) {
        result = Damaged;
    }
    modified_ = false;
    return result;
}

bool CProgramObjectsStore::Save(const std::string& path)
{
    CArchive ar(CArchive::store);
    WriteObjectList(ar, list_);
    const bool ok = WriteFileAtomic(path, ar.Data());
    if (ok)
        modified_ = false;
    return ok;
}
