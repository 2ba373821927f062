#pragma once

// One storage of a compound file, held in memory: streams and sub-storages
// by name, and the storage's class id. Names are compared without regard to
// ASCII case, as compound files compare them; a name has 1 to 31 characters
// and none of '/', '\', ':', '!'. Everything it holds is kept byte for byte.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Storage {
public:
    using ClassId = std::array<uint8_t, 16>;

    Storage() = default;
    Storage(const Storage& other);
    Storage& operator=(const Storage& other);
    Storage(Storage&&) noexcept = default;
    Storage& operator=(Storage&&) noexcept = default;

    static bool IsValidName(std::string_view name);

    // The stream's bytes, or null when there is no stream of that name.
    const std::string* Stream(std::string_view name) const;
    // Creates or replaces a stream; false for a bad name or one a storage has.
    bool WriteStream(std::string_view name, std::string bytes);

    Storage* SubStorage(std::string_view name);
    const Storage* SubStorage(std::string_view name) const;
    // The sub-storage of that name, created empty when missing; null for a
    // bad name or one a stream has.
    Storage* CreateSubStorage(std::string_view name);

    // Removes a stream or sub-storage; false when there is none.
    bool Remove(std::string_view name);

    std::vector<std::string> StreamNames() const;
    std::vector<std::string> StorageNames() const;

    const ClassId& GetClassId() const { return classId_; }
    void SetClassId(const ClassId& id) { classId_ = id; }

private:
    struct Element {
        std::string name;
        std::string bytes;
        std::unique_ptr<Storage> storage;  // set for a sub-storage
    };

    const Element* Find(std::string_view name) const;
    Element* Find(std::string_view name);

    std::vector<Element> elements_;
    ClassId classId_{};
};
