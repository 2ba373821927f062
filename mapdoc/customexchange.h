#pragma once
#include <string>

#include "mapdoc/objectlist.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"

class CCustomInfoMerger;

// The custom-information exchange file (".cdb"): one archive holding an icon
// library and a group table in their own forms (no class records), then an
// object list (a count, then each object with its class record). The group
// and icon numbers of the objects refer to the file's own table and library.

// The bytes of an exchange file of objects; embedded objects are left out.
// The library's and the table's modified flags stay as they were.
std::string ExchangeFileBytes(CIconLib& library, CGroup& groups, const CObjectList& objects);

// What an exchange file holds; frees the objects it still holds.
struct CExchangeContents {
    CExchangeContents() = default;
    ~CExchangeContents();
    CExchangeContents(const CExchangeContents&) = delete;
    CExchangeContents& operator=(const CExchangeContents&) = delete;

    CIconLib library;
    CGroup groups;
    CObjectList objects;
};

// Reads bytes into an empty contents; damage raises CArchiveException and
// leaves it empty.
void LoadExchangeFile(const std::string& bytes, CExchangeContents* contents);

// Merges the objects (their list is emptied) into theCustomInfoList:
// groups by name (added with the file's level and all flags; a number
// outside the file's table becomes group 0), icons above 15 appended once
// to theIconLib (a number missing from the file's library becomes icon 0),
// embedded objects discarded. The number merged.
int MergeExchangeContents(CExchangeContents& contents, CCustomInfoMerger& merger);
