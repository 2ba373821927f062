// The figures' hit test over 50,000 rectangles, rounded rectangles, ellipses
// and lines against the bounding-box test alone on the same figures and
// probes; the counter intersects_over_box is the ratio.
#include "mapdoc/drawrect.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// Finds out how much the exact hit test of the figures costs beyond a plain box comparison.
// TheScene creates the figures and the small probe rectangles once from a fixed seed. For every
// probe the benchmark runs all figures through Intersects and then through the base class version,
// adding each block's time to its own total. The hits from both are summed so that the calls have
// a used result.
constexpr int kFigures = 50000;

struct Scene {
    std::vector<std::unique_ptr<CDrawRect>> figures;
    std::vector<CRect> probes;
};

const Scene& TheScene()
{
    static const Scene scene = [] {
        Scene s;
        // A fixed seed makes the figures and probes the same on each run, so results can be
        // compared.
        std::mt19937 random(22);
        std::uniform_int_distribution<int> x(139 * 360000, 140 * 360000), y(35 * 360000, 36 * 360000);
        std::uniform_int_distribution<int> size(200, 60000);
        for (int i = 0; i < kFigures; ++i) {
            const int left = x(random), bottom = y(random);
            // i % 4 deals the four kinds out evenly, 12,500 of each. The second coordinate is the
            // larger one, since y grows upward here: bottom + size comes before bottom. Braces
            // evaluate left to right, so the random draws keep their order.
            s.figures.push_back(std::make_unique<CDrawRect>(
                CRect{left, bottom + size(random), left + size(random), bottom}, i % 4));
        }
        for (int i = 0; i < 64; ++i) {
            const int px = x(random), py = y(random);
            s.probes.push_back(CRect{px, py, px + 1, py + 1});
        }
        return s;
    }();
    return scene;
}

bool BoxOnly(const CDrawObj& obj, const CRect& rect)
{
    // The qualified name calls the base class's test directly, without going through an override
    // in the figure's own class.
    return obj.CDrawObj::Intersects(rect);
}

void BM_FigureIntersects_Ratio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const Scene& scene = TheScene();
    Clock::duration full{}, box{};
    size_t hits = 0;
    for (auto _ : state) {
        for (const CRect& probe : scene.probes) {
            // Timed per block of 50,000 figures and not per call, so that reading the clock hardly
            // counts.
            const auto t0 = Clock::now();
            for (const auto& f : scene.figures)
                hits += f->Intersects(probe);
            const auto t1 = Clock::now();
            for (const auto& f : scene.figures)
                hits += BoxOnly(*f, probe);
            const auto t2 = Clock::now();
            full += t1 - t0;
            box += t2 - t1;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["intersects_over_box"] = double(full.count()) / double(box.count());
}

}  // namespace

BENCHMARK(BM_FigureIntersects_Ratio)->Unit(benchmark::kMillisecond);
