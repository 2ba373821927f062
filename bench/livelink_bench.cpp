// The main program's work for one advised position, from the text's arrival
// in the DDE callback to the acknowledgement (the link reading the text,
// moving the object, adding its track point and the list view's row
// following it), with 1, 1,000 and 10,000 live objects. Plain receiver
// positions move the default object; unit records move the last unit of
// the list. The counters are ratios to the same text with the fewest live
// objects (one, or for units the one unit of two), all measured in the same
// iterations, in process CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "bench/cputime.h"
#include "shell/gpslink.h"
#include "shell/movingobjectlist.h"

namespace {

using Clock = ProcessCpuClock;
constexpr int kTexts = 200;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// What the main frame does for the link: the list view's row follows the object.
class ListHost : public CGpsLinkHost {
public:
    explicit ListHost(CMovingObjectList& list) : list_(list) {}
    bool HasActiveView() const override { return false; }
    void CenterOn(int32_t, int32_t) override {}
    void CheckEntryWarning(int32_t, int32_t) override {}
    void InvalidateObject(const CMarker&) override {}
    void SearchMarkerChanged() override {}
    void MovingObjectChanged(CMarker* object, bool) override { list_.Update(object); }
    bool AutoFollow() const override { return false; }

private:
    CMovingObjectList& list_;
};

struct LiveSet {
    explicit LiveSet(int objects) : list(nullptr), host(list), link(live, host)
    {
        for (int i = 0; i < objects; ++i) {
            live.push_back(std::make_unique<CMarker>());
            // Names in no order, as users give them.
            live.back()->m_name = "unit " + std::to_string((i * 7919) % objects);
            live.back()->m_phone = "090" + std::to_string(10000000 + i);
        }
        list.Fill(&live);
        unitText = "50314060:12834730:1:x/" + live.back()->m_phone + "/2/2024/6/1/21/35/19/0";
        // The link's phone index is built once per change of the list, not per position.
        link.OnDriverText(unitText);
    }
    // Seconds for kTexts texts.
    double Run(const std::string& text)
    {
        const auto t = Clock::now();
        for (int i = 0; i < kTexts; ++i)
            link.OnDriverText(text);
        return Seconds(t);
    }
    CMarkerArray live;
    CMovingObjectList list;
    ListHost host;
    CGpsLink link;
    std::string unitText;
};

void BM_LiveLink_AdviseToAck(benchmark::State& state)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "livelink_bench";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    const std::string plain = "50314060:12834730:1:GPSDATA";
    double plain1 = 0, plain1000 = 0, plain10000 = 0, unit2 = 0, unit1000 = 0, unit10000 = 0;
    for (auto _ : state) {
        // Fresh lists each round, so tracks do not grow without bound.
        LiveSet one(1), two(2), thousand(1000), many(10000);
        plain1 += one.Run(plain);
        plain1000 += thousand.Run(plain);
        plain10000 += many.Run(plain);
        unit2 += two.Run(two.unitText);
        unit1000 += thousand.Run(thousand.unitText);
        unit10000 += many.Run(many.unitText);
    }
    state.counters["us_per_text_1"] = plain1 / (double(state.iterations()) * kTexts) * 1e6;
    state.counters["plain_1000_over_1"] = plain1000 / plain1;
    state.counters["plain_10000_over_1"] = plain10000 / plain1;
    // A unit's record costs more by itself (its local date and label): its
    // baseline is the one unit of a list of two.
    state.counters["unit_1000_over_2"] = unit1000 / unit2;
    state.counters["unit_10000_over_2"] = unit10000 / unit2;
    state.counters["unit_2_over_plain_1"] = unit2 / plain1;
}
BENCHMARK(BM_LiveLink_AdviseToAck)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
