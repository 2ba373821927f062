// What moving objects, their track points and the two markers draw in a map
// view: the points and their times, icons and labels, the thinned track at
// two levels, the order of a view's markers and the area an icon repaints.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <algorithm>

#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/rectops.h"
#include "platform/draw/dcrecording.h"
#include "tests/mapdoc/objectview.h"

namespace {

using namespace maphost;

// 2000-01-02 10:05:00 in Tokyo.
constexpr Time32 kTen05 = 946775100;

// Gathers the regions a widget is asked to paint.
class PaintRegions : public QObject {
public:
    // Grows with every paint event until a test resets it.
    QRegion region;
    // Returning false lets the event go on to the widget, which still paints as usual; the filter
    // just listens.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Fixture for drawing into a recording context: calls are kept as records with their arguments,
// pen, brush, font and text colour, so tests compare exact pixels without an image. The two map
// markers and the object lists are globals, which the fixture empties after each test.
class MarkerInView : public ObjectViewTest {
protected:
    void SetUp() override
    {
        ObjectViewTest::SetUp();
        // No clip of its own: everything is in the clip box.
        dc.SetClipBox(CRect{-1000000, -1000000, 1000000, 1000000});
    }
    // What a test puts into these globals would otherwise be drawn in the next one. The value 0
    // selects the live list again.
    void TearDown() override
    {
        ClearMarker(theSearchMarker);
        ClearMarker(theMarkupMarker);
        theMovingObjects.live.clear();
        theMovingObjects.log.clear();
        theMovingObjects.shown = 0;
    }
    // The middle of the map plus an offset in map units, not pixels; it goes through MapToClient
    // before it is compared with drawn positions.
    CPoint MapPoint(int dx = 0, int dy = 0) const
    {
        return {(kGeo.left + kGeo.right) / 2 + dx, (kGeo.top + kGeo.bottom) / 2 + dy};
    }
    // The records of one kind of call in the order of drawing, so front() is the first drawn and
    // back() the last.
    std::vector<DrawRecord> Only(const char* call) const
    {
        std::vector<DrawRecord> out;
        for (const DrawRecord& r : dc.Records())
            if (r.call == call)
                out.push_back(r);
        return out;
    }
    // The corners as the list of numbers in which a record keeps its arguments.
    static std::vector<int32_t> Box(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

    // Times are drawn in local time, so the zone stays pinned for as long as the fixture lives.
    ScopedEnv tz{"TZ", "Asia/Tokyo"};
    CRecordingDC dc;
};

TEST_F(MarkerInView, PointsShowTheirStatusAndPositioningTime)
{
    const CPoint map = MapPoint();
    const CPoint p = view->MapToClient(map);
    const struct {
        const char* name;
        Time32 t;
        uint16_t flags;
        const char* label;
    } cases[] = {
        {"status 5", kTen05, 0x05, "10:05"},
        {"no time", -1, 0x0B, "--:--"},
        {"the epoch", 0, 0x00, "09:00"},
        {"before 1970", -3600, 0x07, "--:--"},
        {"highlighted", kTen05, 0x2E, "10:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDot dot;
        dot.m_x = map.x;
        dot.m_y = map.y;
        dot.m_fixTime = c.t;
        dot.m_flags = c.flags;
        dc.Clear();
        dot.Draw(&dc, view);
        // The text is measured in the same context that draws it, so the expected positions do not
        // depend on the font of the machine.
        const CSize extent = dc.GetTextExtent(c.label);
        const bool highlighted = (c.flags & kDotHighlighted) != 0;
        // Nine pixels across: the right and bottom edges of a rectangle lie outside it, hence + 5
        // against - 4.
        const CRect disc{p.x - 4, p.y - 4, p.x + 5, p.y + 5};
        if (highlighted) {
            ASSERT_EQ(dc.Calls(), (std::vector<std::string>{"Ellipse", "FillSolidRect", "Draw3dRect", "Draw3dRect", "TextOut"}));
            // The text starts at p.x + 12, so the box leaves 2 pixels before it, 4 behind it and 2
            // above and below.
            const CRect box{p.x + 10, p.y - extent.cy / 2 - 2, p.x + extent.cx + 16, p.y + extent.cy / 2 + 2};
            EXPECT_EQ(dc.Records()[0].args, Box(InflatedRect(disc, 2, 2)));
            EXPECT_EQ(dc.Records()[0].penWidth, 2);
            EXPECT_EQ(dc.Records()[1].args, (std::vector<int32_t>{box.left, box.top, box.right, box.bottom,
                                                                  static_cast<int32_t>(RGB(255, 255, 0))}));
            // Draw3dRect takes a width and height where FillSolidRect takes corners, so the same
            // box gives different numbers.
            EXPECT_EQ(dc.Records()[2].args, (std::vector<int32_t>{box.left, box.top, box.Width(), box.Height(),
                                                                  static_cast<int32_t>(RGB(255, 255, 128)),
                                                                  static_cast<int32_t>(RGB(64, 64, 0))}));
            // The second frame lies one pixel outside the first, which makes the border two pixels
            // wide.
            EXPECT_EQ(dc.Records()[3].args[0], box.left - 1);
            EXPECT_EQ(dc.Records()[4].args, (std::vector<int32_t>{p.x + 12, p.y - extent.cy / 2}));
            EXPECT_EQ(dc.Records()[4].textColor, RGB(0, 0, 255));
        } else {
            ASSERT_EQ(dc.Calls(), (std::vector<std::string>{"Ellipse", "TextOut"}));
            EXPECT_EQ(dc.Records()[0].args, Box(disc));
            EXPECT_EQ(dc.Records()[0].penWidth, 0);
            // A plain time begins 6 pixels right of the point; a highlighted one begins at 12 to
            // leave room for its larger disc and its box.
            EXPECT_EQ(dc.Records()[1].args, (std::vector<int32_t>{p.x + 6, p.y - extent.cy / 2}));
            EXPECT_EQ(dc.Records()[1].textColor, RGB(64, 64, 64));
        }
        // The same flags go into the colour lookup, highlight bit included, so a highlighted point
        // has the disc colour of its status.
        EXPECT_EQ(dc.Records()[0].brushColor, MarkerStatusColor(c.flags));
        EXPECT_EQ(dc.Records()[0].penColor, RGB(0, 0, 0));
        EXPECT_EQ(dc.Records()[0].rop2, R2_COPYPEN);
        EXPECT_EQ(dc.Records().back().text, c.label);
        EXPECT_EQ(dc.Records().back().bkMode, TRANSPARENT);
    }
    // Restored afterwards.
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));

    // A point whose disc misses the clip box draws nothing.
    CDot dot;
    dot.m_x = map.x;
    dot.m_y = map.y;
    dc.Clear();
    // The disc ends before p.x + 5, so a clip box that starts there shares no pixel with it,
    // although the time beside it would fall inside.
    dc.SetClipBox(CRect{p.x + 5, p.y - 50, p.x + 300, p.y + 50});
    dot.Draw(&dc, view);
    EXPECT_TRUE(dc.Records().empty());
    // Starting one column further left, the box meets the last column of the disc, and that is
    // enough for the whole point to be drawn.
    dc.SetClipBox(CRect{p.x + 4, p.y - 50, p.x + 300, p.y + 50});
    dot.Draw(&dc, view);
    EXPECT_FALSE(dc.Records().empty());
}

TEST_F(MarkerInView, IconAndLabelBesideIt)
{
    const CPoint map = MapPoint();
    const CPoint p = view->MapToClient(map);
    CMarker marker;
    marker.m_name = "A";
    marker.m_recvTime = kTen05;
    const std::string own = "A";
    marker.SetPosition(&own, MarkerIcon(kIconUnitLarge + 6), map.x, map.y);
    ASSERT_EQ(marker.m_label, "A(10:05)");
    const CSize extent = dc.GetTextExtent(marker.m_label);
    // The label starts 20 pixels right of the point, 4 beyond the edge of the 32-pixel icon, and
    // its box has a margin of 4 on all sides, so the box begins where the icon ends.
    const CRect box = InflatedRect(CRect{p.x + 20, p.y - extent.cy / 2, p.x + 20 + extent.cx, p.y + extent.cy / 2}, 4, 4);

    for (int selected : {0, 1}) {
        SCOPED_TRACE(selected);
        marker.m_selected = selected;
        dc.Clear();
        marker.Draw(&dc, view);
        ASSERT_EQ(dc.Calls(), (std::vector<std::string>{"DrawIconEx", "FillSolidRect", "DrawEdge", "TextOut"}));
        EXPECT_EQ(dc.Records()[0].args, (std::vector<int32_t>{p.x - 16, p.y - 16, 32, 32}));
        EXPECT_EQ(dc.Records()[1].args, (std::vector<int32_t>{box.left, box.top, box.right, box.bottom,
                                                              static_cast<int32_t>(GetSysColor(COLOR_BTNFACE))}));
        const std::vector<int32_t>& edge = dc.Records()[2].args;
        EXPECT_EQ(std::vector<int32_t>(edge.begin(), edge.begin() + 4), Box(box));
        // The selection shows in the edge of the label box: raised when selected, etched when not.
        EXPECT_EQ(static_cast<unsigned>(edge[4]), selected ? EDGE_RAISED : EDGE_ETCHED);
        EXPECT_EQ(dc.Records()[3].args, (std::vector<int32_t>{p.x + 20, p.y - extent.cy / 2}));
        EXPECT_EQ(dc.Records()[3].text, "A(10:05)");
        EXPECT_EQ(dc.Records()[3].textColor, GetSysColor(COLOR_BTNTEXT));
        EXPECT_EQ(dc.Records()[3].bkMode, TRANSPARENT);
    }

    // Without a label only the icon; an unselected object hides its track.
    marker.m_fixTime = kTen05;
    // The track needs a point now, or the check that an unselected object hides its track would
    // prove nothing.
    marker.AddCurrentAsDot();
    marker.m_selected = 0;
    marker.m_label.clear();
    dc.Clear();
    marker.Draw(&dc, view);
    // A single call: no label box is drawn for an empty label, and no disc for the point just
    // added.
    EXPECT_EQ(dc.Calls(), (std::vector<std::string>{"DrawIconEx"}));

    // Without an icon neither icon nor label, but the track when selected;
    // the track's times are in an 8-point font, the label in the context's.
    marker.m_label = "A";
    marker.m_hIcon = nullptr;
    marker.m_selected = 1;
    // Drawing the track selects a font of its own, so the context's font is noted here to see it
    // put back.
    CFont* before = dc.GetCurrentFont();
    dc.Clear();
    marker.Draw(&dc, view);
    ASSERT_EQ(dc.Calls(), (std::vector<std::string>{"Ellipse", "TextOut"}));
    EXPECT_EQ(dc.Records()[1].text, "10:05");
    // 8 * 96 / 72 is 10.67, rounded to 11; a negative height asks for the size of the characters
    // without the internal leading.
    EXPECT_EQ(dc.Records()[1].fontHeight, -11) << "8 points at 96 dpi";
    EXPECT_EQ(dc.GetCurrentFont(), before) << "the font is restored";
}

TEST_F(MarkerInView, TheHighlightedPointComesOnTopOfTheIcon)
{
    CMarker marker;
    marker.m_selected = 1;
    const CPoint map = MapPoint();
    for (int i = 0; i < 3; ++i) {
        marker.m_x = map.x + i * 60000;
        marker.m_y = map.y;
        marker.m_fixTime = kTen05 + i;
        marker.AddCurrentAsDot();
    }
    // Two points are highlighted on purpose: both are drawn highlighted in the track, but just the
    // first is repeated after the icon.
    marker.GetDot(1)->m_flags = kDotHighlighted;
    marker.GetDot(2)->m_flags = kDotHighlighted;
    // Without a text there is no label, so whatever follows the icon in the records must come from
    // the repeated point.
    marker.SetPosition(nullptr, MarkerIcon(kIconDefaultFix), map.x, map.y);
    marker.Draw(&dc, view);
    const std::vector<std::string> calls = dc.Calls();
    const auto icon = std::find(calls.begin(), calls.end(), "DrawIconEx");
    ASSERT_NE(icon, calls.end());
    // Three points, the icon, then the first highlighted point once more.
    EXPECT_EQ(std::count(calls.begin(), icon, "Ellipse"), 3);
    EXPECT_EQ(std::vector<std::string>(icon + 1, calls.end()),
              (std::vector<std::string>{"Ellipse", "FillSolidRect", "Draw3dRect", "Draw3dRect", "TextOut"}));
    const CPoint second = view->MapToClient(CPoint{map.x + 60000, map.y});
    // The disc reaches from -4 to +5 around the point and grows by 2 on each side when
    // highlighted, hence -6 and +7.
    EXPECT_EQ(Only("Ellipse").back().args, Box(CRect{second.x - 6, second.y - 6, second.x + 7, second.y + 7}));
    // The repeated point is drawn after the track is done, so the smaller font has to be in use
    // again for it.
    EXPECT_EQ(Only("TextOut").back().fontHeight, Only("TextOut").front().fontHeight) << "in the track's font";
}

TEST_F(MarkerInView, LongTracksAreThinnedToTenPixels)
{
    // 1000 points one map pixel apart: one display pixel at level 3 (1/1),
    // four at level 7 (4/1).
    const CRect& pixels = doc->m_geoInfo.m_rectPixel;
    const int64_t w = pixels.right - pixels.left;
    // Gives the map coordinate where map pixel i starts. The division rounds up, since rounding
    // down could land in the pixel before. The product is formed in 64 bits, because up to 999
    // times the width of the map can pass the 32-bit range.
    auto pointX = [&](int i) { return kGeo.left + static_cast<int32_t>((i * int64_t{kGeo.right - kGeo.left} + w - 1) / w); };
    CMarker marker;
    marker.m_selected = 1;
    for (int i = 0; i < 1000; ++i) {
        marker.m_x = pointX(i);
        marker.m_y = MapPoint().y;
        // The time stays the same for all points, and equal times keep the order of adding, so the
        // track runs from left to right.
        marker.AddCurrentAsDot();
    }
    // At one pixel per point every tenth is drawn: 0, 10, up to 990, which makes 100. At four
    // pixels, two points on is 8 pixels and too near, three on is 12, so 0, 3, up to 999 are
    // drawn: 334 points.
    const struct {
        int level;
        int step;   // display pixels from point to point
        int drawn;  // the first point, then every point 10 pixels on
        int every;
    } cases[] = {{3, 1, 100, 10}, {7, 4, 334, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        view->SetLevel(c.level);
        const CPoint first = view->MapToClient(CPoint{pointX(0), MapPoint().y});
        // Checks the spacing the table relies on near the start, in the middle and at the end, so
        // a rounding slip in pointX is not taken for a fault in the thinning.
        for (int i : {1, 500, 999})
            ASSERT_EQ(view->MapToClient(CPoint{pointX(i), MapPoint().y}).x - first.x, i * c.step);
        dc.Clear();
        marker.Draw(&dc, view);
        const std::vector<DrawRecord> discs = Only("Ellipse");
        ASSERT_EQ(static_cast<int>(discs.size()), c.drawn);
        for (int k = 0; k < c.drawn; ++k)
            ASSERT_EQ(discs[k].args[0], first.x + k * c.every * c.step - 4) << k;
    }
    // Only what meets the clip box is drawn, the thinning is the same.
    view->SetLevel(3);
    // Taken again, because the change of level has moved the first point on the screen.
    const CPoint first = view->MapToClient(CPoint{pointX(0), MapPoint().y});
    dc.Clear();
    dc.SetClipBox(CRect{first.x + 100, -1000, first.x + 200, 1000});
    marker.Draw(&dc, view);
    const std::vector<DrawRecord> discs = Only("Ellipse");
    // The disc at 90 ends before 95 and misses the box. Those at 100 to 200 meet it, the last with
    // its left part, which makes 11. The thinning still counts from the first point, though that
    // lies outside the box.
    ASSERT_EQ(discs.size(), 11u);
    EXPECT_EQ(discs.front().args[0], first.x + 100 - 4);
}

TEST_F(MarkerInView, ViewsDrawTheMarkersThenTheShownListSelectedLast)
{
    // Each marker gets its own place, i steps of 20000 map units from the middle, so the place
    // tells later which marker was drawn.
    auto place = [&](CMarker& m, int i, int selected) {
        const CPoint at = MapPoint(i * 20000, 0);
        m.SetPosition(nullptr, MarkerIcon(kIconUnitSmall), at.x, at.y);
        m.m_selected = selected;
    };
    // Turns drawn icons back into those numbers: an icon's left edge plus 16 is its centre, which
    // is compared with the places from -10 to 10.
    auto iconsAt = [&]() {
        std::vector<int> order;
        for (const DrawRecord& r : Only("DrawIconEx"))
            for (int i = -10; i <= 10; ++i)
                if (r.args[0] + 16 == view->MapToClient(MapPoint(i * 20000, 0)).x)
                    order.push_back(i);
        return order;
    };
    place(theSearchMarker, -2, 0);
    place(theMarkupMarker, -1, 0);
    // Objects 1 and 3 are both selected, though the view is to draw one selected object.
    for (int i = 0; i < 4; ++i) {
        theMovingObjects.live.push_back(std::make_unique<CMarker>());
        place(*theMovingObjects.live.back(), i, i == 1 || i == 3);
    }
    theMovingObjects.log.push_back(std::make_unique<CMarker>());
    place(*theMovingObjects.log.back(), 9, 0);

    // In the first case object 2 comes before object 1, because the selected one is drawn last,
    // and object 3, also selected, is not drawn at all. The two map markers come first in each
    // case, even with the tracks switched off.
    const struct {
        const char* name;
        bool showPlot;
        int shown;
        std::vector<int> order;
    } cases[] = {
        {"live list: unselected, then the first selected", true, 0, {-2, -1, 0, 2, 1}},
        {"log list", true, 2, {-2, -1, 9}},
        {"nothing chosen", true, -1, {-2, -1}},
        {"tracks off", false, 0, {-2, -1}},
    };
    for (const auto& c : cases) {
        theMovingObjects.shown = c.shown;
        dc.Clear();
        DrawMapMarkers(&dc, view, c.showPlot);
        EXPECT_EQ(iconsAt(), c.order) << c.name;
    }

    // Set markers' positions, and the cleared one.
    CPoint mark;
    EXPECT_TRUE(GetMarkupMarkerPosition(&mark));
    EXPECT_EQ(mark, MapPoint(-20000, 0));
    ClearMarker(theMarkupMarker);
    // A cleared marker sits at 0, 0, which counts as no position, so callers must look at the
    // result before using the point.
    EXPECT_FALSE(GetMarkupMarkerPosition(&mark));
}

TEST_F(MarkerInView, TheIconAreaHoldsIconAndLabel)
{
    const CPoint map = MapPoint();
    const CPoint p = view->MapToClient(map);
    CMarker marker;
    marker.m_x = map.x;
    marker.m_y = map.y;
    EXPECT_TRUE(marker.GetIconArea(&dc, view).IsRectEmpty()) << "no icon, nothing to repaint";
    marker.m_hIcon = MarkerIcon(kIconSearchMarker);
    ASSERT_NE(marker.m_hIcon, nullptr);
    EXPECT_EQ(marker.GetIconArea(&dc, view), (CRect{p.x - 16, p.y - 16, p.x + 16, p.y + 16}));
    marker.m_label = "label";
    const CSize extent = dc.GetTextExtent("label");
    // With a text lower than 32 pixels the label box, half the text height plus 4, stays within 20
    // pixels above and below the point, as the next check expects.
    ASSERT_LT(extent.cy, 32);
    // With a label the area reaches 4 pixels further up and down than the icon, and its right edge
    // is that of the label box: 20 to the text, its width, and a margin of 4.
    EXPECT_EQ(marker.GetIconArea(&dc, view), (CRect{p.x - 16, p.y - 20, p.x + 24 + extent.cx, p.y + 20}));
    // Without a context the label is measured as the window measures it.
    EXPECT_EQ(marker.GetIconArea(nullptr, view), marker.GetIconArea(&dc, view));

    // The window repaints that area, and with the markers' hook both markers'.
    PaintRegions painted;
    // Paints still waiting are carried out before the filter listens, so the region holds just
    // what the calls below cause.
    QApplication::processEvents();
    view->Widget()->installEventFilter(&painted);
    marker.InvalidateIcon(nullptr, view);
    // Invalidating merely asks for a repaint; the paint event arrives when the events are
    // processed.
    QApplication::processEvents();
    const CRect area = marker.GetIconArea(nullptr, view);
    EXPECT_TRUE(painted.region.contains(QRect(area.left, area.top, area.Width(), area.Height())));
    // Emptied so that the area painted for the first marker cannot satisfy the check of the two
    // map markers.
    painted.region = QRegion();
    theSearchMarker.SetPosition(nullptr, MarkerIcon(kIconSearchMarker), map.x, map.y);
    // Set well to the left of the search marker, so repainting one of the two areas is not enough
    // for both checks.
    theMarkupMarker.SetPosition(nullptr, MarkerIcon(kIconMarkupMarker), map.x - 200000, map.y);
    InvalidateMapMarkers(view);
    QApplication::processEvents();
    for (const CMarker* m : {&theSearchMarker, &theMarkupMarker}) {
        const CRect r = m->GetIconArea(nullptr, view);
        EXPECT_TRUE(painted.region.contains(QRect(r.left, r.top, r.Width(), r.Height())));
    }
    // The filter is a local of this test, so it is detached before it goes out of scope.
    view->Widget()->removeEventFilter(&painted);
}

TEST_F(MarkerInView, PixelsOfAnIconAndAHighlightedPoint)
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::black);
    CDC pixels(image);
    const CPoint map = MapPoint();
    const CPoint p = view->MapToClient(map);
    CMarker marker;
    marker.m_selected = 1;
    marker.m_x = map.x;
    // Latitude grows upward while pixel rows grow downward, so a smaller value lies lower on the
    // screen; one pixel is 7500 map units here.
    marker.m_y = map.y - 30 * 7500;  // 30 pixels below
    marker.m_fixTime = kTen05;
    marker.m_flags = kDotHighlighted | 4;
    // The point is added while the marker still stands at the lower place; SetPosition then moves
    // the marker to the middle and leaves the point behind.
    marker.AddCurrentAsDot();
    marker.SetPosition(nullptr, MarkerIcon(kIconUnitLarge + 6), map.x, map.y);
    marker.Draw(&pixels, view);
    // Drawing has to be flushed into the image before its pixels are read.
    pixels.Flush();
    EXPECT_EQ(image.pixel(p.x + 4, p.y + 4), qRgb(255, 0, 0)) << "the red disc of status 6";
    EXPECT_EQ(image.pixel(p.x - 15, p.y - 15), qRgb(0, 0, 0)) << "the icon's corner keeps the screen";
    const CPoint q = view->MapToClient(CPoint{map.x, map.y - 30 * 7500});
    // Conversion to pixels may round by one, so 29 rows are accepted where 30 are meant; the point
    // must lie clear of the icon, which reaches 16 rows down.
    ASSERT_GE(q.y, p.y + 29);
    EXPECT_EQ(image.pixel(q.x, q.y), qRgb(255, 255, 0)) << "the yellow disc of status 4";
    // The box begins at 10 and the text at 12, so column 11 shows the fill without any part of a
    // letter.
    EXPECT_EQ(image.pixel(q.x + 11, q.y), qRgb(255, 255, 0)) << "the yellow box of the time";
    // Column 9 is the left side of the outer frame, one pixel outside the box and beyond the disc,
    // whose last column is 6.
    EXPECT_EQ(image.pixel(q.x + 9, q.y), qRgb(255, 255, 128)) << "its light frame";
}

}  // namespace
