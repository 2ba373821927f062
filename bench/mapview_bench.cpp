// The map view over the sample map of all Japan, 1024 x 768: a full-window
// paint at levels 0, 3 and 8 against the vector engine's draw of the same
// area alone (paint_over_engine, the view's overhead) and against the same
// primitives drawn through plain QPainter (paint_over_painter), and an auto-scroll
// step (the centre moved by the automatic step and only the uncovered strip
// painted) against a full paint (step_over_full). Both sides run in the
// same iterations, timed in process CPU time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/cputime.h"
#include "bench/samplemapwindow.h"
#include "mapdoc/childframe.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapengine/styletable.h"
#include "platform/draw/dc.h"
#include "platform/draw/dcrecording.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/mdiframewnd.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

// Derives from the view so that its OnPaint can be run on an image of the caller's, with no paint
// event or window surface in between.
class BenchView : public CPlennaProView {
public:
    void Paint(QImage& image, const CRect& clip)
    {
        CDC dc(image);
        // The clip box is the only thing that tells a full paint from a strip: the scroll
        // benchmark passes just the uncovered columns here.
        dc.SetClipBox(clip);
        OnPaint(dc);
        // Flushed before returning, so work the DC still holds falls inside the caller's timed
        // span.
        dc.Flush();
    }
};

// One application with the sample map open in a map window.
struct Setup : SampleMapWindow<BenchView> {
    Setup() : SampleMapWindow<BenchView>("mapview_bench", kW, kH)
    {
    }
    // The level goes first and the hint then centres at that level. Every benchmark calls this
    // before its loop, because the view is shared and keeps the level and centre that the previous
    // one left.
    void Show(int level)
    {
        view->SetLevel(level);
        // Degrees times 360000, which is hundredths of an arc second, longitude first: 35.7
        // degrees becomes about 12,852,000.
        CHintPoint tokyo({int(139.7 * 360000), int(35.7 * 360000)});
        view->OnUpdate(nullptr, kHintCenterOn, &tokyo);
    }

};

// Built on the first call, which the benchmarks make ahead of their loops, so opening the map is
// never timed. All of them then share this one application, document and view.
Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

using Clock = ProcessCpuClock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Sums the CPU time of both sides over the whole run and divides at the end, so long iterations
// weigh more than short ones. A result of 1.25 means that the view costs a quarter more than the
// engine's draw alone.
void BM_FullPaintOverEngine(benchmark::State& state)
{
    Setup& s = TheSetup();
    const int level = static_cast<int>(state.range(0));
    s.Show(level);
    QImage image(kW, kH, QImage::Format_RGB32);
    const CRect client{0, 0, kW, kH};
    double paint = 0, engine = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        s.view->Paint(image, client);
        paint += Seconds(t);

        t = Clock::now();
        // The clearing and the making of the DC count as engine time, since the view's paint also
        // has to produce a complete picture.
        image.fill(Qt::white);
        CDC dc(image);
        const int num = s.view->m_nNum, den = s.view->m_nDen;
        // The index belongs to the document that the view draws from, so the level is set
        // explicitly rather than taken as the view left it.
        s.doc->m_mapIndex.SetLevel(level);
        // m_ptCenter is in zoomed pixels, so half a window is taken off first and the result is
        // scaled back by den / num. With num 1, den 2 and a centre x of 1512, the source starts at
        // (1512 - 512) * 2 / 1 = 2000.
        s.doc->m_mapIndex.Draw(&dc, 0, 0, kW, kH, num, den, (s.view->m_ptCenter.x - kW / 2) * den / num,
                               (s.view->m_ptCenter.y - kH / 2) * den / num);
        dc.Flush();
        engine += Seconds(t);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["paint_over_engine"] = paint / engine;
}
BENCHMARK(BM_FullPaintOverEngine)->Arg(0)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

// What the engine drew for the view, as plain QPainter calls with pens,
// brushes, fonts and texts made up front.
class PainterReplay {
public:
    // Does all conversion up front, so that Draw times painting only. Records of other calls than
    // those handled below are dropped and don't count in Size().
    explicit PainterReplay(const std::vector<DrawRecord>& records)
    {
        for (const DrawRecord& r : records) {
            Item item;
            const auto& a = r.args;
            // Widths of 1 and below become 0, Qt's cosmetic pen, which stays one pixel wide.
            item.pen = r.penStyle == PS_NULL ? QPen(Qt::NoPen)
                                             : QPen(Color(r.penColor), r.penWidth > 1 ? r.penWidth : 0, Qt::SolidLine,
                                                    Qt::RoundCap, Qt::RoundJoin);
            item.brush = r.brushStyle == BS_NULL ? QBrush(Qt::NoBrush) : QBrush(Color(r.brushColor));
            if (r.call == "Polyline" || r.call == "Polygon") {
                item.kind = r.call == "Polyline" ? Kind::Polyline : Kind::Polygon;
                // The arguments are a point count followed by x, y pairs: with a[0] = 2 the points
                // are (a[1], a[2]) and (a[3], a[4]).
                for (int i = 0; i < a[0]; ++i)
                    item.points << QPoint(a[1 + 2 * i], a[2 + 2 * i]);
            } else if (r.call == "Rectangle" || r.call == "Ellipse" || r.call == "RoundRect") {
                // A RoundRect is replayed as a plain rectangle; its corner arguments are not used.
                item.kind = r.call == "Ellipse" ? Kind::Ellipse : Kind::Rectangle;
                item.rect = QRect(QPoint(a[0], a[1]), QPoint(a[2] - 1, a[3] - 1));
            } else if (r.call == "TextOut") {
                item.kind = Kind::Text;
                // Texts of the same face and height share one QFont, so it is made once however
                // many labels use it.
                auto key = std::make_pair(r.fontFace, r.fontHeight);
                if (!fonts_.count(key)) {
                    QFont font(Cp932ToQString(r.fontFace));
                    // A height may be negative, as in GDI, while setPixelSize needs a value above
                    // zero: -12 gives 12 and 0 gives 1.
                    font.setPixelSize(std::max(1, std::abs(r.fontHeight)));
                    fonts_.emplace(key, font);
                }
                // The pointer stays good while more fonts are added, because std::map doesn't move
                // its elements. It points into this object's own fonts_, so a copied PainterReplay
                // would still refer to the fonts of its source.
                item.font = &fonts_.at(key);
                item.text = Cp932ToQString(r.text);
                const QFontMetrics metrics(*item.font);
                // QPainter places text by its baseline, and the recorded y is taken as the top: y
                // 100 with an ascent of 12 draws at 112.
                item.at = QPoint(a[0], a[1] + metrics.ascent());
                item.textColor = Color(r.textColor);
                if (r.bkMode == OPAQUE) {
                    item.rect = QRect(a[0], a[1], metrics.horizontalAdvance(item.text), metrics.height());
                    item.brush = QBrush(Color(r.bkColor));
                } else {
                    // For text the brush means the box behind it, and Draw fills that box when
                    // there is a brush. The one taken from the record above must therefore be
                    // cleared for transparent text.
                    item.brush = QBrush(Qt::NoBrush);
                }
            } else {
                continue;
            }
            items_.push_back(std::move(item));
        }
    }
    // Paints in the recorded order, since later items cover earlier ones. Each case sets the pen
    // it needs, so the text colour set by one item can't leak into the next.
    void Draw(QImage& image, QRgb background) const
    {
        QPainter p(&image);
        p.fillRect(image.rect(), background);
        for (const Item& item : items_) {
            switch (item.kind) {
            case Kind::Polyline:
                p.setPen(item.pen);
                p.drawPolyline(item.points);
                break;
            case Kind::Polygon:
                p.setPen(item.pen);
                p.setBrush(item.brush);
                p.drawPolygon(item.points, Qt::OddEvenFill);
                break;
            case Kind::Rectangle:
                p.setPen(item.pen);
                p.setBrush(item.brush);
                p.drawRect(item.rect);
                break;
            case Kind::Ellipse:
                p.setPen(item.pen);
                p.setBrush(item.brush);
                p.drawEllipse(item.rect);
                break;
            case Kind::Text:
                if (item.brush.style() != Qt::NoBrush)
                    p.fillRect(item.rect, item.brush);
                p.setFont(*item.font);
                p.setPen(item.textColor);
                p.drawText(item.at, item.text);
                break;
            }
        }
    }
    size_t Size() const { return items_.size(); }

private:
    enum class Kind { Polyline, Polygon, Rectangle, Ellipse, Text };
    struct Item {
        Kind kind = Kind::Polyline;
        QPen pen;
        QBrush brush;
        QPolygon points;
        QRect rect;
        const QFont* font = nullptr;
        QString text;
        QPoint at;
        QColor textColor;
    };
    // A COLORREF keeps red in its low byte and a QRgb keeps blue there, so the channels are passed
    // one by one.
    static QColor Color(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

    std::vector<Item> items_;
    std::map<std::pair<std::string, int32_t>, QFont> fonts_;
};

void BM_FullPaintOverPainter(benchmark::State& state)
{
    Setup& s = TheSetup();
    const int level = static_cast<int>(state.range(0));
    s.Show(level);
    QImage image(kW, kH, QImage::Format_RGB32);
    const CRect client{0, 0, kW, kH};
    // Records the engine's draw once, before the loop, with the same clip, zoom and source origin
    // as the view's paint. The replay thus covers the same area.
    CRecordingDC recorder;
    recorder.SetClipBox(client);
    const int num = s.view->m_nNum, den = s.view->m_nDen;
    s.doc->m_mapIndex.SetLevel(level);
    s.doc->m_mapIndex.Draw(&recorder, 0, 0, kW, kH, num, den, (s.view->m_ptCenter.x - kW / 2) * den / num,
                           (s.view->m_ptCenter.y - kH / 2) * den / num);
    const PainterReplay replay(recorder.Records());
    // The replay clears to the colour of style entry 0, not to white as the engine benchmark does.
    const QRgb background = 0xFF000000u | QColor(GetRValue(TheStyleTable().Entry(0).color),
                                                 GetGValue(TheStyleTable().Entry(0).color),
                                                 GetBValue(TheStyleTable().Entry(0).color)).rgb();
    double paint = 0, painter = 0;
    for (auto _ : state) {
        auto t = Clock::now();
        s.view->Paint(image, client);
        paint += Seconds(t);

        t = Clock::now();
        replay.Draw(image, background);
        painter += Seconds(t);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["paint_over_painter"] = paint / painter;
    // Tells how many items one replay draws, to put the ratio in proportion at each level.
    state.counters["primitives"] = double(replay.Size());
}
BENCHMARK(BM_FullPaintOverPainter)->Arg(0)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_AutoScrollStepOverFullPaint(benchmark::State& state)
{
    Setup& s = TheSetup();
    s.Show(static_cast<int>(state.range(0)));
    QImage image(kW, kH, QImage::Format_RGB32);
    const CRect client{0, 0, kW, kH};
    // Kept so that the loop can return here; Show sets a new centre for whichever benchmark comes
    // next.
    const CPoint start = s.view->m_ptCenter;
    double step = 0, full = 0;
    int n = 0;
    for (auto _ : state) {
        // Going back every 20 iterations keeps the view within 20 steps of the start, however many
        // iterations the library chooses. It happens before the clock is read, so it isn't timed.
        if (++n % 20 == 0)
            s.view->m_ptCenter = start;
        auto t = Clock::now();
        const int dx = s.view->ScrollStep(32);
        s.view->m_ptCenter.x += dx;
        s.view->ClampCenter();
        // Moving the centre right by dx uncovers the last dx columns: a dx of 100 paints x from
        // 924 to 1024. The full paint below then runs at the same centre, so both sides see the
        // same map.
        s.view->Paint(image, CRect{kW - dx, 0, kW, kH});
        step += Seconds(t);

        t = Clock::now();
        s.view->Paint(image, client);
        full += Seconds(t);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["step_over_full"] = step / full;
}
BENCHMARK(BM_AutoScrollStepOverFullPaint)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
