/*
 * Checks how mount-table text, one mount per line in the layout of /proc/mounts, turns into
 * entries holding device, mount point, file system type and drive kind. The first two tests hand
 * strings straight to ParseMountTable. The last two go through ReadMountTable, where
 * PLENNA_MOUNTS_FILE decides whether a prepared file or the system's own table is read.
 */
#include "platform/base/mounts.h"

#include "platform/base/files.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

namespace {

struct MountCase {
    const char* name;
    const char* line;
    const char* mountPoint;
    const char* fsType;
    DriveKind kind;
};

TEST(MountTable, ParsesAndClassifies)
{
    // The type decides first: iso9660 and udf give CdRom wherever they are mounted, and network
    // types give Remote. For vfat the folder matters: /media/u/... is Removable, while /boot/efi
    // and /media itself are Fixed. Escapes are three octal digits, so \040 (32) becomes a space;
    // \9zz and a cut-off \04 stay as written.
    const MountCase cases[] = {
        {"root", "/dev/sda1 / ext4 rw,relatime 0 0", "/", "ext4", DriveKind::Fixed},
        {"cd", "/dev/sr0 /media/user/DISC iso9660 ro 0 0", "/media/user/DISC", "iso9660", DriveKind::CdRom},
        {"dvd udf", "/dev/sr0 /mnt/dvd udf ro 0 0", "/mnt/dvd", "udf", DriveKind::CdRom},
        {"space escaped", "/dev/sr0 /media/user/MAP\\040DISC iso9660 ro 0 0", "/media/user/MAP DISC", "iso9660",
         DriveKind::CdRom},
        {"tab newline backslash", "/dev/sdb1 /media/u/a\\011b\\012c\\134d vfat rw 0 0", "/media/u/a\tb\nc\\d", "vfat",
         DriveKind::Removable},
        {"usb under run media", "/dev/sdc1 /run/media/u/STICK exfat rw 0 0", "/run/media/u/STICK", "exfat",
         DriveKind::Removable},
        {"ntfs via fuse", "/dev/sdc2 /media/u/WIN fuseblk rw 0 0", "/media/u/WIN", "fuseblk", DriveKind::Removable},
        {"vfat elsewhere is fixed", "/dev/sda2 /boot/efi vfat rw 0 0", "/boot/efi", "vfat", DriveKind::Fixed},
        {"media itself is not under media", "/dev/sdd1 /media vfat rw 0 0", "/media", "vfat", DriveKind::Fixed},
        {"nfs", "srv:/export /net/maps nfs4 rw 0 0", "/net/maps", "nfs4", DriveKind::Remote},
        {"cifs", "//srv/share /mnt/share cifs rw 0 0", "/mnt/share", "cifs", DriveKind::Remote},
        {"sshfs", "u@h:/ /home/u/remote fuse.sshfs rw 0 0", "/home/u/remote", "fuse.sshfs", DriveKind::Remote},
        {"9p", "tag /mnt/host 9p rw 0 0", "/mnt/host", "9p", DriveKind::Remote},
        {"tmpfs", "tmpfs /run tmpfs rw 0 0", "/run", "tmpfs", DriveKind::Fixed},
        {"bad escape kept", "/dev/x /mnt/a\\9zz ext4 rw 0 0", "/mnt/a\\9zz", "ext4", DriveKind::Fixed},
        {"escape at end kept", "/dev/x /mnt/a\\04 ext4 rw 0 0", "/mnt/a\\04", "ext4", DriveKind::Fixed},
    };
    for (const MountCase& c : cases) {
        const std::vector<MountEntry> entries = ParseMountTable(c.line);
        // ASSERT, because entries[0] below must not be touched when the line gave no entry.
        ASSERT_EQ(entries.size(), 1u) << c.name;
        EXPECT_EQ(entries[0].mountPoint, c.mountPoint) << c.name;
        EXPECT_EQ(entries[0].fsType, c.fsType) << c.name;
        EXPECT_EQ(entries[0].kind, c.kind) << c.name;
    }
}

TEST(MountTable, SkipsShortAndEmptyLines)
{
    // Two of the five lines survive: the empty one, the one with two fields and the one of blanks
    // are dropped without ending the parse. The last line counts although no newline follows it.
    const std::vector<MountEntry> entries =
        ParseMountTable("\n/dev/a /a ext4 rw 0 0\nbroken line\n   \n/dev/b /b iso9660 ro 0 0");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].device, "/dev/a");
    EXPECT_EQ(entries[1].mountPoint, "/b");
    EXPECT_EQ(entries[1].kind, DriveKind::CdRom);
    EXPECT_TRUE(ParseMountTable("").empty());
    // A single backslash is an escape with nothing after it as well as a line with too few fields.
    EXPECT_TRUE(ParseMountTable("\\").empty());
}

TEST(MountTable, ReadsTheOverrideFile)
{
    TempFolder folder;
    // The doubled backslash puts a literal \040 into the file, so decoding is tested through the
    // file path too.
    ASSERT_TRUE(WriteFileAtomic(folder.File("mounts"), "/dev/sr0 /media/u/CD\\040ROM udf ro 0 0\n"));
    ScopedEnv env("PLENNA_MOUNTS_FILE", folder.File("mounts"));
    const std::vector<MountEntry> entries = ReadMountTable();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mountPoint, "/media/u/CD ROM");
    EXPECT_EQ(entries[0].kind, DriveKind::CdRom);
}

TEST(MountTable, ReadsTheSystemTable)
{
    // An empty value counts as no override, so the system's table is read.
    ScopedEnv env("PLENNA_MOUNTS_FILE", "");
    const std::vector<MountEntry> entries = ReadMountTable();
    ASSERT_FALSE(entries.empty());  // /proc reports a size of 0 but has content
}

}  // namespace
