// The map views' hooks for markers and moving objects as the application
// fills them: what a view paints, the search marker cleared by a level
// change, the markup marker that Home centres on.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "mapdoc/markericons.h"
#include "mapdoc/movingobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "platform/draw/dcrecording.h"
#include "platform/framework/document.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the application with one map document and works on that document's first view. The search
// marker, the markup marker and the moving objects are globals shared by the application and the
// tests, so what a test puts there is visible to the view without being passed to it.
class MarkerHooksTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        CopySampleMaps();
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(app.Documents().size(), 1u);
        view = dynamic_cast<CPlennaProView*>(app.Documents().front()->Views().at(0));
        ASSERT_NE(view, nullptr);
        // A fixed level to start from, so that the later step to 6 is a real change.
        view->SetLevel(5);
    }
    void TearDown() override
    {
        // The globals outlive the fixture, so they are emptied even when the start failed.
        // Otherwise the next test would draw this one's markers.
        ClearMarker(theSearchMarker);
        ClearMarker(theMarkupMarker);
        theMovingObjects.live.clear();
        theMovingObjects.shown = 0;
        if (app.m_pMainWnd)
            Close(app);
    }
    // Degrees to map coordinates.
    static CPoint Map(double lon, double lat)
    {
        // A degree is 360000 units, so a unit is a hundredth of a second of arc. A latitude of
        // 43.06 becomes about 15501600; the cast drops any fraction.
        return {static_cast<int>(lon * 360000), static_cast<int>(lat * 360000)};
    }
    std::vector<CPoint> IconsDrawn()
    {
        // Calls the drawing hook on a context that records calls instead of painting. The clip box
        // is far larger than the window, so clipping gives no reason to leave an icon out.
        CRecordingDC dc;
        dc.SetClipBox(CRect{-100000, -100000, 100000, 100000});
        app.m_host.DrawMovingObjects(&dc, view);
        std::vector<CPoint> at;
        // The recorded position is the icon's top left corner. Adding 16 each way gives the marked
        // point, so an icon drawn at (84, 84) marks (100, 100). The points keep the order of
        // drawing.
        for (const DrawRecord& r : dc.Records())
            if (r.call == "DrawIconEx")
                at.push_back({r.args[0] + 16, r.args[1] + 16});
        return at;
    }
    CPoint ClientCenter() const
    {
        CRect client;
        view->GetClientRect(&client);
        return {client.Width() / 2, client.Height() / 2};
    }

    CPlennaSystemApp app;
    CPlennaProView* view = nullptr;
};

TEST_F(MarkerHooksTest, ViewsDrawBothMarkersAndTheLiveObjectsWhenTracksAreShown)
{
    const CPoint centre = view->GetCenterGeoPoint();
    const CPoint east{centre.x + 3000, centre.y};
    theSearchMarker.SetPosition(nullptr, MarkerIcon(kIconSearchMarker), centre.x, centre.y);
    theMovingObjects.live.push_back(std::make_unique<CMarker>());
    theMovingObjects.live[0]->SetPosition(nullptr, MarkerIcon(kIconDefaultFix), east.x, east.y);
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);

    // The comparison includes the order: the search marker first, then the live object. Turning
    // m_bShowPlot off removes only the live object.
    frame->m_bShowPlot = 1;
    EXPECT_EQ(IconsDrawn(), (std::vector<CPoint>{view->MapToClient(centre), view->MapToClient(east)}));
    frame->m_bShowPlot = 0;
    EXPECT_EQ(IconsDrawn(), (std::vector<CPoint>{view->MapToClient(centre)}));

    // A paint of the window shows the search marker's red triangle.
    CRect client;
    view->GetClientRect(&client);
    QImage image(client.Width(), client.Height(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        CDC dc(image);
        dc.SetClipBox(client);
        view->OnDraw(&dc);
        // Drawing still held back has to reach the image before its pixels are read.
        dc.Flush();
    }
    const CPoint p = view->MapToClient(centre);
    // The image was filled with black, so this red can only come from the paint. The pixel lies 6
    // above the marked point, inside the triangle.
    EXPECT_EQ(image.pixel(p.x, p.y - 6), qRgb(230, 0, 0));
}

TEST_F(MarkerHooksTest, ALevelChangeClearsTheSearchMarker)
{
    const CPoint centre = view->GetCenterGeoPoint();
    theSearchMarker.m_name = "found";
    const std::string label = "found";
    theSearchMarker.SetPosition(&label, MarkerIcon(kIconSearchMarker), centre.x, centre.y);
    theMarkupMarker.SetPosition(nullptr, MarkerIcon(kIconMarkupMarker), centre.x, centre.y);
    // Both markers stand on the same point, so the count is needed to show that two icons are
    // drawn before the level changes.
    ASSERT_EQ(IconsDrawn().size(), 2u);
    view->SetLevel(6);
    // Clearing resets the icon, both texts and the position, not just the icon that makes the
    // marker visible.
    EXPECT_EQ(theSearchMarker.m_hIcon, nullptr);
    EXPECT_EQ(theSearchMarker.m_label, "");
    EXPECT_EQ(theSearchMarker.m_name, "");
    EXPECT_EQ(theSearchMarker.m_x, 0);
    EXPECT_EQ(theSearchMarker.m_y, 0);
    EXPECT_EQ(IconsDrawn(), (std::vector<CPoint>{view->MapToClient(centre)})) << "the markup marker stays";
}

TEST_F(MarkerHooksTest, HomeCentresOnTheMarkupMarkerWhenItIsSet)
{
    const CPoint before = view->m_ptCenter;
    CPoint mark;
    EXPECT_FALSE(app.m_host.GetMarkupMarker(&mark));
    // The command counts as handled even without a marker, although the view stays where it is.
    EXPECT_TRUE(view->OnCommand(ID_MOVE_TO_MARK));
    EXPECT_EQ(view->m_ptCenter, before) << "no marker, nothing moves";

    // Sapporo, far from the centre of Japan.
    const CPoint sapporo = Map(141.35, 43.06);
    theMarkupMarker.SetPosition(nullptr, MarkerIcon(kIconMarkupMarker), sapporo.x, sapporo.y);
    ASSERT_TRUE(app.m_host.GetMarkupMarker(&mark));
    EXPECT_EQ(mark, sapporo);
    EXPECT_TRUE(view->OnCommand(ID_MOVE_TO_MARK));
    const CPoint now = view->MapToClient(sapporo);
    const CPoint cc = ClientCenter();
    // Converting between map coordinates and pixels rounds, so one pixel of difference is allowed
    // each way.
    EXPECT_LE(std::abs(now.x - cc.x), 1);
    EXPECT_LE(std::abs(now.y - cc.y), 1);
    app.m_host.InvalidateMarkers(view);
}

}  // namespace
