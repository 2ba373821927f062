/*
 * Writes the logs of all units of a list into one file, in a format chosen by the file name, and
 * lets the units read them back.
 */
#include "gpsdriver/tracklog.h"

#include "platform/base/files.h"
#include "platform/text/mbcs.h"

namespace {

bool IsPlxName(const std::string& path)
{
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    return path.size() >= 4 && MbcsEqualNoCase(std::string_view(path).substr(path.size() - 4), ".plx");
}

}  // namespace

bool WriteTrackLog(const std::string& path, const CMobileList& list)
{
    std::string bytes;
    bool plx = IsPlxName(path);
    for (const auto& unit : list) {
        if (plx)
            unit->WritePlxLog(bytes);
        else
            unit->WriteCsvLog(bytes);
    }
    return WriteFileAtomic(path, bytes);
}

bool ReadTrackLog(const std::string& path, CMobileList& list)
{
    std::string bytes;
    if (!ReadWholeFile(path, &bytes))
        return false;
    for (auto& unit : list)
        unit->ReadPlxLog(bytes);
    return true;
}
