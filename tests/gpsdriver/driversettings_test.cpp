/*
 * Checks how the driver's settings and base cycle pass between memory and an INI file, and how
 * leftover temporary files are cleared. Reading replaces missing or out-of-range values with
 * defaults, so a read followed by a write also repairs the file. Writes go through a
 * PrivateProfile, which changes the file at once, or through an IniBatch, which holds them until
 * Commit. Each test works in a temporary folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gpsdriver/driversettings.h"
#include "gpsdriver/inibatch.h"
#include "platform/base/files.h"
#include "platform/persist/privateprofile.h"
#include "tests/support/deadprocess.h"
#include "tests/support/tempfolder.h"

#include <string>
#include <vector>

namespace {

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the CR LF line ends, which the expected texts spell out.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DriverSettings, DefaultsWithoutAFile)
{
    TempFolder folder;
    PrivateProfile ini(folder.File("Sabrel.INI"));
    DriverSettings s;
    // A value other than the default, to show that Read overwrites what was there before.
    s.port = 3;
    s.Read(ini);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.retry, 5);
    EXPECT_EQ(s.model, 5);
    for (const ModemSettings& m : s.modem) {
        EXPECT_EQ(m.baudRate, 38400);
        EXPECT_EQ(m.initialCmd, "ATE0V1");
        // These are switches of 0 or 1, so a sum of 0 means that all three are off.
        EXPECT_EQ(m.pulseDial + m.recvMode + m.offLineMethod, 0);
    }
    EXPECT_EQ(s.messageBind, (std::vector<std::string>{"-", "1", "2", "3", "4", "5", "6", "-"}));
    EXPECT_EQ(ReadBaseCycle(ini), 5);
}

TEST(DriverSettings, ReadsSwitchesRangesAndWritesBack)
{
    TempFolder folder;
    const std::string path = folder.File("Sabrel.INI");
    // Values just outside their ranges, and switches that are neither 0 nor 1: PulseDial=7 and
    // OffLineMethod=-1 both read as 1. The section numbers start at 1, so ModemSet2 fills
    // modem[1].
    ASSERT_TRUE(WriteFileAtomic(path, "[gps-data]\r\nport=9\r\nretry=11\r\nmodel=3\r\n"
                                      "[ModemSet2]\r\nPulseDial=7\r\nRecvMode=0\r\nOffLineMethod=-1\r\n"
                                      "BaudRate=9600\r\nInitialCmd=ATZ\r\n[MessageBind]\r\n3=Lamp\r\n"
                                      "[TimeTable]\r\nBaseCycle=-4\r\n"));
    PrivateProfile ini(path);
    DriverSettings s;
    s.Read(ini);
    EXPECT_EQ(s.port, 0) << "a port outside 0 to 5 is the default";
    EXPECT_EQ(s.retry, 5) << "a retry outside 0 to 10 is the default";
    EXPECT_EQ(s.model, 3);
    EXPECT_EQ(s.modem[1].pulseDial, 1);
    EXPECT_EQ(s.modem[1].offLineMethod, 1);
    EXPECT_EQ(s.modem[1].baudRate, 9600);
    EXPECT_EQ(s.modem[1].initialCmd, "ATZ");
    EXPECT_EQ(s.messageBind[3], "Lamp");
    EXPECT_EQ(ReadBaseCycle(ini), 5);

    s.port = 1;
    // The file gets what Read made of it, not what it held: retry=11 was read as 5 and is now
    // stored as 5.
    ASSERT_TRUE(s.Write(ini));
    ASSERT_TRUE(WriteBaseCycle(ini, 10));
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("port=1\r\nretry=5\r\nmodel=3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[ModemSet2]\r\nPulseDial=1\r\nRecvMode=0\r\nOffLineMethod=1\r\nBaudRate=9600\r\nInitialCmd=ATZ\r\n"),
              std::string::npos) << text;
    // The file had no such section; Write adds it with the defaults.
    EXPECT_NE(text.find("[ModemSet6]\r\nPulseDial=0\r\nRecvMode=0\r\nOffLineMethod=0\r\nBaudRate=38400\r\nInitialCmd=ATE0V1\r\n"),
              std::string::npos) << text;
    EXPECT_NE(text.find("BaseCycle=10"), std::string::npos);
    EXPECT_NE(text.find("0=-\r\n"), std::string::npos);
}

// The settings of a close reach the file in one rewrite, or not at all.
TEST(IniBatch, WritesEverythingAtCommitOnly)
{
    TempFolder folder;
    const std::string path = folder.File("ORVANE/Sabrel.INI");
    IniBatch missing(path);
    // With nothing pending the commit succeeds without touching the disk, although the folder does
    // not exist yet.
    EXPECT_TRUE(missing.Commit()) << "nothing to write";
    EXPECT_FALSE(FileExists(path));
    std::filesystem::create_directories(folder.File("ORVANE"));
    ASSERT_TRUE(WriteFileAtomic(path, "; kept\r\n[GPS-DATA]\r\nport=2\r\n"));
    IniBatch ini(path);
    DriverSettings s;
    s.port = 1;
    EXPECT_TRUE(s.Write(ini));
    EXPECT_TRUE(WriteBaseCycle(ini, 15));
    // The batch answers with its own pending value while the file still says 2, and finds the key
    // whatever its case.
    EXPECT_EQ(ini.GetProfileInt("gps-data", "PORT", 0), 1);
    EXPECT_EQ(ReadAll(path), "; kept\r\n[GPS-DATA]\r\nport=2\r\n") << "the file waits for the commit";
    ASSERT_TRUE(ini.Commit());
    const std::string text = ReadAll(path);
    // Searching backwards from position 0 matches only at the very start, so this also proves that
    // the comment line stayed first and port was replaced in place.
    EXPECT_EQ(text.rfind("; kept\r\n[GPS-DATA]\r\nport=1\r\nretry=5\r\nmodel=5\r\n", 0), 0u) << text;
    EXPECT_EQ(GetPrivateProfileInt("TimeTable", "BaseCycle", 5, path), 15u);
    // A file that is there but cannot be read is left alone.
    std::filesystem::remove(path);
    // A folder under the file's name exists but cannot be read as a file. The commit has to fail
    // here, since treating it as empty would replace something whose content is unknown.
    std::filesystem::create_directory(path);
    IniBatch folderInstead(path);
    folderInstead.WriteProfileInt("GPS-DATA", "port", 3);
    EXPECT_FALSE(folderInstead.Commit());
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace

// A temporary name is a dot, the target file's name, the writer's process id and a suffix. A file
// goes only if that process is dead and the target belongs to the driver; each name in the kept
// list breaks one of these conditions.
TEST(DriverSettings, StaleTemporaryFilesOfTheDriversOwnFilesGoAtStart)
{
    TempFolder folder;
    // Has to be set before the driver's paths are asked for, so that they lie in the temporary
    // folder.
    ScopedEnv windows("PLENNA_WINDOWS_DIR", folder.Path());
    const std::string driver = DriverFolder();
    std::filesystem::create_directories(driver);
    const std::string dead = std::to_string(DeadProcessId());
    // This test's own process serves as the live writer.
    const std::string live = std::to_string(getpid());
    // Takes the name after the last slash, so the test follows whatever name the driver uses.
    const std::string ini = DriverIniPath().substr(DriverIniPath().rfind('/') + 1);
    const std::vector<std::string> stale = {driver + "/.Mobile.dat." + dead + ".a1B2c3",
                                            driver + "/." + ini + "." + dead + ".a1B2c3"};
    const std::vector<std::string> kept = {driver + "/.Mobile.dat." + live + ".a1B2c3",
                                           driver + "/.PlennaSystem.ini." + dead + ".a1B2c3"};
    for (const std::string& path : stale)
        ASSERT_TRUE(WriteFileAtomic(path, "x"));
    for (const std::string& path : kept)
        ASSERT_TRUE(WriteFileAtomic(path, "x"));
    RemoveStaleDriverTemps();
    for (const std::string& path : stale)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const std::string& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path << " (a live writer's, or another program's)";
}
