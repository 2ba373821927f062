#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/base/geometry.h"

class CDrawObj;

// Whether theCustomInfoList holds an object with exactly this anchor and
// name. The index is built again whenever custom information changed since
// it last looked (theCustomInfoModified counts every change), so a burst of
// additions costs one pass over the list, not one per addition.
class CCustomInfoIndex {
public:
    bool Contains(CPoint anchor, const std::string& name);
    // The caller appended object and then set theCustomInfoModified, and
    // nothing else changed meanwhile: the index takes it as it stands.
    void Added(const CDrawObj& object);

    // The key of an anchor and a name, byte for byte.
    static std::string Key(CPoint anchor, const std::string& name);

private:
    bool Current() const;
    void Rebuild();

    std::unordered_set<std::string> keys_;
    uint64_t changes_ = UINT64_MAX;
    int count_ = -1;
};
