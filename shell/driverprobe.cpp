/*
 * Reads facts about the driver from the version record of its program file. ProbeDriver picks the
 * file, takes the language and code page from the record, and uses them to name the string table
 * that holds the values to compare. Each step that fails returns the probe as filled so far.
 */
#include "shell/driverprobe.h"

#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/versionrecord.h"
#include "platform/text/mbcs.h"

namespace {

// The program file of a Windows program name in the folder, when it exists.
std::optional<std::string> ProgramFile(const std::string& folder, const char* name)
{
    return FindPathNoCase(JoinPath(folder, name));
}

// A value missing from the table counts as not equal; case is ignored.
bool QueryEquals(const VersionRecord& record, const std::string& table, const char* name, const char* expected)
{
    std::string value;
    if (!record.QueryValue("\\StringFileInfo\\" + table + "\\" + name, &value))
        return false;
    return MbcsEqualNoCase(value, expected);
}

}  // namespace

DriverProbe ProbeDriver(const std::string& programFolder)
{
    DriverProbe probe;
    std::optional<std::string> file = ProgramFile(programFolder, "Quorel");
    if (!file)
        file = ProgramFile(programFolder, "Sabrel");
    if (!file)
        return probe;
    VersionRecord record;
    if (!ReadVersionRecord(*file, &record))
        return probe;
    std::string translation;
    if (!record.QueryValue("\\VarFileInfo\\Translation", &translation) || translation.size() < 4)
        return probe;
    // The cast through unsigned char keeps bytes from 0x80 up from being sign-extended. The words
    // are little-endian: 11 04 A4 03 gives 0x0411 and 0x03A4, so the table is "041103A4".
    auto byte = [&](int i) { return static_cast<unsigned>(static_cast<unsigned char>(translation[i])); };
    const unsigned language = byte(0) | (byte(1) << 8);
    const unsigned codePage = byte(2) | (byte(3) << 8);
    const std::string table = CFormat("%04X%04X", language, codePage);
    probe.gpsUsable = QueryEquals(record, table, "InternalName", "SABREL");
    if (QueryEquals(record, table, "SpecialBuild", "HALVERIN"))
        probe.edition = 1;
    return probe;
}

bool HasVelmoCompanion(const std::string& programFolder)
{
    return ProgramFile(programFolder, "VlUtil").has_value();
}
