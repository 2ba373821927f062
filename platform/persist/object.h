#pragma once

// The class library's object base with run-time class records, and the
// registry of persistent classes by name that archive loading creates from.
// A class using DECLARE_SERIAL includes "platform/persist/archive.h".

#include <cstdint>
#include <string_view>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    uint16_t m_wSchema;                  // 0xFFFF: not persistent
    CObject* (*m_pfnCreateObject)();     // null: not creatable
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    bool IsSerializable() const { return m_wSchema != 0xFFFF; }

    // The registered persistent class of that exact name, or null.
    static const CRuntimeClass* FromName(std::string_view name);
};

// Enters a persistent class into the registry (IMPLEMENT_SERIAL does it).
bool RegisterSerialClass(const CRuntimeClass* runtimeClass);

class CObject {
public:
    virtual ~CObject() = default;

    virtual const CRuntimeClass* GetRuntimeClass() const;
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* runtimeClass) const;
    bool IsSerializable() const { return GetRuntimeClass()->IsSerializable(); }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                                   \
public:                                                               \
    static const CRuntimeClass class##class_name;                     \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                 \
    DECLARE_DYNAMIC(class_name)                                       \
    static CObject* CreateObject();

// Also declares the typed extraction `ar >> pObject`, which refuses an
// object that is not of this class or one derived from it.
#define DECLARE_SERIAL(class_name)                                    \
    DECLARE_DYNCREATE(class_name)                                     \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb)       \
    {                                                                 \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name))); \
        return ar;                                                    \
    }

#define PLENNA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, create) \
    const CRuntimeClass class_name::class##class_name = {             \
        #class_name, static_cast<uint16_t>(schema), create, RUNTIME_CLASS(base_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_name)                      \
    PLENNA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_name)                    \
    CObject* class_name::CreateObject() { return new class_name; }    \
    PLENNA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_name, schema)               \
    CObject* class_name::CreateObject() { return new class_name; }    \
    PLENNA_IMPLEMENT_RUNTIMECLASS(class_name, base_name, schema, class_name::CreateObject) \
    [[maybe_unused]] static const bool plennaRegistered##class_name = RegisterSerialClass(RUNTIME_CLASS(class_name));
