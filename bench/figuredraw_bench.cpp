// Drawing 50,000 figures (rectangles, ellipses, lines and polygons), 1% of
// them in a 1024 x 768 map window, through the document's object drawing of
// the view, against the coordinate conversion and the rectangle test alone
// on the same figures: draw_over_conversion is the ratio, in_view the
// figures the conversion found in the window. Both sides run in the same
// iterations, timed in process CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/cputime.h"
#include "bench/samplemapwindow.h"
#include "mapdoc/childframe.h"
#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/tables/group.h"
#include "mapengine/styletable.h"
#include "platform/draw/dc.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/winapp.h"
#include "platform/ui/recordinguiservices.h"

namespace {

// Measures drawing a large set of figures through the document against only converting and testing
// their rectangles. Setup opens the sample map, fixes the view and then fills the document with
// random figures, most of them placed outside the window. Each pass draws everything into an
// image, then walks the program-wide list with the same view and clip box to count the rectangles
// that overlap the window. The view must not move after the setup, because the figures are placed
// relative to what it shows.
constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kFigures = 50000;
constexpr int kInViewEvery = 100;

// The sample map of all Japan in a map window at level 6 over Tokyo, and the
// figures in the program-wide list.
struct Setup : SampleMapWindow<> {
    Setup() : SampleMapWindow<>("figuredraw_bench", kW, kH)
    {
        // Level and centre come before MakeFigures, which reads the visible map rectangle to
        // decide where the figures go.
        view->SetLevel(6);
        CHintPoint tokyo({int(139.7 * 360000), int(35.7 * 360000)});
        view->OnUpdate(nullptr, kHintCenterOn, &tokyo);
        theGroupTable.SetDefaults();
        MakeFigures();
    }
    ~Setup()
    {
        for (CDrawObj* obj : figures) {
            // The document lets go of the figure before it is removed, so its list does not keep
            // an entry for it. This runs before the base class takes the map window down.
            doc->RemoveObject(obj);
            obj->Remove();
        }
    }

    void MakeFigures()
    {
        // The window's map rectangle (west, north, east, south).
        const CRect shown = view->ClientToMapRect(CRect{0, 0, kW, kH});
        // Map y grows upward while client y grows downward, so the corners are sorted here instead
        // of relying on which of top and bottom is larger.
        const int west = std::min(shown.left, shown.right), east = std::max(shown.left, shown.right);
        const int south = std::min(shown.top, shown.bottom), north = std::max(shown.top, shown.bottom);
        const int width = east - west, height = north - south;
        // The fixed seed gives the same figures on every run.
        std::mt19937 random(109);
        std::uniform_int_distribution<int> fraction(0, 999), pattern(0, 11), pen(1, 3);
        for (int i = 0; i < kFigures; ++i) {
            // Sizes run from 1/40 of the window's width to about three times that. With width =
            // 20000 and a fraction of 400 the size is 500 + 400 = 900.
            const int size = width / 40 + fraction(random) * width / 20000;
            // The fraction stays below 1000, so x + size cannot pass the east edge; y is bounded
            // by the north edge in the same way.
            int x = west + fraction(random) * (width - size) / 1000;
            const int y = south + fraction(random) * (height - size) / 1000;
            // Only every hundredth figure keeps its place, 500 out of 50,000. The others start at
            // least their own size beyond the east edge and spread over about 20 window widths.
            if (i % kInViewEvery != 0)
                x = east + size + fraction(random) * width * 20 / 1000;  // east of the window
            const CRect box{x, y + size, x + size, y};
            CDrawObj* obj = nullptr;
            switch (i % 4) {
            case 0: obj = new CDrawRect(box, kShapeRectangle); break;
            case 1: obj = new CDrawRect(box, kShapeEllipse); break;
            case 2: obj = new CDrawRect(box, kShapeLine); break;
            default: {
                auto* poly = new CDrawPoly(box);
                // The points are random positions within the figure's box, so the polygon does not
                // reach outside the rectangle it was created with.
                for (int k = 0; k < 6; ++k)
                    poly->AddPoint({x + fraction(random) * size / 1000, y + fraction(random) * size / 1000}, nullptr);
                obj = poly;
                break;
            }
            }
            // The lines (i % 4 == 2) differ from the other figures only in lacking bit 0x02.
            obj->m_flags = i % 4 == 2 ? 0x81 : 0x83;
            obj->m_fillPattern = pattern(random);
            obj->m_lineWidth = pen(random);
            doc->AddObject(obj);
            // The document has the figure too; this second list is what the destructor goes by to
            // remove exactly the figures made here.
            figures.push_back(obj);
        }
    }

    std::vector<CDrawObj*> figures;
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void BM_FigureDraw_Ratio(benchmark::State& state)
{
    using Clock = ProcessCpuClock;
    Setup& s = TheSetup();
    QImage image(kW, kH, QImage::Format_RGB32);
    const CRect client{0, 0, kW, kH};
    Clock::duration draw{}, conversion{};
    int64_t inView = 0, passes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            CDC dc(image);
            dc.SetClipBox(client);
            s.doc->DrawObjects(&dc, s.view);
            // Flushed inside the timed part, so drawing that the context may still hold back is
            // charged to this pass.
            dc.Flush();
        }
        const auto t1 = Clock::now();
        {
            // The same context and clip setup as on the drawing side, so that its cost is in both
            // times and the ratio reflects the work on the figures.
            CDC dc(image);
            dc.SetClipBox(client);
            CRect clip;
            dc.GetClipBox(&clip);
            // GetNext returns the current object and moves pos on; a null position ends the walk.
            for (POSITION pos = theCustomInfoList.GetHeadPosition(); pos;) {
                const auto* obj = static_cast<const CDrawObj*>(theCustomInfoList.GetNext(pos));
                const CRect r = s.view->MapToClientRect(obj->m_position);
                // Adds 1 when the overlap has some width and height. With a clip from 0 to 1024, a
                // figure from 1000 to 1100 counts since 1000 < 1024, while one starting at 1024
                // only touches the edge and does not.
                inView += std::max(r.left, clip.left) < std::min(r.right, clip.right) &&
                          std::max(r.top, clip.top) < std::min(r.bottom, clip.bottom);
            }
        }
        const auto t2 = Clock::now();
        draw += t1 - t0;
        conversion += t2 - t1;
        ++passes;
        // Marks the pixels as used, so the drawing into the image cannot be dropped as having no
        // effect.
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["draw_over_conversion"] = double(draw.count()) / double(conversion.count());
    // The count grows with each pass, so it is divided back to a figure per pass; the lower limit
    // of 1 avoids dividing by zero if no pass ran.
    state.counters["in_view"] = double(inView) / double(std::max<int64_t>(passes, 1));
}

}  // namespace

BENCHMARK(BM_FigureDraw_Ratio)->Unit(benchmark::kMillisecond);
