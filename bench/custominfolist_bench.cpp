// The panel's custom-information list with 10,000 objects: filling it, a
// whole refresh after one object was added, and the list taking just the
// added object (what an addition asks for), against putting 10,000 ready
// texts into a sorted list widget. The counters fill_over_bare,
// again_over_bare and add_over_bare are the ratios; all run in the same
// iterations, timed in process CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <memory>
#include <string>
#include <vector>

#include "bench/cputime.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/objectlist.h"
#include "mapdoc/searchresultlist.h"
#include "shell/custominfolist.h"

namespace {

constexpr int kObjects = 10000;
using Clock = ProcessCpuClock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

struct Setup {
    Setup()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "custominfolist_bench";
        static char* argv[] = {name, nullptr};
        qapp = std::make_unique<QApplication>(argc, argv);
        for (int i = 0; i < kObjects; ++i) {
            auto icon = std::make_unique<CIconObj>();
            // Names in no order, as users give them.
            icon->m_name = "info " + std::to_string((i * 7919) % kObjects);
            objects.AddTail(icon.get());
            icons.push_back(std::move(icon));
        }
        extra.m_name = "one more";
    }
    std::unique_ptr<QApplication> qapp;
    std::vector<std::unique_ptr<CIconObj>> icons;
    CObjectList objects;
    CSearchResultList none;
    CIconObj extra;
};

Setup& TheSetup()
{
    static Setup s;
    return s;
}

void BM_CustomInfoList_Ratio(benchmark::State& state)
{
    Setup& s = TheSetup();
    std::vector<QString> texts;
    for (auto& icon : s.icons)
        texts.push_back(QString::fromStdString(icon->m_name));
    double fill = 0, again = 0, add = 0, bare = 0;
    for (auto _ : state) {
        {
            QListWidget widget;
            widget.setSortingEnabled(true);
            CCustomInfoList list(&widget);
            auto t = Clock::now();
            list.Refresh({&s.objects, &s.none, 0});
            fill += Seconds(t);
            s.objects.AddTail(&s.extra);
            t = Clock::now();
            list.Refresh({&s.objects, &s.none, 0});
            again += Seconds(t);
            s.objects.RemoveTail();
            list.Refresh({&s.objects, &s.none, 0});
            s.objects.AddTail(&s.extra);
            t = Clock::now();
            list.Add({&s.extra}, {&s.objects, &s.none, 0});
            add += Seconds(t);
            s.objects.RemoveTail();
            benchmark::DoNotOptimize(widget.count());
        }
        {
            QListWidget widget;
            auto t = Clock::now();
            for (const QString& text : texts)
                widget.addItem(text);
            widget.sortItems();
            widget.setSortingEnabled(true);
            bare += Seconds(t);
            benchmark::DoNotOptimize(widget.count());
        }
    }
    state.counters["fill_over_bare"] = fill / bare;
    state.counters["again_over_bare"] = again / bare;
    state.counters["add_over_bare"] = add / bare;
}
BENCHMARK(BM_CustomInfoList_Ratio)->Unit(benchmark::kMillisecond);

}  // namespace
