// make_sample_cd <map folder> <cd folder>
//
// Lays out a sample system CD: <cd>/PlennaPro/Map/Plenna4.mix, .md, .md1 and
// .md2 (links to the whole-Japan set "日本全図" of the map folder) and the
// overview picture "全日本索引.BMP": the set drawn by the map engine over the
// installer's fixed country frame, 1888 x 1698 pixels, 4 bits per pixel.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "mapengine/mapindex.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/draw/dc.h"

namespace {

// Turns a map set into an overview picture and links the set's files beside it. The set is drawn
// small by the map engine, its background is recoloured, and the result is scaled into a fixed
// country frame, reduced to 16 colours, packed as a BMP and written. The engine gets its styles
// through a registered pointer, so the style table is set before the map is loaded. The frame
// constants are in the same units as the map's bounds, which is what lets the picture be placed by
// plain subtraction and scaling.
constexpr int32_t kFrameWest = 44145000;
constexpr int32_t kFrameNorth = 16470000;
constexpr int32_t kFrameEast = 55440000;
constexpr int32_t kFrameSouth = 8640000;
constexpr int kWidth = 1888;
constexpr int kHeight = 1698;
constexpr int kColors = 16;
constexpr QRgb kSea = qRgb(170, 211, 223);

// Appends the low byte first, as BMP fields require; bits above the lowest 16 are dropped.
void Put16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
// Low half first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A bottom-up 4-bit BMP of an indexed image of at most 16 colours.
std::string Bmp4(const QImage& image)
{
    const int w = image.width(), h = image.height();
    // BMP rows are padded to a multiple of four bytes. A width of 1888 gives 7552 bits, or 236
    // words of 32 bits, hence 944 bytes.
    const uint32_t stride = ((static_cast<uint32_t>(w) * 4 + 31) / 32) * 4;
    // File header, info header and 16 palette entries of four bytes: 14 + 40 + 64 = 118.
    const uint32_t bitsOffset = 14 + 40 + kColors * 4;
    std::string s = "BM";
    Put32(s, bitsOffset + stride * static_cast<uint32_t>(h));
    Put32(s, 0);
    Put32(s, bitsOffset);
    Put32(s, 40);
    Put32(s, static_cast<uint32_t>(w));
    // A positive height declares the rows bottom-up, so the loop that writes them has to start
    // with the last line.
    Put32(s, static_cast<uint32_t>(h));
    Put16(s, 1);
    Put16(s, 4);
    Put32(s, 0);
    Put32(s, stride * static_cast<uint32_t>(h));
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, kColors);
    Put32(s, 0);
    const QVector<QRgb> table = image.colorTable();
    // Exactly 16 entries are written even for a shorter table, because the pixel offset counts on
    // them; the rest are black. Each entry is blue, green, red and a zero byte.
    for (int i = 0; i < kColors; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        s.push_back(static_cast<char>(qBlue(c)));
        s.push_back(static_cast<char>(qGreen(c)));
        s.push_back(static_cast<char>(qRed(c)));
        s.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        std::string row(stride, '\0');
        const uchar* line = image.constScanLine(y);
        // Two pixels share a byte, the even one in the high half: indices 5 and 10 become 0x5A.
        // Reading one byte per pixel requires an 8-bit indexed image, which Reduce delivers.
        for (int x = 0; x < w; ++x)
            row[x / 2] = static_cast<char>(row[x / 2] | ((line[x] & 0x0F) << (x % 2 ? 0 : 4)));
        s += row;
    }
    return s;
}

// The image reduced to its most frequent colours (nearest colour elsewhere).
QImage Reduce(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    std::vector<std::pair<int, QRgb>> ranked;
    for (const auto& [c, n] : counts)
        ranked.push_back({n, c});
    // Sorting through reverse iterators puts the largest count first. Equal counts are ordered by
    // colour value, so the same picture always yields the same palette.
    std::sort(ranked.rbegin(), ranked.rend());
    QVector<QRgb> table;
    for (size_t i = 0; i < ranked.size() && table.size() < kColors; ++i)
        table.push_back(ranked[i].second);
    return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sample_cd <map folder> <cd folder>\n");
        return 2;
    }
    // Must come before the application object, which chooses its platform plugin when constructed.
    // It replaces a value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::filesystem::path mapFolder = std::filesystem::absolute(argv[1]);
    const std::filesystem::path cdMap = std::filesystem::path(argv[2]) / "PlennaPro" / "Map";
    std::filesystem::create_directories(cdMap);

    CStyleTable styles;
    SetTheStyleTable(&styles);
    CMapIndex map;
    const std::string index = (mapFolder / "日本全図.mix").string();
    if (map.LoadMapped(index, nullptr) < 1) {
        std::fprintf(stderr, "cannot load %s\n", index.c_str());
        return 1;
    }
    map.SetLevel(0);
    // Drawn at 1/32 (a cell 20 x 15 pixels), then stretched to the frame's cells.
    const CRect extent = map.GetExtent();
    const int num = 1, den = 32;
    QImage drawn(extent.right / den, extent.bottom / den, QImage::Format_RGB32);
    drawn.fill(kSea);
    {
        // The inner block ends the drawing context before the pixels are read below.
        CDC dc(drawn);
        dc.SetClipBox(CRect{0, 0, drawn.width(), drawn.height()});
        map.Draw(&dc, 0, 0, drawn.width(), drawn.height(), num, den, 0, 0);
        dc.Flush();
    }
    // Outside the set's cells the sea takes the colour the set's own sea areas have.
    QRgb sea = kSea;
    {
        // Only every second pixel in both directions is counted, a quarter of the picture, which
        // is enough to find the dominant colour.
        std::map<QRgb, int> counts;
        for (int y = 0; y < drawn.height(); y += 2)
            for (int x = 0; x < drawn.width(); x += 2)
                ++counts[drawn.pixel(x, y)];
        int best = 0;
        // A colour passes as sea when its blue exceeds its red by more than 40. The background
        // colour would pass too, with 223 against 170, so it is excluded by name. If nothing
        // qualifies, the background colour stays.
        for (const auto& [c, n] : counts)
            if (c != kSea && qBlue(c) > qRed(c) + 40 && n > best) {
                best = n;
                sea = c;
            }
    }
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) == kSea)
                drawn.setPixel(x, y, sea);
    const CRect b = map.GetBounds();
    // Pixels per map unit, separately for each axis. A left bound of 49792500, halfway across the
    // frame, lands at x = 944. Map values grow northwards but rows grow downwards, so y is
    // measured from the north edge.
    const double sx = double(kWidth) / (kFrameEast - kFrameWest);
    const double sy = double(kHeight) / (kFrameNorth - kFrameSouth);
    const QRect target(qRound((b.left - kFrameWest) * sx), qRound((kFrameNorth - b.top) * sy),
                       qRound((b.right - b.left) * sx), qRound((b.top - b.bottom) * sy));
    QImage overview(kWidth, kHeight, QImage::Format_RGB32);
    overview.fill(sea);
    {
        QPainter p(&overview);
        p.drawImage(target, drawn.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    if (!WriteFileAtomic((cdMap / "全日本索引.BMP").string(), Bmp4(Reduce(overview)))) {
        std::fprintf(stderr, "cannot write the overview picture\n");
        return 1;
    }
    for (const char* ext : {".mix", ".md", ".md1", ".md2"}) {
        const std::filesystem::path link = cdMap / (std::string("Plenna4") + ext);
        // Creating a link fails if the name is taken, so the old one is removed first and the tool
        // can be run again on the same folder.
        std::filesystem::remove(link);
        // A relative link is resolved from the folder that holds it, so the target is expressed
        // relative to the CD's map folder and not to the working directory.
        std::filesystem::create_symlink(
            std::filesystem::relative(mapFolder / (std::string("日本全図") + ext), cdMap), link);
    }
    // The table is a local object, so the registered pointer is cleared before it goes out of
    // scope.
    SetTheStyleTable(nullptr);
    return 0;
}
