#pragma once

// The class library's collections with their archive forms: CObList and
// CObArray (a count, then each object with its class record or a
// back-reference), CStringArray (a count, then archived strings), CWordArray
// and CDWordArray (a count, then the raw little-endian values). Counts are
// the archive's 16-bit form with a 32-bit escape. None of them owns the
// objects it points to, except that a failed read frees the objects it
// created (and leaves the collection empty). An index outside the array raises std::out_of_range.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/persist/archive.h"
#include "platform/persist/object.h"

struct PositionTag;
using POSITION = PositionTag*;

class CObList : public CObject {
    DECLARE_SERIAL(CObList)

public:
    explicit CObList(int blockSize = 10);
    ~CObList() override;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    CObject* RemoveHead();
    CObject* RemoveTail();
    POSITION AddHead(CObject* object);
    POSITION AddTail(CObject* object);
    POSITION AddTail(std::nullptr_t) { return AddTail(static_cast<CObject*>(nullptr)); }
    void AddTail(const CObList* other);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    CObject*& GetNext(POSITION& position);
    CObject* GetNext(POSITION& position) const;
    CObject*& GetPrev(POSITION& position);
    CObject* GetPrev(POSITION& position) const;
    CObject*& GetAt(POSITION position);
    CObject* GetAt(POSITION position) const;
    void SetAt(POSITION position, CObject* object);
    void RemoveAt(POSITION position);
    POSITION InsertBefore(POSITION position, CObject* object);
    POSITION InsertAfter(POSITION position, CObject* object);

    // The first node holding object after startAfter (from the head when null).
    POSITION Find(const CObject* object, POSITION startAfter = nullptr) const;
    // The node at a zero-based index, or null.
    POSITION FindIndex(int index) const;

    void Serialize(CArchive& ar) override;

private:
    struct Node;
    static Node* ToNode(POSITION position);
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

// The array behaviour the four arrays share.
template <typename T>
class ValueArray {
public:
    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return items_.empty(); }
    void SetSize(int size, int /*growBy*/ = -1) { items_.resize(size < 0 ? 0 : static_cast<size_t>(size)); }
    void RemoveAll() { items_.clear(); }
    void FreeExtra() { items_.shrink_to_fit(); }

    const T& GetAt(int index) const { return items_.at(Checked(index)); }
    void SetAt(int index, const T& value) { items_.at(Checked(index)) = value; }
    T& ElementAt(int index) { return items_.at(Checked(index)); }
    T& operator[](int index) { return ElementAt(index); }
    const T& operator[](int index) const { return GetAt(index); }

    int Add(const T& value)
    {
        items_.push_back(value);
        return GetUpperBound();
    }
    // Grows the array when index lies past its end, as the class library did.
    void InsertAt(int index, const T& value, int count = 1)
    {
        if (index < 0 || count < 0)
            throw std::out_of_range("array index");
        if (static_cast<size_t>(index) > items_.size())
            items_.resize(index);
        items_.insert(items_.begin() + index, static_cast<size_t>(count), value);
    }
    void RemoveAt(int index, int count = 1)
    {
        if (index < 0 || count < 0 || static_cast<size_t>(index) + count > items_.size())
            throw std::out_of_range("array index");
        items_.erase(items_.begin() + index, items_.begin() + index + count);
    }
    int Append(const ValueArray& other)
    {
        int first = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return first;
    }
    void Copy(const ValueArray& other) { items_ = other.items_; }

    const std::vector<T>& Items() const { return items_; }

protected:
    static size_t Checked(int index)
    {
        if (index < 0)
            throw std::out_of_range("array index");
        return static_cast<size_t>(index);
    }
    std::vector<T> items_;
};

class CObArray : public CObject, public ValueArray<CObject*> {
    DECLARE_SERIAL(CObArray)

public:
    void Serialize(CArchive& ar) override;
};

class CStringArray : public CObject, public ValueArray<std::string> {
    DECLARE_SERIAL(CStringArray)

public:
    void Serialize(CArchive& ar) override;
};

class CWordArray : public CObject, public ValueArray<uint16_t> {
    DECLARE_SERIAL(CWordArray)

public:
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CObject, public ValueArray<uint32_t> {
    DECLARE_SERIAL(CDWordArray)

public:
    void Serialize(CArchive& ar) override;
};
