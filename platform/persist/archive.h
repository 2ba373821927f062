#pragma once

// The class library's binary archive, byte-compatible with its files:
// integers little-endian; strings as a length prefix (one byte below 255,
// else 0xFF and 16 bits below 0xFFFE, else 0xFF, 0xFFFF and 32 bits) and the
// CP932 bytes; counts as 16 bits, or 0xFFFF and 32 bits; objects with class
// records (null 0x0000, new class 0xFFFF + schema + name, known class
// 0x8000|index, back-reference by index, 0x7FFF + 32 bits for big indices),
// classes and objects numbered from 1 by one counter.
//
// A loading archive reads from bytes held in memory and checks every length
// and count against the bytes left before allocating; a storing archive
// collects its bytes for the caller to write (WriteFileAtomic, a stream).
// Damage raises CArchiveException.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/persist/archiveexception.h"
#include "platform/persist/object.h"

class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    explicit CArchive(Mode mode);                      // store into Data()
    CArchive(Mode mode, std::string bytes);            // load from bytes
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return loading_; }
    bool IsStoring() const { return !loading_; }

    // Storing: what has been written. Loading: the bytes being read.
    const std::string& Data() const { return bytes_; }
    // Loading: bytes not read yet.
    size_t BytesLeft() const { return bytes_.size() - pos_; }

    // Raw bytes. Read gives fewer bytes at the end instead of raising.
    size_t Read(void* buffer, size_t length);
    void Write(const void* buffer, size_t length);
    // Exactly length bytes, checked against what is left first.
    std::string ReadBytes(size_t length);

    // Text lines. ReadString takes bytes up to CR LF, LF or CR (not kept);
    // false only at the end with nothing read. WriteString adds no line end.
    bool ReadString(std::string& line);
    void WriteString(std::string_view text);

    void WriteCount(uint32_t count);
    uint32_t ReadCount();
    // A count read, refused when even elementSize bytes each would not fit.
    uint32_t ReadCount(size_t elementSize);
    // Refuses count elements of elementSize bytes that cannot be there.
    void CheckAvailable(uint64_t count, size_t elementSize) const;

    void WriteObject(const CObject* object);
    // The object (new, or one read before) of class requested or derived from
    // it (any class for null); null for the null tag.
    CObject* ReadObject(const CRuntimeClass* requested);
    void WriteClass(const CRuntimeClass* runtimeClass);
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested = nullptr, unsigned* schema = nullptr);
    // Schema of the object being loaded.
    unsigned GetObjectSchema() const { return objectSchema_; }
    // Loading: a mark before reading, then the objects created since it,
    // which the archive forgets (for a failed read to free what it created,
    // and only that; the archive is not read on after a failure).
    size_t LoadMark() const { return loadArray_.size(); }
    std::vector<CObject*> TakeObjectsLoadedSince(size_t mark);

    CArchive& operator<<(uint8_t v) { return PutLE(v, 1); }
    CArchive& operator<<(char v) { return PutLE(static_cast<uint8_t>(v), 1); }
    CArchive& operator<<(int8_t v) { return PutLE(static_cast<uint8_t>(v), 1); }
    CArchive& operator<<(uint16_t v) { return PutLE(v, 2); }
    CArchive& operator<<(int16_t v) { return PutLE(static_cast<uint16_t>(v), 2); }
    CArchive& operator<<(uint32_t v) { return PutLE(v, 4); }
    CArchive& operator<<(int32_t v) { return PutLE(static_cast<uint32_t>(v), 4); }
    CArchive& operator<<(float v);
    CArchive& operator<<(double v);
    CArchive& operator<<(const std::string& text);
    CArchive& operator<<(const char*) = delete;  // would go out as a BOOL
    CArchive& operator<<(const CObject* object)
    {
        WriteObject(object);
        return *this;
    }
    CArchive& operator<<(const CPoint& p) { return *this << p.x << p.y; }
    CArchive& operator<<(const CSize& s) { return *this << s.cx << s.cy; }
    CArchive& operator<<(const CRect& r) { return *this << r.left << r.top << r.right << r.bottom; }

    CArchive& operator>>(uint8_t& v);
    CArchive& operator>>(char& v);
    CArchive& operator>>(int8_t& v);
    CArchive& operator>>(uint16_t& v);
    CArchive& operator>>(int16_t& v);
    CArchive& operator>>(uint32_t& v);
    CArchive& operator>>(int32_t& v);
    CArchive& operator>>(float& v);
    CArchive& operator>>(double& v);
    CArchive& operator>>(std::string& text);
    CArchive& operator>>(CObject*& object)
    {
        object = ReadObject(nullptr);
        return *this;
    }
    CArchive& operator>>(CPoint& p) { return *this >> p.x >> p.y; }
    CArchive& operator>>(CSize& s) { return *this >> s.cx >> s.cy; }
    CArchive& operator>>(CRect& r) { return *this >> r.left >> r.top >> r.right >> r.bottom; }

    // The document the archive belongs to; loaded objects take it over.
    CDocument* m_pDocument = nullptr;
    // Objects that keep a storage of their own write it inline (its length,
    // then the storage as a compound file) instead of beside the archive: the
    // clipboard's form.
    bool m_bForceFlat = false;

private:
    CArchive& PutLE(uint32_t value, int size);
    uint32_t GetLE(int size);
    void NeedLoading() const;
    void NeedStoring() const;
    void WriteIndexTag(uint32_t index, uint32_t classBit);
    uint32_t NextIndex();
    // A class record, or null with *objectTag set for an object tag.
    const CRuntimeClass* ReadClassOrTag(const CRuntimeClass* requested, unsigned* schema, uint32_t* objectTag);

    struct Loaded {
        const CRuntimeClass* runtimeClass = nullptr;  // set for a class entry
        CObject* object = nullptr;                    // set for an object entry
        bool reading = false;                         // its Serialize has not returned yet
    };

    bool loading_;
    std::string bytes_;
    size_t pos_ = 0;
    unsigned objectSchema_ = 0xFFFFFFFFu;
    uint32_t mapCount_ = 1;  // index 0 is the null object
    std::unordered_map<const void*, uint32_t> storeMap_;
    std::vector<Loaded> loadArray_;
};
