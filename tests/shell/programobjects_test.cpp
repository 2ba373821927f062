// The program-wide map objects "Custom/global.dat": loaded at start, drawn
// in the map windows by group and level, written back at exit; a damaged
// file is set aside and reported, "Custom.dat" read only when there is none.
#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "platform/base/files.h"
#include "platform/draw/dcrecording.h"
#include "platform/text/cp932.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"
#include "tests/support/picturewriters.h"
#include "tests/support/testbytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCx = 139 * 360000 + 180000;  // the middle of the test map
constexpr int kCy = 35 * 360000 + 180000;

// "GroupDef.dat": group 0 "標準" (level 1) and group 1 "far" (level 5), all flags.
const std::string kGroups = Le(0, 4) + Le(3, 2) + Str(CP932("全て表示")) + Str(CP932("標準")) + Str("far") + Le(3, 2) +
                            Le(0x0001, 2) + Le(0x0001, 2) + Le(0x0005, 2);

std::string Position(int l, int t, int r, int b) { return Le(l, 4) + Le(t, 4) + Le(r, 4) + Le(b, 4); }

// A figure's base record: id 0, no text, pen blue style 0 width 1, brush green pattern 0.
std::string Base(const std::string& position, uint16_t flags)
{
    return position + Le(flags, 2) + Le(0, 4) + Str("") + Le(0xFF0000, 4) + Le(0, 2) + Le(1, 2) + Le(0x00FF00, 4) +
           Le(0, 2);
}

const std::string kRectPos = Position(kCx - 60000, kCy + 40000, kCx - 20000, kCy + 10000);
const std::string kEllipsePos = Position(kCx + 20000, kCy + 40000, kCx + 60000, kCy + 10000);
const std::string kLinePos = Position(kCx - 60000, kCy - 40000, kCx + 60000, kCy - 20000);

// The object-list form: four objects, the last three of them after the
// class record of the first by reference (class 1; the objects 2, 3, 4,
// then the icon's class 5 and the icon 6).
// A rectangle without group and name, first of its class (class 1, object 2).
const std::string kRectObject =
    Le(0xFFFF, 2) + Le(0, 2) + Le(9, 2) + "CDrawRect" + Base(kRectPos, 0x03) + Le(0, 2) + Le(16, 4) + Le(16, 4);

std::string Point(int x, int y) { return Le(x, 4) + Le(y, 4); }

// The object-list form: six objects; the ellipse and the line name their
// class by reference (class 1; objects 3 and 4), the icon brings its own
// (class 5, object 6), so does the polygon (class 7, object 8); the route
// names the class of the polygon (object 9).
const std::string kGlobal =
    Le(6, 2) + kRectObject +
    // An ellipse of the group "far", named "e".
    Le(0x8001, 2) + Base(kEllipsePos, 0x83) + Le(1, 4) + Str("e") + Le(2, 2) + Le(16, 4) + Le(16, 4) +
    // A line.
    Le(0x8001, 2) + Base(kLinePos, 0x01) + Le(3, 2) + Le(16, 4) + Le(16, 4) +
    // An icon of the group "far" at the middle: icon 0, title "title".
    Le(0xFFFF, 2) + Le(0, 2) + Le(8, 2) + "CIconObj" + Base(Position(kCx, kCy + 100, kCx + 100, kCy), 0x81) +
    Le(kCx, 4) + Le(kCy, 4) + Le(0, 4) + Le(0, 4) + Le(0, 4) + Le(1, 4) + Le(1, 2) + Le(1, 2) + Le(0, 2) +
    Le(0, 2) + Le(0, 4) + Le(15, 4) + Str(CP932("ＭＳ ゴシック")) + Le(120, 4) + Str("title") + Le(5, 2) + Le(1, 2) +
    Str("") + Le(1, 2) + Str("") + Le(2, 2) + Str("") + Le(3, 2) + Str("") +
    // A triangle without group and name: kind 0, 3 points, room for 10.
    Le(0xFFFF, 2) + Le(0, 2) + Le(9, 2) + "CDrawPoly" +
    Base(Position(kCx - 50000, kCy + 5000, kCx - 30000, kCy - 10000), 0x03) + Le(0, 2) + Le(3, 2) + Le(10, 2) +
    Point(kCx - 50000, kCy - 10000) + Point(kCx - 30000, kCy - 10000) + Point(kCx - 40000, kCy + 5000) +
    // A route of the group "far" named "r": kind 2, 2 points, then 0 and 45 km/h.
    Le(0x8007, 2) + Base(Position(kCx + 30000, kCy + 5000, kCx + 50000, kCy - 10000), 0x85) + Le(1, 4) + Str("r") +
    Le(2, 2) + Le(2, 2) + Le(2, 2) + Point(kCx + 30000, kCy - 10000) + Point(kCx + 50000, kCy + 5000) + Le(0, 4) +
    Le(450, 4);

class ProgramObjectsTest : public ProgramFolderTest {
protected:
    // A raster map document of the test's own under "map".
    std::string WriteMapDocument()
    {
        BmpPicture picture;
        picture.width = 64;
        picture.height = 48;
        picture.pixel = LopsidedColor;
        const std::string bmp = program.File("map/a.bmp");
        EXPECT_TRUE(WriteFileAtomic(bmp, WriteBmp(picture)));
        const std::string path = program.File("map/a.rxf");
        CPlennaProDoc doc;
        EXPECT_TRUE(doc.m_geoInfo.SetFile(bmp));
        doc.m_geoInfo.m_strPath = bmp;
        doc.m_geoInfo.m_rectGeo = CRect{139 * 360000, 36 * 360000, 140 * 360000, 35 * 360000};
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    std::string Read(const std::string& relative)
    {
        std::string bytes;
        ReadWholeFile(program.File(relative), &bytes);
        return bytes;
    }
};

std::vector<std::string> ObjectCalls(const CRecordingDC& dc)
{
    std::vector<std::string> calls;
    for (const DrawRecord& r : dc.Records())
        if (r.call == "Rectangle" || r.call == "Ellipse" || r.call == "LineTo" || r.call == "DrawIconEx" ||
            r.call == "Polygon" || r.call == "Polyline" ||
            (r.call == "TextOut" && r.text == "title"))
            calls.push_back(r.call);
    return calls;
}

TEST_F(ProgramObjectsTest, HandBuiltObjectsLoadDrawByLevelAndAreWrittenBackByteForByte)
{
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/GroupDef.dat"), kGroups));
    ASSERT_TRUE(WriteFileAtomic(program.File("Custom/global.dat"), kGlobal));
    const std::string map = WriteMapDocument();
    {
        CPlennaSystemApp app;
        app.SetCommandLine({map});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(theCustomInfoList.GetCount(), 6);
        auto at = [](int i) { return static_cast<CDrawObj*>(theCustomInfoList.GetAt(theCustomInfoList.FindIndex(i))); };
        EXPECT_EQ(dynamic_cast<CDrawRect*>(at(0))->m_shape, kShapeRectangle);
        EXPECT_EQ(dynamic_cast<CDrawRect*>(at(1))->m_shape, kShapeEllipse);
        EXPECT_EQ(at(1)->m_name, "e");
        EXPECT_EQ(dynamic_cast<CDrawRect*>(at(2))->m_shape, kShapeLine);
        auto* icon = dynamic_cast<CIconObj*>(at(3));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->m_centre, (CPoint{kCx, kCy}));
        EXPECT_FALSE(icon->m_hIcon.IsNull()) << "resolved in the library loaded before";
        auto* triangle = dynamic_cast<CDrawPoly*>(at(4));
        ASSERT_NE(triangle, nullptr);
        EXPECT_EQ(triangle->m_count, 3);
        auto* route = dynamic_cast<CDrawPoly*>(at(5));
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->m_polyKind, kPolyRoute);
        EXPECT_EQ(route->m_speedX10, 450);
        EXPECT_FALSE(theCustomInfoModified);

        auto* doc = dynamic_cast<CPlennaProDoc*>(app.Documents().at(0));
        ASSERT_NE(doc, nullptr);
        auto* view = dynamic_cast<CPlennaProView*>(doc->Views().at(0));
        ASSERT_NE(view, nullptr);
        view->Widget()->setFixedSize(300, 200);
        QApplication::processEvents();
        const struct {
            int level;
            std::vector<std::string> calls;
        } levels[] = {
            {2, {"Rectangle", "LineTo", "Polygon"}},  // the group "far" (level 5) waits for level 4
            // The route: its line, the circle at its start, the dot at its end.
            {4, {"Rectangle", "Ellipse", "LineTo", "DrawIconEx", "TextOut", "Polygon", "Polyline", "Ellipse", "Ellipse"}},
        };
        for (const auto& l : levels) {
            view->SetLevel(l.level);
            view->ClampCenter();
            QImage image(300, 200, QImage::Format_RGB32);
            CRecordingDC dc(image);
            doc->DrawObjects(&dc, view);
            dc.Flush();
            EXPECT_EQ(ObjectCalls(dc), l.calls) << "level " << l.level;
            const CRect rect = view->MapToClientRect(at(0)->m_position);
            for (const DrawRecord& r : dc.Records()) {
                if (r.call == "Rectangle") {
                    EXPECT_EQ(r.args, (std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}));
                }
            }
            // The painted window shows them: it differs from one painted
            // without the program-wide objects.
            auto paint = [&] {
                QImage painted(300, 200, QImage::Format_RGB32);
                painted.fill(Qt::magenta);
                CDC paintDc(painted);
                view->OnDraw(&paintDc);
                paintDc.Flush();
                return painted;
            };
            const QImage with = paint();
            doc->m_bShowCustomInfo = 0;
            const QImage without = paint();
            doc->m_bShowCustomInfo = 1;
            EXPECT_NE(with, without) << "level " << l.level;
        }
        Close(app);
    }
    // Unchanged: not written.
    EXPECT_EQ(Read("Custom/global.dat"), kGlobal);
    EXPECT_TRUE(ui.messages.empty());

    // Changed (as by any edit): written again, byte for byte as read.
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(theCustomInfoList.GetCount(), 6);
        theCustomInfoModified = true;
        Close(app);
    }
    EXPECT_EQ(Read("Custom/global.dat"), kGlobal);
    EXPECT_TRUE(theCustomInfoList.IsEmpty()) << "the objects are freed at exit";
}

TEST_F(ProgramObjectsTest, ADamagedFileIsSetAsideAndReportedAndTheOlderSetIsNotTaken)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut short", kGlobal.substr(0, kGlobal.size() - 3)},
        // The second element refers back to the rectangle (object 2).
        {"an object twice", Le(2, 2) + kRectObject + Le(2, 2)},
        {"not a map object", Le(1, 2) + Le(0xFFFF, 2) + Le(0, 2) + Le(6, 2) + "CGroup" + Le(0, 4) + Le(0, 2) + Le(0, 2)},
        {"an unknown class", Le(1, 2) + Le(0xFFFF, 2) + Le(0, 2) + Le(5, 2) + "CNone"},
    };
    for (const auto& c : cases) {
        fs::remove_all(program.File("Custom"));
        fs::create_directories(program.File("Custom"));
        ui.messages.clear();
        ASSERT_TRUE(WriteFileAtomic(program.File("Custom/global.dat"), c.bytes));
        ASSERT_TRUE(WriteFileAtomic(program.File("Custom/Custom.dat"), kGlobal));
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(theCustomInfoList.IsEmpty()) << c.name;
        EXPECT_FALSE(fs::exists(program.File("Custom/global.dat"))) << c.name;
        EXPECT_EQ(Read("Custom/global.dat.bad"), c.bytes) << c.name;
        ASSERT_EQ(ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
        const std::string text = Cp932ToUtf8(ui.messages[0].text);
        EXPECT_NE(text.find(program.File("Custom/global.dat.bad")), std::string::npos) << text;
        Close(app);
        EXPECT_FALSE(fs::exists(program.File("Custom/global.dat"))) << c.name << ": nothing to write";
    }
}

TEST_F(ProgramObjectsTest, TheOlderSetIsReadOnlyWhenThereIsNoGlobalFile)
{
    ASSERT_TRUE(WriteFileAtomic(program.File("Custom/Custom.dat"), kGlobal));
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(theCustomInfoList.GetCount(), 6);
        EXPECT_TRUE(ui.messages.empty());
        theCustomInfoModified = true;
        Close(app);
    }
    EXPECT_EQ(Read("Custom/global.dat"), kGlobal) << "written under the new name";
    EXPECT_EQ(Read("Custom/Custom.dat"), kGlobal);

    // A damaged older set is set aside and reported as well.
    fs::remove(program.File("Custom/global.dat"));
    ASSERT_TRUE(WriteFileAtomic(program.File("Custom/Custom.dat"), kGlobal.substr(0, 40)));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
    EXPECT_EQ(Read("Custom/Custom.dat.bad"), kGlobal.substr(0, 40));
    EXPECT_EQ(ui.messages.size(), 1u);
    Close(app);
}

}  // namespace
