/*
 * Answers questions about class records and creates objects from them. Records are chained through
 * their base pointers, which settles derivation, while a registry filled by RegisterSerialClass
 * lets FromName turn a class name into a record whose CreateObject makes the object.
 */
#include "platform/persist/object.h"

#include <map>
#include <string>

namespace {

// Function-local so that registration from other files' static
// initialisers never meets an unconstructed map.
std::map<std::string, const CRuntimeClass*, std::less<>>& Registry()
{
    static std::map<std::string, const CRuntimeClass*, std::less<>> classes;
    return classes;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

CObject* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // The walk starts at this record itself, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
        if (c == base)
            return true;
    }
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    const auto& classes = Registry();
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : it->second;
}

bool RegisterSerialClass(const CRuntimeClass* runtimeClass)
{
    // A name already entered keeps its first record, and the call returns false.
    return Registry().emplace(runtimeClass->m_lpszClassName, runtimeClass).second;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}
