#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The split-JPEG file (".spg"): 32-bit little-endian tile count N, width and
// height, N tile rectangles (left, top, right, bottom; y down, right and
// bottom exclusive), N absolute stream offsets, then the tiles' JPEG streams.
// Each stream runs to the next higher offset or to the end of the file. The
// reading, drawing and writing are members of CRasterImage.

constexpr int kSpgTileWidth = 320;
constexpr int kSpgTileHeight = 240;

// Offset of the first stream after the header and tables of count tiles.
inline uint64_t SpgFirstStream(size_t count) { return 12 + 20 * uint64_t(count); }
// to - from without 32-bit overflow (the width or height of a stored rectangle).
inline int64_t SpgSpan(int32_t from, int32_t to) { return int64_t(to) - from; }

// The names beside a document's split-JPEG file P: the new content is
// written to P without its last four characters plus ".$pg", the old file
// kept as the same plus ".bak".
std::string SpgTempName(const std::string& path);
std::string SpgBackupName(const std::string& path);

// The file operations of the replacement, replaceable in tests.
class SpgFileOps {
public:
    virtual ~SpgFileOps() = default;
    virtual bool Exists(const std::string& path);
    virtual bool Remove(const std::string& path);
    // Never replaces an existing file.
    virtual bool RenameNoReplace(const std::string& from, const std::string& to);
};

// Puts the newly written temporary file in place of path, keeping the old
// file as the backup. TRUE when the new content is at path. On FALSE the user
// has been told (stop icon) and the old file is at path, or kept as the
// backup when even the way back failed; the new content stays in the
// temporary file. No file is ever deleted but an older backup.
bool ReplaceSpgFile(const std::string& path, SpgFileOps* ops = nullptr);
