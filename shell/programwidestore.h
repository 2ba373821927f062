#pragma once
#include <initializer_list>
#include <string>

// A program-wide table that the application loads from a file under the
// program folder at start and saves at exit when it changed: the icon
// library, the group table and the program-wide list of map objects.
class ProgramWideStore {
public:
    enum LoadResult { Loaded, CannotOpen, Damaged };

    virtual ~ProgramWideStore() = default;
    virtual void Clear() = 0;
    // Reads the file; a damaged one leaves the store empty.
    virtual LoadResult Load(const std::string& path) = 0;
    // The built-in defaults of a store whose file cannot be opened.
    virtual void SetDefaults() = 0;
    virtual bool IsModified() const = 0;
    // Writes the file atomically; false leaves the old one.
    virtual bool Save(const std::string& path) = 0;
};

// Loads the first of the files that opens. A damaged file is set aside and
// counts as one that cannot be opened. True when one was loaded; otherwise
// the store is left empty (the caller decides on defaults).
bool LoadFirstOf(ProgramWideStore& store, std::initializer_list<std::string> paths);
