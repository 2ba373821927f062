// The drawing object base: its archive record, handles and their cursors,
// moving, the pen and brush setters, cloning, hit tests and the tracker.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"
#include "tests/mapdoc/maphost.h"
#include "tests/mapdoc/objectview.h"

namespace {

using namespace maphost;

// The object-list form of one object, then its record: a rectangle running
// the other way, both flags and the name bit, an id, a two-byte text and the
// pen and brush.
const std::string kGolden = std::string(
    "\xFF\xFF"                  // new class
    "\x00\x00"                  // schema 0
    "\x08\x00"                  // name length
    "CDrawObj"
    "\xFF\xFF\xFF\xFF"          // left -1
    "\x02\x00\x00\x00"          // top 2
    "\x04\x03\x02\x01"          // right 0x01020304
    "\xFB\xFF\xFF\xFF"          // bottom -5
    "\x83\x00"                  // flags
    "\x44\x33\x22\x11"          // id
    "\x02" "ab"                 // information text
    "\x40\x80\xFF\x00"          // line colour
    "\x02\x00"                  // line style
    "\x03\x00"                  // line width
    "\x56\x34\x12\x00"          // fill colour
    "\x0B\x00",                 // fill pattern
    2 + 2 + 2 + 8 + 16 + 2 + 4 + 3 + 4 + 2 + 2 + 4 + 2);

// Builds the object whose record is kGolden; the caller owns it. Group, name and kind are given
// unusual values although the base record does not hold them, so that a writer which stored them
// would produce different bytes.
CDrawObj* GoldenObject()
{
    auto* obj = new CDrawObj(CRect{-1, 2, 0x01020304, -5});
    // The right edge uses four different bytes, which exposes a wrong byte order. The bottom lies
    // below the top, so the record must keep the edges as given, without sorting them.
    obj->m_flags = 0x83;
    obj->m_id = 0x11223344;
    obj->m_infoText = "ab";
    obj->m_lineColor = 0xFF8040;
    obj->m_lineStyle = 2;
    obj->m_lineWidth = 3;
    obj->m_fillColor = 0x123456;
    obj->m_fillPattern = 11;
    obj->m_group = 7;       // never in the base record
    obj->m_name = "name";
    obj->m_kind = kDrawIcon;
    return obj;
}

TEST(DrawObjArchive, WritesTheBaseRecordInItsOrderAndWidths)
{
    std::unique_ptr<CDrawObj> obj(GoldenObject());
    CArchive ar(CArchive::store);
    ar.WriteObject(obj.get());
    EXPECT_EQ(ar.Data(), kGolden);
}

TEST(DrawObjArchive, LoadsWideningSixteenBitValuesWithoutSign)
{
    std::string bytes = kGolden;
    // Counts back from the end of the record: 2 bytes of style, 2 of width, 4 of fill colour and 2
    // of pattern make 10.
    const size_t style = bytes.size() - 10;  // line style, width, fill colour, pattern
    // Both values have the top bit set. Read as signed 16-bit numbers they would become -1 and -2
    // instead of 65535 and 65534.
    bytes.replace(style, 4, "\xFF\xFF\xFE\xFF");
    bytes.replace(bytes.size() - 2, 2, std::string("\x00\x80", 2));
    CPlennaProDoc doc;
    CArchive ar(CArchive::load, bytes);
    // Set before reading, because the loaded object takes its document pointer from the archive.
    ar.m_pDocument = &doc;
    std::unique_ptr<CObject> loaded(ar.ReadObject(RUNTIME_CLASS(CDrawObj)));
    auto* obj = dynamic_cast<CDrawObj*>(loaded.get());
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(obj->m_position, (CRect{-1, 2, 0x01020304, -5}));
    EXPECT_EQ(obj->m_flags, 0x83);
    EXPECT_EQ(obj->m_id, 0x11223344u);
    EXPECT_EQ(obj->m_infoText, "ab");
    EXPECT_EQ(obj->m_lineColor, 0xFF8040u);
    EXPECT_EQ(obj->m_lineStyle, 0xFFFF);
    EXPECT_EQ(obj->m_lineWidth, 0xFFFE);
    EXPECT_EQ(obj->m_fillColor, 0x123456u);
    EXPECT_EQ(obj->m_fillPattern, 0x8000);
    // Kind, group and name come back at their defaults, not at the values GoldenObject set, since
    // the record does not carry them.
    EXPECT_EQ(obj->m_kind, kDrawFigure);
    EXPECT_EQ(obj->m_group, 0);
    EXPECT_EQ(obj->m_name, "");
    // The centre is worked out from the box after loading. Vertically that is 2 + (-7) / 2 = 2 - 3
    // = -1, with the division truncating toward zero.
    EXPECT_EQ(obj->m_centre, (CPoint{-1 + (0x01020304 + 1) / 2, 2 + (-5 - 2) / 2}));
    EXPECT_EQ(obj->m_pDocument, &doc);
}

TEST(DrawObj, NewObjectTakesTheHostsPenAndBrush)
{
    CMapDocHost& host = TheMapDocHost();
    // The host is shared by the whole program, so its pen and brush are saved here and put back
    // before the first check. The object must keep its own copies, as the checks run after the
    // host has changed back.
    const auto saved = std::make_tuple(host.m_crLineColor, host.m_nLineStyle, host.m_nLineWidth,
                                       host.m_crFillColor, host.m_nFillPattern);
    host.m_crLineColor = 0x010203;
    host.m_nLineStyle = 3;
    host.m_nLineWidth = 4;
    host.m_crFillColor = 0x040506;
    host.m_nFillPattern = 9;
    CDrawObj obj(CRect{0, 10, 5, 0});
    std::tie(host.m_crLineColor, host.m_nLineStyle, host.m_nLineWidth, host.m_crFillColor, host.m_nFillPattern) =
        saved;
    EXPECT_EQ(obj.m_lineColor, 0x010203u);
    EXPECT_EQ(obj.m_lineStyle, 3);
    EXPECT_EQ(obj.m_lineWidth, 4);
    EXPECT_EQ(obj.m_fillColor, 0x040506u);
    EXPECT_EQ(obj.m_fillPattern, 9);
    EXPECT_EQ(obj.m_flags, 0x80);
    EXPECT_EQ(obj.m_kind, kDrawFigure);
    // The same truncating rule: 0 + 5 / 2 = 2 across, and 10 + (0 - 10) / 2 = 5 down.
    EXPECT_EQ(obj.m_centre, (CPoint{2, 5}));
}

TEST(DrawObj, HandlesRunClockwiseFromTheTopLeftCorner)
{
    // Centres truncate toward zero, whichever way the rectangle runs.
    const CDrawObj obj(CRect{0, -5, -5, 4});
    const struct {
        int handle;
        CPoint point;
        Qt::CursorShape cursor;
    } cases[] = {
        {0, {0, -5}, Qt::SizeFDiagCursor},  {1, {0, -5}, Qt::SizeFDiagCursor},
        {2, {-2, -5}, Qt::SizeVerCursor},   {3, {-5, -5}, Qt::SizeBDiagCursor},
        {4, {-5, -1}, Qt::SizeHorCursor},   {5, {-5, 4}, Qt::SizeFDiagCursor},
        {6, {-2, 4}, Qt::SizeVerCursor},    {7, {0, 4}, Qt::SizeBDiagCursor},
        {8, {0, -1}, Qt::SizeHorCursor},    {9, {0, -5}, Qt::SizeFDiagCursor},
    };
    EXPECT_EQ(obj.GetHandleCount(), 8);
    // Numbers outside 1 to 8, here 0 and 9, behave like handle 1 in both the point and the cursor.
    for (const auto& c : cases) {
        EXPECT_EQ(obj.GetHandle(c.handle), c.point) << "handle " << c.handle;
        EXPECT_EQ(obj.GetHandleCursor(c.handle), c.cursor) << "handle " << c.handle;
    }
}

TEST(DrawObj, MoveHandleToMovesTheEdgesTheHandleOwnsAndMarksTheDocument)
{
    const CRect start{100, 400, 300, 200};
    const CPoint to{150, 250};
    // Corner handles move two edges and side handles one, so handle 4 takes just the x of the
    // target and handle 2 just its y. Handles 0 and 9 act as the top left corner. The last two
    // results also show that the edges are not sorted after a move.
    const struct {
        int handle;
        CRect result;
    } cases[] = {
        {0, {150, 250, 300, 200}}, {1, {150, 250, 300, 200}}, {2, {100, 250, 300, 200}},
        {3, {100, 250, 150, 200}}, {4, {100, 400, 150, 200}}, {5, {100, 400, 150, 250}},
        {6, {100, 400, 300, 250}}, {7, {150, 400, 300, 250}}, {8, {150, 400, 300, 200}},
        {9, {150, 250, 300, 200}},
    };
    for (const auto& c : cases) {
        CPlennaProDoc doc;
        CDrawObj obj(start);
        obj.m_pDocument = &doc;
        obj.MoveHandleTo(c.handle, to, nullptr);
        EXPECT_EQ(obj.m_position, c.result) << "handle " << c.handle;
        // The centre has to follow the new box, by the same truncating formula as at construction.
        EXPECT_EQ(obj.m_centre, (CPoint{c.result.left + (c.result.right - c.result.left) / 2,
                                        c.result.top + (c.result.bottom - c.result.top) / 2}));
        EXPECT_TRUE(doc.IsOwnModified()) << "handle " << c.handle;
    }
}

TEST(DrawObj, MoveToTheSamePlaceChangesNothing)
{
    CPlennaProDoc doc;
    CDrawObj obj(CRect{100, 400, 300, 200});
    obj.m_pDocument = &doc;
    obj.m_centre = {1, 1};  // a polygon's added point stands here until the box changes
    obj.MoveTo(obj.m_position, nullptr);
    EXPECT_EQ(obj.m_centre, (CPoint{1, 1}));
    EXPECT_FALSE(doc.IsOwnModified());
    // Handle 5 is the bottom right corner, which already stands at 300,200. A drag that ends where
    // it began must not mark the document either.
    obj.MoveHandleTo(5, {300, 200}, nullptr);
    EXPECT_FALSE(doc.IsOwnModified());
}

TEST(DrawObj, SettersChangeOneThingAndMarkTheDocument)
{
    // The lambdas capture nothing, so they convert to the plain function pointers of the table.
    // Each check reads the field its setter should have changed.
    const struct {
        const char* name;
        void (*set)(CDrawObj&);
        bool (*check)(const CDrawObj&);
    } cases[] = {
        {"line colour", [](CDrawObj& o) { o.SetLineColor(0x0000FF); },
         [](const CDrawObj& o) { return o.m_lineColor == 0x0000FF; }},
        {"fill colour", [](CDrawObj& o) { o.SetFillColor(0x00FF00); },
         [](const CDrawObj& o) { return o.m_fillColor == 0x00FF00; }},
        {"line style", [](CDrawObj& o) { o.SetLineStyle(4, 5); },
         [](const CDrawObj& o) { return o.m_lineStyle == 4 && o.m_lineWidth == 5; }},
        {"fill pattern", [](CDrawObj& o) { o.SetFillPattern(7); },
         [](const CDrawObj& o) { return o.m_fillPattern == 7; }},
    };
    for (const auto& c : cases) {
        CPlennaProDoc doc;
        CDrawObj obj(CRect{0, 10, 10, 0});
        obj.m_pDocument = &doc;
        c.set(obj);
        EXPECT_TRUE(c.check(obj)) << c.name;
        EXPECT_TRUE(doc.IsOwnModified()) << c.name;
        // Without a document nothing is marked and nothing breaks.
        CDrawObj lone(CRect{0, 10, 10, 0});
        c.set(lone);
        EXPECT_TRUE(c.check(lone)) << c.name;
    }
}

TEST(DrawObj, EditingAPlainObjectKeepsItsFlagWord)
{
    CDrawObj obj(CRect{0, 10, 10, 0});
    // An odd mix of bits, unlike the 0x80 of a new object, so a change made by either call would
    // show.
    obj.m_flags = 0x17;
    EXPECT_EQ(obj.OnEditProperties(), 1);
    obj.OnOpen(nullptr);
    EXPECT_EQ(obj.m_flags, 0x17);
}

TEST(DrawObj, CloneCopiesThePenAndBrushAndJoinsTheProgramWideList)
{
    std::unique_ptr<CDrawObj> obj(GoldenObject());
    // Without a document the copy joins no list, so the test owns it and deletes it through the
    // pointer.
    std::unique_ptr<CDrawObj> copy(obj->Clone(nullptr));
    EXPECT_EQ(copy->m_position, obj->m_position);
    EXPECT_EQ(copy->m_lineColor, obj->m_lineColor);
    EXPECT_EQ(copy->m_lineStyle, obj->m_lineStyle);
    EXPECT_EQ(copy->m_lineWidth, obj->m_lineWidth);
    EXPECT_EQ(copy->m_fillColor, obj->m_fillColor);
    EXPECT_EQ(copy->m_fillPattern, obj->m_fillPattern);
    // The copy starts with the flags of a new object, not the source's 0x83; id, texts, group and
    // kind are likewise not carried over.
    EXPECT_EQ(copy->m_flags, 0x80);
    EXPECT_EQ(copy->m_id, 0u);
    EXPECT_EQ(copy->m_infoText, "");
    EXPECT_EQ(copy->m_group, 0);
    EXPECT_EQ(copy->m_name, "");
    EXPECT_EQ(copy->m_kind, kDrawFigure);
    EXPECT_FALSE(theCustomInfoList.Find(copy.get()));

    CPlennaProDoc doc;
    // The modified mark is program-wide and the clone sets it, so the old value is restored at the
    // end for the tests that follow.
    const bool wasModified = theCustomInfoModified;
    CDrawObj* listed = obj->Clone(&doc);
    EXPECT_TRUE(theCustomInfoList.Find(listed));
    EXPECT_TRUE(theCustomInfoModified);
    // The listed copy must leave the list before it is disposed of; otherwise the program-wide
    // list would keep a pointer to a dead object.
    doc.RemoveObject(listed);
    listed->Remove();
    theCustomInfoModified = wasModified;
}

TEST(DrawObj, UnselectedHitAssumesTopAboveBottomWhileIntersectsNormalises)
{
    CDrawObj upright(CRect{100, 400, 300, 200});
    CDrawObj bottomUp(CRect{100, 200, 300, 400});
    const struct {
        CPoint point;
        int hit;
    } cases[] = {
        {{100, 400}, 1}, {{299, 201}, 1}, {{300, 300}, 0}, {{99, 300}, 0}, {{200, 200}, 0}, {{200, 401}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(upright.HitTest(c.point, nullptr, false), c.hit)
            << c.point.x << "," << c.point.y;
    // The plain hit test compares y with top and bottom as they stand. With the top at 200 and the
    // bottom at 400 no y can satisfy both, so even the middle of the box misses.
    EXPECT_EQ(bottomUp.HitTest({200, 300}, nullptr, false), 0);
    EXPECT_TRUE(bottomUp.Intersects(CRect{200, 300, 201, 301}));
    EXPECT_TRUE(upright.Intersects(CRect{201, 301, 200, 300}));
    EXPECT_FALSE(upright.Intersects(CRect{300, 300, 310, 310})) << "touching edges do not intersect";
}

using DrawObjInView = ObjectViewTest;

TEST_F(DrawObjInView, HandleBoxKeepsItsScreenSizeAtEveryLevel)
{
    CDrawObj obj(kArea);
    // Two levels with different scales. A handle box of fixed map size would pass at one of them
    // at most.
    for (int level : {3, 7}) {
        view->SetLevel(level);
        for (int handle = 1; handle <= 8; ++handle) {
            const CPoint p = view->MapToClient(obj.GetHandle(handle));
            // Six pixels square around the handle, within the conversions' rounding.
            const CRect box = view->MapToClientRect(obj.GetHandleRect(handle, view));
            EXPECT_NEAR(box.Width(), 6, 1) << "level " << level << " handle " << handle;
            EXPECT_NEAR(box.Height(), 6, 1) << "level " << level << " handle " << handle;
            EXPECT_LE(std::abs(box.left - (p.x - 3)), 1) << "level " << level << " handle " << handle;
            EXPECT_LE(std::abs(box.top - (p.y - 3)), 1) << "level " << level << " handle " << handle;
            // With the selected flag set, the hit test returns the number of the handle under the
            // point.
            EXPECT_EQ(obj.HitTest(obj.GetHandle(handle), view, true), handle)
                << "level " << level << " handle " << handle;
            // Five pixels off lies beyond the three-pixel half width of the box. For handle 1 that
            // point is still inside the object, yet the answer is 0: in this mode the handles
            // alone count.
            EXPECT_EQ(obj.HitTest(view->ClientToMap({p.x + 5, p.y + 5}), view, true), 0)
                << "level " << level << " handle " << handle;
        }
    }
}

TEST_F(DrawObjInView, TrackerInvertsSevenPixelSquaresOnlyWhenSelected)
{
    CDrawObj obj(kArea);
    view->SetLevel(5);
    for (TrackerState state : {kTrackerNormal, kTrackerSelected, kTrackerActive}) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            CDC dc(image);
            obj.DrawTracker(&dc, state, view);
            // Ends the drawing before the pixels are read; the inner block then destroys the
            // device context while the image is still alive.
            dc.Flush();
        }
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                black += image.pixel(x, y) == 0xFF000000u;
        const bool drawn = state != kTrackerNormal;
        // Eight handles of 7 by 7 pixels make 392. The sum holds only if the squares lie fully
        // inside the image and do not overlap, as pixels inverted twice would be white again.
        EXPECT_EQ(black, drawn ? 8 * 49 : 0) << "state " << state;
        if (!drawn)
            continue;
        // The square reaches three pixels to each side of the handle's pixel, 3 + 1 + 3 = 7, so
        // the fourth pixel out is still white.
        const CPoint p = view->MapToClient(obj.GetHandle(5));
        EXPECT_EQ(image.pixel(p.x - 3, p.y - 3), 0xFF000000u);
        EXPECT_EQ(image.pixel(p.x + 3, p.y + 3), 0xFF000000u);
        EXPECT_EQ(image.pixel(p.x + 4, p.y), 0xFFFFFFFFu);
        EXPECT_EQ(image.pixel(p.x, p.y - 4), 0xFFFFFFFFu);
    }
}

}  // namespace
