#include "gpsdriver/mobilefile.h"

#include "platform/base/files.h"
#include "platform/persist/archive.h"

namespace {

constexpr size_t kSmallestUnit = 2;  // an archived unit is at least an object tag

}  // namespace

bool LoadMobileFile(const std::string& path, CMobileList& list)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return false;
    CArchive ar(CArchive::load, std::move(bytes));
    try {
        uint32_t count = ar.ReadCount(kSmallestUnit);
        for (uint32_t i = 0; i < count; ++i) {
            CMobile* unit = nullptr;
            ar >> unit;
            // A null entry or a second reference to a unit read before adds nothing.
            if (unit && !Contains(list, unit))
                list.emplace_back(unit);
        }
        return true;
    } catch (const CArchiveException&) {
        return false;
    }
}

bool SaveMobileFile(const std::string& path, const CMobileList& list)
{
    CArchive ar(CArchive::store);
    ar.WriteCount(static_cast<uint32_t>(list.size()));
    for (const auto& unit : list)
        ar << static_cast<const CObject*>(unit.get());
    return WriteFileAtomic(path, ar.Data());
}
