/*
 * Models a compound file's storage as a tree: each Storage owns a flat list of elements, and an
 * element is a sub-storage when its storage pointer is set, otherwise a stream. Both kinds share
 * one set of names, so lookups go through Find and then check the kind. New names pass IsValidName
 * before they are added.
 */
#include "platform/persist/storage.h"

#include <QString>

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

}  // namespace

// The unique_ptr members rule out a default copy, so each sub-storage is copied through this same
// constructor, down the whole tree.
Storage::Storage(const Storage& other) : classId_(other.classId_)
{
    for (const Element& e : other.elements_)
        elements_.push_back({e.name, e.bytes, e.storage ? std::make_unique<Storage>(*e.storage) : nullptr});
}

Storage& Storage::operator=(const Storage& other)
{
    if (this != &other)
        *this = Storage(other);
    return *this;
}

bool Storage::IsValidName(std::string_view name)
{
    if (name.empty() || name.find_first_of("/\\:!") != std::string_view::npos)
        return false;
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // The limit counts UTF-16 units, not bytes: 31 kana take 93 bytes and still fit. Malformed
    // UTF-8 turns into replacement characters, no longer matches the input on the way back, and is
    // refused.
    return text.size() <= 31 && text.toUtf8().toStdString() == name;
}

const Storage::Element* Storage::Find(std::string_view name) const
{
    for (const Element& e : elements_) {
        if (SameName(e.name, name))
            return &e;
    }
    return nullptr;
}

Storage::Element* Storage::Find(std::string_view name)
{
    return const_cast<Element*>(static_cast<const Storage*>(this)->Find(name));
}

// An empty stream gives a pointer to an empty string, not null. The pointer leads into elements_,
// so adding or removing an element can invalidate it.
const std::string* Storage::Stream(std::string_view name) const
{
    const Element* e = Find(name);
    return e && !e->storage ? &e->bytes : nullptr;
}

bool Storage::WriteStream(std::string_view name, std::string bytes)
{
    if (!IsValidName(name))
        return false;
    if (Element* e = Find(name)) {
        if (e->storage)
            return false;
        // Only the bytes change; the name keeps the spelling it was created with.
        e->bytes = std::move(bytes);
        return true;
    }
    elements_.push_back({std::string(name), std::move(bytes), nullptr});
    return true;
}

Storage* Storage::SubStorage(std::string_view name)
{
    Element* e = Find(name);
    return e ? e->storage.get() : nullptr;
}

const Storage* Storage::SubStorage(std::string_view name) const
{
    const Element* e = Find(name);
    return e ? e->storage.get() : nullptr;
}

// The returned storage lives on the heap, so the pointer survives later additions here, until that
// sub-storage is removed or this object is assigned to or destroyed.
Storage* Storage::CreateSubStorage(std::string_view name)
{
    if (!IsValidName(name))
        return nullptr;
    if (Element* e = Find(name))
        return e->storage.get();
    elements_.push_back({std::string(name), {}, std::make_unique<Storage>()});
    return elements_.back().storage.get();
}

bool Storage::Remove(std::string_view name)
{
    for (auto it = elements_.begin(); it != elements_.end(); ++it) {
        if (SameName(it->name, name)) {
            // Takes everything below a sub-storage with it. One match is enough, as names are
            // unique.
            elements_.erase(it);
            return true;
        }
    }
    return false;
}

// Lists this level only, in the order of creation.
std::vector<std::string> Storage::StreamNames() const
{
    std::vector<std::string> names;
    for (const Element& e : elements_) {
        if (!e.storage)
            names.push_back(e.name);
    }
    return names;
}

std::vector<std::string> Storage::StorageNames() const
{
    std::vector<std::string> names;
    for (const Element& e : elements_) {
        if (e.storage)
            names.push_back(e.name);
    }
    return names;
}
