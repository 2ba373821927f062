// Drawing 50,000 custom-information icons of which 1% lie in a 1024 x 768
// map window, against the coordinate conversion and rectangle test alone on
// the same icons (the anchor to client pixels, the cached label against the
// clip box); the counter draw_over_convert is the ratio, outside_over_convert
// the same for drawing only the 99% outside the window. All run in the same
// iterations, timed in process CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "bench/cputime.h"
#include "bench/samplemapwindow.h"
#include "mapdoc/childframe.h"
#include "mapdoc/hints.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/styletable.h"
#include "platform/draw/dc.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kIcons = 50000;

// The sample map of all Japan in a map window centred on Tokyo at level 6,
// and the icons: every hundredth inside the window, the others elsewhere.
struct Setup : SampleMapWindow<> {
    Setup() : SampleMapWindow<>("iconobj_bench", kW, kH)
    {
        view->SetLevel(6);
        CHintPoint tokyo({int(139.7 * 360000), int(35.7 * 360000)});
        view->OnUpdate(nullptr, kHintCenterOn, &tokyo);

        theGroupTable.SetDefaults();
        theFontList.SetFaces(EnumFontFaces());
        AddStandardIcons(theIconLib, 0);
        const CPoint nw = view->ClientToMap(CPoint{0, 0});
        const CPoint se = view->ClientToMap(CPoint{kW, kH});
        std::mt19937 random(23);
        std::uniform_int_distribution<int> inX(nw.x, se.x), inY(se.y, nw.y);
        std::uniform_int_distribution<int> x(129 * 360000, 146 * 360000), y(31 * 360000, 45 * 360000);
        for (int i = 0; i < kIcons; ++i) {
            CPoint at;
            do {
                at = i % 100 == 0 ? CPoint{inX(random), inY(random)} : CPoint{x(random), y(random)};
            } while (i % 100 != 0 && nw.x - 20000 <= at.x && at.x <= se.x + 20000 && se.y - 20000 <= at.y &&
                     at.y <= nw.y + 20000);
            auto icon = std::make_unique<CIconObj>(CRect{at.x, at.y, at.x, at.y});
            icon->m_name = CP932("情報") + std::to_string(i);
            icon->m_fontFace = CP932("ＭＳ ゴシック");
            icon->m_fontSize = 90;
            icon->m_iconIndex = i % 18;
            icon->ResolveIcon();
            icons.push_back(std::move(icon));
        }
        // The titles are measured once, as after the first paint.
        QImage image(kW, kH, QImage::Format_RGB32);
        CDC dc(image);
        for (auto& icon : icons)
            icon->CalcLayout(&dc, view);
        for (size_t i = 0; i < icons.size(); ++i)
            if (i % 100 != 0)
                outside.push_back(icons[i].get());
    }

    std::vector<std::unique_ptr<CIconObj>> icons;
    std::vector<CIconObj*> outside;  // the 99% not in the window
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

using Clock = ProcessCpuClock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_IconDraw_Ratio(benchmark::State& state)
{
    Setup& s = TheSetup();
    QImage image(kW, kH, QImage::Format_RGB32);
    double draw = 0, convert = 0, outsideDraw = 0;
    size_t inView = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        CDC dc(image);
        auto t = Clock::now();
        for (auto& icon : s.icons)
            icon->Draw(&dc, s.view, false);
        dc.Flush();
        draw += Seconds(t);

        t = Clock::now();
        CRect clip;
        dc.GetClipBox(&clip);
        for (auto& icon : s.icons) {
            const CPoint p = s.view->MapToClient(icon->m_centre);
            const CRect& e = icon->m_extentCache;
            const int h = e.bottom / 2;
            const CRect label{p.x - h, p.y - h, p.x + e.right + (e.bottom + 7) / 8 * 8 - h, p.y + e.bottom - h};
            inView += !IntersectRects(label, clip).IsRectEmpty();
        }
        convert += Seconds(t);

        // The icons outside the window alone: how early they are dropped.
        t = Clock::now();
        for (CIconObj* icon : s.outside)
            icon->Draw(&dc, s.view, false);
        outsideDraw += Seconds(t);
        benchmark::DoNotOptimize(image.bits());
    }
    benchmark::DoNotOptimize(inView);
    state.counters["draw_over_convert"] = draw / convert;
    state.counters["outside_over_convert"] = outsideDraw / convert;
    state.counters["icons_in_view"] = double(inView) / double(state.iterations());
}
BENCHMARK(BM_IconDraw_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
