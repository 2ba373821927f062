/*
 * Produces split-JPEG files in three ways: cutting a loaded picture into tiles, recoding the tiles
 * of an existing file, and merging the tiles of two files. In all three the tile count fixes where
 * the first stream starts, the streams go one behind another into a temporary file while
 * rectangles and offsets are collected, and Commit then adds the header and renames the file over
 * the target. If a run fails before that rename, SpgOutput deletes the temporary file and the old
 * target stays. Offsets are summed in 64 bits and checked against the 32 bits the header can hold.
 */
#include "mapengine/splitjpeg.h"

#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kCopyBufferSize = 65536;

void PutLe32(std::string& out, uint32_t v)
{
    // Shifting makes the byte order independent of the machine: 320 (0x140) becomes 40 01 00 00.
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

std::string HeaderBytes(int width, int height, const std::vector<CRect>& rects, const std::vector<uint32_t>& offsets)
{
    std::string out;
    PutLe32(out, uint32_t(rects.size()));
    PutLe32(out, uint32_t(width));
    PutLe32(out, uint32_t(height));
    for (const CRect& r : rects) {
        PutLe32(out, uint32_t(r.left));
        PutLe32(out, uint32_t(r.top));
        PutLe32(out, uint32_t(r.right));
        PutLe32(out, uint32_t(r.bottom));
    }
    for (uint32_t o : offsets)
        PutLe32(out, o);
    return out;
}

// A split-JPEG file written beside its target and renamed over it only when
// complete; removed unless committed.
class SpgOutput {
public:
    explicit SpgOutput(const std::string& target) : target_(target)
    {
        // The temporary name lies in the target's directory, so the final rename stays within one
        // file system and replaces the target in one step. mkstemp fills in the X characters in
        // place; if it fails, path_ stays empty and the destructor has nothing to unlink.
        std::string name = target + ".XXXXXX";
        fd_ = mkstemp(name.data());
        if (fd_ < 0)
            return;
        path_ = name;
        // mkstemp gives access to the owner alone. umask returns the old mask only when a new one
        // is set, so it is set to 0 and put back at once, and the file gets the permissions of an
        // ordinary new file.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd_, 0666 & ~mask);
    }
    ~SpgOutput()
    {
        if (fd_ >= 0)
            close(fd_);
        if (!path_.empty() && !committed_)
            unlink(path_.c_str());
    }
    SpgOutput(const SpgOutput&) = delete;
    SpgOutput& operator=(const SpgOutput&) = delete;

    bool Valid() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    bool WriteAt(uint64_t offset, const void* data, size_t length)
    {
        const auto* p = static_cast<const char*>(data);
        // pwrite may store less than asked, so the loop goes on from where it stopped. It takes an
        // explicit offset, which lets the header be written after the streams.
        while (length > 0) {
            const ssize_t n = pwrite(fd_, p, length, off_t(offset));
            if (n <= 0)
                return false;
            p += n;
            offset += uint64_t(n);
            length -= size_t(n);
        }
        return true;
    }

    // The header at the start, the length, then the rename over the target.
    bool Commit(const std::string& header, uint64_t length)
    {
        if (!WriteAt(0, header.data(), header.size()) || ftruncate(fd_, off_t(length)) != 0 || fsync(fd_) != 0)
            return false;
        // Cleared before close so that the destructor does not close the descriptor again. If
        // close or rename fails, committed_ stays false and the destructor removes the temporary
        // file.
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0 || std::rename(path_.c_str(), target_.c_str()) != 0)
            return false;
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

bool CopyStream(FILE* from, uint32_t offset, uint32_t length, SpgOutput& to, uint64_t at, std::vector<char>& buffer)
{
    if (fseeko(from, off_t(offset), SEEK_SET) != 0)
        return false;
    while (length > 0) {
        const size_t n = std::min<size_t>(length, buffer.size());
        // A source that ends before length bytes fails the copy; a length of 0 succeeds without
        // reading.
        if (std::fread(buffer.data(), 1, n, from) != n || !to.WriteAt(at, buffer.data(), n))
            return false;
        at += n;
        length -= uint32_t(n);
    }
    return true;
}

// Exchanges entries i < j whenever j should come first: the order the files
// have always been written in, kept for tiles with equal keys.
template <typename Before, typename Swap>
void ExchangeSort(size_t count, Before before, Swap swap, ProgressWindow* progress = nullptr)
{
    // Not a stable sort, and a library sort would order ties differently. Keys 900a, 900b, 500
    // become 500, 900b, 900a: the exchange of the first and third entries carries 900a behind
    // 900b.
    for (size_t i = 0; i + 1 < count; ++i) {
        if (progress)
            progress->SetPos(int(i + 1));
        for (size_t j = i + 1; j < count; ++j)
            if (before(j, i))
                swap(i, j);
    }
}

struct FileCloser {
    FILE* file;
    ~FileCloser()
    {
        if (file)
            std::fclose(file);
    }
};

bool Shift(const CRect& r, int dx, int dy, CRect* out)
{
    // The sums are made in 64 bits, so a shift that leaves the 32-bit range is detected instead of
    // wrapping; out is then left unset.
    const int64_t v[4] = {int64_t(r.left) + dx, int64_t(r.top) + dy, int64_t(r.right) + dx, int64_t(r.bottom) + dy};
    for (int64_t x : v)
        if (x < INT32_MIN || x > INT32_MAX)
            return false;
    *out = {int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
    return true;
}

std::unique_ptr<ProgressWindow> Progress(const char* utf8, int low, int high)
{
    std::unique_ptr<ProgressWindow> progress = TheUiServices().OpenProgress("");
    if (progress) {
        progress->SetText(Utf8ToCp932(utf8));
        progress->SetRange(low, high);
    }
    return progress;
}

}  // namespace

bool CRasterImage::SplitToSpeg(int quality)
{
    if (m_type != kJpeg || !m_pPixels)
        return false;
    const int width = m_width, height = m_height;
    std::unique_ptr<ProgressWindow> progress = Progress("JPEGﾌｧｲﾙを変換中...", 0, 2);
    PixelBuffer packed = PackRgbRows(m_pPixels.get(), width, m_stride, height);
    if (!packed) {
        progress.reset();
        TheUiServices().MessageBox(CP932("ﾊﾞｯﾌｧｴﾗｰ(JPEG ENCODING)"), "", MB_OK);
        return false;
    }
    if (progress)
        progress->SetPos(1);
    // The row length width * 3 is valid only because the packed copy has no padding between rows;
    // m_pPixels itself uses m_stride. The flip and the colour swap work on this copy, so the
    // loaded picture is unchanged if the split fails.
    FlipRowsVertically(packed.get(), width * 3, height);
    if (progress)
        progress->SetPos(2);
    SwapRedBlue(packed.get(), width, height);

    const std::string output = m_fileName.substr(0, m_fileName.size() - 4) + ".spg";
    // Rounded up so that a partial tile covers the rest. A 700 x 500 picture gives 1019 / 320 = 3
    // columns and 739 / 240 = 3 rows, so 9 tiles with the first stream at 12 + 20 * 9 = 192; the
    // last tile is cut to 640, 480, 700, 500.
    const int columns = (width + kSpgTileWidth - 1) / kSpgTileWidth;
    const int rows = (height + kSpgTileHeight - 1) / kSpgTileHeight;
    const size_t count = size_t(columns) * size_t(rows);
    std::vector<CRect> rects(count);
    std::vector<uint32_t> offsets(count);
    progress = Progress("JPEGﾌｧｲﾙを分割中...", 0, rows);
    quality = std::clamp(quality, 0, 100);

    SpgOutput out(output);
    bool ok = out.Valid() && SpgFirstStream(count) <= UINT32_MAX;
    uint64_t offset = SpgFirstStream(count);
    for (int r = 0; ok && r < rows; ++r) {
        if (progress)
            progress->SetPos(r + 1);
        for (int c = 0; ok && c < columns; ++c) {
            const size_t i = size_t(r) * size_t(columns) + size_t(c);
            rects[i] = {c * kSpgTileWidth, r * kSpgTileHeight, std::min(c * kSpgTileWidth + kSpgTileWidth, width),
                        std::min(r * kSpgTileHeight + kSpgTileHeight, height)};
            offsets[i] = uint32_t(offset);
            // The encoder writes through the path, not through the descriptor held by out, and
            // returns the stream's byte count, where 0 means failure. The range check after the
            // addition keeps the next tile's cast to 32 bits lossless.
            const uint32_t n = RgbToJpeg(out.Path(), packed.get(), width, height, true, quality, &rects[i],
                                         uint32_t(offset));
            offset += n;
            ok = n > 0 && offset <= UINT32_MAX;
        }
    }
    ok = ok && out.Commit(HeaderBytes(width, height, rects, offsets), offset);
    progress.reset();
    packed.reset();
    if (!ok) {
        TheUiServices().MessageBox(CP932("書込み失敗(JPEG SAVE)"), "", MB_OK);
        return false;
    }
    // The loaded picture is given up only once the new file is in place. The result is that of
    // loading it, so false here can also mean that the file was written but not read back.
    Clear();
    return Load(output);
}

bool CRasterImage::RecompressJpeg(const std::string& destination, const CRasterImage& source, int quality)
{
    CWaitCursor wait;
    ReleaseTiles();
    const int count = source.m_tileCount;
    if (count <= 0)
        return false;
    std::unique_ptr<ProgressWindow> progress = Progress("JPEGﾌｧｲﾙを再圧縮中...", 0, count - 1);
    // This object's tables serve as working space for the new header. Size and rectangles are
    // taken over from the source; only the offsets are computed anew, as the recoded streams
    // differ in length.
    SetTables(count, source.m_spgWidth, source.m_spgHeight);
    FileCloser from{std::fopen(source.m_fileName.c_str(), "rb")};
    SpgOutput out(destination);
    std::vector<char> buffer(kCopyBufferSize);
    bool ok = from.file && out.Valid();
    uint64_t offset = SpgFirstStream(size_t(count));
    for (int i = 0; ok && i < count; ++i) {
        if (progress)
            progress->SetPos(i);
        const CRect& r = source.m_tileRects[size_t(i)];
        m_tileRects[size_t(i)] = r;
        m_tileOffsets[size_t(i)] = uint32_t(offset);
        uint32_t n = 0;
        PixelBuffer tile;
        int w = 0, h = 0;
        // Only a tile with a stream and with sides of 1 to 65535, the largest JPEG dimension, is
        // decoded. Any other leaves tile null and takes the copying branch, so one bad tile does
        // not fail the whole run.
        if (source.m_tileLengths[size_t(i)] > 0 && SpgSpan(r.left, r.right) > 0 && SpgSpan(r.top, r.bottom) > 0 && SpgSpan(r.left, r.right) <= 65535 &&
            SpgSpan(r.top, r.bottom) <= 65535) {
            JpegReport report;
            report.quiet = true;
            report.expectWidth = int(SpgSpan(r.left, r.right));
            report.expectHeight = int(SpgSpan(r.top, r.bottom));
            tile = JpegToRgb(source.m_fileName, source.m_tileOffsets[size_t(i)], &w, &h, &report);
        }
        if (tile) {
            n = RgbToJpeg(out.Path(), tile.get(), w, h, true, quality, nullptr, uint32_t(offset));
            ok = n > 0;
        } else {
            // Empty, damaged or mis-sized: kept as it was.
            n = source.m_tileLengths[size_t(i)];
            ok = CopyStream(from.file, source.m_tileOffsets[size_t(i)], n, out, offset, buffer);
        }
        offset += n;
        ok = ok && offset <= UINT32_MAX;
    }
    ok = ok && out.Commit(HeaderBytes(m_spgWidth, m_spgHeight, m_tileRects, m_tileOffsets), offset);
    // The tables describe the destination, not a picture loaded here, so they are dropped on
    // success as well as on failure.
    ReleaseTiles();
    return ok;
}

bool CRasterImage::JoinSpeg(const std::string& output, const CRect& frame, const CRasterImage& a,
                            const CRasterImage& b, int ax, int ay, int bx, int by)
{
    ReleaseTiles();
    // Only the size of frame reaches the header; tiles are moved by ax, ay and bx, by alone and
    // are not clipped to it.
    const int64_t width = SpgSpan(frame.left, frame.right), height = SpgSpan(frame.top, frame.bottom);
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return false;

    struct Entry {
        CRect rect;
        uint32_t offset;
        uint32_t length;
        bool keep;
    };
    auto entries = [](const CRasterImage& image, int dx, int dy, std::vector<Entry>* list) {
        for (int i = 0; i < image.m_tileCount; ++i) {
            Entry e{{}, image.m_tileOffsets[size_t(i)], image.m_tileLengths[size_t(i)], true};
            if (!Shift(image.m_tileRects[size_t(i)], dx, dy, &e.rect))
                return false;
            list->push_back(e);
        }
        return true;
    };
    std::vector<Entry> listA, listB;
    if (!entries(a, ax, ay, &listA) || !entries(b, bx, by, &listB))
        return false;
    size_t kept = 0;
    for (Entry& e : listA) {
        // Where both images have a tile at exactly the same shifted place, b's tile wins. A tile
        // of a at 320, 0, 640, 240 is dropped if b has 0, 0, 320, 240 and bx is 320, by 0. Tiles
        // that merely overlap are both kept.
        e.keep = std::none_of(listB.begin(), listB.end(), [&](const Entry& f) { return f.rect == e.rect; });
        kept += e.keep;
    }
    const size_t count = kept + listB.size();
    if (count == 0 || count > size_t(INT32_MAX / 20))
        return false;
    std::unique_ptr<ProgressWindow> progress =
        Progress("JPEGﾌｧｲﾙを結合中...", 0, a.m_tileCount + b.m_tileCount + 1);

    SpgOutput out(output);
    std::vector<char> buffer(kCopyBufferSize);
    std::vector<CRect> rects;
    std::vector<uint32_t> offsets;
    // The tiles to keep must be counted before any copying, because their number decides where the
    // streams begin.
    uint64_t offset = SpgFirstStream(count);
    int step = 0;
    auto copyAll = [&](const CRasterImage& image, std::vector<Entry>& list) {
        FileCloser from{std::fopen(image.m_fileName.c_str(), "rb")};
        if (!from.file)
            return false;
        // Sorted by source offset, so the source is read front to back and its streams keep their
        // order in the output.
        ExchangeSort(
            list.size(), [&](size_t j, size_t i) { return list[i].offset > list[j].offset; },
            [&](size_t i, size_t j) { std::swap(list[i], list[j]); });
        for (const Entry& e : list) {
            if (progress)
                progress->SetPos(++step);
            if (!e.keep)
                continue;
            rects.push_back(e.rect);
            offsets.push_back(uint32_t(offset));
            if (!CopyStream(from.file, e.offset, e.length, out, offset, buffer))
                return false;
            offset += e.length;
            if (offset > UINT32_MAX)
                return false;
        }
        return true;
    };
    bool ok = out.Valid() && copyAll(a, listA) && copyAll(b, listB);
    if (ok) {
        progress = Progress("ﾍｯﾀﾞｰをｿｰﾄ中...", 0, int(count) - 1);
        // Only the header entries are put in order, by top and then left; the streams stay where
        // they were written. Each offset must move with its rectangle, or a tile would show
        // another tile's picture.
        ExchangeSort(
            count,
            [&](size_t j, size_t i) {
                return rects[j].top < rects[i].top || (rects[j].top == rects[i].top && rects[j].left < rects[i].left);
            },
            [&](size_t i, size_t j) {
                std::swap(rects[i], rects[j]);
                std::swap(offsets[i], offsets[j]);
            },
            progress.get());
        ok = out.Commit(HeaderBytes(int(width), int(height), rects, offsets), offset);
    }
    progress.reset();
    ReleaseTiles();
    return ok;
}
