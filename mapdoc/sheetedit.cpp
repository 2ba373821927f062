/*
 * Keeps one shared list with an entry per object and scope, so an object edited by two nested
 * sheets stays marked until both scopes have ended.
 */
#include "mapdoc/sheetedit.h"

#include <algorithm>

namespace {

// Sheets nest (a sheet may open another): every scope adds its own entries.
std::vector<const CDrawObj*>& Edited()
{
    static std::vector<const CDrawObj*> edited;
    return edited;
}

}  // namespace

CSheetEditScope::CSheetEditScope(std::vector<const CDrawObj*> objects) : objects_(std::move(objects))
{
    Edited().insert(Edited().end(), objects_.begin(), objects_.end());
}

CSheetEditScope::~CSheetEditScope()
{
    std::vector<const CDrawObj*>& edited = Edited();
    for (const CDrawObj* object : objects_) {
        // Searching from the back removes one entry, the newest; std::next(it).base() is the
        // forward iterator to that same element.
        auto it = std::find(edited.rbegin(), edited.rend(), object);
        if (it != edited.rend())
            edited.erase(std::next(it).base());
    }
}

bool IsEditedBySheet(const CDrawObj* object)
{
    const std::vector<const CDrawObj*>& edited = Edited();
    return object && std::find(edited.begin(), edited.end(), object) != edited.end();
}
