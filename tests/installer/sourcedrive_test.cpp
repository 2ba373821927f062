/*
 * Checks how the installer turns a mount table into a list of drives and how it finds the map
 * folder on one drive. The first test works on mount text alone, passing it through the parser,
 * the lister and the CD-ROM search. The other two build real folders in a temporary drive and
 * probe them.
 */
#include "installer/sourcedrive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/tempfolder.h"

namespace {

void Touch(const std::string& path)
{
    // An ofstream does not create missing folders, so the parents must exist before the file is
    // opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "x";
}

TEST(SourceDrive, ListsFileSystemsOnceAndSelectsTheFirstCd)
{
    const std::vector<MountEntry> mounts = ParseMountTable(
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n"
        "devpts /dev/pts devpts rw 0 0\n"
        "/dev/sdb1 /media/usb vfat rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "/dev/sr1 /media/cdrom1 udf ro 0 0\n"
        "/dev/sda1 / ext4 rw 0 0\n");
    const std::vector<SourceDrive> drives = ListSourceDrives(mounts);
    // Eight rows give four drives: proc, sysfs and devpts are left out, and the second row for /
    // is dropped.
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].root, "/");
    EXPECT_EQ(drives[1].root, "/media/usb");
    EXPECT_EQ(drives[2].root, "/media/cdrom");
    EXPECT_EQ(FirstCdRomDrive(drives), 2);
    EXPECT_EQ(FirstCdRomDrive(ListSourceDrives(ParseMountTable("/dev/sda1 / ext4 rw 0 0\n"))), -1);
}

TEST(SourceDrive, ProbeFindsTheMapFolderOfTheLastIndexThatOpens)
{
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* folder;  // relative to the drive, empty for none
    };
    // Names form the outer order and folders the inner one: 関東 in PlennaSys loses to the later
    // ﾍﾞｸﾄﾙ近畿 in PlennaPro, but with 関東 in both folders PlennaSys wins.
    const Case cases[] = {
        {"PlennaPro", {"PlennaPro/Map/関東.mix"}, "PlennaPro/Map/"},
        {"both folders: PlennaSys is tried last", {"PlennaPro/Map/関東.mix", "PlennaSys/Map/関東.mix"},
         "PlennaSys/Map/"},
        {"a later name decides", {"PlennaSys/Map/関東.mix", "PlennaPro/Map/ﾍﾞｸﾄﾙ近畿.mix"}, "PlennaPro/Map/"},
        {"only Plenna3 is accepted", {"PlennaPro/Map/Plenna3.mix"}, "PlennaPro/Map/"},
        {"names without regard to case", {"PLENNAPRO/map/plenna4.MIX"}, "PLENNAPRO/map/"},
        {"other files are not indexes", {"PlennaPro/Map/日本.mix", "PlennaPro/Map/関東.md"}, ""},
        {"empty drive", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder drive;
        for (const char* f : c.files)
            Touch(drive.File(f));
        const std::string expected = *c.folder ? drive.File(c.folder) : std::string();
        EXPECT_EQ(ProbeMapFolder(drive.Path()), expected);
    }
}

TEST(SourceDrive, AFolderNamedLikeAnIndexDoesNotCount)
{
    TempFolder drive;
    // The last path component becomes a folder too, so the name matches without a file behind it.
    std::filesystem::create_directories(drive.File("PlennaPro/Map/関東.mix"));
    EXPECT_EQ(ProbeMapFolder(drive.Path()), "");
}

}  // namespace
