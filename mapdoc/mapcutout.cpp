/*
 * Builds the two files of a map cut-out and stores them as a pair. The companion's bytes and path
 * come from helpers that touch no file. WriteCutOutFiles first has the grey bitmap made in a
 * temporary folder and read back, then commits it with the companion through one file set.
 */
#include "mapdoc/mapcutout.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "mapengine/bmpwriter.h"
#include "mapengine/lebytes.h"
#include "platform/base/fileset.h"
#include "platform/base/numbers.h"

namespace fs = std::filesystem;

std::string CutOutCompanionBytes(const CRect& range, int scale)
{
    // Scale 2500 gives "1/2500", so the stored length is 6 without the NUL and the result has 16 +
    // 4 + 6 + 1 = 27 bytes.
    const std::string text = CFormat("1/%d", scale);
    std::string bytes;
    PutI32LE(bytes, range.left);
    PutI32LE(bytes, range.right);
    PutI32LE(bytes, range.top);
    PutI32LE(bytes, range.bottom);
    PutI32LE(bytes, static_cast<int32_t>(text.size()));
    bytes += text;
    bytes += '\0';
    return bytes;
}

std::string CutOutCompanionPath(const std::string& bitmapPath)
{
    const size_t slash = bitmapPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (nameStart >= bitmapPath.size())
        return {};
    const std::string name = bitmapPath.substr(nameStart);
    if (name == "." || name == "..")
        return {};
    // Searched in the name alone, so a dot in a folder does not count: "a.b/cut" becomes
    // "a.b/cut.def".
    const size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0)
        return bitmapPath + ".def";
    const std::string ext = name.substr(dot + 1);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (ext.size() == 3 && lower(ext[0]) == 'd' && lower(ext[1]) == 'e' && lower(ext[2]) == 'f')
        return {};
    // For "maps/area.bmp" nameStart is 5 and dot is 4, so the first 9 characters stay and the
    // result is "maps/area.def".
    return bitmapPath.substr(0, nameStart + dot) + ".def";
}

namespace {

// The grey bitmap's bytes, made by the grey writer in a private folder.
bool GreyBitmapBytes(const void* dib, size_t bytes, std::string* out, bool* made)
{
    // A false return means that the temporary folder was not to be had; *made tells separately
    // whether the writer left a readable bitmap.
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec)
        return false;
    std::string folder = (temp / "plenna-cutout-XXXXXX").string();
    // mkdtemp writes the real name over the X's, so folder is the created path from here on.
    if (!mkdtemp(folder.data()))
        return false;
    const std::string file = folder + "/cutout.bmp";
    WriteBmpFile(file, dib, bytes);
    *made = ReadWholeFile(file, out);
    // Runs whether or not the bitmap could be read; passing ec keeps a failed removal from
    // throwing.
    fs::remove_all(folder, ec);
    return true;
}

}  // namespace

CutOutWrite WriteCutOutFiles(const std::string& bitmapPath, const std::string& companionPath, const void* dib,
                             size_t bytes, const std::string& companion)
{
    if (bitmapPath.empty() || companionPath.empty() || companionPath == bitmapPath)
        return CutOutWrite::Failed;
    std::string bitmap;
    bool made = false;
    if (!GreyBitmapBytes(dib, bytes, &bitmap, &made))
        return CutOutWrite::Failed;
    if (!made)
        return CutOutWrite::NoBitmap;

    const fs::path target(bitmapPath);
    // One file set covers one folder. The paths are compared as written, so "maps" and "./maps"
    // count as different.
    if (fs::path(companionPath).parent_path() != target.parent_path())
        return CutOutWrite::Failed;
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    RecoverFileSets(folder);
    AtomicFileSet set(folder, target.filename().string());
    AtomicFile* picture = set.Add(bitmapPath);
    AtomicFile* range = picture ? set.Add(companionPath) : nullptr;
    // A failed Add leaves range null and ends the test before picture is used. Both contents must
    // be written before Commit.
    if (!range || !picture->Write(bitmap) || !range->Write(companion))
        return CutOutWrite::Failed;
    if (!set.Commit())
        return set.PendingAfterFailure() ? CutOutWrite::Pending : CutOutWrite::Failed;
    return CutOutWrite::Written;
}
