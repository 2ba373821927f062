/*
 * Turns the text of a mount table into entries with a drive kind. ReadMountTable fetches the text,
 * and ParseMountTable splits each line, decodes its first three fields and lets Classify choose
 * the kind from the file-system type and, for some types, the mount point.
 */
#include "platform/base/mounts.h"

#include "platform/base/files.h"

#include <cstdlib>

namespace {

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The mount table writes space, tab, newline and backslash as \ooo.
std::string DecodeField(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte, as \377 is 255. "\040" gives 0
        // * 64 + 4 * 8 + 0 = 32, a space. A backslash without three such digits is copied as it
        // is.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] <= '3' && IsOctal(field[i + 1]) &&
            IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            // Together with the loop's own step this passes all four characters.
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

DriveKind Classify(std::string_view fsType, std::string_view mountPoint)
{
    static constexpr std::string_view cd[] = {"iso9660", "udf"};
    static constexpr std::string_view remote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p", "davfs"};
    // These types are also used on built-in disks, so the mount point decides: vfat on
    // "/media/stick" is Removable, on "/boot/efi" Fixed. A type in none of the lists is Fixed.
    static constexpr std::string_view removable[] = {"vfat", "exfat", "ntfs", "ntfs3", "fuseblk"};
    for (std::string_view t : cd)
        if (fsType == t)
            return DriveKind::CdRom;
    for (std::string_view t : remote)
        if (fsType == t)
            return DriveKind::Remote;
    for (std::string_view t : removable)
        if (fsType == t && (StartsWith(mountPoint, "/media/") || StartsWith(mountPoint, "/run/media/")))
            return DriveKind::Removable;
    return DriveKind::Fixed;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text)
{
    std::vector<MountEntry> entries;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        // The last line may lack its newline.
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        std::string_view fields[3];
        size_t count = 0;
        size_t i = 0;
        // Stops after three fields; the mount options and numbers that follow are not looked at.
        while (count < 3 && i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            // Trailing blanks leave nothing between start and i and must not count as a field.
            if (i > start)
                fields[count++] = line.substr(start, i - start);
        }
        // The count is tested first, so front() is called only on a field that holds a character.
        if (count < 3 || fields[0].front() == '#')
            continue;
        MountEntry entry;
        entry.device = DecodeField(fields[0]);
        entry.mountPoint = DecodeField(fields[1]);
        entry.fsType = DecodeField(fields[2]);
        entry.kind = Classify(entry.fsType, entry.mountPoint);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<MountEntry> ReadMountTable()
{
    const char* file = getenv("PLENNA_MOUNTS_FILE");
    std::string text;
    // An empty variable counts as unset. A table that cannot be read gives no entries, just like
    // an empty one.
    if (!ReadWholeFile(file && *file ? file : "/proc/self/mounts", &text))
        return {};
    return ParseMountTable(text);
}
