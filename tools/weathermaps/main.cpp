// make_weather_maps <map folder>
//
// Draws "積雪情報.bmp" and "寒冷情報.bmp" (all Japan, 122 to 149 degrees east,
// 24 to 46 degrees north, 0.1 degree per pixel, white where nothing is known)
// and the map documents "積雪情報.rxf" and "寒冷情報.rxf" that geo-reference
// them: a compound file whose "Contents" stream holds the document's archive.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdio>
#include <string>
#include <vector>

#include "mapengine/geoinfo.h"
#include "platform/base/files.h"
#include "platform/persist/archive.h"
#include "platform/persist/compoundfile.h"
#include "platform/persist/storage.h"
#include "platform/text/cp932.h"

namespace {

constexpr double kWest = 122.0, kNorth = 46.0, kEast = 149.0, kSouth = 24.0;
// Ten pixels per degree: (149 - 122) * 10 = 270 columns and (46 - 24) * 10 = 220 rows. The bounds,
// these sizes and the factor 10 in Pixels() must change together.
constexpr int kWidth = 270, kHeight = 220;

struct Area {
    QColor color;
    // Corners as x = longitude, y = latitude; drawPolygon joins the last to the first, so the
    // start point is not repeated.
    std::vector<QPointF> lonLat;
};

// Latitude is subtracted from the north edge because image rows grow downwards: (139.8, 42.2)
// becomes about column 178, row 38.
QPolygonF Pixels(const std::vector<QPointF>& lonLat)
{
    QPolygonF p;
    for (const QPointF& q : lonLat)
        p << QPointF((q.x() - kWest) * 10, (kNorth - q.y()) * 10);
    return p;
}

// Draws the areas in list order, so a later one covers an earlier one where they overlap. The
// picture is saved before the document, so a false result can leave a new .bmp without its
// matching .rxf.
bool Write(const std::string& folder, const std::string& title, const std::vector<Area>& areas)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted below.
        QPainter painter(&image);
        // Without this the default pen would outline each area in black.
        painter.setPen(Qt::NoPen);
        for (const Area& a : areas) {
            painter.setBrush(a.color);
            painter.drawPolygon(Pixels(a.lonLat));
        }
    }
    // 8 bits per pixel with a colour table: the assessment reads palette pictures.
    const QList<QRgb> table = {qRgb(255, 255, 255), qRgb(0, 0, 0),   qRgb(255, 0, 0),
                               qRgb(255, 255, 0),   qRgb(0, 0, 255), qRgb(0, 255, 0)};
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither | Qt::AvoidDither);
    const std::string bmp = folder + "/" + title + ".bmp";
    if (!indexed.save(QString::fromStdString(bmp), "BMP"))
        return false;

    GeoInfo geo;
    geo.m_nKind = kMapKindRaster;
    geo.m_strDescription = Utf8ToCp932(title);
    // Corner pixels are inclusive, hence 269 and 219.
    geo.m_rectPixel = CRect{0, 0, kWidth - 1, kHeight - 1};
    // Geographic units are 1/360000 degree: 122 becomes 43,920,000 and 149 becomes 53,640,000,
    // well within a 32-bit int. Top is larger than bottom here, since north has the higher
    // latitude.
    geo.m_rectGeo = CRect{static_cast<int>(kWest * 360000), static_cast<int>(kNorth * 360000),
                          static_cast<int>(kEast * 360000), static_cast<int>(kSouth * 360000)};
    // Found again in the program's "map" folder by its file name.
    geo.m_strPath = "/PlennaSys/map/" + title + ".bmp";
    CArchive ar(CArchive::store);
    // The casts choose the stored width of each value, so they are part of the file format, as is
    // the order of the writes.
    ar << static_cast<uint16_t>(1) << static_cast<uint16_t>(0) << static_cast<uint32_t>(0);
    geo.Serialize(ar);
    ar.WriteCount(0);
    ar << static_cast<uint32_t>(0);
    Storage root;
    std::string bytes;
    if (!root.WriteStream("Contents", ar.Data()) || !SaveCompoundFileBytes(root, &bytes))
        return false;
    return WriteFileAtomic(folder + "/" + title + ".rxf", bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    // Created before argc is tested, because Qt removes the options it recognises from the
    // argument list.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_weather_maps <map folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const QColor red(255, 0, 0), yellow(255, 255, 0), blue(0, 0, 255), green(0, 255, 0);
    const std::vector<QPointF> hokkaido = {{139.8, 42.2}, {140.5, 41.4}, {141.5, 41.6}, {143.3, 41.9}, {145.8, 43.2},
                                           {145.3, 44.3}, {142.0, 45.6}, {141.5, 45.3}, {141.3, 43.3}, {140.2, 43.2}};
    const std::vector<QPointF> japanSea = {{139.8, 40.0}, {140.2, 41.3}, {141.3, 41.3}, {140.9, 40.0}, {140.5, 38.5},
                                           {139.8, 37.3}, {138.5, 36.6}, {137.0, 36.0}, {136.0, 35.5}, {135.7, 35.8},
                                           {136.8, 36.9}, {138.0, 37.4}, {139.2, 38.5}};
    const std::vector<QPointF> tohoku = {{139.6, 40.0}, {140.0, 41.5}, {141.6, 41.5}, {142.1, 39.5}, {141.0, 37.0},
                                         {139.5, 36.5}, {137.5, 35.8}, {135.5, 35.2}, {135.3, 35.9}, {137.0, 37.2}};
    const std::vector<QPointF> chugoku = {{135.3, 35.7}, {133.0, 35.6}, {131.6, 34.7}, {132.8, 34.9}, {134.5, 35.0},
                                          {136.0, 35.2}};
    const std::vector<QPointF> highlands = {{137.3, 36.6}, {138.8, 37.0}, {140.0, 37.0}, {139.6, 35.8}, {138.2, 35.4},
                                            {137.0, 35.5}};
    // Order matters: at 138.5 east, 36.4 north, the yellow area is overpainted by the blue
    // highlands. Red comes last and wins everywhere.
    bool ok = Write(folder, "積雪情報", {{blue, chugoku}, {yellow, tohoku}, {blue, highlands}, {red, japanSea},
                                        {red, hokkaido}});
    // Skipped when the first map failed.
    ok = ok && Write(folder, "寒冷情報", {{green, tohoku}, {green, highlands}, {red, hokkaido}});
    if (!ok) {
        std::fprintf(stderr, "make_weather_maps: cannot write into %s\n", folder.c_str());
        // Exit code 1 means a failed write, 2 wrong usage.
        return 1;
    }
    return 0;
}
