/*
 * Tries the candidate files in order and stops at the first that loads, clearing the store before
 * each try so that nothing of an earlier one remains.
 */
#include "shell/programwidestore.h"

#include "shell/programfiles.h"

bool LoadFirstOf(ProgramWideStore& store, std::initializer_list<std::string> paths)
{
    for (const std::string& path : paths) {
        store.Clear();
        switch (store.Load(path)) {
        case ProgramWideStore::Loaded:
            return true;
        case ProgramWideStore::Damaged:
            SetAsideDamagedFile(path);
            // Needed when the damaged file is the last: no further round clears the store.
            store.Clear();
            break;
        case ProgramWideStore::CannotOpen:
            break;
        }
    }
    return false;
}
