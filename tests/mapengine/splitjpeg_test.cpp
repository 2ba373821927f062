/*
 * Splits JPEG pictures into tiles of at most 320 x 240, then draws, recompresses, joins and
 * replaces the resulting .spg files, checking both the bytes on disk and the pixels. A file starts
 * with the tile count, width and height, followed by the tiles' rectangles, their offsets and the
 * JPEG streams; no stream length is stored. Tiles are read from the file when they are needed, so
 * a file that has gone away after loading makes later work fail. Damaged tiles are left out of a
 * drawing or copied as they are, and messages are checked through the recorded UI services.
 */
#include "mapengine/splitjpeg.h"

#include "mapengine/rasterimage.h"
#include "platform/base/postcall.h"
#include "platform/draw/dcrecording.h"
#include "platform/text/cp932.h"
#include "tests/support/picturefiletest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <set>
#include <sys/stat.h>

namespace {

// Smooth but lopsided: red grows to the right, green downwards; never white.
uint32_t Smooth(int x, int y) { return uint32_t((40 + x * 150 / 1000) << 16 | (40 + y * 150 / 500) << 8 | 90); }

// Shift 16 takes red, 8 green and 0 blue.
int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// Compares each channel on its own, because JPEG coding shifts colours slightly and exact equality
// would fail.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int s : {0, 8, 16})
        if (std::abs(Channel(a, s) - Channel(b, s)) > tolerance)
            return false;
    return true;
}

int CountCalls(const CRecordingDC& dc, const char* name)
{
    int n = 0;
    for (const std::string& call : dc.Calls())
        n += call == name;
    return n;
}

// Tiles drawn: copied at 1/1, stretched otherwise.
int TilesDrawn(const CRecordingDC& dc) { return CountCalls(dc, "StretchDIBits") + CountCalls(dc, "StretchBlt"); }

std::string Uniform(int w, int h, uint32_t colour, int quality = 100)
{
    return EncodeJpeg(MakeRgb(w, h, [colour](int, int) { return colour; }), w, h, quality);
}

class SplitJpegTest : public PictureFileTest {
protected:
    // A JPEG picture of w x h split into name.spg.
    std::string Split(const std::string& stem, int w, int h, CRasterImage* image,
                      const std::function<uint32_t(int, int)>& fn = Smooth)
    {
        // The picture goes to stem.jpg and SplitToSpeg writes stem.spg beside it, after which
        // image holds the split picture. EXPECT is used because ASSERT needs a function that
        // returns nothing.
        const std::string jpeg = Write(stem + ".jpg", EncodeJpeg(MakeRgb(w, h, fn), w, h, 95));
        EXPECT_TRUE(image->Load(jpeg));
        EXPECT_TRUE(image->SplitToSpeg(95));
        return dir.File(stem + ".spg");
    }

    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        // Folders are left out, which the test with a folder in the way of the output relies on.
        for (const QString& n : QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files))
            names.push_back(n.toStdString());
        return names;
    }
};

// Four tiles of one colour each on an uneven grid.
const uint32_t kRed = 0xC02020, kGreen = 0x20C020, kBlue = 0x2020C0, kYellow = 0xC0C020;
std::string FourTiles()
{
    return WriteSpg(500, 300, {{0, 0, 320, 240, Uniform(320, 240, kRed)},
                               {320, 0, 500, 240, Uniform(180, 240, kGreen)},
                               {0, 240, 320, 300, Uniform(320, 60, kBlue)},
                               {320, 240, 500, 300, Uniform(180, 60, kYellow)}});
}

TEST_F(SplitJpegTest, SplitsIntoTheGridWithTheHeaderLast)
{
    const struct {
        int w, h, columns, rows;
    } cases[] = {{1000, 500, 4, 3}, {640, 480, 2, 2}, {320, 240, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CRasterImage image;
        const std::string path = Split("p" + std::to_string(c.w), c.w, c.h, &image);
        EXPECT_EQ(image.GetType(), CRasterImage::kSplitJpeg);
        EXPECT_TRUE(image.IsLoaded());
        EXPECT_EQ(image.GetFileName(), path);
        const std::string bytes = ReadBytes(path);
        const uint32_t n = Get32(bytes, 0);
        // 1000 x 500 needs four columns, the last 40 wide, and three rows, the last 20 high: 12
        // tiles. The exact multiple 640 x 480 must not gain an empty column or row.
        ASSERT_EQ(n, uint32_t(c.columns * c.rows));
        EXPECT_EQ(Get32(bytes, 4), uint32_t(c.w));
        EXPECT_EQ(Get32(bytes, 8), uint32_t(c.h));
        // The first stream follows 12 bytes of header and, for each tile, 16 of rectangle and 4 of
        // offset. Twelve tiles make it 252.
        uint32_t expectedOffset = 12 + 20 * n;
        for (uint32_t i = 0; i < n; ++i) {
            const int col = int(i) % c.columns, row = int(i) / c.columns;
            // Tiles run along the rows from the top left, and those at the right and bottom edges
            // are cut to the picture.
            const int32_t rect[4] = {col * 320, row * 240, std::min(col * 320 + 320, c.w),
                                     std::min(row * 240 + 240, c.h)};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(int32_t(Get32(bytes, 12 + 16 * i + 4 * k)), rect[k]) << "tile " << i;
            const uint32_t offset = Get32(bytes, 12 + 16 * n + 4 * i);
            EXPECT_EQ(offset, expectedOffset);
            // A stream ends where the next one begins, or at the end of the file for the last
            // tile. The check on offset also proves that there are no gaps between the streams.
            const uint32_t next = i + 1 < n ? Get32(bytes, 12 + 16 * n + 4 * (i + 1)) : uint32_t(bytes.size());
            int w = 0, h = 0;
            EXPECT_FALSE(DecodeJpegReference(bytes.substr(offset, next - offset), &w, &h).empty());
            EXPECT_EQ(w, rect[2] - rect[0]);
            EXPECT_EQ(h, rect[3] - rect[1]);
            expectedOffset = next;
        }
    }
    // Loads the file into a new object, so the table is checked as read from disk and not as left
    // in memory by the split.
    CRasterImage big;
    ASSERT_TRUE(big.Load(dir.File("p1000.spg")));
    EXPECT_EQ(big.GetTileRect(3), (CRect{960, 0, 1000, 240}));
    EXPECT_EQ(big.GetTileRect(11), (CRect{960, 480, 1000, 500}));
    EXPECT_EQ(big.GetTileOffset(0), 252u);
    EXPECT_TRUE(ui.messages.empty());
    bool sawSplitting = false;
    for (const auto& p : ui.progress) {
        sawSplitting |= p.text == CP932("JPEGﾌｧｲﾙを分割中...");
        // Each progress window that was opened has to be closed again.
        EXPECT_FALSE(p.open);
    }
    EXPECT_TRUE(sawSplitting);
}

TEST_F(SplitJpegTest, TilesDrawAtEveryLevelLikeThePictureTheyCameFrom)
{
    CRasterImage original;
    ASSERT_TRUE(original.Load(Write("w.jpg", EncodeJpeg(MakeRgb(1000, 500, Smooth), 1000, 500, 95))));
    CRasterImage split;
    Split("s", 1000, 500, &split);
    ASSERT_EQ(split.GetTileCount(), 12);
    for (int level = 0; level <= 8; ++level) {
        for (const CPoint source : {CPoint{0, 0}, CPoint{333, 171}}) {
            SCOPED_TRACE(testing::Message() << "level " << level << " from " << source.x << "," << source.y);
            int num, den;
            CRasterImage::GetZoomRatio(level, &num, &den);
            // The part of the view that the picture covers.
            const int w = std::min<int>(240, (1000 - source.x) * num / den);
            const int h = std::min<int>(160, (500 - source.y) * num / den);
            QImage expected(240, 160, QImage::Format_RGB32);
            QImage actual(240, 160, QImage::Format_RGB32);
            expected.fill(Qt::white);
            // Starts black, so any white found later was painted by Draw itself.
            actual.fill(Qt::black);
            {
                CDC a(expected), b(actual);
                ASSERT_TRUE(original.Draw(&a, 0, 0, 240, 160, num, den, source.x, source.y, false));
                ASSERT_TRUE(split.Draw(&b, 0, 0, 240, 160, num, den, source.x, source.y, false));
            }
            int far = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The picture contains no white, so a white pixel inside it is background
                    // showing between two tiles.
                    ASSERT_NE(Pixel(actual, x, y), 0xFFFFFFu) << "gap at " << x << "," << y;
                    // Splitting encodes the picture a second time, so a few pixels may differ by
                    // more than 6. Under one in a hundred is accepted: fewer than 384 of 38400 in
                    // a full view.
                    far += !Near(Pixel(actual, x, y), Pixel(expected, x, y), 6);
                }
            EXPECT_LT(far, w * h / 100);
            // Beyond the picture the view stays white.
            if (w < 240) {
                EXPECT_EQ(Pixel(actual, 239, 0), 0xFFFFFFu);
            }
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Each tile as its DIB rows stretched into the view on its own, after a white fill.
QImage TilesStretchedOneByOne(CRasterImage& image, int viewW, int viewH, int num, int den, CPoint source,
                              const CRect* clip)
{
    // Serves as the reference for Draw. It uses plain arithmetic and one stretch per tile, so a
    // change to how Draw scales or clips can be held against it.
    QImage out(viewW, viewH, QImage::Format_RGB32);
    out.fill(Qt::black);
    CDC dc(out);
    if (clip)
        dc.IntersectClipRect(*clip);
    dc.FillSolidRect(0, 0, viewW, viewH, 0xFFFFFF);
    // The extra 1 takes in a source pixel that is only partly visible. A view of 230 at 4/1 gives
    // 57, but device columns 228 and 229 show source column 57, so the exclusive bound has to be
    // 58.
    const int64_t visR = source.x + int64_t{viewW} * den / num + 1;
    const int64_t visB = source.y + int64_t{viewH} * den / num + 1;
    for (int i = 0; i < image.GetTileCount(); ++i) {
        const CRect t = image.GetTileRect(i);
        const int64_t l = std::max<int64_t>(t.left, source.x), tp = std::max<int64_t>(t.top, source.y);
        const int64_t r = std::min<int64_t>(t.right, visR), b = std::min<int64_t>(t.bottom, visB);
        if (l >= r || tp >= b)
            continue;
        // Both edges are scaled and the size is their difference, so neighbouring tiles meet
        // without gap or overlap. At 5/4 from column 317 the edge at 320 falls on 3 * 5 / 4 = 3
        // for the tile that ends there and for the one that starts there.
        const int64_t x = (l - source.x) * num / den, y = (tp - source.y) * num / den;
        const int64_t w = (r - source.x) * num / den - x, h = (b - source.y) * num / den - y;
        PixelBuffer rows = image.LoadSpgTile(i, false);
        if (!rows)
            continue;
        BITMAPINFOHEADER header;
        header.biWidth = t.Width();
        header.biHeight = t.Height();
        header.biBitCount = 24;
        // The source row counts from the bottom, as the DIB rows do. For a tile 240 high, with 20
        // rows cut at the top and 100 shown, it is 240 - 100 - 20 = 120.
        dc.StretchDIBits(int(x), int(y), int(w), int(h), int(l - t.left), int(t.Height() - (b - tp) - (tp - t.top)),
                         int(r - l), int(b - tp), rows.get(), DibRowBytes(t.Width(), 24) * size_t(t.Height()), &header,
                         nullptr, 0, DIB_RGB_COLORS, SRCCOPY);
    }
    // The drawing has to reach the image before it is returned.
    dc.Flush();
    return out;
}

TEST_F(SplitJpegTest, TileDrawsPickThePixelsOfAStretchOfEachTile)
{
    CRasterImage image;
    Split("e", 1000, 500, &image, [](int x, int y) { return LopsidedColor(x, y); });
    const CRect clip{13, 7, 200, 151};
    // The second source lies 3 columns and 7 rows before the tile edges at 320 and 240, the third
    // one column past 640 and one row before 480. The clip begins and ends at odd places, so
    // rounding that depends on the clip would show.
    for (int level = 0; level <= 8; ++level)
        for (const CPoint source : {CPoint{0, 0}, CPoint{317, 233}, CPoint{641, 479}})
            for (const CRect* c : {static_cast<const CRect*>(nullptr), &clip}) {
                SCOPED_TRACE(testing::Message() << "level " << level << " from " << source.x << "," << source.y
                                                << (c ? " clipped" : ""));
                int num, den;
                CRasterImage::GetZoomRatio(level, &num, &den);
                const QImage expected = TilesStretchedOneByOne(image, 230, 170, num, den, source, c);
                QImage actual(230, 170, QImage::Format_RGB32);
                actual.fill(Qt::black);
                {
                    CDC dc(actual);
                    if (c)
                        dc.IntersectClipRect(*c);
                    ASSERT_TRUE(image.Draw(&dc, 0, 0, 230, 170, num, den, source.x, source.y, false));
                }
                // Both sides draw the same decoded tiles, so exact equality is required here and
                // no tolerance is given.
                ASSERT_EQ(actual, expected);
            }
}

TEST_F(SplitJpegTest, TilesLandOnTheirPixels)
{
    CRasterImage image;
    ASSERT_TRUE(image.Load(Write("four.spg", FourTiles())));
    struct Case {
        int num, den, srcX, srcY;
        int edgeX, edgeY;  // device pixel where the next tile begins
    } cases[] = {{1, 1, 310, 235, 10, 5}, {2, 1, 315, 237, 10, 6}, {1, 2, 300, 230, 10, 5}, {5, 4, 312, 232, 10, 10}};
    // The tile edges lie at 320 and 240. At 5/4 from (312, 232) they are 8 pixels away, which is 8
    // * 5 / 4 = 10 device pixels; at 1/2 from (300, 230) the 20 and 10 pixels become 10 and 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.num << "/" << c.den);
        QImage canvas(40, 30, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        {
            CDC dc(canvas);
            ASSERT_TRUE(image.Draw(&dc, 0, 0, 40, 30, c.num, c.den, c.srcX, c.srcY, false));
        }
        // The four pixels around the shared corner each belong to a different tile, so an error of
        // one pixel in either direction changes a colour.
        EXPECT_TRUE(Near(Pixel(canvas, c.edgeX - 1, c.edgeY - 1), kRed, 3));
        EXPECT_TRUE(Near(Pixel(canvas, c.edgeX, c.edgeY - 1), kGreen, 3));
        EXPECT_TRUE(Near(Pixel(canvas, c.edgeX - 1, c.edgeY), kBlue, 3));
        EXPECT_TRUE(Near(Pixel(canvas, c.edgeX, c.edgeY), kYellow, 3));
    }
    // Grey tiles on request.
    QImage grey(20, 20, QImage::Format_RGB32);
    {
        CDC dc(grey);
        ASSERT_TRUE(image.Draw(&dc, 0, 0, 20, 20, 1, 1, 0, 0, true));
    }
    const uint32_t g = Pixel(grey, 5, 5);
    EXPECT_EQ(Channel(g, 0), Channel(g, 8));
    EXPECT_EQ(Channel(g, 0), Channel(g, 16));
    // The usual luminance weights: 0.299 * 192 + 0.587 * 32 + 0.114 * 32 is 79.84, cut to 79.
    EXPECT_NEAR(Channel(g, 0), int(0.299 * 0xC0 + 0.587 * 0x20 + 0.114 * 0x20), 3);
}

TEST_F(SplitJpegTest, OnlyTilesInTheViewAndTheClipAreDecoded)
{
    CRasterImage image;
    ASSERT_TRUE(image.Load(Write("four.spg", FourTiles())));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    CRecordingDC dc(canvas);
    ASSERT_TRUE(image.Draw(&dc, 0, 0, 100, 100, 1, 1, 0, 0, false));
    // The number of stretch calls stands for the number of tiles drawn. The view ends at 100, well
    // inside the first tile.
    EXPECT_EQ(TilesDrawn(dc), 1);

    dc.Clear();
    // The view spans columns 280 to 379 and rows 200 to 299, so it crosses both edges and needs
    // all four tiles.
    ASSERT_TRUE(image.Draw(&dc, 0, 0, 100, 100, 1, 1, 280, 200, false));
    EXPECT_EQ(TilesDrawn(dc), 4);

    dc.Clear();
    // Device pixel (60, 60) is picture pixel (340, 260), already past both edges.
    dc.IntersectClipRect(60, 60, 100, 100);  // only the last tile meets it
    ASSERT_TRUE(image.Draw(&dc, 0, 0, 100, 100, 1, 1, 280, 200, false));
    EXPECT_EQ(TilesDrawn(dc), 1);
    dc.RemoveClip();

    dc.Clear();
    // A view wholly outside the picture still succeeds, and it is filled with white although no
    // tile is drawn.
    ASSERT_TRUE(image.Draw(&dc, 0, 0, 100, 100, 1, 1, 2000, 2000, false));
    EXPECT_EQ(TilesDrawn(dc), 0);
    dc.Flush();
    EXPECT_EQ(Pixel(canvas, 50, 50), 0xFFFFFFu);
}

TEST_F(SplitJpegTest, DamagedFilesLoadWhatIsSoundAndReportOncePerLoad)
{
    const std::string good = Uniform(320, 240, kRed, 90);
    const std::string other = Uniform(180, 240, kGreen, 90);
    // Two tiles side by side, the first sound. The rectangles take bytes 12 to 43, the offsets 44
    // to 51, and the streams start at 52.
    auto two = [&](const std::string& second, CRect rect = {320, 0, 500, 240}) {
        return WriteSpg(500, 240, {{0, 0, 320, 240, good}, {rect.left, rect.top, rect.right, rect.bottom, second}});
    };
    std::string tooMany = two(other);
    // 100000 tiles would need 2000012 bytes of header and tables, far more than the file has.
    Put32(tooMany, 0, 100000);
    std::string zeroWidth = two(other);
    Put32(zeroWidth, 4, 0);
    std::string offsetBeyond = two(other);
    // The second tile's offset, at byte 48, points one past the end of the file.
    Put32(offsetBeyond, 12 + 32 + 4, uint32_t(offsetBeyond.size() + 1));
    std::string offsetInTables = two(other);
    // The first tile's offset, at byte 44, points back among the rectangles.
    Put32(offsetInTables, 12 + 32, 20);
    const std::string corrupt = CP932("SplitJPEG::ファイルはおそらく破損しています。");
    // Damage to the header or tables refuses the whole file, while damage to one tile still loads
    // it and costs that tile at most. A truncated stream is drawn as far as it goes, so its case
    // counts 2 tiles. An empty stream or empty rectangle is skipped without a message.
    const struct {
        const char* name;
        std::string bytes;
        bool loads;
        std::string loadMessage;  // caption or text
        int drawn;                // tiles drawn over the whole picture
        std::string drawMessage;  // shown once over two draws
    } cases[] = {
        {"NegativeCount", std::string(4, '\xFF') + two(other).substr(4), false, corrupt, 0, ""},
        {"ZeroCount", WriteSpg(500, 240, {}), false, "", 0, ""},
        {"ShortHeader", two(other).substr(0, 8), false, corrupt, 0, ""},
        {"CountBeyondFile", tooMany, false, corrupt, 0, ""},
        {"ZeroWidth", zeroWidth, false, corrupt, 0, ""},
        {"OffsetBeyondFile", offsetBeyond, false, corrupt, 0, ""},
        {"OffsetIntoTables", offsetInTables, false, corrupt, 0, ""},
        {"MisSizedTile", two(other, {320, 0, 420, 100}), true, "", 1, corrupt},
        {"EmptyStream", two(""), true, "", 1, ""},
        {"DamagedStream", two(std::string(500, 'x')), true, "", 1, "JPEG Fatal Error"},
        {"TruncatedStream", two(other.substr(0, other.size() / 2)), true, "", 2, "JPEG Error"},
        {"EmptyRectangle", two(other, {400, 0, 390, 240}), true, "", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const std::string path = Write("d.spg", c.bytes);
        // Each load begins afresh and reports again, while the second of two draws from one load
        // stays silent.
        for (int load = 0; load < 2; ++load) {
            CRasterImage image;
            EXPECT_EQ(image.Load(path), c.loads);
            EXPECT_EQ(image.IsLoaded(), c.loads);
            ASSERT_EQ(ui.messages.size(), c.loadMessage.empty() ? 0u : 1u);
            if (!c.loadMessage.empty()) {
                EXPECT_EQ(ui.messages[0].text, c.loadMessage);
            }
            ui.messages.clear();
            QImage canvas(500, 240, QImage::Format_RGB32);
            CRecordingDC dc(canvas);
            for (int draw = 0; draw < 2; ++draw) {
                dc.Clear();
                // Draw returns true even when a tile could not be decoded; it is false only for a
                // picture that did not load.
                EXPECT_EQ(image.Draw(&dc, 0, 0, 500, 240, 1, 1, 0, 0, false), c.loads);
                EXPECT_EQ(TilesDrawn(dc), c.drawn);
            }
            ASSERT_EQ(ui.messages.size(), c.drawMessage.empty() ? 0u : 1u);
            if (!c.drawMessage.empty()) {
                // The expected value is a text for a mis-sized tile and a caption for the
                // decoder's errors.
                EXPECT_TRUE(ui.messages[0].text == c.drawMessage || ui.messages[0].caption == c.drawMessage);
            }
            ui.messages.clear();
        }
    }
}

TEST_F(SplitJpegTest, ADamagedTileInAPaintReportsAfterThePaint)
{
    CRasterImage image;
    ASSERT_TRUE(image.Load(Write("p.spg", WriteSpg(320, 240, {{0, 0, 320, 240, std::string(400, 'x')}}))));
    QImage canvas(320, 240, QImage::Format_RGB32);
    for (int paint = 0; paint < 3; ++paint) {
        // While a paint is in progress the message is held back. It appears when the posted calls
        // run, and three paints of the same bad tile give one message.
        PaintScope inPaint;
        CDC dc(canvas);
        EXPECT_TRUE(image.Draw(&dc, 0, 0, 320, 240, 1, 1, 0, 0, false));
    }
    EXPECT_TRUE(ui.messages.empty());
    RunPostedCalls();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "JPEG Fatal Error");
}

TEST_F(SplitJpegTest, RecompressingKeepsTheTablesAndCopiesWhatItCannotReencode)
{
    const std::string damaged(300, 'x');
    const std::string source = Write(
        "src.spg", WriteSpg(700, 300, {{0, 0, 320, 240, Uniform(320, 240, kRed, 100)},
                                       {320, 0, 640, 240, EncodeJpeg(MakeRgb(320, 240), 320, 240, 100)},
                                       {640, 0, 700, 240, damaged},
                                       {0, 240, 320, 300, ""},
                                       {320, 240, 420, 300, Uniform(100, 50, kBlue)}}));  // mis-sized
    CRasterImage src;
    ASSERT_TRUE(src.Load(source));
    // The older file is there to show that nothing of its contents survives in the output.
    const std::string destination = Write("dst.spg", "an older file that is replaced whole");
    CRasterImage worker;
    // The work goes from file to file, so the worker itself holds no tiles afterwards.
    ASSERT_TRUE(worker.RecompressJpeg(destination, src, 50));
    EXPECT_EQ(worker.GetTileCount(), 0);

    const std::string in = ReadBytes(source);
    const std::string out = ReadBytes(destination);
    ASSERT_EQ(Get32(out, 0), 5u);
    EXPECT_EQ(Get32(out, 4), 700u);
    EXPECT_EQ(Get32(out, 8), 300u);
    // With five tiles the rectangles fill bytes 12 to 91, the offsets follow from 92, and the
    // first stream starts at 112.
    EXPECT_EQ(out.substr(12, 80), in.substr(12, 80));  // the rectangles
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 5; ++i)
        offsets.push_back(Get32(out, 92 + 4 * i));
    // The file size ends the list, as it ends the last stream.
    offsets.push_back(uint32_t(out.size()));
    EXPECT_EQ(offsets[0], 112u);
    auto stream = [](const std::string& bytes, int i) {
        const uint32_t n = Get32(bytes, 0);
        const uint32_t from = Get32(bytes, 12 + 16 * n + 4 * i);
        const uint32_t to = uint32_t(i) + 1 < n ? Get32(bytes, 12 + 16 * n + 4 * (i + 1)) : uint32_t(bytes.size());
        return bytes.substr(from, to - from);
    };
    // Re-encoded at 50: smaller, same size of picture.
    int w = 0, h = 0;
    // Only a noisy tile makes a fair comparison of size.
    EXPECT_LT(stream(out, 1).size(), stream(in, 1).size());
    EXPECT_FALSE(DecodeJpegReference(stream(out, 1), &w, &h).empty());
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Streams that do not decode, are empty or do not fit their rectangle are copied byte for
    // byte. The last tile is 100 x 60 in the table, but its stream is 100 x 50.
    EXPECT_EQ(stream(out, 2), damaged);
    EXPECT_EQ(stream(out, 3), "");
    EXPECT_EQ(stream(out, 4), stream(in, 4));
    EXPECT_TRUE(ui.messages.empty());

    // A source that went away: FALSE, and the destination stays as it was.
    ASSERT_EQ(std::remove(source.c_str()), 0);
    // src still has its tables in memory, but the streams have to come from the file.
    EXPECT_FALSE(worker.RecompressJpeg(destination, src, 50));
    EXPECT_EQ(ReadBytes(destination), out);
    // A failed run must not leave a temporary file behind.
    for (const std::string& name : Files())
        EXPECT_TRUE(name == "dst.spg") << name;
}

TEST_F(SplitJpegTest, JoiningCopiesStreamsAndDropsCoveredTiles)
{
    const std::string a0 = Uniform(320, 240, kRed), a1 = Uniform(320, 240, kGreen), b0 = Uniform(320, 240, kBlue);
    // A's streams stored out of order: its table is sorted by offset while copying.
    std::string aBytes = WriteSpg(640, 240, {{320, 0, 640, 240, a1}, {0, 0, 320, 240, a0}});
    CRasterImage a, b;
    ASSERT_TRUE(a.Load(Write("a.spg", aBytes)));
    ASSERT_TRUE(b.Load(Write("b.spg", WriteSpg(320, 240, {{0, 0, 320, 240, b0}}))));
    CRasterImage worker;

    // B placed on A's second tile replaces it.
    const std::string joined = dir.File("j.spg");
    // The last four numbers place A at (0, 0) and B at (320, 0). B covers A's second tile fully,
    // so that tile is dropped and two remain.
    ASSERT_TRUE(worker.JoinSpeg(joined, CRect{0, 0, 640, 240}, a, b, 0, 0, 320, 0));
    std::string out = ReadBytes(joined);
    ASSERT_EQ(Get32(out, 0), 2u);
    EXPECT_EQ(Get32(out, 4), 640u);
    EXPECT_EQ(Get32(out, 8), 240u);
    EXPECT_EQ(Get32(out, 12), 0u);     // (0, 0): A's first tile
    EXPECT_EQ(Get32(out, 28), 320u);   // (320, 0): B's tile
    // With two tiles the offsets are at 44 and 48. The bytes equal the input streams, so joining
    // does not encode again.
    EXPECT_EQ(out.substr(Get32(out, 44), a0.size()), a0);
    EXPECT_EQ(out.substr(Get32(out, 48), b0.size()), b0);
    EXPECT_EQ(out.size(), 52 + a0.size() + b0.size());

    // B below A: three tiles in (top, left) order, rectangles shifted.
    ASSERT_TRUE(worker.JoinSpeg(joined, CRect{100, 100, 740, 580}, a, b, 0, 0, 160, 240));
    out = ReadBytes(joined);
    ASSERT_EQ(Get32(out, 0), 3u);
    EXPECT_EQ(Get32(out, 4), 640u);
    EXPECT_EQ(Get32(out, 8), 480u);
    const int32_t expected[3][4] = {{0, 0, 320, 240}, {320, 0, 640, 240}, {160, 240, 480, 480}};
    const std::string streams[3] = {a0, a1, b0};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(int32_t(Get32(out, 12 + 16 * i + 4 * k)), expected[i][k]) << i;
        EXPECT_EQ(out.substr(Get32(out, 60 + 4 * i), streams[i].size()), streams[i]) << i;
    }
    CRasterImage result;
    ASSERT_TRUE(result.Load(joined));
    QImage canvas(640, 480, QImage::Format_RGB32);
    {
        CDC dc(canvas);
        ASSERT_TRUE(result.Draw(&dc, 0, 0, 640, 480, 1, 1, 0, 0, false));
    }
    EXPECT_TRUE(Near(Pixel(canvas, 400, 100), kGreen, 3));
    EXPECT_TRUE(Near(Pixel(canvas, 200, 300), kBlue, 3));
    // B covers columns 160 to 479 below A, so this pixel belongs to no tile and stays white.
    EXPECT_EQ(Pixel(canvas, 10, 300), 0xFFFFFFu);

    // A picture whose file went away: FALSE, no output.
    ASSERT_EQ(std::remove(dir.File("a.spg").c_str()), 0);
    const std::string never = dir.File("never.spg");
    EXPECT_FALSE(worker.JoinSpeg(never, CRect{0, 0, 640, 240}, a, b, 0, 0, 0, 0));
    struct stat st;
    EXPECT_NE(stat(never.c_str(), &st), 0);
}

TEST_F(SplitJpegTest, FailedSplitKeepsTheJpegAndLeavesNoFile)
{
    const std::string jpeg = Write("x.jpg", EncodeJpeg(MakeRgb(400, 300), 400, 300, 80));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.File("x.spg"))));  // the name is taken by a folder
    CRasterImage image;
    ASSERT_TRUE(image.Load(jpeg));
    EXPECT_FALSE(image.SplitToSpeg(80));
    // A failed split leaves the object as the JPEG it was, still loaded and usable.
    EXPECT_EQ(image.GetType(), CRasterImage::kJpeg);
    EXPECT_TRUE(image.IsLoaded());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("書込み失敗(JPEG SAVE)"));
    // The folder does not count here, so this shows that no temporary file was left.
    EXPECT_EQ(Files(), std::vector<std::string>{"x.jpg"});
}

// Real file operations of which chosen calls fail.
class FailingOps : public SpgFileOps {
public:
    std::set<std::string> failRemove;                           // paths
    std::set<std::pair<std::string, std::string>> failRename;  // from, to
    bool Remove(const std::string& path) override
    {
        // A chosen path reports failure before the real operation runs, so the files stay as they
        // were at that point.
        return !failRemove.count(path) && SpgFileOps::Remove(path);
    }
    bool RenameNoReplace(const std::string& from, const std::string& to) override
    {
        return !failRename.count({from, to}) && SpgFileOps::RenameNoReplace(from, to);
    }
};

TEST_F(SplitJpegTest, ReplacementNeverLosesTheOriginal)
{
    const std::string p = dir.File("map.spg"), t = dir.File("map.$pg"), k = dir.File("map.bak");
    EXPECT_EQ(SpgTempName(p), t);
    EXPECT_EQ(SpgBackupName(p), k);
    // The failures follow the order of the replacement: remove the old backup, rename the original
    // to the backup, rename the new file into place and, if that fails, rename the backup back.
    enum Fail { kNone, kRemoveOldBackup, kMakeBackup, kPlaceNew, kPlaceNewAndRestore };
    const struct {
        const char* name;
        bool oldBackup;
        Fail fail;
        bool ok;
        const char* message;
        // In every case the old contents survive under the original name or the backup name, and
        // after a failure the new file is kept under its temporary name.
        const char* atP;  // contents afterwards; nullptr: no file
        const char* atK;
        const char* atT;
    } cases[] = {
        {"Plain", false, kNone, true, "", "new", "old", nullptr},
        {"OverOldBackup", true, kNone, true, "", "new", "old", nullptr},
        {"OldBackupStays", true, kRemoveOldBackup, false, "旧ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを削除出来ません。", "old", "older", "new"},
        {"NoBackup", false, kMakeBackup, false, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成出来ません。", "old", nullptr, "new"},
        {"NewNotPlaced", false, kPlaceNew, false, "ﾌｧｲﾙ名を変更出来ません。", "old", nullptr, "new"},
        {"NoWayBack", false, kPlaceNewAndRestore, false, "ﾌｧｲﾙ名を変更出来ません。", nullptr, "old", "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without leftovers, since the one before may have left any of the three
        // files.
        for (const std::string& f : {p, t, k})
            std::remove(f.c_str());
        ASSERT_TRUE(WriteBytes(p, "old"));
        ASSERT_TRUE(WriteBytes(t, "new"));
        if (c.oldBackup) {
            ASSERT_TRUE(WriteBytes(k, "older"));
        }
        FailingOps ops;
        if (c.fail == kRemoveOldBackup)
            ops.failRemove.insert(k);
        if (c.fail == kMakeBackup)
            ops.failRename.insert({p, k});
        if (c.fail == kPlaceNew || c.fail == kPlaceNewAndRestore)
            ops.failRename.insert({t, p});
        if (c.fail == kPlaceNewAndRestore)
            ops.failRename.insert({k, p});
        ui.messages.clear();
        EXPECT_EQ(ReplaceSpgFile(p, &ops), c.ok);
        if (*c.message) {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, Utf8ToCp932(c.message));
            EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
        } else {
            EXPECT_TRUE(ui.messages.empty());
        }
        auto contents = [](const std::string& path) -> std::string {
            struct stat st;
            return stat(path.c_str(), &st) == 0 ? ReadBytes(path) : "(none)";
        };
        EXPECT_EQ(contents(p), c.atP ? c.atP : "(none)");
        EXPECT_EQ(contents(k), c.atK ? c.atK : "(none)");
        EXPECT_EQ(contents(t), c.atT ? c.atT : "(none)");
    }
}

TEST_F(SplitJpegTest, RecompressAndReplaceRoundTrip)
{
    CRasterImage document;
    const std::string path = Split("doc", 700, 500, &document);
    const std::string before = ReadBytes(path);
    CRasterImage worker;
    ASSERT_TRUE(worker.RecompressJpeg(SpgTempName(path), document, 40));
    // The output was written under the temporary name that ReplaceSpgFile looks for, so the two
    // calls have to agree on the path.
    ASSERT_TRUE(ReplaceSpgFile(path));
    EXPECT_EQ(ReadBytes(SpgBackupName(path)), before);
    // The object still describes the replaced file, whose offsets no longer fit, so it is cleared
    // and loaded again.
    document.Clear();
    ASSERT_TRUE(document.Load(path));
    EXPECT_EQ(document.GetTileCount(), 9);
    EXPECT_EQ(document.GetWidth(), 700);
    QImage canvas(350, 250, QImage::Format_RGB32);
    {
        CDC dc(canvas);
        ASSERT_TRUE(document.Draw(&dc, 0, 0, 350, 250, 1, 2, 0, 0, false));
    }
    // At 1/2 device pixel (340, 240) shows the picture around (681, 481), in the last tile. The
    // tolerance is 12 because the colours went through three encodings, at 95, 95 and 40.
    EXPECT_TRUE(Near(Pixel(canvas, 340, 240), Smooth(681, 481), 12));
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
