// Custom-information icons in a map view: layout, drawing and hit filters,
// moving, and what a double-click opens.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "mapdoc/custominfosearch.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/rectops.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/fontlist.h"
#include "platform/base/clock.h"
#include "platform/draw/dcrecording.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"

namespace {

using namespace maphost;

// Group numbers of the fixture's table: 0 "標準" (all flags, level 1), then these.
enum { kShown = 1, kHidden, kFar, kFixed, kLinked };

// Fixture for icon tests in a real view. The group table, icon library, search result list, font
// list and modified flag are globals, so SetUp fills what the tests rely on and TearDown clears it
// again. Expected pixels are given relative to p, which keeps the tables independent of the view's
// size.
class IconInView : public ObjectViewTest {
protected:
    void SetUp() override
    {
        // The base part runs first because the lines below already use the view.
        ObjectViewTest::SetUp();
        theGroupTable.SetDefaults();
        // The order of these calls gives the groups their numbers, so it must match the enum
        // above. "far" has level 6, beyond the view level 3 set below; "hidden" and "fixed" each
        // lack just one flag.
        theGroupTable.AddGroup("shown", 1, CGroup::kAll);
        theGroupTable.AddGroup("hidden", 1, CGroup::kAll & ~CGroup::kVisible);
        theGroupTable.AddGroup("far", 6, CGroup::kAll);
        theGroupTable.AddGroup("fixed", 1, CGroup::kAll & ~CGroup::kMove);
        theGroupTable.AddGroup("db*", 1, CGroup::kAll);
        // Emptied first so that the red image becomes entry 0, the index that Icon() stores.
        theIconLib.RemoveAll();
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        theIconLib.Add(CIcon::FromImage(red));
        theSearchResultList.RemoveAll();
        theFontList.SetFaces(EnumFontFaces());
        view->m_nLevel = 3;
        // Map y grows upwards, so kGeo.bottom is the smaller value and half the height is added to
        // it. Adding half a span to one edge also avoids summing two large coordinates.
        anchor = CPoint{kGeo.left + (kGeo.right - kGeo.left) / 2, kGeo.bottom + (kGeo.top - kGeo.bottom) / 2};
        p = view->MapToClient(anchor);
    }
    void TearDown() override
    {
        // The list holds bare pointers to icons owned by the test body, which has ended by now, so
        // the entries must go before another test draws.
        theSearchResultList.RemoveAll();
        theIconLib.RemoveAll();
        theGroupTable.SetDefaults();
        theFontList.SetFaces({});
        theCustomInfoModified = false;
    }

    // An icon at the centre whose title extent is cached as 50 by 13.
    std::unique_ptr<CIconObj> Icon(int side = kTitleRight, int group = kShown)
    {
        // A rectangle without extent, so the icon's centre is exactly the anchor.
        auto icon = std::make_unique<CIconObj>(CRect{anchor.x, anchor.y, anchor.x, anchor.y});
        icon->m_group = group;
        icon->m_titleSide = side;
        icon->m_name = "title";
        icon->m_fontFace = CP932("ＭＳ ゴシック");
        icon->m_fontSize = 100;
        icon->m_iconIndex = 0;
        // Takes no argument and works from the icon's own fields, so the index is set before it.
        icon->ResolveIcon();
        // A filled cache spares the layout from measuring the font, which makes the expected
        // pixels fixed. Height 13 gives an icon cell of (13 + 7) / 8 * 8 = 16, so icon and title
        // together are 66 long.
        icon->m_extentCache = CRect{0, 0, 50, 13};
        return icon;
    }

    // Draws onto a white image of its own and hands back what was recorded. The records are
    // returned by value, so they outlive the recording context. Draw also runs the layout, so
    // m_labelRect can be read afterwards.
    std::vector<DrawRecord> DrawnRecords(CIconObj& icon, bool selected)
    {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::white);
        CRecordingDC dc(image);
        icon.Draw(&dc, view, selected);
        dc.Flush();
        return dc.Records();
    }

    // Returns the first record with that call name, or nullptr. The pointer leads into the given
    // vector and is good only until that vector is reassigned or destroyed.
    static const DrawRecord* Find(const std::vector<DrawRecord>& records, const std::string& call)
    {
        for (const DrawRecord& r : records)
            if (r.call == call)
                return &r;
        return nullptr;
    }

    CPoint anchor;
    CPoint p;  // the anchor in client pixels
};

// The label is 66 long with icon and title (16 + 50), 50 with the title alone and 16 with the icon
// alone. To the right it runs from -6 to 60; to the left it is mirrored, from -60 to 6. Top and
// bottom turn the long side upright, so the width becomes 13.
TEST_F(IconInView, LayoutPlacesTheLabelByTitleSideAndFlags)
{
    // cy 13: the icon keeps 16 pixels, the anchor lies 6 inside the corner.
    const struct {
        const char* name;
        int side;
        int showIcon, showTitle;
        const char* title;
        CRect label;  // relative to the anchor
    } cases[] = {
        {"right", kTitleRight, 1, 1, "t", {-6, -6, 60, 7}},
        {"left", kTitleLeft, 1, 1, "t", {-60, -6, 6, 7}},
        {"top", kTitleTop, 1, 1, "t", {-6, -60, 7, 6}},
        {"bottom", kTitleBottom, 1, 1, "t", {-6, -6, 7, 60}},
        {"another side is left", 7, 1, 1, "t", {-60, -6, 6, 7}},
        {"no icon", kTitleRight, 0, 1, "t", {-6, -6, 44, 7}},
        {"no title", kTitleRight, 1, 0, "t", {-6, -6, 10, 7}},
        {"empty title", kTitleLeft, 1, 1, "", {-10, -6, 6, 7}},
        {"neither: an empty box at the anchor", kTitleRight, 0, 0, "t", {-6, -6, -6, 7}},
    };
    QImage image(200, 150, QImage::Format_RGB32);
    CDC dc(image);
    for (const auto& c : cases) {
        auto icon = Icon(c.side);
        icon->m_showIcon = c.showIcon;
        icon->m_showTitle = c.showTitle;
        icon->m_name = c.title;
        const bool drawn = icon->CalcLayout(&dc, view);
        // The table is relative to the anchor, so it is shifted by the anchor's client position
        // before comparing.
        const CRect expected = OffsetRect(c.label, p.x, p.y);
        EXPECT_EQ(icon->m_labelRect, expected) << c.name;
        // The layout also writes the stored map position, derived from the pixel label. The
        // position therefore depends on the view in which the icon was last laid out.
        EXPECT_EQ(icon->m_position, view->ClientToMapRect(expected)) << c.name;
        EXPECT_EQ(drawn, c.showIcon || c.showTitle) << c.name << ": an empty label is not visible";
        EXPECT_EQ(icon->m_extentCache, (CRect{0, 0, 50, 13})) << c.name << ": the cache is used";
    }
}

TEST_F(IconInView, TheDeviceRectIsTheLayoutInTheViewAndAGroupChangeMarksTheList)
{
    auto icon = Icon(kTitleTop);
    EXPECT_EQ(icon->GetDeviceRect(nullptr), icon->m_position) << "without a view: map coordinates";
    const CRect device = icon->GetDeviceRect(view);
    EXPECT_EQ(icon->m_labelRect, OffsetRect(CRect{-6, -60, 7, 6}, p.x, p.y));
    // Compared by way of map coordinates and back, because the device rectangle is made from the
    // stored position and carries the rounding of both conversions.
    EXPECT_EQ(device, view->MapToClientRect(view->ClientToMapRect(icon->m_labelRect)));

    // Cleared right before the call, so that only SetGroup can have set it.
    theCustomInfoModified = false;
    icon->SetGroup(kHidden);
    EXPECT_EQ(icon->m_group, kHidden);
    EXPECT_TRUE(theCustomInfoModified);
}

TEST_F(IconInView, AnEmptyTitleIsMeasuredAsOneKanjiAndPrintingMeasuresAfresh)
{
    QImage image(200, 150, QImage::Format_RGB32);
    CDC dc(image);
    CFont* before = dc.GetCurrentFont();
    // The expected sizes are measured with the same face and size as the icon's, so the test holds
    // for whatever font the machine supplies. The font is put back before the layout runs, which
    // lets the later check compare with the original font.
    CFont* font = theFontList.SelectFont(&dc, CP932("ＭＳ ゴシック"), 100, false);
    ASSERT_NE(font, nullptr);
    const CSize kanji = dc.GetTextExtent(CP932("漢"));
    const CSize title = dc.GetTextExtent("title");
    theFontList.RestoreFont(&dc);

    auto icon = Icon();
    icon->m_name.clear();
    // An empty cache forces a measurement. With no title to measure, the extent of one kanji
    // supplies the height from which the icon cell is computed.
    icon->m_extentCache = CRect{};
    ASSERT_TRUE(icon->CalcLayout(&dc, view));
    EXPECT_EQ(icon->m_extentCache, (CRect{0, 0, kanji.cx, kanji.cy}));
    // Rounds the height up to a multiple of 8: 13 gives 16, and 16 stays 16.
    const int s = (kanji.cy + 7) / 8 * 8;
    EXPECT_EQ(icon->m_labelRect.Width(), s) << "no width for the title";
    EXPECT_EQ(icon->m_labelRect.Height(), kanji.cy);
    EXPECT_EQ(dc.GetCurrentFont(), before) << "the font is restored";

    icon->m_name = "title";
    // A deliberately wrong cache. If printing used it, the width would be 1 + 8 = 9 instead of the
    // measured title plus its icon cell.
    icon->m_extentCache = CRect{0, 0, 1, 1};
    dc.SetPrinting(true);
    ASSERT_TRUE(icon->CalcLayout(&dc, view));
    // Printer measurements must not stay behind, or the next screen layout would take them for its
    // own.
    EXPECT_TRUE(icon->m_extentCache.IsRectEmpty()) << "emptied after a printed layout";
    EXPECT_EQ(icon->m_labelRect.Width(), title.cx + (title.cy + 7) / 8 * 8);
}

TEST_F(IconInView, ALabelOutsideTheContextIsNotDrawnButItsPositionFollows)
{
    auto icon = Icon();
    QImage image(200, 150, QImage::Format_RGB32);
    CRecordingDC dc(image);
    // Leaves only the top left corner of the image paintable, well away from the label around the
    // centre.
    dc.IntersectClipRect(CRect{0, 0, 20, 20});
    EXPECT_FALSE(icon->CalcLayout(&dc, view));
    // The false result speaks only of visibility; the label and the map position are computed all
    // the same, so hit testing does not work with an old place.
    EXPECT_EQ(icon->m_labelRect, (CRect{p.x - 6, p.y - 6, p.x + 60, p.y + 7}));
    EXPECT_EQ(icon->m_position, view->ClientToMapRect(icon->m_labelRect));
    icon->Draw(&dc, view, false);
    EXPECT_TRUE(dc.Records().empty());
}

// The drawn icon is mostly 13 pixels, the text height, inside its 16 pixel cell. To the right the
// title starts at -6 + 13 = 7; to the left the icon ends at the label's edge, 6 - 13 = -7. At the
// top the icon takes the full 16, so it starts at 6 - 16 = -10. Upright titles have their origin
// on the label's right edge, x = 7, since the turned text extends to the left of it.
TEST_F(IconInView, IconAndTitleStandByTheSide)
{
    const struct {
        const char* name;
        int side;
        int showIcon;
        std::vector<int32_t> iconArgs;  // x, y, d, d relative to the anchor
        std::vector<int32_t> titleAt;   // x, y relative to the anchor
        bool vertical;
    } cases[] = {
        {"right", kTitleRight, 1, {-6, -6, 13, 13}, {7, -6}, false},
        {"right without icon", kTitleRight, 0, {}, {-6, -6}, false},
        {"left", kTitleLeft, 1, {-7, -6, 13, 13}, {-60, -6}, false},
        {"top", kTitleTop, 1, {-6, -10, 16, 16}, {7, -60}, true},
        {"bottom", kTitleBottom, 1, {-6, -6, 13, 13}, {7, 7}, true},
        {"bottom without icon", kTitleBottom, 0, {}, {7, -6}, true},
        {"another side draws as left", 9, 1, {-7, -6, 13, 13}, {-60, -6}, false},
    };
    for (const auto& c : cases) {
        auto icon = Icon(c.side);
        icon->m_showIcon = c.showIcon;
        if (!c.showIcon)
            icon->m_extentCache = CRect{0, 0, 50, 13};
        const std::vector<DrawRecord> records = DrawnRecords(*icon, false);
        const DrawRecord* drawnIcon = Find(records, "DrawIconEx");
        const DrawRecord* title = Find(records, "TextOut");
        if (c.iconArgs.empty()) {
            EXPECT_EQ(drawnIcon, nullptr) << c.name;
        } else {
            // Stops here on a missing record, because the next line reads through the pointer.
            ASSERT_NE(drawnIcon, nullptr) << c.name;
            EXPECT_EQ(drawnIcon->args, (std::vector<int32_t>{p.x + c.iconArgs[0], p.y + c.iconArgs[1], c.iconArgs[2],
                                                             c.iconArgs[3]}))
                << c.name;
        }
        ASSERT_NE(title, nullptr) << c.name;
        EXPECT_EQ(title->args, (std::vector<int32_t>{p.x + c.titleAt[0], p.y + c.titleAt[1]})) << c.name;
        EXPECT_EQ(title->text, "title");
        // Escapement counts tenths of a degree, so -900 is a quarter turn clockwise. The @ before
        // the face name selects the font's vertical form, which keeps kanji upright in the turned
        // line.
        EXPECT_EQ(title->fontEscapement, c.vertical ? -900 : 0) << c.name;
        EXPECT_EQ(title->fontFace, c.vertical ? CP932("@ＭＳ ゴシック") : CP932("ＭＳ ゴシック")) << c.name;
        // Sizes are in tenths of a point: 100 * 96 / 720 = 13.3, cut to 13. The minus sign asks
        // for character height rather than cell height.
        EXPECT_EQ(title->fontHeight, -13) << "10 points at 96 dpi";
        EXPECT_EQ(title->bkMode, TRANSPARENT);
        EXPECT_EQ(Find(records, "FillSolidRect"), nullptr) << c.name << ": no background";
    }
    // Without the title flag only the icon is drawn.
    auto icon = Icon();
    icon->m_showTitle = 0;
    const std::vector<DrawRecord> records = DrawnRecords(*icon, false);
    EXPECT_NE(Find(records, "DrawIconEx"), nullptr);
    EXPECT_EQ(Find(records, "TextOut"), nullptr);
}

// Face and size fall back separately. A bad size takes the default 120, which is 120 * 96 / 720 =
// 16 pixels, but keeps its own face; a missing face takes the default face but keeps its own size
// of 100, or 13 pixels.
TEST_F(IconInView, ASizeOfZeroOrAMissingFaceDrawsWithTheDefaultsAndKeepsTheStoredValues)
{
    host.settings.m_newInfo.face = CP932("ＭＳ 明朝");
    host.settings.m_newInfo.size10 = 120;
    const struct {
        const char* name;
        std::string face;
        int size;
        std::string drawnFace;
        int height;
    } cases[] = {
        {"size 0", CP932("ＭＳ ゴシック"), 0, CP932("ＭＳ ゴシック"), -16},
        {"size out of range", CP932("ＭＳ ゴシック"), 0x7FFFFFFF, CP932("ＭＳ ゴシック"), -16},
        {"missing face", "NoSuchFace", 100, CP932("ＭＳ 明朝"), -13},
        {"empty face", "", 100, CP932("ＭＳ 明朝"), -13},
    };
    for (const auto& c : cases) {
        auto icon = Icon();
        icon->m_fontFace = c.face;
        icon->m_fontSize = c.size;
        // The extent belongs to the font, so it has to be measured again for each face and size.
        icon->m_extentCache = CRect{};
        const std::vector<DrawRecord> records = DrawnRecords(*icon, false);
        const DrawRecord* title = Find(records, "TextOut");
        ASSERT_NE(title, nullptr) << c.name;
        EXPECT_EQ(title->fontFace, c.drawnFace) << c.name;
        EXPECT_EQ(title->fontHeight, c.height) << c.name;
        // The fallback is for drawing only. Writing it back into the icon would change the user's
        // data merely by showing it on a machine without that font.
        EXPECT_EQ(icon->m_fontFace, c.face) << c.name;
        EXPECT_EQ(icon->m_fontSize, c.size) << c.name;
    }
}

TEST_F(IconInView, SelectedAndSearchHitBackgrounds)
{
    view->m_bActive = true;
    auto icon = Icon();
    std::vector<DrawRecord> records = DrawnRecords(*icon, true);
    // Valid for all the draws below, since neither the colour nor the search list alters the
    // layout.
    const CRect r = icon->m_labelRect;
    const DrawRecord* fill = Find(records, "FillSolidRect");
    ASSERT_NE(fill, nullptr);
    // The last argument is the colour: white behind the default text colour. White text would
    // vanish on it, hence the grey fill checked further down.
    EXPECT_EQ(fill->args, (std::vector<int32_t>{r.left, r.top, r.right, r.bottom, 0xFFFFFF}));
    ASSERT_NE(Find(records, "DrawEdge"), nullptr);
    EXPECT_EQ(Find(records, "DrawEdge")->args[4], static_cast<int32_t>(EDGE_RAISED));

    icon->m_textColor = RGB(255, 255, 255);
    records = DrawnRecords(*icon, true);
    EXPECT_EQ(Find(records, "FillSolidRect")->args[4], 0x808080) << "white text on mid grey";

    theSearchResultList.AddTail(icon.get());
    records = DrawnRecords(*icon, false);
    // Looked up again, because reassigning the records has made the earlier pointer stale.
    fill = Find(records, "FillSolidRect");
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->args[4], 0xC0C0C0);
    const DrawRecord* frame = Find(records, "Draw3dRect");
    ASSERT_NE(frame, nullptr);
    // Unlike the fill, Draw3dRect takes width and height instead of right and bottom, followed by
    // the top-left and the bottom-right colour.
    EXPECT_EQ(frame->args, (std::vector<int32_t>{r.left, r.top, r.Width(), r.Height(), 0xFFFFFF, 0x808080}));

    // While the view drags the selection: only the last label inverted.
    view->SetCapture();
    records = DrawnRecords(*icon, true);
    // Released before the assertions, because a failing ASSERT leaves the function and the capture
    // would stay with the view.
    CWnd::ReleaseCapture();
    // The icon is still a search hit here, yet neither its background nor its title is drawn.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].call, "InvertRect");
    EXPECT_EQ(records[0].args, (std::vector<int32_t>{r.left, r.top, r.right, r.bottom}));
}

// A group one level above the view still shows: level 6 at view level 5, but not at 4. Being
// selected lifts the level limit but not a missing visible flag. A search hit does the reverse: it
// draws a hidden group, though without making it clickable, and stays bound by the level.
TEST_F(IconInView, DrawAndHitFiltersByGroupLevelAndSearch)
{
    enum Search { kNone, kHolds, kOther };
    const struct {
        const char* name;
        int group;
        int level;
        bool selected;
        Search search;
        bool drawn;
        bool hit;
    } cases[] = {
        {"shown", kShown, 3, false, kNone, true, true},
        {"hidden group", kHidden, 3, false, kNone, false, false},
        {"hidden and selected", kHidden, 3, true, kNone, false, false},
        {"level 6 at view level 4", kFar, 4, false, kNone, false, false},
        {"level 6 at view level 5", kFar, 5, false, kNone, true, true},
        {"level 6 selected at level 4", kFar, 4, true, kNone, true, true},
        {"search hit of a hidden group", kHidden, 3, false, kHolds, true, false},
        {"search hit", kShown, 3, false, kHolds, true, true},
        {"not among the search hits", kShown, 3, false, kOther, false, false},
        {"search hit beyond its level", kFar, 3, false, kHolds, false, false},
    };
    // Stands for some other search hit. It only makes the list non-empty without containing the
    // tested icon, which turns the filter against that icon.
    CIconObj other;
    for (const auto& c : cases) {
        auto icon = Icon(kTitleRight, c.group);
        view->m_nLevel = c.level;
        // The list may still name the icon of the previous round, which no longer exists.
        theSearchResultList.RemoveAll();
        if (c.search == kHolds)
            theSearchResultList.AddTail(icon.get());
        if (c.search == kOther)
            theSearchResultList.AddTail(&other);
        EXPECT_EQ(Find(DrawnRecords(*icon, c.selected), "TextOut") != nullptr, c.drawn) << c.name;
        // Laid out now: the position is the label in map coordinates.
        QImage image(200, 150, QImage::Format_RGB32);
        CDC dc(image);
        // Needed for the cases that are not drawn as well, so that every hit test meets a current
        // position and a miss is due to the filter alone.
        icon->CalcLayout(&dc, view);
        // 20 pixels to the right of the anchor lies within the title, as the label reaches from -6
        // to 60.
        const CPoint inside = view->ClientToMap(CPoint{p.x + 20, p.y});
        const CPoint corner = icon->GetHandle(1);
        // A selected icon is probed at one of its handles, an unselected one inside its label.
        const int hit = icon->HitTest(c.selected ? corner : inside, view, c.selected);
        EXPECT_EQ(hit != 0, c.hit) << c.name;
        if (!c.selected) {
            // The group flag and the search filter still count for the rubber band. Only the level
            // is left out, so both "far" cases tested beyond their level are caught although a
            // click misses them.
            EXPECT_EQ(icon->Intersects(CRect{inside.x, inside.y, inside.x + 1, inside.y + 1}),
                      c.hit || c.group == kFar)
                << c.name << ": rubber-band selection ignores the level";
        }
    }
    theSearchResultList.RemoveAll();
}

// Records what the database notice and the assessment hooks were given.
class RecordingHost : public CMapDocHost {
public:
    bool NotifyDatabase(std::string_view action, CPoint anchor, const std::string& title, const CPoint* second) override
    {
        // A missing second point is stored as (-1, -1), so tests can tell an open notice from a
        // move, which brings two points. The action and title are copied, as the arguments may end
        // with the call.
        notices.push_back({std::string(action), anchor, title, second ? *second : CPoint{-1, -1}});
        return sent;
    }
    bool OpenAntennaAssessment(CIconObj*, bool transmitter) override
    {
        assessments.push_back(transmitter);
        // False lets the icon go on to its related file after the assessment was asked.
        return false;
    }
    struct Notice {
        std::string action;
        CPoint anchor;
        std::string title;
        CPoint second;
    };
    std::vector<Notice> notices;
    std::vector<bool> assessments;
    // The answer given to the icon: true means the database took the notice, and opening then
    // stops there.
    bool sent = false;
};

TEST_F(IconInView, MovingNeedsTheMoveFlagAndCarriesTheAnchor)
{
    RecordingHost recording;
    SetMapDocHost(&recording);
    auto fixed = Icon(kTitleRight, kFixed);
    const CRect before = fixed->m_position;
    // Without the move flag the call must leave everything alone: position, centre and the
    // modified mark.
    fixed->MoveTo(OffsetRect(before, 500, 500), view);
    EXPECT_EQ(fixed->m_position, before);
    EXPECT_EQ(fixed->m_centre, anchor);
    EXPECT_FALSE(theCustomInfoModified);

    auto icon = Icon(kTitleRight, kLinked);
    // Set by hand to round offsets, with top above bottom as map coordinates require. Its
    // left-bottom corner is 10 units left of and below the anchor.
    icon->m_position = CRect{anchor.x - 10, anchor.y + 90, anchor.x + 90, anchor.y - 10};
    // The corner goes from (-10, -10) to (1000, -2000) relative to the anchor, a shift of (1010,
    // -1990), and the centre is carried by the same amount.
    icon->MoveHandleTo(3, CPoint{anchor.x + 1000, anchor.y - 2000}, view);
    EXPECT_EQ(icon->m_centre, (CPoint{anchor.x + 1010, anchor.y - 1990}))
        << "any handle moves the whole icon, left-bottom onto the point";
    // The redraw laid it out at its new place.
    const CPoint q = view->MapToClient(icon->m_centre);
    EXPECT_EQ(icon->m_labelRect, (CRect{q.x - 6, q.y - 6, q.x + 60, q.y + 7}));
    EXPECT_EQ(icon->m_position, view->ClientToMapRect(icon->m_labelRect));
    EXPECT_TRUE(theCustomInfoModified);
    ASSERT_EQ(recording.notices.size(), 1u) << "a group ending in * tells the database";
    EXPECT_EQ(recording.notices[0].action, "KEEP");
    EXPECT_EQ(recording.notices[0].anchor, icon->m_centre);
    EXPECT_EQ(recording.notices[0].title, "title");
    // The second point is the place before the move, so the database can find the entry it has to
    // change.
    EXPECT_EQ(recording.notices[0].second, anchor);
    // The host pointer is global, so it goes back to the fixture's settings before the local
    // recorder ends.
    SetMapDocHost(&host.settings);
}

// An icon whose property sheet is cancelled.
class CancelledIcon : public CIconObj {
public:
    using CIconObj::CIconObj;
    int OnEditProperties() override
    {
        ++sheets;
        return 2;
    }
    // Shared by all instances, so a test resets it first. It can still be read when the icon
    // itself is gone.
    static inline int sheets = 0;
};

// Files are judged by content and mode as well as by name: run.txt has neither the executable bit
// nor a telling extension and is refused for its first bytes. Windows names are refused by
// extension, in any case and even with a trailing dot. Only an address gets a second try in the
// browser; a document that fails to open is left at one request.
TEST_F(IconInView, ARelatedFileGoesToTheDesktopAsOneArgumentAndProgramsAreRefused)
{
    namespace fs = std::filesystem;
    const std::string folder = host.root.File("files");
    fs::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& bytes, bool executable) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(WriteFileAtomic(path, bytes));
        // The mode is set explicitly, so the result does not depend on the umask of the machine.
        chmod(path.c_str(), executable ? 0755 : 0644);
        return path;
    };
    // Hides the fixture's doc within this test. The spaces and the semicolon would split the name
    // if it ever passed through a shell; it must arrive as one target.
    const std::string doc = write("a b;rm -rf ~.txt", "text", false);
    const struct {
        const char* name;
        std::string related;  // CP932
        bool refused;
        std::vector<DesktopOpenRequest> opens;
        bool firstFails;
    } cases[] = {
        {"a document with shell characters", Utf8ToCp932(doc), false, {{doc, false, false}}, false},
        {"a missing document is not looked for in a browser", Utf8ToCp932(folder + "/none.pdf"), false,
         {{folder + "/none.pdf", false, false}}, true},
        {"executable bit", Utf8ToCp932(write("tool", "\x7F" "ELF", true)), true, {}, false},
        {"script", Utf8ToCp932(write("run.txt", "#!/bin/sh\n", false)), true, {}, false},
        {"desktop entry", Utf8ToCp932(write("x.desktop", "[Desktop Entry]", false)), true, {}, false},
        {"Windows program", "C:\\Tools\\SETUP.EXE", true, {}, false},
        {"Windows script with a trailing dot", "C:\\a.vbs.", true, {}, false},
        {"shortcut", "\\\\server\\share\\x.LNK", true, {}, false},
        {"address", "https://example.com/a?b=1&c", false, {{"https://example.com/a?b=1&c", true, false}}, false},
        {"address, desktop fails: the browser", "HTTP://example.com/", false,
         {{"HTTP://example.com/", true, false}, {"HTTP://example.com/", true, true}}, true},
    };
    for (const auto& c : cases) {
        host.ui.desktopOpens.clear();
        host.ui.messages.clear();
        // Only the first request is answered with failure, so a browser request that follows can
        // succeed.
        if (c.firstFails)
            host.ui.AnswerDesktopOpen(false);
        auto icon = Icon();
        icon->m_flags |= 0x01;
        icon->m_relatedFile = c.related;
        icon->OnOpen(view);
        // Equal sizes are required before the loop below indexes both vectors.
        ASSERT_EQ(host.ui.desktopOpens.size(), c.opens.size()) << c.name;
        for (size_t i = 0; i < c.opens.size(); ++i) {
            EXPECT_EQ(host.ui.desktopOpens[i].target, c.opens[i].target) << c.name;
            EXPECT_EQ(host.ui.desktopOpens[i].address, c.opens[i].address) << c.name;
            EXPECT_EQ(host.ui.desktopOpens[i].inBrowser, c.opens[i].inBrowser) << c.name;
        }
        ASSERT_EQ(host.ui.messages.size(), c.refused ? 1u : 0u) << c.name;
        if (c.refused) {
            EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
            // The message must name the refused file in the icon's own CP932 bytes, so the user
            // sees which one it was.
            EXPECT_NE(host.ui.messages[0].text.find(c.related), std::string::npos) << c.name;
        }
    }
    // Without flag 0x01 nothing is opened (the property sheet instead).
    host.ui.desktopOpens.clear();
    CancelledIcon::sheets = 0;
    CancelledIcon icon(CRect{anchor.x, anchor.y, anchor.x, anchor.y});
    icon.m_relatedFile = Utf8ToCp932(doc);
    icon.OnOpen(view);
    EXPECT_TRUE(host.ui.desktopOpens.empty());
    EXPECT_EQ(CancelledIcon::sheets, 1);
}

// The limit is inclusive: 500 ms after placing still drops the icon, 501 ms keeps it. An icon that
// the tool did not place is kept even at 0 ms, so cancelling the sheet of an existing icon cannot
// delete it.
TEST_F(IconInView, OnlyTheIconToolsNewIconIsDroppedWhenItsSheetIsCancelledAtOnce)
{
    ManualClock clock(0, 10000);
    // Puts the manual clock in force for this test, so the 1 ms difference between the cases is
    // exact and no real waiting is needed.
    ScopedClock scope(clock);
    const struct {
        const char* name;
        bool justPlaced;
        int laterMs;
        bool dropped;
    } cases[] = {
        {"placed by the tool, cancelled at once", true, 500, true},
        {"placed by the tool, cancelled later", true, 501, false},
        {"loaded, pasted, imported or cloned", false, 0, false},
    };
    ASSERT_TRUE(view->OnCommand(ID_MODE_INFO)) << "icons count as selected in the information mode";
    for (const auto& c : cases) {
        // Allocated bare because the document takes the icon over, and a dropped icon is disposed
        // of during OnOpen.
        auto* icon = new CancelledIcon(CRect{anchor.x, anchor.y, anchor.x, anchor.y});
        icon->m_bJustPlaced = c.justPlaced;
        doc->AddObject(icon);
        view->m_selection.AddTail(icon);
        clock.Advance(c.laterMs);
        icon->OnOpen(view);
        // From here on the pointer may lead to a deleted icon. It is only compared with list
        // entries and not followed unless the icon was kept.
        EXPECT_EQ(theCustomInfoList.Find(icon) == nullptr, c.dropped) << c.name;
        EXPECT_EQ(view->IsSelected(icon), !c.dropped) << c.name;
        if (!c.dropped) {
            // A second double-click never drops it.
            icon->OnOpen(view);
            EXPECT_NE(theCustomInfoList.Find(icon), nullptr) << c.name;
            // Selection and document let go of the icon before Remove(), so neither is left
            // pointing at it.
            view->m_selection.RemoveObject(icon);
            doc->RemoveObject(icon);
            icon->Remove();
        }
    }
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
}

TEST_F(IconInView, LinkedAndAssessmentGroupsAreAskedFirst)
{
    RecordingHost recording;
    SetMapDocHost(&recording);
    theGroupTable.AddGroup(CP932("!送信所"), 1, CGroup::kAll);
    // The table keeps one entry behind the added groups, so the newest group is at count - 2, not
    // count - 1.
    const int transmitter = theGroupTable.GetCount() - 2;
    auto icon = Icon(kTitleRight, kLinked);
    icon->m_flags |= 0x01;
    icon->m_relatedFile = "https://example.com/";
    // A notice that was sent ends the opening, although the icon also has a related file and the
    // flag to open it.
    recording.sent = true;
    icon->OnOpen(view);
    ASSERT_EQ(recording.notices.size(), 1u);
    EXPECT_EQ(recording.notices[0].action, "OPEN");
    EXPECT_EQ(recording.notices[0].second, (CPoint{-1, -1}));
    EXPECT_TRUE(host.ui.desktopOpens.empty()) << "the notice was sent: nothing else";

    recording.sent = false;
    icon->OnOpen(view);
    EXPECT_EQ(host.ui.desktopOpens.size(), 1u) << "not sent: the related file";

    // Set directly instead of through SetGroup; the same icon now belongs to the assessment group
    // and no longer to the one ending in *.
    icon->m_group = transmitter;
    icon->OnOpen(view);
    EXPECT_EQ(recording.assessments, std::vector<bool>{true});
    EXPECT_EQ(host.ui.desktopOpens.size(), 2u) << "then the related file as well";
    SetMapDocHost(&host.settings);
}

}  // namespace

namespace {

TEST_F(IconInView, ASearchResultFiltersWhatTheMapDrawsAndHits)
{
    auto hit = Icon(kTitleRight, kShown);
    hit->m_name = "tower";
    auto miss = Icon(kTitleRight, kShown);
    miss->m_name = "castle";
    // Many other hits before them: each icon's question stays a lookup.
    std::vector<std::unique_ptr<CIconObj>> others(20000);
    CObjectList objects;
    for (auto& o : others) {
        o = std::make_unique<CIconObj>();
        // The count grows with each added icon, so the titles run from "tower 0" upwards and all
        // contain the search word.
        o->m_name = "tower " + std::to_string(objects.GetCount());
        objects.AddTail(o.get());
    }
    objects.AddTail(hit.get());
    objects.AddTail(miss.get());
    CustomInfoSearch search;
    search.title = "tower";
    RunCustomInfoSearch(search, objects, theSearchResultList);
    // The 20000 numbered icons and "tower"; "castle" does not match.
    ASSERT_EQ(theSearchResultList.GetCount(), 20001);

    auto drawnAndHit = [this](CIconObj& icon) {
        const bool drawn = Find(DrawnRecords(icon, false), "TextOut") != nullptr;
        const CPoint inside = view->ClientToMap(CPoint{p.x + 20, p.y});
        return std::pair{drawn, icon.HitTest(inside, view, false) != 0};
    };
    EXPECT_EQ(drawnAndHit(*hit), (std::pair{true, true}));
    EXPECT_EQ(drawnAndHit(*miss), (std::pair{false, false}));
    // The hit goes: nothing is left to draw of it, the filter stays on.
    EXPECT_TRUE(theSearchResultList.RemoveObject(hit.get()));
    // 20000 hits remain, so the list is not empty and the removed icon is now treated like any
    // other non-hit.
    EXPECT_EQ(drawnAndHit(*hit), (std::pair{false, false}));
    // A search that finds nothing switches the filter off.
    search.title = "nothing";
    RunCustomInfoSearch(search, objects, theSearchResultList);
    // An empty list means no filter, so even the icon that never matched is back. It also leaves
    // no pointers to the local icons behind.
    EXPECT_EQ(drawnAndHit(*miss), (std::pair{true, true}));
}

}  // namespace
