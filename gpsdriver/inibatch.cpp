/*
 * Loads an INI file's text once, applies reads and writes to that copy, and touches the disk again
 * only in Commit(). Reads therefore see writes that are not committed yet. The writers replace
 * text_ and note in changed_ whether it really differs, so a commit after writes that altered
 * nothing leaves the file alone.
 */
#include "gpsdriver/inibatch.h"

#include <filesystem>

#include "platform/base/files.h"
#include "platform/base/paths.h"
#include "platform/persist/privateprofile.h"

IniBatch::IniBatch(std::string path) : path_(FindPathNoCase(path).value_or(ResolvePathNoCase(path)))
{
    std::error_code ec;
    // A missing file leaves readable_ true, so Commit() can create it; a file that exists but
    // fails to read makes Commit() refuse, rather than replace contents never loaded.
    if (std::filesystem::exists(path_, ec))
        readable_ = ReadWholeFile(path_, &text_);
}

int IniBatch::GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const
{
    const std::optional<std::string> value = FindPrivateProfileValue(text_, section, entry);
    return value ? static_cast<int>(PrivateProfileIntFromValue(*value, defaultValue)) : defaultValue;
}

std::string IniBatch::GetProfileString(std::string_view section, std::string_view entry,
                                       std::string_view defaultValue) const
{
    return FindPrivateProfileValue(text_, section, entry).value_or(std::string(defaultValue));
}

bool IniBatch::WriteProfileInt(std::string_view section, std::string_view entry, int value)
{
    return WriteProfileString(section, entry, std::to_string(value));
}

bool IniBatch::WriteProfileString(std::string_view section, std::string_view entry, std::string_view value)
{
    std::optional<std::string> text = SetPrivateProfileValue(text_, section, entry, value);
    if (!text)
        return false;
    // Sticky: a later write that alters nothing must not hide an earlier change. The comparison
    // has to come before the move.
    changed_ = changed_ || *text != text_;
    text_ = std::move(*text);
    return true;
}

bool IniBatch::DeleteProfileSection(std::string_view section)
{
    std::string text = RemovePrivateProfileSection(text_, section);
    changed_ = changed_ || text != text_;
    text_ = std::move(text);
    return true;
}

bool IniBatch::Commit()
{
    if (!readable_)
        return false;
    if (!changed_)
        return true;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    // A bare file name has no parent to create. ec is not tested, as a folder that could not be
    // made shows up as a failed write.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (!WriteFileAtomic(path_, text_))
        return false;
    // Cleared only after a successful write, so a failed commit can be tried again.
    changed_ = false;
    return true;
}
