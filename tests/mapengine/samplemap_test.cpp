// The sample map of all Japan in data/program/map, drawn as the map view would.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>

#include "mapengine/mapindex.h"
#include "mapengine/styletable.h"
#include "platform/draw/dcrecording.h"
#include "platform/text/cp932.h"

namespace {

// Map units in a degree, a hundredth of an arc second each: 139.8 degrees are 50328000 units,
// which fits 32 bits.
constexpr int32_t kPerDegree = 360000;

// The source tree: three folders above this file (tests/mapengine/).
std::string SourceRoot()
{
    std::string path = __FILE__;
    // The rounds drop the file name, then mapengine, then tests. This relies on a __FILE__ with
    // forward slashes and at least those folders in it.
    for (int i = 0; i < 3; ++i)
        path = path.substr(0, path.find_last_of('/'));
    return path;
}

class SampleMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global table points at a member of the fixture, so it is set before the map loads
        // and cleared in TearDown before the member goes away.
        SetTheStyleTable(&styles);
        ASSERT_GT(index.LoadMapped(SourceRoot() + "/data/program/map/日本全図.mix", nullptr), 1000);
    }
    void TearDown() override { SetTheStyleTable(nullptr); }

    // The zoom-1 map pixel of a place.
    CPoint MapPixel(double lon, double lat) const
    {
        const CRect& b = index.GetBounds();
        const CRect& e = index.GetExtent();
        // Columns grow eastwards from the left bound and rows southwards from the top bound, which
        // is the larger latitude. The products of map units and pixels exceed 32 bits, hence
        // int64_t.
        const int64_t x = static_cast<int64_t>(lon * kPerDegree) - b.left;
        const int64_t y = b.top - static_cast<int64_t>(lat * kPerDegree);
        return {static_cast<int32_t>(x * e.right / (int64_t{b.right} - b.left)),
                static_cast<int32_t>(y * e.bottom / (int64_t{b.top} - b.bottom))};
    }

    // An image of size w x h centred on the place, at a display level; the area
    // outside the map's cells in the sea colour, as the view paints it.
    QImage DrawAt(double lon, double lat, int level, int w, int h, CRecordingDC** recorder = nullptr)
    {
        index.SetLevel(level);
        int num = 1, den = 1;
        CMapIndex::GetVectorLevelZoom(level, &num, &den);
        QImage image(w, h, QImage::Format_RGB32);
        const COLORREF sea = styles.Entry(4).color;
        image.fill(qRgb(GetRValue(sea), GetGValue(sea), GetBValue(sea)));
        const CPoint centre = MapPixel(lon, lat);
        // Half the view is turned back into map pixels before it is subtracted. A width of 16 at
        // 1/2 gives 8 * 2 / 1 = 16 map pixels to the left of the place.
        const int ox = centre.x - w / 2 * den / num;
        const int oy = centre.y - h / 2 * den / num;
        auto* dc = new CRecordingDC(image);
        index.Draw(dc, 0, 0, w, h, num, den, ox, oy);
        // Completes the drawing in the image before its pixels are used. With a recorder given,
        // the caller takes over the context and has to delete it.
        dc->Flush();
        if (recorder)
            *recorder = dc;
        else
            delete dc;
        return image;
    }

    QRgb Colour(int entry) const
    {
        const COLORREF c = styles.Entry(entry).color;
        return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }

    CStyleTable styles;
    CMapIndex index;
};

TEST_F(SampleMap, SeaAndLandLieWhereTheyAre)
{
    struct Place {
        const char* name;
        double lon, lat;
        bool land;
    } places[] = {
        {"Tokyo Bay", 139.80, 35.45, false},    {"inland Saitama", 139.40, 36.00, true},
        {"Sagami Bay", 139.35, 35.15, false},   {"Chiba", 140.20, 35.50, true},
        {"Lake Biwa's shore, Shiga", 136.20, 35.10, true}, {"Sea of Japan off Niigata", 138.00, 38.80, false},
        {"Sapporo", 141.35, 43.06, true},       {"Pacific off Shikoku", 134.00, 32.50, false},
    };
    for (int level : {0, 3, 8}) {
        for (const Place& p : places) {
            const QImage image = DrawAt(p.lon, p.lat, level, 16, 16);
            // The centre pixel is the place itself. It must equal the land colour, entry 0, or the
            // sea colour, entry 4, exactly, so the places have to stay clear of lines and labels.
            EXPECT_EQ(image.pixel(8, 8), Colour(p.land ? 0 : 4)) << p.name << " at level " << level;
        }
    }
}

TEST_F(SampleMap, PrefectureNamesAndBoundariesAreDrawn)
{
    for (int level : {0, 3, 8}) {
        CRecordingDC* dc = nullptr;
        const QImage image = DrawAt(139.55, 35.75, level, 1920, 1080, &dc);
        std::vector<std::string> names;
        int boundaries = 0;
        for (const DrawRecord& r : dc->Records()) {
            // The map draws its text in CP932, while the names below are UTF-8 literals, so the
            // text is converted before the comparison.
            if (r.call == "TextOut")
                names.push_back(Cp932ToUtf8(r.text));
            if (r.call == "Polyline" && r.penColor == styles.Entry(13).color)
                ++boundaries;
        }
        // The names and the count were taken from the records beforehand, since the records go
        // with the context.
        delete dc;
        EXPECT_GT(boundaries, 0) << level;
        // The names are required at level 0 only; at levels 3 and 8 the boundaries alone are.
        if (level == 0) {
            for (const char* name : {"東京都", "埼玉県", "千葉県", "神奈川県", "群馬県", "栃木県", "茨城県", "山梨県"})
                EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
        }
        // The label text is there in pixels too: black pixels on the map.
        const int black = [&] {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixel(x, y) == qRgb(0, 0, 0);
            return n;
        }();
        if (level == 0) {
            EXPECT_GT(black, 200);
        }
    }
}

}  // namespace
