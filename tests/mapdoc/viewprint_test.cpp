// Printing a map window: the page layout, the print ratio, the header and
// scale bar texts, the map composed in bands with its raster operations,
// the report lines, the view given back, and the PDF the job writes.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <cstdlib>
#include <filesystem>

#include "mapdoc/hints.h"
#include "mapdoc/printlayout.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/geodesy.h"
#include "platform/base/numbers.h"
#include "platform/draw/dcrecording.h"
#include "platform/draw/font.h"
#include "platform/framework/commandids.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/maphost.h"
#include "tests/support/heappeak.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// Turns degrees into the map's unit of 1/100 arc-second: 139.5 becomes 50,220,000. Whatever is
// smaller than a unit is cut off.
CPoint MapPoint(double lon, double lat) { return {int(lon * 360000), int(lat * 360000)}; }

TEST(PrintLayout, RatioIsReducedByTheGreatestCommonDivisor)
{
    // The expected ratio is 72 / dpi in lowest terms: 72 / 600 is 3/25, and 72 / 360 is 1/5.
    struct Row {
        int dpi, a, b;
    } rows[] = {{600, 3, 25}, {300, 6, 25}, {200, 9, 25}, {400, 9, 50}, {72, 1, 1}, {1200, 3, 50}, {360, 1, 5}};
    for (const Row& r : rows) {
        const PrintRatio ratio = PrintRatioFor(r.dpi);
        EXPECT_EQ(ratio.a, r.a) << r.dpi;
        EXPECT_EQ(ratio.b, r.b) << r.dpi;
    }
    // The print zoom is the window's zoom divided by the ratio and reduced again. At 300 dots, 1/2
    // divided by 6/25 is 25/12; at 200 dots, 1/8 divided by 9/25 is 25/72.
    struct Zoom {
        int dpi, num, den, printNum, printDen;
    } zooms[] = {{600, 1, 1, 25, 3}, {300, 1, 1, 25, 6}, {600, 5, 4, 125, 12}, {300, 1, 2, 25, 12},
                 {600, 2, 1, 50, 3}, {200, 1, 8, 25, 72}};
    for (const Zoom& z : zooms) {
        // ApplyPrintRatio changes both numbers in place, so it works on copies and the row stays
        // whole for the failure text.
        int num = z.num, den = z.den;
        ApplyPrintRatio(PrintRatioFor(z.dpi), &num, &den);
        EXPECT_EQ(num, z.printNum) << z.dpi << " " << z.num << "/" << z.den;
        EXPECT_EQ(den, z.printDen) << z.dpi << " " << z.num << "/" << z.den;
    }
}

TEST(PrintLayout, PageLayoutOfAnA4PageAtThreeAndSixHundredDots)
{
    // Margins MulDiv(m, dpi, 2540); header and level line 8 dots off the
    // map area; frame 8 dots outside it; bar 3 cm long ending at the right.
    struct Row {
        // Margins are in 1/100 mm, in the order left, top, right, bottom. At 300 dots 3500 gives
        // 413 and 3000 gives 354, so the right edge is 2480 - 354 = 2126. A centimetre is 118
        // dots, so the bar starts at 2126 - 3 * 118 = 1772. Its height is half the text height, 42
        // / 2 = 21.
        int dpi, width, height, textHeight;
        CRect printable, frame, barOuter, barInner;
        int cm;
    } rows[] = {
        {300, 2480, 3508, 42, {413, 413, 2126, 3154}, {405, 405, 2134, 3162}, {1772, 3166, 2126, 3187},
         {1890, 3166, 2008, 3187}, 118},
        {600, 4960, 7016, 83, {827, 827, 4251, 6307}, {819, 819, 4259, 6315}, {3543, 6319, 4251, 6360},
         {3779, 6319, 4015, 6360}, 236},
    };
    for (const Row& r : rows) {
        const PrintPageLayout l = LayoutPrintPage({0, 0, r.width, r.height}, {3500, 3500, 3000, 3000}, r.dpi, r.textHeight);
        EXPECT_EQ(l.printable, r.printable) << r.dpi;
        EXPECT_EQ(l.frame, r.frame) << r.dpi;
        EXPECT_EQ(l.barOuter, r.barOuter) << r.dpi;
        EXPECT_EQ(l.barInner, r.barInner) << r.dpi;
        EXPECT_EQ(l.cm, r.cm) << r.dpi;
        // The header stands above the map area by its own height and the gap: 413 - 42 - 8 = 363
        // at 300 dots.
        EXPECT_EQ(l.header, (CPoint{r.printable.left, r.printable.top - r.textHeight - 8})) << r.dpi;
        EXPECT_EQ(l.levelLine, (CPoint{r.printable.left, r.printable.bottom + 8})) << r.dpi;
        EXPECT_EQ(l.label0, (CPoint{r.barOuter.left, r.barOuter.bottom + 1})) << r.dpi;
        EXPECT_EQ(l.label1, (CPoint{r.barInner.left, r.barOuter.bottom + 1})) << r.dpi;
        EXPECT_EQ(l.label2, (CPoint{r.barInner.right, r.barOuter.bottom + 1})) << r.dpi;
    }
    // Margins of the user's own.
    const PrintPageLayout l = LayoutPrintPage({0, 0, 4960, 7016}, {1000, 2000, 0, 2540}, 600, 83);
    // Four different margins show which side each one belongs to. The bottom one of 2540 is a full
    // inch, 7016 - 600 = 6416, and the right one of 0 reaches the page's edge.
    EXPECT_EQ(l.printable, (CRect{236, 472, 4960, 6416}));
}

TEST(PrintLayout, ScaleBarAndHeaderTexts)
{
    // One centimetre on paper is scale / 100 metres, with the fraction cut off: 12345 gives 123m,
    // and two centimetres give 246m. Kilometres are used when the length is a whole number of
    // them, so 150000 gives 1500m and then 3km.
    struct Row {
        int scale;
        const char* one;
        const char* two;
    } rows[] = {{25000, "250m", "500m"}, {100000, "1km", "2km"}, {50000, "500m", "1km"},
                {2500000, "25km", "50km"}, {12345, "123m", "246m"}, {150000, "1500m", "3km"}};
    for (const Row& r : rows) {
        EXPECT_EQ(ScaleBarLabel(r.scale, 1), r.one) << r.scale;
        EXPECT_EQ(ScaleBarLabel(r.scale, 2), r.two) << r.scale;
    }
    // 135 degrees, 30 minutes, 15 seconds and 50 hundredths in units of 1/100 arc-second: a minute
    // is 6000 units and a second 100.
    const int v = 135 * 360000 + 30 * 6000 + 15 * 100 + 50;
    EXPECT_EQ(PrintCornerText(v, true), CP932("東経135ﾟ30\"15'50"));
    // The sign goes into the word for west or south, and the digits are those of the absolute
    // value.
    EXPECT_EQ(PrintCornerText(-v, true), CP932("西経135ﾟ30\"15'50"));
    // Minutes, seconds and hundredths are padded to two digits, so five hundredths are written as
    // 05.
    EXPECT_EQ(PrintCornerText(35 * 360000 + 5, false), CP932("北緯35ﾟ00\"00'05"));
    EXPECT_EQ(PrintCornerText(-(35 * 360000 + 6000), false), CP932("南緯35ﾟ01\"00'00"));
    // The corners are the upper left and the lower right, longitude before latitude. v + 100 is
    // one second further east, hence 15 and then 16.
    EXPECT_EQ(PrintHeaderText(CP932("地図"), CRect{v, 36 * 360000, v + 100, 35 * 360000}),
              CP932("\"地図\": (東経135ﾟ30\"15'50,北緯36ﾟ00\"00'00)-(東経135ﾟ30\"16'50,北緯35ﾟ00\"00'00)"));
    EXPECT_EQ(PrintImageHeaderText(CP932("絵")), CP932("\"絵\" : ｲﾒｰｼﾞﾌｧｲﾙ"));
}

// The text height of the 10-point header font at dpi.
int textHeightOf(const QImage&, int dpi)
{
    // A tiny image is enough, as it just gives the device context something to measure on. The
    // resolution set below decides the font's size, not the image.
    QImage image(8, 8, QImage::Format_RGB32);
    CDC dc(image);
    dc.SetDeviceDpi(dpi, dpi);
    theFontList.SelectFont(&dc, CP932("ＭＳ Ｐゴシック"), 100, false);
    const int h = theFontList.GetTextExtent(&dc, "A").cy;
    theFontList.RestoreFont(&dc);
    return h;
}

class SampleMapPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = host.Open(host.CopySampleMap());
        ASSERT_NE(doc, nullptr);
        view = Host::ViewOf(doc);
        Host::SizeView(view, 320, 240);
        // The tests that print through the frame's commands need the view to be the active one.
        host.frame->SetActiveView(view);
        LOGFONT gothic, pgothic;
        SetFaceName(gothic, CP932("ＭＳ ゴシック"));
        SetFaceName(pgothic, CP932("ＭＳ Ｐゴシック"));
        // The font list is global, so the faces are set here and taken out again in TearDown.
        // Otherwise texts would depend on the tests that ran before.
        theFontList.SetFaces({gothic, pgothic});
        // Waiting report lines take the place of the map on the page, so lines left by another
        // test would spoil these.
        thePrintReportLines.clear();
    }
    void TearDown() override
    {
        theFontList.SetFaces({});
        thePrintReportLines.clear();
    }
    void CentreOn(double lon, double lat)
    {
        CHintPoint point(MapPoint(lon, lat));
        view->OnUpdate(nullptr, kHintCenterOn, &point);
    }
    // A page printed into an image of an A4 page at dpi, with its drawing log.
    QImage PrintPage(int dpi, std::vector<DrawRecord>* log = nullptr)
    {
        // A4 is 21000 x 29700 in 1/100 mm, which gives 2480 x 3508 dots at 300 and 4960 x 7016 at
        // 600.
        const int w = MulDiv(21000, dpi, 2540), h = MulDiv(29700, dpi, 2540);
        QImage page(w, h, QImage::Format_RGB32);
        // The tests read untouched paper as white, so the image must not start with undefined
        // pixels.
        page.fill(Qt::white);
        CRecordingDC dc(page);
        // The printing flag and the resolution are set before OnPrint, which has to find a
        // printer's context and not a window's.
        dc.SetPrinting(true);
        dc.SetDeviceDpi(dpi, dpi);
        CPrintInfo info;
        info.m_rectDraw = {0, 0, w, h};
        view->OnPrint(&dc, &info);
        // Drawing that is still held back has to reach the image before it is returned and its
        // pixels are read.
        dc.Flush();
        if (log)
            *log = dc.Records();
        return page;
    }
    // The view as a page prints it at the print zoom num/den (the window at 1/1),
    // for the expected header and places; given back at the end of the scope.
    struct PrintState {
        // The initialiser list saves the old values before the body changes them, and the
        // references to the map's pixel rectangle come from the view's own document.
        PrintState(CPlennaProView* v, const CRect& printable, int num, int den)
            : view(v), client(v->m_rectClient), extent(v->m_rectExtent), centre(v->m_ptCenter)
        {
            // The destructor sets the zoom back to 1/1 instead of a saved value, so the window
            // must be at 1/1 here. EXPECT is used because ASSERT cannot return from a constructor.
            EXPECT_EQ(v->m_nNum, 1);
            EXPECT_EQ(v->m_nDen, 1);
            const CRect& pixel = v->GetDocument()->m_geoInfo.m_rectPixel;
            // The centre is kept in zoomed pixels and has to grow with the zoom: 100 at 1/1
            // becomes 417 at 25/6.
            v->m_ptCenter = {MulDiv(centre.x, num, den), MulDiv(centre.y, num, den)};
            v->m_nNum = num;
            v->m_nDen = den;
            // The pixel rectangle's right and bottom are the last pixels themselves, so one is
            // added to get the size before it is scaled.
            v->m_rectExtent = {0, 0, MulDiv(pixel.right + 1, num, den), MulDiv(pixel.bottom + 1, num, den)};
            v->m_rectClient = printable;
        }
        ~PrintState()
        {
            view->m_rectClient = client;
            view->m_rectExtent = extent;
            view->m_ptCenter = centre;
            view->m_nNum = view->m_nDen = 1;
        }
        CPlennaProView* view;
        CRect client, extent;
        CPoint centre;
    };
    // Gives the first text of exactly this wording, or null. The pointer leads into log, which
    // must stay unchanged while it is used.
    static const DrawRecord* Text(const std::vector<DrawRecord>& log, const std::string& text)
    {
        for (const DrawRecord& r : log)
            if (r.call == "TextOut" && r.text == text)
                return &r;
        return nullptr;
    }

    Host host;
    CPlennaProDoc* doc = nullptr;
    ProbeView* view = nullptr;
};

TEST_F(SampleMapPrint, PageAtThreeAndSixHundredDotsHasItsTextsWhereTheLayoutPutsThem)
{
    CentreOn(139.80, 35.45);
    // PrintState and the zooms in the rows below take a window at 1/1 for granted.
    ASSERT_EQ(view->m_nNum, 1) << "level 4 of the sample map is its own scale";
    const int scale = ScaleDenominator(doc->m_geoInfo);
    const int screenScale = MulDiv(scale, view->m_nDen, view->m_nNum);
    struct Row {
        // The zoom is dpi / 72: 300 / 72 is 25/6 and 600 / 72 is 25/3.
        int dpi, num, den;  // the print zoom of a window at 1/1
    } rows[] = {{300, 25, 6}, {600, 25, 3}};
    for (const Row& row : rows) {
        const int dpi = row.dpi;
        std::vector<DrawRecord> log;
        const QImage page = PrintPage(dpi, &log);
        // The first text written gives the main font's height; 0 means that the page had no text
        // at all.
        const int textHeight = [&] {
            for (const DrawRecord& r : log)
                if (r.call == "TextOut")
                    return r.fontHeight;
            return 0;
        }();
        ASSERT_NE(textHeight, 0);
        // A negative height is the Windows way to ask for a character height. The division cuts
        // off: 300 * 100 / 720 gives 41, and 600 gives 83.
        EXPECT_EQ(textHeight, -(dpi * 100 / 720)) << "10 points";
        // The text height is passed as 0, so the header's y and the bar's lower edge in this
        // layout are not the page's. The checks below use the values that do not depend on it.
        const PrintPageLayout l =
            LayoutPrintPage({0, 0, page.width(), page.height()}, {3500, 3500, 3000, 3000}, dpi, 0);
        // The level line as the window shows it; the bar labels of its scale.
        const DrawRecord* level = Text(log, view->LevelText());
        ASSERT_NE(level, nullptr) << dpi;
        EXPECT_EQ(level->args, (std::vector<int32_t>{l.printable.left, l.printable.bottom + 8}));
        const DrawRecord* zero = Text(log, "0");
        ASSERT_NE(zero, nullptr);
        // The zero stands at the bar's left end, three centimetres before the right edge: 2126 -
        // 354 = 1772 at 300 dots.
        EXPECT_EQ(zero->args[0], l.printable.right - 3 * l.cm);
        EXPECT_EQ(zero->fontHeight, -(dpi * 60 / 720)) << "6 points";
        EXPECT_NE(Text(log, ScaleBarLabel(screenScale, 1)), nullptr);
        EXPECT_NE(Text(log, ScaleBarLabel(screenScale, 2)), nullptr);
        // The header names the corners of the map area printed at the ratio's zoom.
        std::string expected;
        {
            // The block gives the view back before the next page is printed. The header's corners
            // depend on the print zoom, so they cannot be worked out from the window's state.
            PrintState state(view, l.printable, row.num, row.den);
            expected = PrintHeaderText(doc->GetTitle(), view->ClientToMapRect(l.printable));
        }
        const DrawRecord* header = Text(log, expected);
        ASSERT_NE(header, nullptr) << dpi << ": " << expected;
        EXPECT_EQ(header->args[0], l.printable.left);
        // Frame and bar: where the layout puts them.
        EXPECT_EQ(page.pixel(l.frame.left + 2, (l.frame.top + l.frame.bottom) / 2), qRgb(0, 0, 255)) << dpi;
        EXPECT_EQ(page.pixel((l.frame.left + l.frame.right) / 2, l.frame.bottom - 2), qRgb(0, 0, 255)) << dpi;
        // Two dots of black pen, then the dark grey brush.
        EXPECT_EQ(page.pixel((l.barInner.left + l.barInner.right) / 2, l.barInner.top + 4), qRgb(64, 64, 64)) << dpi;
        // The label stands one dot below the bar, so its y less 1 and less the bar's top is the
        // bar's height as printed.
        EXPECT_EQ(zero->args[1] - 1 - l.barOuter.top, textHeightOf(page, dpi) / 2) << "half the text height";
        EXPECT_EQ(page.pixel(l.barOuter.left + 1, (l.barOuter.top + l.barOuter.bottom) / 2), qRgb(0, 0, 0)) << dpi;
        // The map: Tokyo Bay in the middle; nothing outside the frame.
        EXPECT_EQ(page.pixel(l.printable.CenterPoint().x, l.printable.CenterPoint().y), Rgb(host.styles.Entry(4).color))
            << dpi;
        EXPECT_EQ(page.pixel(l.printable.left / 2, l.printable.top + 10), qRgb(255, 255, 255)) << dpi;
    }
}

TEST_F(SampleMapPrint, TheViewIsGivenBackAsItWas)
{
    CentreOn(139.40, 36.00);
    // OnPrint changes the view's rectangles, centre and zoom while it draws, so all of them are
    // noted first. The paint before and after then covers what is not compared field by field.
    const CRect client = view->m_rectClient, extent = view->m_rectExtent;
    const CPoint centre = view->m_ptCenter;
    const int num = view->m_nNum, den = view->m_nDen;
    const QImage before = Host::FreshPaint(view);
    PrintPage(300);
    EXPECT_EQ(view->m_rectClient, client);
    EXPECT_EQ(view->m_rectExtent, extent);
    EXPECT_EQ(view->m_ptCenter, centre);
    EXPECT_EQ(view->m_nNum, num);
    EXPECT_EQ(view->m_nDen, den);
    EXPECT_EQ(view->m_nSavedNum, num);
    EXPECT_EQ(Host::FreshPaint(view), before);
}

TEST_F(SampleMapPrint, RasterOperationsSurviveInTheBands)
{
    // The link frames are drawn with a mask pen: on paper what lies under
    // them shows through, ANDed with the pen's colour.
    CentreOn(139.80, 35.45);
    // The same page without a link frame gives the colours that lie under the pen in the second
    // print.
    const QImage plain = PrintPage(300);
    const CPoint c = view->GetViewCenterGeo();
    // A square of 4000 units round the view's centre, with the larger latitude as its top.
    doc->m_geoInfo.m_linkRects.push_back({c.x - 2000, c.y + 2000, c.x + 2000, c.y - 2000});
    host.settings.m_bShowLinkFrame = true;
    const QImage framed = PrintPage(300);
    int changed = 0, showingThrough = 0;
    // ANDed with this pen, red and green keep their highest bit and blue stays whole: 200, 100, 50
    // becomes 128, 0, 50.
    const QRgb pen = qRgb(128, 128, 255);
    const int cx = plain.width() / 2, cy = plain.height() / 2;
    for (int y = cy - 400; y < cy + 400; ++y)
        for (int x = cx - 400; x < cx + 400; ++x) {
            const QRgb under = plain.pixel(x, y), seen = framed.pixel(x, y);
            // Pixels outside the frame's lines are equal in both prints, and so are those where
            // the AND changes nothing.
            if (under == seen)
                continue;
            ++changed;
            ASSERT_EQ(seen, (under & pen) | 0xFF000000u) << x << "," << y;
            // Over white the AND gives the pen's own colour and looks like plain drawing. The
            // other colours prove the raster operation, so they are counted on their own.
            showingThrough += seen != pen;
        }
    EXPECT_GT(changed, 1000);
    EXPECT_GT(showingThrough, 100) << "the sea under the frame";
}

TEST_F(SampleMapPrint, AScaleWithoutGeographicLeftEdgeShowsThePrintZoom)
{
    ASSERT_EQ(view->m_nNum, 1);
    doc->m_geoInfo.m_rectGeo.left = 0;
    // The scale can still be worked out, so the different level text comes from the left edge of 0
    // and not from an unknown scale.
    ASSERT_GT(ScaleDenominator(doc->m_geoInfo), 1);
    std::vector<DrawRecord> log;
    PrintPage(300, &log);
    // 25/6 is 416.67 percent, and the fraction is cut off.
    EXPECT_NE(Text(log, CP932("ﾚﾍﾞﾙ4:416%")), nullptr) << "25/6 at 300 dots per inch";
}

TEST_F(SampleMapPrint, ARasterMapPrintsItsPictureScaledToThePage)
{
    // The snow map shipped for the antenna assessment: a palette picture with its document.
    fs::create_directories(host.programDir + "/map");
    // The document needs its bitmap beside it, so both go into the program folder's map directory.
    for (const char* name : {"積雪情報.rxf", "積雪情報.bmp"})
        fs::copy_file(SourceRoot() + "/data/program/map/" + name, host.programDir + "/map/" + name);
    CPlennaProDoc* snow = host.Open(host.programDir + "/map/積雪情報.rxf");
    ASSERT_NE(snow, nullptr);
    ASSERT_TRUE(snow->IsMapLoaded());
    // CentreOn and PrintPage work on the fixture's view, so it is switched to the snow map first.
    view = Host::ViewOf(snow);
    Host::SizeView(view, 320, 240);
    CentreOn(142.5, 43.5);  // inside Hokkaido: red
    const QImage page = PrintPage(300);
    const PrintPageLayout l = LayoutPrintPage({0, 0, page.width(), page.height()}, {3500, 3500, 3000, 3000}, 300, 0);
    EXPECT_EQ(page.pixel(l.printable.CenterPoint().x, l.printable.CenterPoint().y), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(l.frame.left + 2, l.printable.CenterPoint().y), qRgb(0, 0, 255));
}

TEST_F(SampleMapPrint, PictureWithoutScaleHasItsOwnHeaderAndNoBarLabels)
{
    // An empty geographic rectangle leaves the picture without a scale, which changes the header,
    // the level line and the bar's labels.
    doc->m_geoInfo.m_rectGeo = {};
    std::vector<DrawRecord> log;
    PrintPage(300, &log);
    EXPECT_NE(Text(log, CP932("\"日本全図\" : ｲﾒｰｼﾞﾌｧｲﾙ")), nullptr);
    EXPECT_NE(Text(log, CP932("ｽｹｰﾙ不明(未定義)")), nullptr);
    EXPECT_NE(Text(log, "0"), nullptr);
    int empty = 0;
    // The two distance labels are still written, but as empty texts, while the 0 stays. So the
    // count of empty texts is 2.
    for (const DrawRecord& r : log)
        empty += r.call == "TextOut" && r.text.empty();
    EXPECT_EQ(empty, 2);
}

TEST_F(SampleMapPrint, ReportLinesPrintOnceEvenThroughAPreviewThatPaintsTwice)
{
    thePrintReportLines = {CP932("設置事前評価レポート"), "====", " "};
    CPrintInfo info;
    info.m_bPreview = true;
    // Preparing the job takes the lines out of the global list and keeps them for this job, so a
    // second paint finds them again and the next job does not.
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    EXPECT_TRUE(thePrintReportLines.empty()) << "the job took them";
    // PrintPage calls OnPrint without preparing again, just as a preview repaints its page.
    for (int paint = 0; paint < 2; ++paint) {
        std::vector<DrawRecord> log;
        PrintPage(300, &log);
        std::vector<std::string> texts;
        std::vector<int32_t> ys;
        for (const DrawRecord& r : log)
            if (r.call == "TextOut") {
                texts.push_back(r.text);
                EXPECT_EQ(r.args[0], 300) << "one inch in";
                ys.push_back(r.args[1]);
            }
        EXPECT_EQ(texts, (std::vector<std::string>{CP932("設置事前評価レポート"), "====", " "})) << paint;
        ASSERT_EQ(ys.size(), 3u);
        EXPECT_EQ(ys[0], 300);
        EXPECT_GT(ys[1], ys[0]);
        // The map reaches the page in bands by BitBlt, so a log without one shows that no map was
        // drawn.
        for (const DrawRecord& r : log)
            EXPECT_NE(r.call, "BitBlt") << "no map";
    }
    // The next job prints the map again.
    CPrintInfo next;
    // Preparing with an empty list clears the lines of the job before, and the map comes back.
    ASSERT_TRUE(view->OnPreparePrinting(&next));
    std::vector<DrawRecord> log;
    PrintPage(300, &log);
    EXPECT_NE(Text(log, view->LevelText()), nullptr);
}

TEST_F(SampleMapPrint, NoPrinterRefusesWithAMessage)
{
    host.ui.printerInstalled = false;
    host.frame->OnCommand(ID_FILE_PRINT_PREVIEW);
    host.frame->OnCommand(ID_FILE_PRINT);
    EXPECT_TRUE(host.ui.prints.empty());
    // Preview and print are refused one after the other, each with a message of its own, before a
    // job is started.
    ASSERT_EQ(host.ui.messages.size(), 2u);
    EXPECT_EQ(host.ui.messages[0].text,
              CP932("ﾌﾟﾘﾝﾀｰがｲﾝｽﾄｰﾙされていないので、印刷及び印刷ﾌﾟﾚﾋﾞｭｰが出来ません。"));
    EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
}

// The job's PDF turned into pictures of a few places of the page by pdftoppm.
QImage PdfPart(const std::string& pdf, int dpi, const CRect& part)
{
    // Cuts off ".pdf"; pdftoppm adds ".png" to the name it is given. Parts of the same PDF share
    // that name, so each call overwrites the picture of the one before.
    const std::string base = pdf.substr(0, pdf.size() - 4);
    QProcess p;
    // With -r at the printer's resolution a pixel is a printer dot, so the part can be given in
    // the layout's own coordinates.
    p.start("pdftoppm", {"-png", "-singlefile", "-r", QString::number(dpi), "-x", QString::number(part.left), "-y",
                         QString::number(part.top), "-W", QString::number(part.Width()), "-H",
                         QString::number(part.Height()), QString::fromStdString(pdf), QString::fromStdString(base)});
    // A program that is missing, takes over a minute or fails gives a null image, which the
    // callers test before they read pixels.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb a, QRgb b, int tolerance = 24)
{
    // The channels are compared one by one: 64 against 80 is near at a tolerance of 24, 64 against
    // 90 is not.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(SampleMapPrint, PdfPagesAtThreeAndSixHundredDotsShowMapFrameBarAndTheMaskedLinkFrame)
{
    // Margins other than the defaults show that the setting reaches the page: 2000 is 236 dots at
    // 300 and 472 at 600.
    host.settings.m_printMargins = {2000, 2500, 1500, 3000};
    CentreOn(139.80, 35.45);
    const CPoint c = view->GetViewCenterGeo();
    doc->m_geoInfo.m_linkRects.push_back({c.x - 2000, c.y + 2000, c.x + 2000, c.y - 2000});
    host.settings.m_bShowLinkFrame = true;
    auto save = [&](const std::string& bytes, const std::string& name) {
        const std::string path = host.root.File(name);
        QFile f(QString::fromStdString(path));
        // EXPECT instead of ASSERT, because the lambda returns a value. The file is closed when f
        // goes out of scope, so pdftoppm finds it complete.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    };
    // 600 dots per inch: the print command on the recording printer (A4).
    host.frame->OnCommand(ID_FILE_PRINT);
    ASSERT_EQ(host.ui.prints.size(), 1u);
    const std::string pdf600 = save(host.ui.prints[0].pdf, "page600.pdf");
    // 300 dots per inch: the view's page on a PDF writer of the test's own.
    std::string pdf300;
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(300);
            writer.setPageLayout(PageLayoutOf(PrinterSettings{}));
            QPainter painter(&writer);
            {
                // The context draws through the painter, so its block ends before painter.end() is
                // called.
                CDC dc(painter);
                dc.SetPrinting(true);
                dc.SetDeviceDpi(300, 300);
                CPrintInfo info;
                info.m_rectDraw = {0, 0, writer.width(), writer.height()};
                view->OnPrint(&dc, &info);
                dc.Flush();
            }
            // Ending the painter finishes the PDF, and the buffer is read after that.
            painter.end();
        }
        pdf300 = save(buffer.data().toStdString(), "page300.pdf");
    }
    struct Row {
        int dpi, num, den;
        std::string pdf;
        CRect page;
        int left;  // the printable area's left edge
    } rows[] = {{300, 25, 6, pdf300, {0, 0, 2480, 3508}, 236}, {600, 25, 3, pdf600, {0, 0, 4960, 7016}, 472}};
    const QRgb sea = Rgb(host.styles.Entry(4).color);
    const QRgb pen = qRgb(128, 128, 255);
    for (const Row& r : rows) {
        const PrintPageLayout l = LayoutPrintPage(r.page, host.settings.m_printMargins, r.dpi, 0);
        EXPECT_EQ(l.printable.left, r.left) << "the margins reach the page";
        // The part starts 4 dots left of the frame, so pixel 6 lies 2 dots inside the frame's line
        // and pixel 1 lies 3 dots outside on white paper.
        const QImage frameLeft = PdfPart(r.pdf, r.dpi, {l.frame.left - 4, 1500, l.frame.left + 12, 1516});
        ASSERT_FALSE(frameLeft.isNull()) << "pdftoppm";
        EXPECT_TRUE(Near(frameLeft.pixel(6, 8), qRgb(0, 0, 255))) << r.dpi << std::hex << " " << frameLeft.pixel(6, 8);
        EXPECT_TRUE(Near(frameLeft.pixel(1, 8), qRgb(255, 255, 255))) << r.dpi;
        const CPoint mid = l.printable.CenterPoint();
        const QImage centre = PdfPart(r.pdf, r.dpi, {mid.x - 2, mid.y - 2, mid.x + 2, mid.y + 2});
        ASSERT_FALSE(centre.isNull());
        EXPECT_TRUE(Near(centre.pixel(2, 2), sea)) << r.dpi << " Tokyo Bay" << std::hex << " " << centre.pixel(2, 2);
        // Four dots below the top is past the black outline and within the grey filling.
        const CPoint bar{l.barInner.CenterPoint().x, l.barInner.top + 4};
        const QImage barPart = PdfPart(r.pdf, r.dpi, {bar.x - 2, bar.y - 2, bar.x + 2, bar.y + 2});
        ASSERT_FALSE(barPart.isNull());
        EXPECT_TRUE(Near(barPart.pixel(2, 2), qRgb(64, 64, 64))) << r.dpi << std::hex << " " << barPart.pixel(2, 2);
        // The link frame's mask pen over the sea: the sea ANDed with the pen, not the pen.
        CRect link;
        {
            // The link's place on paper is asked at the print zoom with the printable area as the
            // client rectangle, and the view is back at 1/1 when the block ends.
            PrintState state(view, l.printable, r.num, r.den);
            link = view->MapToClientRect(doc->m_geoInfo.m_linkRects[0]);
        }
        // Pixel 2 of this part is 4 dots in from the link's left edge, at half height, so it falls
        // on the frame's vertical line.
        const QImage edge = PdfPart(r.pdf, r.dpi, {link.left + 2, mid.y - 2, link.left + 6, mid.y + 2});
        ASSERT_FALSE(edge.isNull());
        EXPECT_TRUE(Near(edge.pixel(2, 2), (sea & pen) | 0xFF000000u)) << r.dpi << std::hex << " " << edge.pixel(2, 2);
        EXPECT_FALSE(Near(edge.pixel(2, 2), pen)) << r.dpi;
    }
}

TEST_F(SampleMapPrint, PeakMemoryOfAnA4PageAtSixHundredDotsIsBoundedByTheBand)
{
    CentreOn(139.80, 35.45);
    // The PDF writer's own page buffers (some 30 MB whatever is drawn) are
    // outside the measure: it holds only what the page's drawing takes.
    auto print = [&](int dpi) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(dpi);
        writer.setPageLayout(PageLayoutOf(PrinterSettings{}));
        QPainter painter(&writer);
        int64_t peak = 0;
        {
            CDC dc(painter);
            dc.SetPrinting(true);
            dc.SetDeviceDpi(dpi, dpi);
            CPrintInfo info;
            info.m_rectDraw = {0, 0, writer.width(), writer.height()};
            // Flush is measured together with OnPrint, since drawing held back until then takes
            // memory too.
            peak = HeapPeakOf([&] {
                view->OnPrint(&dc, &info);
                dc.Flush();
            });
        }
        painter.end();
        return peak;
    };
    // Without this first run the reading of the files would be counted into the first measured
    // peak and not into the second.
    print(600);  // the map's files are read once, outside the measure
    const int64_t peak600 = print(600);
    const int64_t peak1200 = print(1200);
    // A negative peak means that there is no count to compare, so the test is skipped instead of
    // passing on it.
    if (peak600 < 0)
        GTEST_SKIP() << "this build cannot count the heap";
    // 4960 * 7016 dots of 4 bytes are 139,197,440 bytes, what a page held whole would need.
    const int64_t page600 = int64_t{4960} * 7016 * 4;
    std::printf("peak heap of printing an A4 page: %lld bytes at 600 dpi, %lld at 1200 dpi "
                "(one full-colour page at 600 dpi: %lld)\n",
                static_cast<long long>(peak600), static_cast<long long>(peak1200), static_cast<long long>(page600));
    // The limit is 4 * 4,194,304 = 16,777,216 bytes, about an eighth of the whole page at 600
    // dots. A page at 1200 dots has four times the pixels, so keeping the same limit shows that
    // memory does not grow with the page.
    constexpr int64_t kBand = 4 << 20;
    EXPECT_LT(peak600, 4 * kBand);
    EXPECT_LT(peak1200, 4 * kBand) << "four times the dots, the same bound: the band's";
}

}  // namespace
