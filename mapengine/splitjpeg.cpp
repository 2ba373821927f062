#include "mapengine/splitjpeg.h"

#include "mapengine/jpegcodec.h"
#include "mapengine/rasterimage.h"
#include "mapengine/rectvisible.h"
#include "platform/cp932.h"
#include "platform/dc.h"
#include "platform/uiservices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kCopyBufferSize = 65536;

void ShowCorrupt() { TheUiServices().MessageBox(CP932("SplitJPEG::ファイルはおそらく破損しています。"), "", MB_OK); }

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe32(std::string& out, uint32_t v)
{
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

uint64_t FirstStream(size_t count) { return 12 + 20 * uint64_t(count); }

// A split-JPEG file written beside its target and renamed over it only when
// complete; removed unless committed.
class SpgOutput {
public:
    explicit SpgOutput(const std::string& target) : target_(target)
    {
        std::string name = target + ".XXXXXX";
        fd_ = mkstemp(name.data());
        if (fd_ < 0)
            return;
        path_ = name;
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

int64_t Width(const CRect& r) { return int64_t(r.right) - r.left; }
int64_t Height(const CRect& r) { return int64_t(r.bottom) - r.top; }

bool Shift(const CRect& r, int dx, int dy, CRect* out)
{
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

void CRasterImage::ReleaseTiles()
{
    m_tileCount = 0;
    m_tileRects.clear();
    m_tiles.clear();
    m_tileOffsets.clear();
    m_tileLengths.clear();
    m_tileDamaged.clear();
    m_tileReported = false;
}

bool CRasterImage::SetTables(int count, int width, int height)
{
    ReleaseTiles();
    m_tileCount = count;
    m_spgWidth = width;
    m_spgHeight = height;
    m_tileRects.assign(size_t(count), CRect());
    m_tileOffsets.assign(size_t(count), 0);
    m_tileLengths.assign(size_t(count), 0);
    m_tiles.resize(size_t(count));
    m_tileDamaged.assign(size_t(count), false);
    return true;
}

void CRasterImage::ReadSpgHeader(const std::string& fileName, bool quiet)
{
    auto ShowCorrupt = [quiet] {
        if (!quiet)
            ::ShowCorrupt();
    };
    ReleaseTiles();
    m_spgWidth = m_spgHeight = 0;
    FileCloser file{std::fopen(fileName.c_str(), "rb")};
    if (!file.file)
        return;
    struct stat st;
    uint8_t head[12];
    if (fstat(fileno(file.file), &st) != 0 || std::fread(head, 1, 12, file.file) != 12) {
        ShowCorrupt();
        return;
    }
    const uint64_t size = uint64_t(st.st_size);
    const int32_t count = int32_t(Le32(head));
    const int32_t width = int32_t(Le32(head + 4));
    const int32_t height = int32_t(Le32(head + 8));
    if (count == 0)
        return;
    if (count < 0 || width <= 0 || height <= 0 || FirstStream(size_t(count)) > size) {
        ShowCorrupt();
        return;
    }
    std::vector<uint8_t> table(20 * size_t(count));
    if (std::fread(table.data(), 1, table.size(), file.file) != table.size()) {
        ShowCorrupt();
        return;
    }
    std::vector<CRect> rects(static_cast<size_t>(count));
    std::vector<uint32_t> offsets(static_cast<size_t>(count));
    for (size_t i = 0; i < size_t(count); ++i) {
        const uint8_t* r = table.data() + 16 * i;
        rects[i] = {int32_t(Le32(r)), int32_t(Le32(r + 4)), int32_t(Le32(r + 8)), int32_t(Le32(r + 12))};
        offsets[i] = Le32(table.data() + 16 * size_t(count) + 4 * i);
        if (offsets[i] < FirstStream(size_t(count)) || offsets[i] > size) {
            ShowCorrupt();
            return;
        }
    }
    SetTables(count, width, height);
    m_tileRects = std::move(rects);
    m_tileOffsets = std::move(offsets);
    std::vector<size_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), size_t{0});
    // A stream runs to the offset that follows it; of tiles sharing an
    // offset only the last in the table holds the stream.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return m_tileOffsets[a] < m_tileOffsets[b]; });
    const uint64_t end = std::min<uint64_t>(size, UINT32_MAX);
    for (size_t k = 0; k < order.size(); ++k) {
        const uint64_t next = k + 1 < order.size() ? m_tileOffsets[order[k + 1]] : end;
        m_tileLengths[order[k]] = uint32_t(next - m_tileOffsets[order[k]]);
    }
}

PixelBuffer CRasterImage::LoadSpgTile(int tile, bool grey)
{
    if (tile < 0 || tile >= m_tileCount || m_tileDamaged[size_t(tile)] || m_tileLengths[size_t(tile)] == 0)
        return nullptr;
    const CRect& r = m_tileRects[size_t(tile)];
    const int64_t w = Width(r), h = Height(r);
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return nullptr;
    JpegReport report;
    report.quiet = m_tileReported;
    report.expectWidth = int(w);
    report.expectHeight = int(h);
    int dw = 0, dh = 0, stride = 0;
    PixelBuffer rows = JpegToDib(m_fileName, m_tileOffsets[size_t(tile)], &dw, &dh, &stride, &report);
    if ((report.failed || report.warned) && !report.quiet) {
        if (report.missized)
            ShowCorrupt();
        m_tileReported = true;
    }
    if (!rows) {
        m_tileDamaged[size_t(tile)] = true;
        return nullptr;
    }
    if (grey) {
        for (int y = 0; y < dh; ++y) {
            uint8_t* p = rows.get() + size_t(y) * size_t(stride);
            for (int x = 0; x < dw; ++x, p += 3)
                p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
        }
    }
    return rows;
}

void CRasterImage::FreeSpgTile(int tile)
{
    if (tile >= 0 && size_t(tile) < m_tiles.size())
        m_tiles[size_t(tile)].reset();
}

bool CRasterImage::DrawTiles(CDC* dc, int dstX, int dstY, int dstW, int dstH, int num, int den, int srcX, int srcY,
                             bool grey)
{
    const int64_t srcW = int64_t{dstW} * den / num;
    const int64_t srcH = int64_t{dstH} * den / num;
    dc->SetStretchBltMode(COLORONCOLOR);
    const int64_t visL = srcX, visT = srcY, visR = srcX + srcW + 1, visB = srcY + srcH + 1;
    dc->FillSolidRect(dstX, dstY, dstW, dstH, RGB(255, 255, 255));
    for (int i = 0; i < m_tileCount; ++i) {
        const CRect& t = m_tileRects[size_t(i)];
        const int64_t l = std::max<int64_t>(t.left, visL), tp = std::max<int64_t>(t.top, visT);
        const int64_t r = std::min<int64_t>(t.right, visR), b = std::min<int64_t>(t.bottom, visB);
        if (l >= r || tp >= b)
            continue;
        // Both edges are mapped, so that neighbouring tiles meet without a gap.
        const int64_t x = (l - srcX) * num / den + dstX;
        const int64_t y = (tp - srcY) * num / den + dstY;
        const int64_t w = (r - srcX) * num / den + dstX - x;
        const int64_t h = (b - srcY) * num / den + dstY - y;
        if (x < INT32_MIN || y < INT32_MIN || x + w > INT32_MAX || y + h > INT32_MAX)
            continue;
        if (!IsRectVisible(dc, int(x), int(y), int(x + w), int(y + h)))
            continue;
        if (!m_tiles[size_t(i)])
            m_tiles[size_t(i)] = LoadSpgTile(i, grey);
        if (!m_tiles[size_t(i)])
            continue;
        const int tileW = int(Width(t)), tileH = int(Height(t));
        const BITMAPINFOHEADER header = [&] {
            BITMAPINFOHEADER hd;
            hd.biWidth = tileW;
            hd.biHeight = tileH;
            hd.biBitCount = 24;
            return hd;
        }();
        dc->StretchDIBits(int(x), int(y), int(w), int(h), int(l - t.left), int(tileH - (b - tp) - (tp - t.top)),
                          int(r - l), int(b - tp), m_tiles[size_t(i)].get(),
                          DibRowBytes(tileW, 24) * size_t(tileH), &header, nullptr, 0, DIB_RGB_COLORS, SRCCOPY);
        FreeSpgTile(i);
    }
    return true;
}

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
    FlipRowsVertically(packed.get(), width * 3, height);
    if (progress)
        progress->SetPos(2);
    SwapRedBlue(packed.get(), width, height);

    const std::string output = m_fileName.substr(0, m_fileName.size() - 4) + ".spg";
    const int columns = (width + kSpgTileWidth - 1) / kSpgTileWidth;
    const int rows = (height + kSpgTileHeight - 1) / kSpgTileHeight;
    const size_t count = size_t(columns) * size_t(rows);
    std::vector<CRect> rects(count);
    std::vector<uint32_t> offsets(count);
    progress = Progress("JPEGﾌｧｲﾙを分割中...", 0, rows);
    quality = std::clamp(quality, 0, 100);

    SpgOutput out(output);
    bool ok = out.Valid() && FirstStream(count) <= UINT32_MAX;
    uint64_t offset = FirstStream(count);
    for (int r = 0; ok && r < rows; ++r) {
        if (progress)
            progress->SetPos(r + 1);
        for (int c = 0; ok && c < columns; ++c) {
            const size_t i = size_t(r) * size_t(columns) + size_t(c);
            rects[i] = {c * kSpgTileWidth, r * kSpgTileHeight, std::min(c * kSpgTileWidth + kSpgTileWidth, width),
                        std::min(r * kSpgTileHeight + kSpgTileHeight, height)};
            offsets[i] = uint32_t(offset);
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
    SetTables(count, source.m_spgWidth, source.m_spgHeight);
    FileCloser from{std::fopen(source.m_fileName.c_str(), "rb")};
    SpgOutput out(destination);
    std::vector<char> buffer(kCopyBufferSize);
    bool ok = from.file && out.Valid();
    uint64_t offset = FirstStream(size_t(count));
    for (int i = 0; ok && i < count; ++i) {
        if (progress)
            progress->SetPos(i);
        const CRect& r = source.m_tileRects[size_t(i)];
        m_tileRects[size_t(i)] = r;
        m_tileOffsets[size_t(i)] = uint32_t(offset);
        uint32_t n = 0;
        PixelBuffer tile;
        int w = 0, h = 0;
        if (source.m_tileLengths[size_t(i)] > 0 && Width(r) > 0 && Height(r) > 0 && Width(r) <= 65535 &&
            Height(r) <= 65535) {
            JpegReport report;
            report.quiet = true;
            report.expectWidth = int(Width(r));
            report.expectHeight = int(Height(r));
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
    ReleaseTiles();
    return ok;
}

bool CRasterImage::JoinSpeg(const std::string& output, const CRect& frame, const CRasterImage& a,
                            const CRasterImage& b, int ax, int ay, int bx, int by)
{
    ReleaseTiles();
    const int64_t width = Width(frame), height = Height(frame);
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
    uint64_t offset = FirstStream(count);
    int step = 0;
    auto copyAll = [&](const CRasterImage& image, std::vector<Entry>& list) {
        FileCloser from{std::fopen(image.m_fileName.c_str(), "rb")};
        if (!from.file)
            return false;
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
