#pragma once
#include "mapdoc/mapobjects.h"
#include "shell/programwidestore.h"

class CGroup;
class CIconLib;

// The group table "Shared/GroupDef.dat" as a program-wide store. Its defaults
// are the two fixed entries with group 0 current.
class CGroupTableStore : public ProgramWideStore {
public:
    explicit CGroupTableStore(CGroup& table) : table_(table) {}
    void Clear() override;
    LoadResult Load(const std::string& path) override;
    void SetDefaults() override;
    bool IsModified() const override;
    bool Save(const std::string& path) override;

private:
    CGroup& table_;
};

// The icon library ("Shared/IconLib.dlm", "IconLib.dlj") as a program-wide
// store. Its defaults are the standard icons of the edition *edition names
// at the time, added as new icons (so the library is written at exit).
class CIconLibraryStore : public ProgramWideStore {
public:
    CIconLibraryStore(CIconLib& library, const int* edition) : library_(library), edition_(edition) {}
    void Clear() override;
    LoadResult Load(const std::string& path) override;
    void SetDefaults() override;
    bool IsModified() const override;
    bool Save(const std::string& path) override;

private:
    CIconLib& library_;
    const int* edition_;
};

// The program-wide map objects ("Custom/global.dat") as a program-wide
// store: the object-list form of the list, with *modified its dirty flag.
// Clearing deletes the objects (and empties the search result, which only
// refers to them). No defaults: a missing file leaves the list empty.
class CProgramObjectsStore : public ProgramWideStore {
public:
    CProgramObjectsStore(CObjectList& list, CSearchResultList& searchResult, CModifiedFlag& modified)
        : list_(list), searchResult_(searchResult), modified_(modified)
    {
    }
    void Clear() override;
    LoadResult Load(const std::string& path) override;
    void SetDefaults() override {}
    bool IsModified() const override { return modified_; }
    bool Save(const std::string& path) override;

private:
    CObjectList& list_;
    CSearchResultList& searchResult_;
    CModifiedFlag& modified_;
};
