/*
 * Reads and writes values, strings and object graphs as a little-endian byte stream held in
 * memory. The mode is fixed at construction: storing appends to bytes_, loading moves pos_ through
 * it, and a call in the wrong direction throws. Classes and objects share one sequence of index
 * numbers, given out in stream order. The storing side keeps them in storeMap_, from pointer to
 * index, and the loading side in loadArray_, from index to pointer. A repeated class or object is
 * stored as its index, so both sides must number at the same points.
 */
#include "platform/persist/archive.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr uint16_t kNullTag = 0x0000;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000u;
// An escape: a full 32-bit tag follows when the index does not fit in 15 bits.
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kMaxMapCount = 0x3FFFFFFEu;
constexpr size_t kMaxClassNameLength = 63;

[[noreturn]] void Throw(CArchiveException::Cause cause)
{
    throw CArchiveException(cause);
}

}  // namespace

CArchive::CArchive(Mode mode) : loading_(mode == load)
{
    // Slot 0 stands for the null pointer, so a null tag needs no special case when objects are
    // read.
    loadArray_.push_back({});
}

CArchive::CArchive(Mode mode, std::string bytes) : loading_(mode == load), bytes_(std::move(bytes))
{
    // A storing archive starts empty, whatever bytes it was given.
    if (!loading_)
        bytes_.clear();
    loadArray_.push_back({});
}

void CArchive::NeedLoading() const
{
    if (!loading_)
        Throw(CArchiveException::writeOnly);
}

void CArchive::NeedStoring() const
{
    if (loading_)
        Throw(CArchiveException::readOnly);
}

// Gives what is left when less than length remains and returns that count; ReadBytes throws
// instead.
size_t CArchive::Read(void* buffer, size_t length)
{
    NeedLoading();
    size_t n = std::min(length, BytesLeft());
    if (n)
        std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
}

void CArchive::Write(const void* buffer, size_t length)
{
    NeedStoring();
    bytes_.append(static_cast<const char*>(buffer), length);
}

std::string CArchive::ReadBytes(size_t length)
{
    NeedLoading();
    // Checked before the string is made, so a damaged length fails here and not in a huge
    // allocation.
    CheckAvailable(length, 1);
    std::string out = bytes_.substr(pos_, length);
    pos_ += length;
    return out;
}

// Dividing the bytes left avoids the overflow that count times size could have: with 100 bytes
// left and elements of 8, up to 12 pass. A size of 0 skips the check.
void CArchive::CheckAvailable(uint64_t count, size_t elementSize) const
{
    NeedLoading();
    if (elementSize != 0 && count > BytesLeft() / elementSize)
        Throw(CArchiveException::endOfFile);
}

// The lowest byte goes first, whatever the machine's order: 0x1234 with size 2 is stored as 34 12.
CArchive& CArchive::PutLE(uint32_t value, int size)
{
    NeedStoring();
    for (int i = 0; i < size; ++i)
        bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return *this;
}

uint32_t CArchive::GetLE(int size)
{
    NeedLoading();
    // Tested before pos_ moves, so a failed read leaves the position where it was.
    if (BytesLeft() < static_cast<size_t>(size))
        Throw(CArchiveException::endOfFile);
    uint32_t value = 0;
    // The cast to uint8_t keeps a byte above 0x7F from being sign-extended over the higher bytes.
    for (int i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += size;
    return value;
}

CArchive& CArchive::operator<<(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return PutLE(bits, 4);
}

CArchive& CArchive::operator<<(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Low half first, which gives the same bytes as one 8-byte little-endian value.
    PutLE(static_cast<uint32_t>(bits), 4);
    return PutLE(static_cast<uint32_t>(bits >> 32), 4);
}

CArchive& CArchive::operator<<(const std::string& text)
{
    // The length takes 1, 3 or 7 bytes: 5 is stored as 05, 300 as FF 2C 01. A length of 0xFFFE
    // already uses the longest form, because the reader gives that 16-bit value another meaning.
    size_t n = text.size();
    if (n < 0xFF) {
        *this << static_cast<uint8_t>(n);
    } else if (n < 0xFFFE) {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(n);
    } else {
        *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF) << static_cast<uint32_t>(n);
    }
    Write(text.data(), n);
    return *this;
}

CArchive& CArchive::operator>>(uint8_t& v)
{
    v = static_cast<uint8_t>(GetLE(1));
    return *this;
}

CArchive& CArchive::operator>>(char& v)
{
    v = static_cast<char>(GetLE(1));
    return *this;
}

CArchive& CArchive::operator>>(int8_t& v)
{
    v = static_cast<int8_t>(GetLE(1));
    return *this;
}

CArchive& CArchive::operator>>(uint16_t& v)
{
    v = static_cast<uint16_t>(GetLE(2));
    return *this;
}

CArchive& CArchive::operator>>(int16_t& v)
{
    // The cast restores the sign: the bytes FF FF read as 65535 become -1.
    v = static_cast<int16_t>(GetLE(2));
    return *this;
}

CArchive& CArchive::operator>>(uint32_t& v)
{
    v = GetLE(4);
    return *this;
}

CArchive& CArchive::operator>>(int32_t& v)
{
    v = static_cast<int32_t>(GetLE(4));
    return *this;
}

CArchive& CArchive::operator>>(float& v)
{
    uint32_t bits = GetLE(4);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(double& v)
{
    // Asks for both halves at once, so a value cut short does not use up its first four bytes.
    CheckAvailable(1, 8);
    // Read in a statement of its own because C++ does not fix which operand of | is evaluated
    // first, and the halves must come in stream order.
    uint64_t low = GetLE(4);
    uint64_t bits = low | (static_cast<uint64_t>(GetLE(4)) << 32);
    std::memcpy(&v, &bits, sizeof v);
    return *this;
}

CArchive& CArchive::operator>>(std::string& text)
{
    uint32_t n = GetLE(1);
    if (n == 0xFF) {
        n = GetLE(2);
        // 0xFFFE announces a UTF-16 string, which these files never hold.
        if (n == 0xFFFE)
            Throw(CArchiveException::generic);
        if (n == 0xFFFF)
            n = GetLE(4);
    }
    text = ReadBytes(n);
    return *this;
}

// A line ends at \n, \r or \r\n, and the ending is dropped. "a\r\nb" gives "a", then "b", then
// false. An empty line returns true with empty text, and an ending at the very end adds no further
// line.
bool CArchive::ReadString(std::string& line)
{
    NeedLoading();
    line.clear();
    if (BytesLeft() == 0)
        return false;
    size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != '\n' && bytes_[end] != '\r')
        ++end;
    line.assign(bytes_, pos_, end - pos_);
    pos_ = end;
    if (pos_ < bytes_.size()) {
        if (bytes_[pos_] == '\r' && pos_ + 1 < bytes_.size() && bytes_[pos_ + 1] == '\n')
            ++pos_;
        ++pos_;
    }
    return true;
}

// Writes neither a length nor a line end; a caller that wants ReadString to find the line must
// include the ending.
void CArchive::WriteString(std::string_view text)
{
    Write(text.data(), text.size());
}

void CArchive::WriteCount(uint32_t count)
{
    // 0xFFFF is the escape mark, so a count of exactly 65535 takes the long form: FF FF FF FF 00
    // 00.
    if (count < 0xFFFF) {
        *this << static_cast<uint16_t>(count);
    } else {
        *this << static_cast<uint16_t>(0xFFFF) << count;
    }
}

uint32_t CArchive::ReadCount()
{
    uint32_t count = GetLE(2);
    if (count == 0xFFFF)
        count = GetLE(4);
    return count;
}

// For a caller about to reserve room: a count that the remaining bytes cannot hold at elementSize
// bytes per element throws first.
uint32_t CArchive::ReadCount(size_t elementSize)
{
    uint32_t count = ReadCount();
    CheckAvailable(count, elementSize);
    return count;
}

uint32_t CArchive::NextIndex()
{
    if (mapCount_ >= kMaxMapCount)
        Throw(CArchiveException::badIndex);
    return mapCount_++;
}

// Object 5 is stored as 05 00 and class 5 as 05 80. The largest short index is 0x7FFE, so a short
// class tag reaches 0xFFFE at most and cannot be mistaken for kNewClassTag.
void CArchive::WriteIndexTag(uint32_t index, uint32_t classBit)
{
    if (index < kBigObjectTag) {
        *this << static_cast<uint16_t>((classBit ? kClassTag : 0) | index);
    } else {
        *this << kBigObjectTag << (classBit | index);
    }
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass)
{
    NeedStoring();
    if (!runtimeClass->IsSerializable())
        Throw(CArchiveException::badClass);
    auto it = storeMap_.find(runtimeClass);
    if (it != storeMap_.end()) {
        WriteIndexTag(it->second, kBigClassTag);
        return;
    }
    size_t nameLength = std::strlen(runtimeClass->m_lpszClassName);
    *this << kNewClassTag << runtimeClass->m_wSchema << static_cast<uint16_t>(nameLength);
    Write(runtimeClass->m_lpszClassName, nameLength);
    // The class takes its index after its name is written, which matches the slot ReadClassOrTag
    // adds after reading the name.
    storeMap_[runtimeClass] = NextIndex();
}

void CArchive::WriteObject(const CObject* object)
{
    NeedStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    auto it = storeMap_.find(object);
    if (it != storeMap_.end()) {
        WriteIndexTag(it->second, 0);
        return;
    }
    WriteClass(object->GetRuntimeClass());
    // The object is numbered after its class and before its contents, so objects nested in it get
    // later numbers, just as in ReadObject. A pointer met again becomes a tag instead of a second
    // copy.
    storeMap_[object] = NextIndex();
    const_cast<CObject*>(object)->Serialize(*this);
}

// Reads one tag and returns the class it names, or returns null and puts an object's index in
// objectTag. With a null objectTag, as from ReadClass, an object's index is an error.
const CRuntimeClass* CArchive::ReadClassOrTag(const CRuntimeClass* requested, unsigned* schema, uint32_t* objectTag)
{
    NeedLoading();
    uint16_t tag = static_cast<uint16_t>(GetLE(2));
    // Brings the short form to the layout of the long one by moving the class bit to the top:
    // 0x8005 becomes 0x80000005.
    uint32_t fullTag = tag == kBigObjectTag ? GetLE(4) : (static_cast<uint32_t>(tag & kClassTag) << 16) | (tag & ~kClassTag);
    if (!(fullTag & kBigClassTag)) {
        if (!objectTag)
            Throw(CArchiveException::badIndex);
        *objectTag = fullTag;
        return nullptr;
    }

    const CRuntimeClass* runtimeClass = nullptr;
    unsigned loadedSchema = 0;
    if (tag == kNewClassTag) {
        loadedSchema = GetLE(2);
        size_t nameLength = GetLE(2);
        if (nameLength > kMaxClassNameLength)
            Throw(CArchiveException::badClass);
        std::string name = ReadBytes(nameLength);
        runtimeClass = CRuntimeClass::FromName(name);
        if (!runtimeClass)
            Throw(CArchiveException::badClass);
        if (runtimeClass->m_wSchema != loadedSchema)
            Throw(CArchiveException::badSchema);
        // Called for its limit check; the index itself is the slot's position in loadArray_.
        NextIndex();
        loadArray_.push_back({runtimeClass, nullptr});
    } else {
        uint32_t index = fullTag & ~kBigClassTag;
        // The slot must hold a class: slot 0 and slots of objects are refused.
        if (index == 0 || index >= loadArray_.size() || !loadArray_[index].runtimeClass)
            Throw(CArchiveException::badIndex);
        runtimeClass = loadArray_[index].runtimeClass;
        loadedSchema = runtimeClass->m_wSchema;
    }
    if (requested && !runtimeClass->IsDerivedFrom(requested))
        Throw(CArchiveException::badClass);
    if (schema)
        *schema = loadedSchema;
    return runtimeClass;
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, unsigned* schema)
{
    return ReadClassOrTag(requested, schema, nullptr);
}

// A new object passes to the caller, while loadArray_ keeps a plain pointer for later references.
// A repeated reference returns that same pointer, so the caller must not free it twice.
CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    unsigned schema = 0;
    uint32_t objectTag = 0;
    const CRuntimeClass* runtimeClass = ReadClassOrTag(requested, &schema, &objectTag);
    if (!runtimeClass) {
        // Tag 0 leads to slot 0 and so returns null. A slot that holds a class is refused.
        if (objectTag >= loadArray_.size() || loadArray_[objectTag].runtimeClass)
            Throw(CArchiveException::badIndex);
        CObject* object = loadArray_[objectTag].object;
        if (object && requested && !object->IsKindOf(requested))
            Throw(CArchiveException::badClass);
        // A reference to an object still being read would make it part of
        // itself: whatever owns its parts would free it twice.
        if (loadArray_[objectTag].reading)
            Throw(CArchiveException::badIndex);
        return object;
    }

    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object)
        Throw(CArchiveException::badClass);
    NextIndex();
    size_t slot = loadArray_.size();
    // Added before Serialize, so nested objects take the slots after this one.
    loadArray_.push_back({nullptr, object.get(), true});
    // Nested reads inside Serialize set their own schema; restoring it lets the outer object see
    // its own again.
    unsigned savedSchema = objectSchema_;
    objectSchema_ = schema;
    try {
        object->Serialize(*this);
        loadArray_[slot].reading = false;
    } catch (...) {
        // The half-read object goes with what it owns; the archive is finished.
        loadArray_[slot].object = nullptr;
        objectSchema_ = savedSchema;
        throw;
    }
    objectSchema_ = savedSchema;
    return object.release();
}

// Hands over, in load order, the objects from slot mark on, nested ones included. Class slots and
// objects whose reading failed hold null and are skipped. Emptied slots keep their place, so later
// indexes still fit, but a later reference to one gives null.
std::vector<CObject*> CArchive::TakeObjectsLoadedSince(size_t mark)
{
    std::vector<CObject*> objects;
    for (size_t i = mark; i < loadArray_.size(); ++i)
        if (loadArray_[i].object)
            objects.push_back(std::exchange(loadArray_[i].object, nullptr));
    return objects;
}
