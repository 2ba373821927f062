/*
 * Implements an object list as a doubly linked chain, and the archive forms of that list and the
 * four arrays. A POSITION is the address of a list node in disguise, and the accessors go through
 * one conversion that rejects null. Storing writes a count and then the elements; loading reads
 * the count with the smallest size an element can have, so an impossible count is refused before
 * the loop. The two object collections also mark the archive before loading, so that a failed read
 * can find and free the objects it had created.
 */
#include "platform/persist/collections.h"

#include <unordered_set>

namespace {

// The objects a collection holds, and through the collections among them
// theirs, that are in created (each once).
void GatherCreated(const CObject* holder, const std::unordered_set<CObject*>& created,
                   std::unordered_set<CObject*>& found)
{
    // The insert both records the object and stops the recursion, so two new lists that point at
    // each other end the walk and neither is deleted twice.
    const auto take = [&](CObject* object) {
        if (object && created.count(object) && found.insert(object).second)
            GatherCreated(object, created, found);
    };
    if (holder->IsKindOf(RUNTIME_CLASS(CObList))) {
        const auto* list = static_cast<const CObList*>(holder);
        for (POSITION position = list->GetHeadPosition(); position;)
            take(list->GetNext(position));
    } else if (holder->IsKindOf(RUNTIME_CLASS(CObArray))) {
        for (CObject* object : static_cast<const CObArray*>(holder)->Items())
            take(object);
    }
}

// A collection's read failed: collections own nothing, so the objects its
// read created (not those it refers back to) would be lost. Frees them.
void FreeCreatedParts(const CObject* holder, CArchive& ar, size_t mark)
{
    // Takes the objects out of the archive's table first, so it keeps no pointers to what is
    // deleted below.
    const std::vector<CObject*> since = ar.TakeObjectsLoadedSince(mark);
    const std::unordered_set<CObject*> created(since.begin(), since.end());
    // The whole set is gathered before the first delete, because gathering reads through nested
    // collections that are themselves about to go.
    std::unordered_set<CObject*> found;
    GatherCreated(holder, created, found);
    for (CObject* object : found)
        delete object;
}

}  // namespace

IMPLEMENT_SERIAL(CObList, CObject, 0)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)

struct CObList::Node {
    Node* next = nullptr;
    Node* prev = nullptr;
    CObject* data = nullptr;
};

// The block size is accepted but has no effect; each node is allocated by itself.
CObList::CObList(int) {}

CObList::~CObList()
{
    RemoveAll();
}

CObList::Node* CObList::ToNode(POSITION position)
{
    if (!position)
        throw std::out_of_range("null list position");
    // The position is the node's own address, so it stays valid while other nodes come and go, and
    // ends with its node.
    return reinterpret_cast<Node*>(position);
}

// On an empty list the head position is null, so this raises std::out_of_range. The returned
// reference lets the caller replace the stored pointer in place.
CObject*& CObList::GetHead()
{
    return GetAt(GetHeadPosition());
}

CObject* CObList::GetHead() const
{
    return GetAt(GetHeadPosition());
}

CObject*& CObList::GetTail()
{
    return GetAt(GetTailPosition());
}

CObject* CObList::GetTail() const
{
    return GetAt(GetTailPosition());
}

CObject* CObList::RemoveHead()
{
    // Fetched before the node is deleted. An empty list raises here, with nothing changed; the
    // caller gets the object, which the list never owned.
    CObject* object = GetHead();
    RemoveAt(GetHeadPosition());
    return object;
}

CObject* CObList::RemoveTail()
{
    CObject* object = GetTail();
    RemoveAt(GetTailPosition());
    return object;
}

POSITION CObList::AddHead(CObject* object)
{
    // The empty case must go to AddTail: InsertBefore sends a null position back here, and the two
    // would call each other without end.
    return head_ ? InsertBefore(GetHeadPosition(), object) : AddTail(object);
}

POSITION CObList::AddTail(CObject* object)
{
    Node* node = new Node{nullptr, tail_, object};
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

void CObList::AddTail(const CObList* other)
{
    for (POSITION p = other->GetHeadPosition(); p;)
        AddTail(other->GetNext(p));
}

void CObList::RemoveAll()
{
    // The successor is read before the node is deleted. The objects pointed to are left alone.
    for (Node* node = head_; node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
}

POSITION CObList::GetHeadPosition() const
{
    return reinterpret_cast<POSITION>(head_);
}

POSITION CObList::GetTailPosition() const
{
    return reinterpret_cast<POSITION>(tail_);
}

CObject*& CObList::GetNext(POSITION& position)
{
    Node* node = ToNode(position);
    // Moves on before returning, so a caller that kept the old position may remove that node and
    // continue. After the last node the position becomes null, which ends the loop.
    position = reinterpret_cast<POSITION>(node->next);
    return node->data;
}

CObject* CObList::GetNext(POSITION& position) const
{
    Node* node = ToNode(position);
    position = reinterpret_cast<POSITION>(node->next);
    return node->data;
}

CObject*& CObList::GetPrev(POSITION& position)
{
    Node* node = ToNode(position);
    position = reinterpret_cast<POSITION>(node->prev);
    return node->data;
}

CObject* CObList::GetPrev(POSITION& position) const
{
    Node* node = ToNode(position);
    position = reinterpret_cast<POSITION>(node->prev);
    return node->data;
}

CObject*& CObList::GetAt(POSITION position)
{
    return ToNode(position)->data;
}

CObject* CObList::GetAt(POSITION position) const
{
    return ToNode(position)->data;
}

void CObList::SetAt(POSITION position, CObject* object)
{
    ToNode(position)->data = object;
}

void CObList::RemoveAt(POSITION position)
{
    // Where a neighbour is missing, head_ or tail_ takes the new link instead; removing the sole
    // node therefore sets both to null.
    Node* node = ToNode(position);
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    delete node;
    --count_;
}

POSITION CObList::InsertBefore(POSITION position, CObject* object)
{
    if (!position)
        return AddHead(object);
    Node* at = ToNode(position);
    // Allocated with its links already set, before any neighbour changes, so a failed allocation
    // leaves the list as it was.
    Node* node = new Node{at, at->prev, object};
    (at->prev ? at->prev->next : head_) = node;
    at->prev = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

POSITION CObList::InsertAfter(POSITION position, CObject* object)
{
    // A null position means the end here, while InsertBefore takes it to mean the front.
    if (!position)
        return AddTail(object);
    Node* at = ToNode(position);
    Node* node = new Node{at->next, at, object};
    (at->next ? at->next->prev : tail_) = node;
    at->next = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

POSITION CObList::Find(const CObject* object, POSITION startAfter) const
{
    // Passing the last result back steps through duplicates: in A, B, A, the first call for A
    // gives node 0, the next node 2, the third null.
    Node* node = startAfter ? ToNode(startAfter)->next : head_;
    for (; node; node = node->next) {
        if (node->data == object)
            return reinterpret_cast<POSITION>(node);
    }
    return nullptr;
}

POSITION CObList::FindIndex(int index) const
{
    if (index < 0 || index >= count_)
        return nullptr;
    // Walks from the head, so the cost grows with the index; index 2 takes two steps.
    Node* node = head_;
    while (index-- > 0)
        node = node->next;
    return reinterpret_cast<POSITION>(node);
}

// Every element takes at least its two-byte tag, which bounds a count.
void CObList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(count_));
        for (Node* node = head_; node; node = node->next)
            ar << node->data;
    } else {
        // Taken before the first element is read, so objects loaded earlier and merely referred
        // back to are not freed on failure.
        const size_t mark = ar.LoadMark();
        try {
            for (uint32_t n = ar.ReadCount(2); n > 0; --n) {
                CObject* object = ar.ReadObject(nullptr);
                // Appends to whatever the list already holds, whereas the array forms replace
                // their contents.
                AddTail(object);
            }
        } catch (...) {
            // Must come before RemoveAll, since the objects are found by walking this list's
            // nodes.
            FreeCreatedParts(this, ar, mark);
            RemoveAll();
            throw;
        }
    }
}

void CObArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(items_.size()));
        for (CObject* object : items_)
            ar << object;
    } else {
        const size_t mark = ar.LoadMark();
        try {
            // Slots start as null, so after a failure partway the unread ones are skipped when the
            // created objects are gathered.
            items_.assign(ar.ReadCount(2), nullptr);
            for (CObject*& object : items_)
                object = ar.ReadObject(nullptr);
        } catch (...) {
            FreeCreatedParts(this, ar, mark);
            items_.clear();
            throw;
        }
    }
}

void CStringArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(items_.size()));
        for (const std::string& text : items_)
            ar << text;
    } else {
        // One byte is the least a string can take: an empty one is stored as just its length byte.
        items_.assign(ar.ReadCount(1), std::string());
        for (std::string& text : items_)
            ar >> text;
    }
}

void CWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(items_.size()));
        for (uint16_t value : items_)
            ar << value;
    } else {
        items_.assign(ar.ReadCount(2), 0);
        for (uint16_t& value : items_)
            ar >> value;
    }
}

void CDWordArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(items_.size()));
        for (uint32_t value : items_)
            ar << value;
    } else {
        // Four bytes per value, so a count of 3 is refused unless 12 bytes are left.
        items_.assign(ar.ReadCount(4), 0);
        for (uint32_t& value : items_)
            ar >> value;
    }
}
