#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/geometry.h"

class CSourceIndex;

// What the writer shows while it runs (the installer's progress dialog).
class InstallProgress {
public:
    virtual ~InstallProgress() = default;
    virtual void SetRange(int count) = 0;  // positions 0..count-1
    virtual void SetPos(int pos) = 0;
    virtual void SetPhaseText(std::string_view text) = 0;  // CP932
    virtual void SetFileText(std::string_view text) = 0;   // CP932
};

enum class InstallResult {
    Done,
    NoName,
    NoData,
    NoSpace,
    Cancelled,
    CannotCreateMesh,
    CannotCreateIndex,
    CannotCreateDefinition,
    ReadFailed,
    WriteFailed,
};

constexpr size_t kCopyBufferSize = 0x12000;

// A chosen definition file path as the writer's destination: the folder
// (ending in '/', empty for a bare name) and the name without its extension.
struct InstallDestination {
    std::string folder;
    std::string baseName;
};
InstallDestination DestinationOf(const std::string& path);
// The destination folder as a folder path (no trailing '/', "." for none).
std::string InstallSetFolder(const std::string& folder);

// The message when a set's files were written but moving them into place
// was interrupted (UTF-8); the moves are finished at the installer's next start.
inline constexpr const char* kInstallPendingMessage =
    "地図ﾌｧｲﾙの入れ替えを完了できませんでした.\n次にTessariを起動した時に完了します.";

// Free bytes of the file system that holds folder; 0 when it cannot be asked.
uint64_t FreeBytesOf(const std::string& folder);

// Writes the cells of the source set that overlap a selection as a new map
// set: <base>.md, .md1, .md2 (shape run then label run of each cell, in
// index order), <base>.mix and the definition file <base>.RXF. The five are
// committed as a whole (fileset.h): an existing set of the name is replaced
// by the new one or kept, never mixed. An interrupted commit left in the
// folder is finished first. Failures are reported in message boxes (UI services).
class CRangeWriter {
public:
    explicit CRangeWriter(const CSourceIndex& source) : source_(source) {}

    std::function<uint64_t(const std::string& folder)> freeBytes = FreeBytesOf;
    // The progress dialog while the writer runs; none when not set.
    std::function<std::unique_ptr<InstallProgress>()> openProgress;

    // folder: native, the destination; baseName: without extension.
    InstallResult InstallRange(const std::string& folder, const std::string& baseName, const CRect& selection);

private:
    const CSourceIndex& source_;
};
