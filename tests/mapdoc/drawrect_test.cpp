// Rectangles, rounded rectangles, ellipses, lines and the measuring
// rectangle: archive form, handles, hit tests and their looks.
#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>
#include <memory>

#include "mapdoc/drawrect.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"
#include "tests/support/testbytes.h"

namespace {

using namespace maphost;

// The base record of a figure at (10, 20, 30, -40) with an empty text,
// pen 0x0000FF style 1 width 2, brush 0x00FF00 pattern 3.
std::string BaseRecord(uint16_t flags)
{
    // The fields follow one another in stored order with no padding, so a changed width or order
    // shifts every later byte. The cast turns -40 into its two's complement pattern, D8 FF FF FF
    // in little-endian order. The lone zero byte is the length of the empty text.
    return Le(10, 4) + Le(20, 4) + Le(30, 4) + Le(static_cast<uint32_t>(-40), 4) + Le(flags, 2) + Le(0, 4) +
           std::string(1, '\0') + Le(0x0000FF, 4) + Le(1, 2) + Le(2, 2) + Le(0x00FF00, 4) + Le(3, 2);
}

// An MFC archive introduces a class at first use with the tag FFFF, a two-byte schema (0 here) and
// a two-byte name length (9, the letters of CDrawRect). The explicit size 6 is needed because the
// literal holds zero bytes that would otherwise end the string early.
const std::string kClassHeader = std::string("\xFF\xFF\x00\x00\x09\x00", 6) + "CDrawRect";

// Sets the same position, pen and brush as BaseRecord, so that a stored figure can be compared
// byte for byte. The two must be changed together. Flags, group and name are left as the
// constructor sets them, and the archive test overwrites them.
std::unique_ptr<CDrawRect> Figure(int shape)
{
    auto obj = std::make_unique<CDrawRect>(CRect{10, 20, 30, -40}, shape);
    obj->m_lineColor = 0x0000FF;
    obj->m_lineStyle = 1;
    obj->m_lineWidth = 2;
    obj->m_fillColor = 0x00FF00;
    obj->m_fillPattern = 3;
    return obj;
}

// Bit 0x80 says that a group and a name follow the base record. Storing derives it from the
// object's contents, not from the flag it had before: 0x83 without group or name is written as
// 0x03, and 0x03 with group 2 as 0x83.
TEST(DrawRectArchive, GroupAndNameAreStoredExactlyWhenThereIsOne)
{
    const struct {
        const char* name;
        uint16_t flagsBefore;
        int group;
        std::string objName;
        // After the base record come the optional group (4 bytes) and name (length byte, then
        // text), the shape (2 bytes) and the two roundness values, 16 by default. One of group and
        // name is enough to store both. "\x02" stands apart from "ab" because the hex escape would
        // otherwise swallow those letters.
        std::string record;  // after the class header
    } cases[] = {
        {"neither, flag set", 0x83, 0, "",
         BaseRecord(0x03) + Le(0, 2) + Le(16, 4) + Le(16, 4)},
        {"group only, flag clear", 0x03, 2, "",
         BaseRecord(0x83) + Le(2, 4) + std::string(1, '\0') + Le(0, 2) + Le(16, 4) + Le(16, 4)},
        {"name only", 0x01, 0, "ab",
         BaseRecord(0x81) + Le(0, 4) + "\x02" "ab" + Le(0, 2) + Le(16, 4) + Le(16, 4)},
    };
    for (const auto& c : cases) {
        auto obj = Figure(kShapeRectangle);
        obj->m_flags = c.flagsBefore;
        obj->m_group = c.group;
        obj->m_name = c.objName;
        CArchive ar(CArchive::store);
        ar.WriteObject(obj.get());
        EXPECT_EQ(ar.Data(), kClassHeader + c.record) << c.name;
    }
}

// Loading adds the pen bit 0x01 to a line and both 0x01 and 0x02 to the other shapes, whatever the
// file held. Other bits survive: a rounded rectangle stored with 0x10 comes back as 0x13.
TEST(DrawRectArchive, LoadedShapesGetTheirPenAndBrushFlags)
{
    const struct {
        int shape;
        uint16_t stored;
        uint16_t loaded;
    } cases[] = {
        {kShapeRectangle, 0x00, 0x03}, {kShapeRoundRect, 0x10, 0x13}, {kShapeEllipse, 0x01, 0x03},
        {kShapeLine, 0x00, 0x01},      {kShapeMeasure, 0x02, 0x03},
    };
    for (const auto& c : cases) {
        const std::string bytes = kClassHeader + BaseRecord(c.stored) + Le(c.shape, 2) + Le(7, 4) + Le(8, 4);
        CArchive ar(CArchive::load, bytes);
        // The caller owns the object that ReadObject creates, so it goes straight into a
        // unique_ptr and the cast pointer below merely observes it. The concrete class comes from
        // the name in the header; CDrawObj is the base asked for.
        std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
        auto* obj = dynamic_cast<CDrawRect*>(loaded.get());
        ASSERT_NE(obj, nullptr) << c.shape;
        // Nothing left over shows that the reader took exactly the fields in the record, neither
        // skipping the shape and roundness nor expecting a name that the flags do not announce.
        EXPECT_EQ(ar.BytesLeft(), 0u);
        EXPECT_EQ(obj->m_flags, c.loaded) << c.shape;
        EXPECT_EQ(obj->m_shape, c.shape);
        EXPECT_EQ(obj->m_roundness, (CPoint{7, 8}));
        EXPECT_EQ(obj->m_kind, kDrawFigure);
        EXPECT_EQ(obj->m_group, 0);
        EXPECT_EQ(obj->m_name, "");
        // The centre is not in the record but worked out from the position: (10 + 30) / 2 = 20 and
        // (20 - 40) / 2 = -10.
        EXPECT_EQ(obj->m_centre, (CPoint{20, -10}));
    }
    // With the name bit: group and name follow the base record.
    const std::string named = kClassHeader + BaseRecord(0x80) + Le(5, 4) + "\x01" "x" + Le(3, 2) + Le(1, 4) + Le(2, 4);
    CArchive ar(CArchive::load, named);
    std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
    auto* obj = dynamic_cast<CDrawRect*>(loaded.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->m_group, 5);
    EXPECT_EQ(obj->m_name, "x");
    // The name bit 0x80 stays set after loading and the pen bit is added to it, which gives 0x81.
    EXPECT_EQ(obj->m_flags, 0x81);
}

// The constructor reads the global group table, so the current group must be set before the figure
// is made. The defaults are restored right after, ahead of the checks, so an early exit from the
// test leaves no changed table behind.
TEST(DrawRect, NewFigureIsInTheCurrentGroupWithTheFigureName)
{
    theGroupTable.SetDefaults();
    theGroupTable.AddGroup("g", 1, CGroup::kAll);
    theGroupTable.SetCurrent(1);
    CDrawRect obj(CRect{0, 10, 10, 0}, kShapeEllipse);
    theGroupTable.SetDefaults();
    EXPECT_EQ(obj.m_group, 1);
    EXPECT_EQ(obj.m_name, CP932("*線･矩形・楕円"));
    EXPECT_EQ(obj.m_shape, kShapeEllipse);
    EXPECT_EQ(obj.m_roundness, (CPoint{16, 16}));
    // A new figure carries the name bit alone. The pen and brush bits are set by hand below to
    // show that Clone copies them.
    EXPECT_EQ(obj.m_flags, 0x80);

    obj.m_flags = 0x83;
    std::unique_ptr<CDrawObj> copy(obj.Clone(nullptr));
    auto* rect = dynamic_cast<CDrawRect*>(copy.get());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->m_shape, kShapeEllipse);
    EXPECT_EQ(rect->m_flags, 0x83) << "a clone keeps its pen and brush";
    // The group is not carried over: the source is in group 1 and its clone in group 0.
    EXPECT_EQ(rect->m_group, 0);
}

// A line has its two ends as handles, and the others have eight around the box. Rounded rectangles
// and ellipses add a ninth: half the roundness in from the right and top edges, 300 - 16 / 2 = 292
// and 400 - 16 / 2 = 392, or the centre (200, 300). The measuring rectangle has no ninth, and
// asking for it gives the point and cursor of handle 1.
TEST(DrawRect, HandlesAndCursorsOfEachShape)
{
    const CRect r{100, 400, 300, 200};
    const struct {
        int shape;
        int count;
        int handle;
        CPoint point;
        Qt::CursorShape cursor;
    } cases[] = {
        {kShapeLine, 2, 1, {100, 400}, Qt::SizeFDiagCursor},
        {kShapeLine, 2, 2, {300, 200}, Qt::SizeFDiagCursor},
        {kShapeRectangle, 8, 2, {200, 400}, Qt::SizeVerCursor},
        {kShapeMeasure, 8, 9, {100, 400}, Qt::SizeFDiagCursor},
        {kShapeRoundRect, 9, 9, {292, 392}, Qt::SizeAllCursor},
        {kShapeEllipse, 9, 9, {200, 300}, Qt::SizeAllCursor},
        {kShapeEllipse, 9, 4, {300, 300}, Qt::SizeHorCursor},
    };
    for (const auto& c : cases) {
        CDrawRect obj(r, c.shape);
        EXPECT_EQ(obj.GetHandleCount(), c.count) << c.shape;
        EXPECT_EQ(obj.GetHandle(c.handle), c.point) << c.shape << " handle " << c.handle;
        EXPECT_EQ(obj.GetHandleCursor(c.handle), c.cursor) << c.shape << " handle " << c.handle;
    }
}

// Roundness is twice the distance from the right and top edges: (290, 380) gives 2 * 10 = 20 and 2
// * 20 = 40. The distance is held between 1 and the centre, hence 2 and 200 at the extremes. An
// ellipse keeps its centre (200, 300) when resized, so corner (350, 150) puts the opposite one at
// (50, 450).
TEST(DrawRect, MoveHandleToByShape)
{
    const CRect r{100, 400, 300, 200};  // west, north, east, south
    const struct {
        const char* name;
        int shape;
        int handle;
        CPoint to;
        // The edges are compared as they stand, without sorting. The ellipse's side and centre
        // handles leave the smaller y in top, while its corner handle leaves the larger one there.
        CRect position;
        CPoint roundness;
    } cases[] = {
        {"line end", kShapeLine, 2, {50, 60}, {100, 400, 50, 60}, {16, 16}},
        {"round beyond east and north", kShapeRoundRect, 9, {500, 500}, r, {2, 2}},
        {"round beyond the centre", kShapeRoundRect, 9, {0, 0}, r, {200, 200}},
        {"round inside", kShapeRoundRect, 9, {290, 380}, r, {20, 40}},
        {"ellipse corner mirrored", kShapeEllipse, 5, {350, 150}, {50, 450, 350, 150}, {16, 16}},
        {"ellipse side", kShapeEllipse, 8, {120, 0}, {120, 200, 280, 400}, {16, 16}},
        {"ellipse centre", kShapeEllipse, 9, {210, 290}, {110, 190, 310, 390}, {16, 16}},
        {"rectangle corner", kShapeRectangle, 3, {350, 450}, {100, 450, 350, 200}, {16, 16}},
    };
    for (const auto& c : cases) {
        CDrawRect obj(r, c.shape);
        obj.MoveHandleTo(c.handle, c.to, nullptr);
        EXPECT_EQ(obj.m_position, c.position) << c.name;
        EXPECT_EQ(obj.m_roundness, c.roundness) << c.name;
    }
    // An ellipse begun at one point grows around it.
    CDrawRect dot(CRect{500, 500, 500, 500}, kShapeEllipse);
    // The centre stays at (500, 500). The dragged corner lies 20 to the west and 30 to the north,
    // so the opposite corner lands at (520, 470).
    dot.MoveHandleTo(1, {480, 530}, nullptr);
    EXPECT_EQ(dot.m_position, (CRect{480, 530, 520, 470}));
}

// The ellipse cases can be checked with the unit equation. The band to (100, 100) gives 0.8² +
// 0.67² = 1.08, just outside, and the one to (200, 200) gives 0.6² + 0.33² = 0.47, inside. For the
// falling diagonal x + y is 1000 on the line: 1120 at (560, 560) still hits, 1240 at (620, 620)
// does not.
TEST(DrawRect, IntersectsFollowsEachShape)
{
    const CRect box{0, 0, 1000, 600};
    // Builds a probe of one unit, in effect a single point, so a case tests one spot of the
    // figure.
    auto at = [](int x, int y) { return CRect{x, y, x + 1, y + 1}; };
    const struct {
        const char* name;
        int shape;
        CRect position;
        CRect probe;
        bool hit;
    } cases[] = {
        {"rectangle corner", kShapeRectangle, box, at(2, 2), true},
        {"rectangle outside", kShapeRectangle, box, at(1001, 2), false},
        {"ellipse corner", kShapeEllipse, box, at(20, 20), false},
        {"ellipse inside", kShapeEllipse, box, at(500, 20), true},
        {"ellipse band over the corner", kShapeEllipse, box, CRect{0, 0, 100, 100}, false},
        {"ellipse band into it", kShapeEllipse, box, CRect{0, 0, 200, 200}, true},
        {"round corner", kShapeRoundRect, box, at(1, 1), false},
        {"round edge", kShapeRoundRect, box, at(1, 300), true},
        {"round inside the corner", kShapeRoundRect, box, at(8, 8), true},
        {"horizontal line near", kShapeLine, CRect{0, 100, 1000, 100}, at(500, 104), true},
        {"horizontal line far", kShapeLine, CRect{0, 100, 1000, 100}, at(500, 106), false},
        {"vertical line near", kShapeLine, CRect{100, 0, 100, 1000}, at(96, 500), true},
        {"diagonal line in band", kShapeLine, CRect{0, 1000, 1000, 0}, at(560, 560), true},
        {"diagonal line off band", kShapeLine, CRect{0, 1000, 1000, 0}, at(620, 620), false},
        {"diagonal line box corner", kShapeLine, CRect{0, 1000, 1000, 0}, at(20, 20), false},
        // Beyond 16384 units the figure is scaled by ten before the test.
        {"large ellipse corner", kShapeEllipse, CRect{0, 0, 200000, 100000}, at(3000, 3000), false},
        {"large ellipse inside", kShapeEllipse, CRect{0, 0, 200000, 100000}, at(100000, 3000), true},
        {"large diagonal on", kShapeLine, CRect{0, 0, 200000, 200000}, at(100000, 100000), true},
        {"large diagonal off", kShapeLine, CRect{0, 0, 200000, 200000}, at(100000, 130000), false},
    };
    for (const auto& c : cases) {
        CDrawRect obj(c.position, c.shape);
        // Roundness 40 means a corner radius of 20. At (1, 1) the distance to the corner's centre
        // is 19 both ways, 2 * 0.95² = 1.8, outside; at (8, 8) it is 12, 2 * 0.6² = 0.72, inside.
        obj.m_roundness = {40, 40};
        // Width 0 keeps the pen from widening the hit area, so the line cases show the fixed
        // tolerance: 4 units away hits and 6 misses.
        obj.m_lineWidth = 0;
        EXPECT_EQ(obj.Intersects(c.probe), c.hit) << c.name;
    }
}

// The region test against Qt's own geometry on figures small enough not to
// be scaled, leaving out rectangles that touch the boundary within a unit.
TEST(DrawRect, RegionTestAgreesWithQtAwayFromTheBoundary)
{
    // The fixed seed gives the same 3000 figures and probes on each run, so a failing case number
    // can be reproduced.
    QRandomGenerator random(22);
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        const int shape = (i % 2) ? kShapeEllipse : kShapeLine;
        // The upper bound is exclusive, so sides stay below 4000, well under the 16384 units at
        // which scaling would begin.
        const int w = random.bounded(20, 4000), h = random.bounded(20, 4000);
        const int x0 = random.bounded(-500, 500), y0 = random.bounded(-500, 500);
        CDrawRect obj(CRect{x0, y0 + h, x0 + w, y0}, shape);
        obj.m_lineWidth = 0;
        QPainterPath path;
        if (shape == kShapeEllipse) {
            // Qt's own ellipse is made of curves that bulge; a fine inscribed polygon does not.
            QPolygonF ellipse;
            // Runs to 2880 inclusive so that the last point meets the first and closes the
            // polygon, with steps of an eighth of a degree.
            for (int k = 0; k <= 2880; ++k) {
                const double a = k * 2 * M_PI / 2880;
                ellipse << QPointF(x0 + w / 2.0 * (1 + std::cos(a)), y0 + h / 2.0 * (1 + std::sin(a)));
            }
            path.addPolygon(ellipse);
        } else {
            // From (left, top) = (x0, y0 + h) to (right, bottom) = (x0 + w, y0).
            const double half = 100;
            // The band is the line shifted by 100 along both axes, down-left and up-right. The
            // line falls to the right, so this shift always crosses it. The fifth point repeats
            // the first to close the outline.
            QPolygonF band;
            band << QPointF(x0 - half, y0 + h - half) << QPointF(x0 + half, y0 + h + half)
                 << QPointF(x0 + w + half, y0 + half) << QPointF(x0 + w - half, y0 - half) << QPointF(x0 - half, y0 + h - half);
            path.addPolygon(band);
        }
        const int px = random.bounded(x0 - 300, x0 + w + 300), py = random.bounded(y0 - 300, y0 + h + 300);
        const int pw = random.bounded(3, 50), ph = random.bounded(3, 50);
        // The probe's cells are lattice points; the figure covers the points of its box.
        QPainterPath box;
        box.addRect(QRectF(x0, y0, w - 1, h - 1));
        path = path.intersected(box);
        // The probe covers the points px to px + pw - 1. The inner rectangle is half a unit
        // smaller than that on each side, the outer one 1.5 units larger. Where they disagree the
        // boundary is too close to judge. Probe sides of at least 3 leave the inner rectangle at
        // least 1 wide.
        const bool inner = path.intersects(QRectF(px + 0.5, py + 0.5, pw - 2, ph - 2));
        const bool outer = path.intersects(QRectF(px - 1.5, py - 1.5, pw + 2, ph + 2));
        if (outer != inner)
            continue;
        ++compared;
        ASSERT_EQ(obj.Intersects(CRect{px, py, px + pw, py + ph}), inner)
            << "case " << i << " shape " << shape << " figure " << x0 << "," << y0 << " " << w << "x" << h
            << " probe " << px << "," << py << " " << pw << "x" << ph;
    }
    // Guards against a test that passes because nearly everything was skipped: more than half of
    // the 3000 cases must have been compared.
    EXPECT_GT(compared, 1500);
}

using DrawRectInView = ObjectViewTest;

QImage Grey(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(0x80, 0xC0, 0xF0));
    return image;
}

TEST_F(DrawRectInView, SolidFillMasksTheMapWithTheFillColour)
{
    theGroupTable.SetDefaults();
    view->SetLevel(5);
    CDrawRect obj(kArea, kShapeRectangle);
    obj.m_fillPattern = 11;
    obj.m_fillColor = 0x0000FF;  // red in COLORREF
    obj.m_lineColor = 0x000000;
    obj.m_lineWidth = 1;
    QImage image = Grey(200, 150);
    {
        CDC dc(image);
        dc.SetClipBox({0, 0, 200, 150});
        obj.Draw(&dc, view, false);
        // Drawing must leave the raster operation as it found it, or the mask mode would leak into
        // whatever is drawn next on the same context.
        EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
        dc.Flush();
    }
    const CRect r = view->MapToClientRect(kArea);
    const CPoint mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Red keeps the first channel and clears the others: 80 C0 F0 AND FF 00 00 gives 80 00 00.
    EXPECT_EQ(image.pixel(mid.x, mid.y), qRgb(0x80, 0, 0)) << "the map ANDed with red";
    EXPECT_EQ(image.pixel(r.left, mid.y), qRgb(0, 0, 0)) << "the black outline";
    EXPECT_EQ(image.pixel(r.left - 2, mid.y), qRgb(0x80, 0xC0, 0xF0)) << "outside untouched";

    // The empty pattern leaves the interior as it was.
    obj.m_fillPattern = 4;
    QImage empty = Grey(200, 150);
    {
        CDC dc(empty);
        dc.SetClipBox({0, 0, 200, 150});
        obj.Draw(&dc, view, false);
        dc.Flush();
    }
    EXPECT_EQ(empty.pixel(mid.x, mid.y), qRgb(0x80, 0xC0, 0xF0));
}

// The figure's box has no height, since top equals bottom. A check that drops empty rectangles
// would lose it.
TEST_F(DrawRectInView, AStraightLineIsDrawn)
{
    theGroupTable.SetDefaults();
    view->SetLevel(5);
    const int y = (kArea.top + kArea.bottom) / 2;
    CDrawRect obj(CRect{kArea.left, y, kArea.right, y}, kShapeLine);
    obj.m_lineColor = 0;
    obj.m_lineWidth = 1;
    QImage image = Grey(200, 150);
    {
        CDC dc(image);
        dc.SetClipBox({0, 0, 200, 150});
        obj.Draw(&dc, view, false);
        dc.Flush();
    }
    const CPoint a = view->MapToClient({kArea.left, y});
    int black = 0;
    for (int x = 0; x < 200; ++x)
        black += image.pixel(x, a.y) == qRgb(0, 0, 0);
    EXPECT_GT(black, 50);
}

// Selecting a figure overrides the level of its group, so that it can be seen while being edited,
// but not the group's hidden state. The group "far" has level 8 against the view's 5.
TEST_F(DrawRectInView, HiddenGroupsAndFarLevelsAreNotDrawn)
{
    theGroupTable.SetDefaults();
    const int hidden = theGroupTable.AddGroup("hidden", 1, CGroup::kAll & ~CGroup::kVisible);
    const int far = theGroupTable.AddGroup("far", 8, CGroup::kAll);
    view->SetLevel(5);
    const struct {
        const char* name;
        int group;
        bool selected;
        bool drawn;
    } cases[] = {
        {"hidden", hidden - 1, false, false},
        {"hidden selected", hidden - 1, true, false},
        {"far", far - 1, false, false},
        {"far selected", far - 1, true, true},
        {"standard", 0, false, true},
    };
    for (const auto& c : cases) {
        CDrawRect obj(kArea, kShapeRectangle);
        obj.m_group = c.group;
        obj.m_fillPattern = 11;
        obj.m_fillColor = 0;
        QImage image = Grey(200, 150);
        {
            CDC dc(image);
            dc.SetClipBox({0, 0, 200, 150});
            obj.Draw(&dc, view, c.selected);
            dc.Flush();
        }
        EXPECT_EQ(image != Grey(200, 150), c.drawn) << c.name;
    }
    theGroupTable.SetDefaults();
}

// Draws onto a copy of the given image and returns it, so the caller's picture stays unchanged and
// can be compared or drawn over again. Flush must come before the return, because the result is
// taken while dc still exists.
QImage DrawnOnGrey(CDrawRect& obj, CPlennaProView* view, bool selected, QImage image = Grey(200, 150))
{
    CDC dc(image);
    dc.SetClipBox({0, 0, 200, 150});
    obj.Draw(&dc, view, selected);
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
    dc.Flush();
    return image;
}

TEST_F(DrawRectInView, PatternBitsMaskAndUnsetBitsLeaveTheMap)
{
    theGroupTable.SetDefaults();
    view->SetLevel(5);
    CDrawRect obj(kArea, kShapeRectangle);
    obj.m_fillColor = 0;
    obj.m_fillPattern = 8;  // every other column
    const QImage image = DrawnOnGrey(obj, view, false);
    const CRect r = view->MapToClientRect(kArea);
    const CPoint mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const QRgb grey = qRgb(0x80, 0xC0, 0xF0);
    // Which of two neighbouring columns is set depends on where the pattern starts, so the test
    // notes the first pixel and checks relations: the next column differs, while two columns on
    // and one row down is the same.
    const bool first = image.pixel(mid.x, mid.y) == grey;
    EXPECT_NE(first, image.pixel(mid.x + 1, mid.y) == grey);
    EXPECT_EQ(first, image.pixel(mid.x + 2, mid.y + 1) == grey);
    for (int x = mid.x; x < mid.x + 2; ++x)
        EXPECT_TRUE(image.pixel(x, mid.y) == grey || image.pixel(x, mid.y) == qRgb(0, 0, 0));

    // A pattern number from a file beyond the twelve draws solid and is kept.
    obj.m_fillPattern = 200;
    const QImage fallback = DrawnOnGrey(obj, view, false);
    // Two neighbours are checked because a striped pattern would leave one of them grey.
    EXPECT_EQ(fallback.pixel(mid.x, mid.y), qRgb(0, 0, 0));
    EXPECT_EQ(fallback.pixel(mid.x + 1, mid.y), qRgb(0, 0, 0));
    EXPECT_EQ(obj.m_fillPattern, 200);
}

// While the view has the mouse captured, a selected figure is drawn as an inverting outline.
// Inverting twice gives back the original, so the second draw erases the first without a repaint
// of the map. That holds only if both draws touch the same pixels the same number of times.
TEST_F(DrawRectInView, DragOutlineIsUndoneByTheNextDraw)
{
    theGroupTable.SetDefaults();
    view->SetLevel(5);
    for (int shape : {kShapeRectangle, kShapeRoundRect, kShapeEllipse, kShapeLine}) {
        CDrawRect obj(kArea, shape);
        obj.m_lineWidth = 2;
        view->SetCapture();
        const QImage once = DrawnOnGrey(obj, view, true);
        const QImage twice = DrawnOnGrey(obj, view, true, once);
        CWnd::ReleaseCapture();
        EXPECT_NE(once, Grey(200, 150)) << shape;
        EXPECT_EQ(twice, Grey(200, 150)) << "every pixel restored, shape " << shape;
        // The outline inverts, whatever the pen and brush.
        const CRect r = view->MapToClientRect(kArea);
        // Inversion turns 80 C0 F0 into 7F 3F 0F.
        if (shape == kShapeRectangle)
            EXPECT_EQ(once.pixel(r.left, (r.top + r.bottom) / 2), qRgb(0x7F, 0x3F, 0x0F)) << shape;
    }
}

TEST_F(DrawRectInView, EachShapeFillsItsOwnOutline)
{
    theGroupTable.SetDefaults();
    view->SetLevel(5);
    const CRect r = view->MapToClientRect(kArea);
    const CPoint mid{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const QRgb grey = qRgb(0x80, 0xC0, 0xF0), black = qRgb(0, 0, 0);
    const struct {
        const char* name;
        int shape;
        // One pixel in from the corner lies outside a rounded or elliptic outline, so the map
        // shows there, while the middle of the top edge is inside both.
        QRgb centre, corner, edge;  // corner: one pixel inside the box's corner
    } cases[] = {
        {"rectangle", kShapeRectangle, black, black, black},
        {"rounded rectangle", kShapeRoundRect, black, grey, black},
        {"ellipse", kShapeEllipse, black, grey, black},
        {"measuring rectangle", kShapeMeasure, grey, grey, grey},
    };
    // The measuring rectangle gets the same black solid fill and pen as the others, yet its
    // interior stays grey: it ignores both and shows just a frame.
    for (const auto& c : cases) {
        CDrawRect obj(kArea, c.shape);
        obj.m_fillColor = 0;
        obj.m_fillPattern = 11;
        obj.m_lineColor = 0;
        obj.m_lineWidth = 1;
        const QImage image = DrawnOnGrey(obj, view, false);
        EXPECT_EQ(image.pixel(mid.x, mid.y), c.centre) << c.name;
        EXPECT_EQ(image.pixel(r.left + 1, r.top + 1), c.corner) << c.name;
        EXPECT_EQ(image.pixel(mid.x, r.top + 1), c.edge) << c.name;
        if (c.shape == kShapeMeasure) {
            int changed = 0;
            for (int x = r.left; x < r.right; ++x)
                changed += image.pixel(x, r.top) != grey;
            // A dotted frame changes roughly every other pixel of the top row, so a third of the
            // width leaves room for where the dots begin.
            EXPECT_GT(changed, r.Width() / 3) << "a dotted focus frame";
        }
    }
}

}  // namespace
