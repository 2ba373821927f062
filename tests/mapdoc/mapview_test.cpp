// The map view over the sample map of all Japan: what it shows where, its
// levels and status texts, and every way of moving the map.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <vector>

#include "mapdoc/drawobj.h"
#include "mapdoc/hints.h"
#include "mapengine/geodesy.h"
#include "platform/base/clock.h"
#include "platform/base/numbers.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/timer.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/maphost.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// The client area given to the view in SetUp. Pixel tests place points relative to it: the centre
// pixel is {160, 120}, and offsets such as kW - 16 = 304 are counted from the right edge.
constexpr int kW = 320;
constexpr int kH = 240;

// Turns degrees into the map's integer units, 360000 to the degree, so 6000 to the minute and 100
// to the second. For example 139.40 degrees becomes 50184000. The cast drops any fraction.
CPoint MapPoint(double lon, double lat) { return {int(lon * 360000), int(lat * 360000)}; }

// Opens the copied sample map in a fresh Host for each test and gives the tests its document and
// view. Both are owned by the application inside host, so the fixture's pointers hold only while
// the document is open.
class SampleMapView : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = host.CopySampleMap();
        doc = host.Open(path);
        ASSERT_NE(doc, nullptr);
        view = Host::ViewOf(doc);
        // The size has to be exact, because the expected edge bands, centre pixels and map limits
        // are all worked out from kW and kH. The two assertions below stop the test early if the
        // client area differs.
        Host::SizeView(view, kW, kH);
        CRect client;
        view->GetClientRect(&client);
        ASSERT_EQ(client.Width(), kW);
        ASSERT_EQ(client.Height(), kH);
        // The test host's pointer state and the timer tests act on an active view, so activation
        // is part of the common setup.
        host.frame->SetActiveView(view);
        ASSERT_TRUE(view->m_bActive);
    }

    // Moves the view through the update hint that carries a point, with no sending view, rather
    // than by calling CenterOn directly.
    void CentreOn(double lon, double lat)
    {
        CHintPoint point(MapPoint(lon, lat));
        view->OnUpdate(nullptr, kHintCenterOn, &point);
    }
    // Whether the window, as scrolling keeps it, equals a fresh full paint.
    ::testing::AssertionResult ShowsFreshPaint()
    {
        // The kept image changes only in StartWindowImage and ScrollContents. Without a Repaint
        // first it is null, and the size check reports the failure.
        const QImage& shown = view->window;
        const QImage fresh = Host::FreshPaint(view);
        if (shown.size() != fresh.size())
            return ::testing::AssertionFailure() << "window size differs";
        // Compares row by row and stops at the first difference, so the message names the topmost
        // wrong pixel. Its position tells which uncovered strip or moved area went wrong.
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y))
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        return ::testing::AssertionSuccess();
    }
    // Paints the real window at once and then starts the kept image from the same state. Call it
    // after a change of level or a direct change of m_ptCenter, since neither goes through the
    // strip painting that keeps the image up to date.
    void Repaint()
    {
        view->Invalidate(false);
        view->UpdateWindow();
        view->StartWindowImage();
    }
    // Gives a style table colour in the form QImage::pixel returns, so the two can be compared
    // directly. The tests use entry 0 for land and entry 4 for sea.
    QRgb Colour(int entry) const { return Rgb(host.styles.Entry(entry).color); }

    Host host;
    std::string path;
    CPlennaProDoc* doc = nullptr;
    ProbeView* view = nullptr;
};

TEST_F(SampleMapView, OpensFromItsDefinitionFileCentredOnTheMap)
{
    EXPECT_EQ(doc->GetTitle(), CP932("日本全図"));
    EXPECT_EQ(doc->GetMapKind(), kMapKindVector);
    EXPECT_TRUE(doc->IsMapLoaded());
    EXPECT_TRUE(doc->IsFromDefinitionFile());
    EXPECT_EQ(view->m_nLevel, 3);
    // No profile section: the centre of the map's geographic rectangle.
    const CRect& geo = doc->m_geoInfo.m_rectGeo;
    const CPoint centre = view->GetViewCenterGeo();
    // The allowed error is two map pixels, expressed in geographic units: twice the width divided
    // by the number of pixel columns. A map 3600000 units wide and 1000 pixels across would allow
    // 7200.
    EXPECT_NEAR(centre.x, (geo.left + geo.right) / 2, 2 * (geo.right - geo.left) / (doc->m_geoInfo.m_rectPixel.right + 1));
    // North is the larger value, so the height is top minus bottom. The other order would make the
    // tolerance negative and the check could not pass.
    EXPECT_NEAR(centre.y, (geo.top + geo.bottom) / 2, 2 * (geo.top - geo.bottom) / (doc->m_geoInfo.m_rectPixel.bottom + 1));
}

TEST_F(SampleMapView, ShowsLandAndSeaWhereTheyAreAtEveryLevel)
{
    struct Place {
        const char* name;
        double lon, lat;
        bool land;
    } places[] = {
        {"Tokyo Bay", 139.80, 35.45, false}, {"inland Saitama", 139.40, 36.00, true},
        {"Chiba", 140.20, 35.50, true},
        {"Sapporo", 141.35, 43.06, true},
        // Open sea near the coast: in the sea colour, not the background's.
        {"Sea of Japan off Niigata", 138.00, 38.80, false}, {"Tsugaru Strait", 140.60, 41.40, false},
    };
    std::vector<std::string> texts;
    for (int level = 0; level <= 8; ++level) {
        view->SetLevel(level);
        ASSERT_EQ(view->m_nLevel, level);
        // SetLevel must already have written the scale text into pane 1. The texts are gathered in
        // level order for the comparisons after the loop.
        texts.push_back(host.Pane(1));
        // Levels count from 0 in the code and from 1 in the pane, so level 3 is shown as level 4.
        const std::string prefix = CFormat(CP932("ﾚﾍﾞﾙ%d:1/").c_str(), level + 1);
        EXPECT_EQ(host.Pane(1).substr(0, prefix.size()), prefix) << level;
        for (const Place& p : places) {
            CentreOn(p.lon, p.lat);
            const QImage image = Host::FreshPaint(view);
            // After centring, the place lies under the middle pixel, {160, 120}. One pixel
            // therefore tells whether land or sea is drawn at the right position for this level.
            EXPECT_EQ(image.pixel(kW / 2, kH / 2), Colour(p.land ? 0 : 4)) << p.name << " at level " << level;
        }
    }
    // One to one at level 3: the map's own scale.
    const int scale = ScaleDenominator(doc->m_geoInfo);
    // A denominator divisible by 10000 is written in units of 万: 1000000 gives 1/100万, while 25000
    // stays 1/25000.
    const std::string level4 = scale % 10000 == 0 ? CFormat(CP932("ﾚﾍﾞﾙ4:1/%d万").c_str(), scale / 10000)
                                                  : CFormat(CP932("ﾚﾍﾞﾙ4:1/%d").c_str(), scale);
    // This has to come before the sort, which gives up the link between index and level.
    EXPECT_EQ(texts[3], level4);
    // std::unique compares neighbours only, so equal texts must first be brought together. It
    // returns the end just when no two levels share a text.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end()) << "every level has its own scale";

    // The window itself, painted through its widget, shows the same.
    view->SetLevel(5);
    CentreOn(139.40, 36.00);
    Repaint();
    EXPECT_EQ(Host::Shown(view).pixel(kW / 2, kH / 2), Colour(0));
    // Both images are in Format_RGB32 and have the view's size, so the comparison covers every
    // pixel of the client area.
    EXPECT_EQ(Host::Shown(view), Host::FreshPaint(view));
}

// At an outer level the zoom command that would leave the range 0 to 8 returns false and keeps the
// level. The opposite command still works, as the step from 0 to 1 shows.
TEST_F(SampleMapView, ZoomCommandsStopAtTheOuterLevels)
{
    view->SetLevel(8);
    EXPECT_FALSE(view->OnCommand(ID_ZOOM_IN));
    EXPECT_EQ(view->m_nLevel, 8);
    view->SetLevel(0);
    EXPECT_FALSE(view->OnCommand(ID_ZOOM_OUT));
    EXPECT_TRUE(view->OnCommand(ID_ZOOM_IN));
    EXPECT_EQ(view->m_nLevel, 1);
}

TEST_F(SampleMapView, EveryScrollLeavesTheWindowAsAFreshPaint)
{
    // Tokyo Bay's western shore: coast, boundaries and names in every strip.
    view->SetLevel(2);
    CentreOn(139.80, 35.55);
    Repaint();
    ASSERT_TRUE(ShowsFreshPaint());
    // Counts sea pixels to prove the picture is varied enough for the test. Of 76800 pixels, more
    // than 7680 and fewer than 69120 must be sea; on an almost uniform picture a misplaced strip
    // could go unnoticed.
    int sea = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            sea += view->window.pixel(x, y) == Colour(4);
    ASSERT_GT(sea, kW * kH / 10) << sea;
    ASSERT_LT(sea, kW * kH * 9 / 10) << sea;
    // Opposite moves follow each other within the list, so the view stays near the coast and each
    // direction uncovers a strip with something drawn in it.
    const unsigned commands[] = {ID_SCROLL_UP,  ID_SCROLL_LEFT, ID_SCROLL_DOWN, ID_SCROLL_RIGHT, ID_HALF_LEFT,
                                 ID_HALF_RIGHT, ID_HALF_UP,     ID_HALF_DOWN,   ID_SCROLL_RIGHT};
    for (unsigned id : commands) {
        const CPoint before = view->m_ptCenter;
        EXPECT_TRUE(view->OnCommand(id)) << id;
        // A scroll that does nothing would also leave a correct picture, so the centre must be
        // seen to change before the pixels are compared.
        EXPECT_NE(view->m_ptCenter, before) << id;
        EXPECT_TRUE(ShowsFreshPaint()) << "after command " << id;
    }
    // Clicks in the edge band.
    const CPoint clicks[] = {{2, 100}, {kW - 1, 100}, {100, 0}, {100, kH - 3}, {0, 0}, {kW - 5, kH - 5}};
    // One click in each side band, then two in corners where a horizontal and a vertical band
    // overlap. Each click starts from where the last one left the view.
    for (const CPoint& click : clicks) {
        const CPoint before = view->m_ptCenter;
        view->OnLButtonDown(MK_LBUTTON, click);
        EXPECT_NE(view->m_ptCenter, before) << click.x << "," << click.y;
        EXPECT_TRUE(ShowsFreshPaint()) << "after a click at " << click.x << "," << click.y;
    }
}

TEST_F(SampleMapView, EdgeBandIsSixteenPixelsWideAndTwelveHigh)
{
    // Pairs of neighbouring pixels fix each border: x = 15 is in the left band and 16 is not, x =
    // 304 is in the right band and 303 is not. Points outside the client area give 0, which is
    // distinct from kZoneInner.
    struct Case {
        CPoint point;
        int zone;
    } cases[] = {
        {{16, 100}, kZoneInner},           {{15, 100}, kZoneLeft},
        {{kW - 17, 100}, kZoneInner},      {{kW - 16, 100}, kZoneRight},
        {{100, 12}, kZoneInner},           {{100, 11}, kZoneUp},
        {{100, kH - 13}, kZoneInner},      {{100, kH - 12}, kZoneDown},
        {{0, 0}, kZoneLeft | kZoneUp},     {{kW - 1, kH - 1}, kZoneRight | kZoneDown},
        {{kW, 100}, 0},                    {{-1, 100}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->HitTestScrollZone(c.point), c.zone) << c.point.x << "," << c.point.y;

    view->SetLevel(5);
    CentreOn(139.40, 36.00);
    const CPoint before = view->m_ptCenter;
    view->OnLButtonDown(MK_LBUTTON, {16, 100});
    EXPECT_EQ(view->m_ptCenter, before);
    view->OnLButtonDown(MK_LBUTTON, {15, 100});
    // A click in a side band moves the centre by ScrollStep(64), twice the argument used for one
    // timer step, and leaves the other axis alone.
    EXPECT_EQ(view->m_ptCenter.x, before.x - view->ScrollStep(64));
    EXPECT_EQ(view->m_ptCenter.y, before.y);
}

TEST_F(SampleMapView, AutoScrollStartsAfterTheCursorRestsAndRunsToTheMapEdge)
{
    ManualClock clock;
    ScopedClock clockScope(clock);
    // The view was activated in SetUp, before the manual clock existed. Deactivating and
    // activating it again makes its timer count on this clock; otherwise Advance would have no
    // effect on it.
    host.frame->SetActiveView(nullptr);
    host.frame->SetActiveView(view);  // the timer starts on the manual clock
    view->SetLevel(4);
    CentreOn(139.40, 36.00);
    Repaint();

    CPoint edge{kW - 4, kH / 2};
    view->ClientToScreen(&edge);
    // The fields are over, leftDown and screen. ClientToScreen has just changed edge in place, as
    // the view expects the cursor in screen coordinates.
    thePointer = {true, true, edge};
    // One timer interval: time moves on by 100 ms and the timers that have come due are run.
    auto tick = [&clock] {
        clock.Advance(100);
        PumpTimers();
    };
    const CPoint start = view->m_ptCenter;
    tick();  // the position is remembered
    tick();
    tick();
    EXPECT_EQ(view->m_ptCenter, start) << "not before the cursor has rested";
    // The first tick stored the position and two more found it unchanged; this fourth one makes
    // the first step. From here each tick scrolls without a new wait.
    tick();
    EXPECT_EQ(view->m_ptCenter.x, start.x + view->ScrollStep(32));
    EXPECT_TRUE(ShowsFreshPaint());
    tick();
    EXPECT_EQ(view->m_ptCenter.x, start.x + 2 * view->ScrollStep(32));

    // Without the button nothing moves; the time between ticks is the interval.
    thePointer.leftDown = false;
    tick();
    EXPECT_EQ(view->m_ptCenter.x, start.x + 2 * view->ScrollStep(32));
    thePointer.leftDown = true;
    // Half an interval is not enough for the timer to come due, so even with the button down
    // nothing moves.
    clock.Advance(50);
    PumpTimers();
    EXPECT_EQ(view->m_ptCenter.x, start.x + 2 * view->ScrollStep(32));

    // Outside the view the count starts again.
    thePointer.over = false;
    tick();
    thePointer.over = true;
    tick();
    tick();
    tick();
    EXPECT_EQ(view->m_ptCenter.x, start.x + 2 * view->ScrollStep(32));

    // Then it runs until the map's right edge stops it.
    view->m_ptCenter.x = view->m_rectExtent.right - kW / 2 - 5 * view->ScrollStep(32) + 7;
    // The centre was set directly, with no scrolling, so the kept image must be started again
    // before it can be compared.
    Repaint();
    // Five ticks should be enough. The bound of 20 ends the loop if scrolling stalls, and the next
    // check then fails instead of the test hanging.
    for (int i = 0; i < 20 && view->m_ptCenter.x < view->m_rectExtent.right - kW / 2; ++i)
        tick();
    // The centre stops half a window before the extent's edge, so the window's right side meets
    // the map's right side.
    EXPECT_EQ(view->m_ptCenter.x, view->m_rectExtent.right - kW / 2);
    EXPECT_TRUE(ShowsFreshPaint());
    const CPoint atEdge = view->m_ptCenter;
    tick();
    EXPECT_EQ(view->m_ptCenter, atEdge);
}

TEST_F(SampleMapView, MiddleButtonPansTowardThePointer)
{
    ManualClock clock;
    ScopedClock clockScope(clock);
    host.frame->SetActiveView(nullptr);
    host.frame->SetActiveView(view);
    view->SetLevel(5);
    CentreOn(139.40, 36.00);
    Repaint();

    view->OnMButtonDown(MK_MBUTTON, {kW / 2, kH / 2});
    EXPECT_TRUE(view->m_bPanning);
    EXPECT_EQ(view->m_nPanCursor, kPanCursorNeutral);
    // The pointer's offset from the window centre selects the cursor, and both axes count: {200,
    // 120} gives kPanCursorSouth, but {200, 60} gives kPanCursorNorth.
    struct Cursor {
        CPoint at;
        int cursor;
    } cursors[] = {{{kW / 2 - 40, kH / 2}, kPanCursorWest}, {{kW / 2 + 40, kH / 2}, kPanCursorSouth},
                   {{kW / 2, kH / 2 - 40}, kPanCursorNorth}, {{kW / 2 + 40, kH / 2 - 60}, kPanCursorNorth},
                   {{kW / 2 + 40, kH / 2 + 60}, kPanCursorEast}, {{kW / 2, kH / 2}, kPanCursorSouth}};
    for (const Cursor& c : cursors) {
        view->OnMouseMove(0, c.at);
        EXPECT_EQ(view->m_nPanCursor, c.cursor) << c.at.x << "," << c.at.y;
    }
    // Any point but the centre pixel scrolls toward the pointer, without a button.
    EXPECT_EQ(view->HitTestScrollZone({kW / 2 + 1, kH / 2}), kZoneRight);
    EXPECT_EQ(view->HitTestScrollZone({kW / 2, kH / 2}), kZoneInner);
    CPoint pointer{kW / 2 - 30, kH / 2 - 30};
    view->ClientToScreen(&pointer);
    thePointer = {true, false, pointer};
    const CPoint start = view->m_ptCenter;
    // The same rest rule as for edge scrolling: three ticks of waiting, then one step. The pointer
    // is up and left of the centre, so this single step moves both axes.
    for (int i = 0; i < 4; ++i) {
        clock.Advance(100);
        PumpTimers();
    }
    EXPECT_EQ(view->m_ptCenter.x, start.x - view->ScrollStep(32));
    EXPECT_EQ(view->m_ptCenter.y, start.y - view->ScrollStep(24));
    EXPECT_TRUE(ShowsFreshPaint());

    // The wheel is ignored while panning; a left click ends it.
    EXPECT_TRUE(view->OnMouseWheel(0, -120, pointer));
    EXPECT_EQ(view->m_nLevel, 5);
    view->OnLButtonDown(MK_LBUTTON, {kW / 2, kH / 2});
    EXPECT_FALSE(view->m_bPanning);
    EXPECT_EQ(view->m_nPanCursor, 0);
}

TEST_F(SampleMapView, WheelZoomBringsThePointedPlaceToTheCentre)
{
    view->SetLevel(4);
    CentreOn(139.40, 36.00);
    CPoint pointer{kW / 2 + 60, kH / 2 + 40};
    // The map point must be taken while pointer still holds client coordinates. ClientToScreen
    // then overwrites it with the screen position that OnMouseWheel takes.
    const CPoint place = view->ClientToMap(pointer);
    view->ClientToScreen(&pointer);

    view->OnMouseWheel(0, 0, pointer);
    EXPECT_EQ(view->m_nLevel, 4) << "zero delta does nothing";
    // Partial turns add up: -60 is kept, and the next -60 completes the -120 of one notch. A
    // negative delta zooms in.
    view->OnMouseWheel(0, -60, pointer);
    EXPECT_EQ(view->m_nLevel, 4) << "half a notch";
    view->OnMouseWheel(0, -60, pointer);
    EXPECT_EQ(view->m_nLevel, 5) << "the second half completes a notch: zoom in";
    const CPoint centre = view->GetCenterGeoPoint();
    const CRect pixel = view->MapToClientRect(CRect{place.x, place.y, place.x + 1, place.y - 1});
    // Two pixels of tolerance leave room for rounding between the levels' coordinates.
    EXPECT_LE(std::abs(view->MapToClient(place).x - kW / 2), 2) << centre.x;
    EXPECT_LE(std::abs(view->MapToClient(place).y - kH / 2), 2) << centre.y;
    (void)pixel;
    view->OnMouseWheel(0, 240, pointer);
    EXPECT_EQ(view->m_nLevel, 3) << "two notches away from the user: two levels out";

    // The toolbar command keeps the map point at the centre.
    const CPoint before = view->GetCenterGeoPoint();
    view->OnCommand(ID_ZOOM_IN);
    const CPoint after = view->GetCenterGeoPoint();
    // The tolerance is 200 units, which is two seconds of arc.
    EXPECT_LE(std::abs(after.x - before.x), 2 * 360000 / 3600);
    EXPECT_LE(std::abs(after.y - before.y), 2 * 360000 / 3600);
}

TEST_F(SampleMapView, CentringOnAPoint)
{
    view->SetLevel(5);
    CentreOn(139.40, 36.00);
    // Inside the inner half nothing moves.
    EXPECT_FALSE(view->CenterOn(view->ClientToMap({kW / 2 + 10, kH / 2 + 10})));
    // Farther out the point comes to the centre.
    const CPoint far = MapPoint(141.35, 43.06);
    EXPECT_TRUE(view->CenterOn(far));
    EXPECT_LE(std::abs(view->MapToClient(far).x - kW / 2), 1);
    EXPECT_LE(std::abs(view->MapToClient(far).y - kH / 2), 1);
    EXPECT_TRUE(host.ui.messages.empty());
    // Outside the map: a message and no move.
    const CPoint before = view->m_ptCenter;
    EXPECT_FALSE(view->CenterOn(MapPoint(100.0, 10.0)));
    EXPECT_EQ(view->m_ptCenter, before);
    // An assertion rather than an expectation, because the next lines read element 0.
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text, CP932("この地図の定義範囲外のため移動出来ません。"));
    EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);

    // "この場所を中心に": the anchored point comes to the centre.
    CPoint anchor{kW / 2 - 50, kH / 2 + 30};
    // The anchor is kept in screen coordinates, so its map point is read before the conversion. It
    // lies just 50 and 30 pixels from the centre, yet the command must bring it there.
    const CPoint place = view->ClientToMap(anchor);
    view->ClientToScreen(&anchor);
    view->m_ptAnchor = anchor;
    EXPECT_TRUE(view->OnCommand(ID_CENTER_HERE));
    // The command uses the anchor up and sets it back to {-1, -1}.
    EXPECT_EQ(view->m_ptAnchor, (CPoint{-1, -1}));
    EXPECT_LE(std::abs(view->MapToClient(place).x - kW / 2), 1);
    EXPECT_LE(std::abs(view->MapToClient(place).y - kH / 2), 1);
}

TEST(MapViewTexts, CoordinateTextTruncatesSecondsAndEndsWithTheLocator)
{
    struct Case {
        const char* name;
        CPoint map;
        const char* text;
    } cases[] = {
        {"Tokyo, 30.5 seconds shown as 30", {139 * 360000 + 45 * 6000 + 3050, 35 * 360000 + 40 * 6000 + 1200},
         "東経 139度45分30秒 北緯 35度40分12秒 [PM95VQ]"},
        {"west and south", {-(73 * 360000 + 58 * 6000), -(33 * 360000 + 52 * 6000 + 1000)},
         "西経 73度58分00秒 南緯 33度52分10秒 [FF36AD]"},
        {"origin", {0, 0}, "東経 0度00分00秒 北緯 0度00分00秒 [JJ00AA]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp932ToUtf8(CPlennaProView::CoordinateText(c.map)), c.text) << c.name;
}

TEST_F(SampleMapView, StatusPaneShowsThePointerPosition)
{
    view->SetLevel(6);
    CentreOn(139.76, 35.68);
    view->OnMouseMove(0, {kW / 2 + 7, kH / 2 - 5});
    EXPECT_EQ(host.Pane(0), CPlennaProView::CoordinateText(view->ClientToMap({kW / 2 + 7, kH / 2 - 5})));
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    // 139.76 degrees is 139 degrees 45 minutes 36 seconds, and the small pointer offset stays
    // within that minute.
    EXPECT_EQ(Cp932ToUtf8(host.Pane(0)).rfind("東経 139度45分", 0), 0u) << Cp932ToUtf8(host.Pane(0));
}

TEST_F(SampleMapView, StatusPaneFollowsTheMapUnderAStillPointerWhenTheViewMoves)
{
    view->SetLevel(6);
    CentreOn(139.76, 35.68);
    const CPoint at{kW / 2 + 7, kH / 2 - 5};
    CPoint screen = at;
    view->ClientToScreen(&screen);
    // No mouse message comes while the map moves under a still pointer, so the view has to ask for
    // the cursor position. These two fields supply the answer, in screen coordinates.
    thePointer.screen = screen;
    thePointer.over = true;
    view->OnMouseMove(0, at);
    struct Step {
        const char* name;
        std::function<void()> move;
    } steps[] = {
        {"scroll right", [&] { view->OnCommand(ID_SCROLL_RIGHT); }},
        {"scroll down", [&] { view->OnCommand(ID_SCROLL_DOWN); }},
        {"zoom out", [&] { view->SetLevel(5); }},
        {"centred elsewhere", [&] { CentreOn(139.70, 35.60); }},
    };
    for (const Step& step : steps) {
        const std::string before = host.Pane(0);
        step.move();
        EXPECT_NE(host.Pane(0), before) << step.name;
        // The expected text is worked out after the move, from the same client point, so it
        // reflects the new map position or level.
        EXPECT_EQ(host.Pane(0), CPlennaProView::CoordinateText(view->ClientToMap(at))) << step.name;
    }
    // A pointer elsewhere leaves the pane alone.
    thePointer.over = false;
    const std::string before = host.Pane(0);
    view->OnCommand(ID_SCROLL_LEFT);
    EXPECT_EQ(host.Pane(0), before);
    thePointer = {};
}

// A host that has a markup marker and hears of views that go.
class MarkupHost : public CMapDocHost {
public:
    bool marked = false;
    CPoint mark;
    std::vector<CPlennaProView*> gone;
    // Writes the point only when a marker is set; otherwise the caller's value stays untouched and
    // the result is false.
    bool GetMarkupMarker(CPoint* point) const override
    {
        if (marked)
            *point = mark;
        return marked;
    }
    // Keeps the bare pointer for comparison. The view is going away, so the entry must not be
    // dereferenced later.
    void OnMapViewGone(CPlennaProView* view) override { gone.push_back(view); }
};

// An object that only counts its property edits.
class CountingObj : public CDrawObj {
public:
    int edits = 0;
    int OnEditProperties() override { return ++edits; }
};

TEST_F(SampleMapView, KeyCommandsZoomStepTheCentreAndGoToTheMark)
{
    // Level 3 is one to one: the large steps are 128 and 96 pixels, the half ones 64 and 48.
    struct Case {
        const char* key;
        unsigned id;
        int level;  // after the command, from level 3
        CSize move;
    } cases[] = {
        {"Page Down", ID_ZOOM_IN_KEY, 4, {0, 0}},   {"Page Up", ID_ZOOM_OUT_KEY, 2, {0, 0}},
        {"Up", ID_SCROLL_UP, 3, {0, -96}},          {"Down", ID_SCROLL_DOWN, 3, {0, 96}},
        {"Left", ID_SCROLL_LEFT, 3, {-128, 0}},     {"Right", ID_SCROLL_RIGHT, 3, {128, 0}},
        {"Shift+Left", ID_HALF_LEFT, 3, {-64, 0}},  {"Shift+Right", ID_HALF_RIGHT, 3, {64, 0}},
        {"Shift+Up", ID_HALF_UP, 3, {0, -48}},      {"Shift+Down", ID_HALF_DOWN, 3, {0, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Level and centre are set again for each case, because the one before may have zoomed or
        // scrolled.
        view->SetLevel(3);
        CentreOn(137.0, 36.5);
        const CPoint before = view->m_ptCenter;
        CTestCmdUI state(c.id);
        EXPECT_TRUE(state.DoUpdate(view, true));
        EXPECT_TRUE(state.m_bEnabled);
        EXPECT_TRUE(view->OnCommand(c.id));
        EXPECT_EQ(view->m_nLevel, c.level);
        // The zoom rows are checked by level alone; their {0, 0} move is not compared.
        if (c.level == 3) {
            EXPECT_EQ(view->m_ptCenter, (CPoint{before.x + c.move.cx, before.y + c.move.cy}));
        }
    }
    // The keys' zoom stops at the outer levels like the menu's.
    view->SetLevel(8);
    CTestCmdUI in(ID_ZOOM_IN_KEY);
    in.DoUpdate(view, true);
    EXPECT_FALSE(in.m_bEnabled);
    EXPECT_FALSE(view->OnCommand(ID_ZOOM_IN_KEY));
    view->SetLevel(0);
    CTestCmdUI out(ID_ZOOM_OUT_KEY);
    out.DoUpdate(view, true);
    EXPECT_FALSE(out.m_bEnabled);

    // Home: the markup marker comes to the centre; without a marker nothing moves.
    MarkupHost marks;
    // Replaces the host the views ask. The fixture's host must be put back before marks leaves
    // scope, since ~Host still closes the documents afterwards and views then report to whatever
    // host is set.
    SetMapDocHost(&marks);
    view->SetLevel(5);
    CentreOn(139.40, 36.00);
    const CPoint still = view->m_ptCenter;
    // The command counts as handled even when there is no marker to go to.
    EXPECT_TRUE(view->OnCommand(ID_MOVE_TO_MARK));
    EXPECT_EQ(view->m_ptCenter, still);
    marks.marked = true;
    marks.mark = MapPoint(141.35, 43.06);
    EXPECT_TRUE(view->OnCommand(ID_MOVE_TO_MARK));
    EXPECT_LE(std::abs(view->MapToClient(marks.mark).x - kW / 2), 1);
    EXPECT_LE(std::abs(view->MapToClient(marks.mark).y - kH / 2), 1);
    SetMapDocHost(&host.settings);
}

TEST_F(SampleMapView, PropertiesOfTheSelectionOrWithNothingSelectedOfTheMap)
{
    // Always enabled; with nothing selected the view leaves it to the document.
    CTestCmdUI state(ID_MAP_PROPERTIES);
    view->OnCmdMsg(ID_MAP_PROPERTIES, CmdCall::UpdateUI, &state);
    EXPECT_TRUE(state.m_bEnabled);
    // The qualified call asks the view's own handlers and skips its override, which would pass the
    // command on. The document is asked with HasHandler, so its sheet is not opened.
    EXPECT_FALSE(view->CCmdTarget::OnCmdMsg(ID_MAP_PROPERTIES, CmdCall::Execute, nullptr));
    EXPECT_TRUE(doc->CCmdTarget::OnCmdMsg(ID_MAP_PROPERTIES, CmdCall::HasHandler, nullptr));
    // One selected object edits its own properties; the map's sheet stays shut.
    CountingObj obj;
    view->m_selection.AddTail(&obj);
    EXPECT_TRUE(view->OnCommand(ID_MAP_PROPERTIES));
    EXPECT_EQ(obj.edits, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The selection holds a pointer to a local object, so it is emptied before that object is
    // destroyed.
    view->m_selection.RemoveAll();
}

TEST_F(SampleMapView, AViewThatGoesIsReportedOnce)
{
    MarkupHost marks;
    SetMapDocHost(&marks);
    CPlennaProView* gone = view;
    doc->OnCloseDocument();
    // Runs work the closing may have posted, so a second, delayed report would also be in the list
    // when it is compared.
    RunPostedCalls();
    EXPECT_EQ(marks.gone, std::vector<CPlennaProView*>{gone});
    SetMapDocHost(&host.settings);
    // Closing the document leaves both fixture pointers without a target, so they are cleared.
    doc = nullptr;
    view = nullptr;
}

}  // namespace
