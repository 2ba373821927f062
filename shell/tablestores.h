#pragma once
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
