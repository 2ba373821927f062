/*
 * Cuts a selection out of the source maps and writes it as a complete new map set. InstallRange
 * first checks name, contents and space and asks the user, then copies the runs level by level
 * while noting their new offsets, and writes the index from those notes, so the index has to
 * follow the data files. The files gather in one AtomicFileSet, and a return before its Commit
 * leaves an existing set as it was.
 */
#include "installer/rangewriter.h"

#include <sys/statvfs.h>

#include <vector>

#include "installer/runcopy.h"
#include "installer/sourceindex.h"
#include "mapengine/lebytes.h"
#include "mapengine/mapindex.h"
#include "mapengine/mapsetfiles.h"
#include "platform/base/files.h"
#include "platform/base/fileset.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

namespace {

// Does nothing when the writer runs without a dialog.
class NoProgress : public InstallProgress {
public:
    void SetRange(int) override {}
    void SetPos(int) override {}
    void SetPhaseText(std::string_view) override {}
    void SetFileText(std::string_view) override {}
};

// Builds the whole index in memory: a header of 158 bytes, then one record per cell in the order
// of entries. Rectangles are stored as left, right, top, bottom, which is not CRect's order, and
// label values come before shape values although the data files hold the shape run first.
std::string IndexBytes(const CRect& selection, const std::vector<IndexEntry>& entries)
{
    std::string out;
    PutU16LE(out, kIndexFormatWord);
    PutU16LE(out, kIndexVersion4);
    PutU16LE(out, static_cast<uint16_t>(entries.size()));
    PutU16LE(out, 0);
    PutU16LE(out, 0);
    PutI32LE(out, MapCoordToIndex(selection.left));
    PutI32LE(out, MapCoordToIndex(selection.right));
    PutI32LE(out, MapCoordToIndex(selection.top));
    PutI32LE(out, MapCoordToIndex(selection.bottom));
    out.append(128, '\0');
    PutU32LE(out, 0);
    for (size_t j = 0; j < entries.size(); ++j) {
        const IndexEntry& e = entries[j];
        PutU16LE(out, static_cast<uint16_t>(j));
        PutI32LE(out, MapCoordToIndex(e.bounds.left));
        PutI32LE(out, MapCoordToIndex(e.bounds.right));
        PutI32LE(out, MapCoordToIndex(e.bounds.top));
        PutI32LE(out, MapCoordToIndex(e.bounds.bottom));
        for (uint32_t v : e.labelOffset)
            PutU32LE(out, v);
        for (uint32_t v : e.labelSize)
            PutU32LE(out, v);
        for (uint32_t v : e.shapeOffset)
            PutU32LE(out, v);
        for (uint32_t v : e.shapeSize)
            PutU32LE(out, v);
    }
    return out;
}

}  // namespace

InstallDestination DestinationOf(const std::string& path)
{
    // The folder is cut off first so that a dot in it cannot be taken for the extension.
    // "/maps/a.b.RXF" gives "/maps/" and "a.b"; "/maps/" and "/maps/.RXF" both give an empty name,
    // which InstallRange refuses as NoName.
    const size_t slash = path.rfind('/');
    InstallDestination d;
    d.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    d.baseName = dot == std::string::npos ? name : name.substr(0, dot);
    return d;
}

std::string InstallSetFolder(const std::string& folder)
{
    if (folder.empty())
        return ".";
    // The root "/" keeps its slash, since removing it would leave an empty path.
    if (folder.size() > 1 && folder.back() == '/')
        return folder.substr(0, folder.size() - 1);
    return folder;
}

uint64_t FreeBytesOf(const std::string& folder)
{
    struct statvfs fs {};
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &fs) != 0)
        return 0;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize. The 0 returned on
    // failure makes InstallRange stop with NoSpace.
    return uint64_t{fs.f_bavail} * uint64_t{fs.f_frsize};
}

InstallResult CRangeWriter::InstallRange(const std::string& folder, const std::string& baseName, const CRect& selection)
{
    if (baseName.empty()) {
        AfxMessageBox(CP932("ﾌｧｲﾙを作成出来ません"), MB_ICONSTOP);
        return InstallResult::NoName;
    }
    const uint64_t freeSpace = freeBytes(folder);
    int count = 0;
    const int64_t sum = source_.SumSizesInRect(selection, &count);
    if (count == 0) {
        AfxMessageBox(CP932("範囲にﾃﾞｰﾀが含まれていません"), MB_ICONSTOP);
        return InstallResult::NoData;
    }
    // Adds an allowance per cell and a fixed one to the run sizes: 1000000 bytes in 100 cells need
    // 1006550, shown as 982K. Free space equal to the need is still refused.
    const int64_t required = sum + 64 * int64_t{count} + 150;
    if (freeSpace <= static_cast<uint64_t>(required)) {
        AfxMessageBox(CP932("ｲﾝｽﾄｰﾙ先のﾃﾞｨｽｸ空き容量が不足しています"), MB_ICONSTOP);
        return InstallResult::NoSpace;
    }
    const std::string question = Utf8ToCp932(
        CFormat("ﾌｧｲﾙ全体の大きさは約%lldKﾊﾞｲﾄです.\n実行を開始しますか?", static_cast<long long>(required / 1024)));
    // Nothing in the destination has been touched up to this answer.
    if (AfxMessageBox(question, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return InstallResult::Cancelled;

    std::unique_ptr<InstallProgress> progress = openProgress ? openProgress() : nullptr;
    if (!progress)
        progress = std::make_unique<NoProgress>();
    const std::vector<IndexEntry>& cells = source_.Entries();
    std::vector<IndexEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    // entries holds just the overlapping cells, in source order. The level loop walks the cells
    // with the same test and advances next in step, so both tests must stay identical or runs
    // would be recorded under the wrong cell.
    for (const IndexEntry& cell : cells)
        if (RectsOverlap(cell.bounds, selection)) {
            IndexEntry e;
            e.bounds = cell.bounds;
            entries.push_back(e);
        }
    std::vector<uint8_t> buffer(kCopyBufferSize);
    const std::string base = JoinPath(folder, baseName);
    // The five files replace an existing set of the name as a whole.
    const std::string setFolder = InstallSetFolder(folder);
    RecoverFileSets(setFolder);
    AtomicFileSet set(setFolder, baseName);
    // Closes the progress dialog before the message appears. progress is null afterwards, so the
    // caller must return at once.
    const auto fail = [&](const char* utf8Message, const std::string& path, InstallResult result) {
        progress.reset();
        std::string text = Utf8ToCp932(utf8Message);
        if (!path.empty())
            text += "\n" + Utf8ToCp932(path);
        AfxMessageBox(text, MB_ICONSTOP);
        return result;
    };

    progress->SetPhaseText(CP932("ﾍﾞｸﾄﾙﾃﾞｰﾀﾌｧｲﾙ作成中..."));
    for (int level = 0; level < kDataLevels; ++level) {
        // An existing file whose name differs only in case is found and replaced, rather than
        // joined by a second one.
        const std::string path = ResolvePathNoCase(base + kMeshFileSuffixes[level]);
        progress->SetRange(static_cast<int>(cells.size()));
        progress->SetPos(0);
        progress->SetFileText(Utf8ToCp932(path));
        AtomicFile* file = set.Add(path);
        if (!file)
            return fail("ﾌｧｲﾙを作成出来ません", {}, InstallResult::CannotCreateMesh);
        BufferedOutput out(*file, kCopyBufferSize);
        // A level whose source file did not open is written empty.
        const CSourceFile& source = source_.MeshFile(level);
        // Offsets start again at 0 in each level's file. If the first cell has a shape run of 500
        // bytes and a label run of 200, they lie at 0 and 500, and the next cell starts at 700.
        uint32_t offset = 0;
        size_t next = 0;
        for (size_t j = 0; j < cells.size(); ++j) {
            // Progress counts all source cells, skipped ones too, to match the range set above.
            progress->SetPos(static_cast<int>(j));
            const IndexEntry& cell = cells[j];
            if (!RectsOverlap(cell.bounds, selection))
                continue;
            IndexEntry& e = entries[next++];
            const uint32_t runOffsets[2] = {cell.shapeOffset[level], cell.labelOffset[level]};
            const uint32_t runSizes[2] = {source.IsOpen() ? cell.shapeSize[level] : 0u,
                                          source.IsOpen() ? cell.labelSize[level] : 0u};
            for (int run = 0; run < 2; ++run) {
                (run == 0 ? e.shapeOffset : e.labelOffset)[level] = offset;
                (run == 0 ? e.shapeSize : e.labelSize)[level] = runSizes[run];
                // An empty run keeps the current offset with size 0 and takes no room in the file.
                if (runSizes[run] == 0)
                    continue;
                // Offsets are 32-bit: a level that would outgrow them is not written.
                if (uint64_t{offset} + runSizes[run] > UINT32_MAX)
                    return fail("ﾌｧｲﾙに書き込めません", path, InstallResult::WriteFailed);
                const RunCopyResult copied = CopyRun(source, runOffsets[run], runSizes[run], out, buffer);
                if (copied == RunCopyResult::ReadFailed)
                    return fail("ﾃﾞｰﾀを読み込めません", path, InstallResult::ReadFailed);
                if (copied == RunCopyResult::WriteFailed)
                    return fail("ﾌｧｲﾙに書き込めません", path, InstallResult::WriteFailed);
                offset += runSizes[run];
            }
        }
        // Flushed explicitly so that a failure to write the last buffered bytes is noticed before
        // the set is committed.
        if (!out.Flush())
            return fail("ﾌｧｲﾙに書き込めません", path, InstallResult::WriteFailed);
    }

    progress->SetPos(0);
    progress->SetPhaseText(CP932("索引ﾃﾞｰﾀﾌｧｲﾙ作成中..."));
    const std::string indexPath = ResolvePathNoCase(base + ".mix");
    progress->SetFileText(Utf8ToCp932(indexPath));
    AtomicFile* index = set.Add(indexPath);
    if (!index)
        return fail("索引を作成出来ません", {}, InstallResult::CannotCreateIndex);
    // By now each level has filled in its offsets and sizes, so entries is complete.
    if (!index->Write(IndexBytes(selection, entries)))
        return fail("ﾌｧｲﾙに書き込めません", indexPath, InstallResult::WriteFailed);

    const std::string definitionPath = ResolvePathNoCase(base + ".RXF");
    AtomicFile* definition = set.Add(definitionPath);
    if (!definition)
        return fail("定義ﾌｧｲﾙを作成出来ません", {}, InstallResult::CannotCreateDefinition);
    if (!definition->Write(MapDefinitionBytes()))
        return fail("ﾌｧｲﾙに書き込めません", definitionPath, InstallResult::WriteFailed);

    // Only here do the new files take the place of an existing set.
    if (!set.Commit()) {
        // After the marker the set is finished at the installer's next start.
        if (set.PendingAfterFailure())
            return fail(kInstallPendingMessage, definitionPath, InstallResult::WriteFailed);
        return fail("ﾌｧｲﾙに書き込めません", definitionPath, InstallResult::WriteFailed);
    }
    progress.reset();
    AfxMessageBox(CP932("作成が完了しました."), MB_OK);
    return InstallResult::Done;
}
