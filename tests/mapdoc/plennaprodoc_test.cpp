// The map document: its file, its map found through the locator, its view
// state, its object lists and the redefinition from two points.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "mapdoc/drawobj.h"
#include "mapdoc/mapobjects.h"
#include "platform/compoundfile.h"
#include "platform/cp932.h"
#include "tests/mapdoc/maphost.h"
#include "tests/support/picturewriters.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

constexpr int kPicW = 64;
constexpr int kPicH = 48;

// Lists a compound file through olefile (the persistence tests' helper).
std::string OleDump(const std::string& path)
{
    const std::string script = SourceRoot() + "/tests/platform/olefile_tool.py";
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start("/usr/bin/python3", {QString::fromStdString(script), "dump", QString::fromStdString(path)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "";
    return process.readAllStandardOutput().toStdString();
}

void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteFileAtomic(path, bytes));
}

std::string Picture()
{
    BmpPicture p;
    p.width = kPicW;
    p.height = kPicH;
    p.pixel = LopsidedColor;
    return WriteBmp(p);
}

const CRect kGeo{139 * 360000, 36 * 360000, 140 * 360000, 35 * 360000};

// A map document of a picture, written as the program writes it.
void WriteRasterDocument(const std::string& path, const std::string& picture)
{
    CPlennaProDoc doc;
    ASSERT_TRUE(doc.m_geoInfo.SetFile(picture));
    doc.m_geoInfo.m_strPath = picture;
    doc.m_geoInfo.m_rectGeo = kGeo;
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

class MapDocumentTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return host.root.File(name); }

    Host host;
};

TEST_F(MapDocumentTest, RasterDocumentSavesAndReopensWithItsGeoReferenceAndViewState)
{
    const std::string picture = File("pics/map.bmp");
    const std::string path = File("docs/tokyo.rxf");
    Write(picture, Picture());
    WriteRasterDocument(path, picture);

    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), CP932("tokyo(有効)"));
    EXPECT_EQ(doc->GetMapKind(), kMapKindRaster);
    ProbeView* view = Host::ViewOf(doc);
    Host::SizeView(view, 200, 150);
    host.frame->SetActiveView(view);

    // Narrower than the window: centred, with margins in the style-4 colour.
    view->ClampCenter();
    QImage image = Host::FreshPaint(view);
    const QRgb margin = Rgb(host.styles.Entry(4).color);
    EXPECT_EQ(image.pixel(5, 75), margin);
    EXPECT_EQ(image.pixel(194, 75), margin);
    EXPECT_EQ(image.pixel(100 - kPicW / 2, 75 - kPicH / 2), LopsidedColor(0, 0) | 0xFF000000u);
    EXPECT_EQ(image.pixel(100 - kPicW / 2 - 1, 75), margin);
    EXPECT_EQ(image.pixel(100 + kPicW / 2 - 1, 75 + kPicH / 2 - 1), LopsidedColor(kPicW - 1, kPicH - 1) | 0xFF000000u);

    view->SetLevel(7);
    view->OnCommand(ID_SCROLL_RIGHT);
    view->OnCommand(ID_SCROLL_DOWN);
    const CPoint centre = view->GetViewCenterGeo();
    const GeoInfo saved = doc->m_geoInfo;
    ASSERT_TRUE(doc->DoFileSave());
    doc->OnCloseDocument();
    RunPostedCalls();

    // The independent reader sees a compound file with the stream "Contents".
    Storage root;
    ASSERT_TRUE(LoadCompoundFile(path, &root));
    const std::string* contents = root.Stream("Contents");
    ASSERT_NE(contents, nullptr);
    const std::string dump = OleDump(path);
    EXPECT_NE(dump.find("stream Contents " + std::to_string(contents->size()) + " "), std::string::npos) << dump;
    // Show custom information 1, the reserved WORD and DWORD; the geo-reference;
    // no objects (count 0) and no items (DWORD 0).
    ASSERT_GT(contents->size(), 14u);
    EXPECT_EQ(contents->substr(0, 8), std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8));
    EXPECT_EQ(contents->substr(contents->size() - 6), std::string(6, '\0'));

    CPlennaProDoc* again = host.Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_geoInfo.m_nKind, saved.m_nKind);
    EXPECT_EQ(again->m_geoInfo.m_rectPixel, saved.m_rectPixel);
    EXPECT_EQ(again->m_geoInfo.m_rectGeo, kGeo);
    EXPECT_EQ(again->m_geoInfo.m_strPath, picture);
    EXPECT_EQ(again->m_geoInfo.m_strDescription, saved.m_strDescription);
    ProbeView* view2 = Host::ViewOf(again);
    EXPECT_EQ(view2->m_nLevel, 7);
    // Within the rounding of display pixels to map pixels and back.
    const int pixelGeo = 2 * (kGeo.right - kGeo.left) / kPicW;
    EXPECT_NEAR(view2->GetViewCenterGeo().x, centre.x, pixelGeo);
    EXPECT_NEAR(view2->GetViewCenterGeo().y, centre.y, pixelGeo);
}

TEST_F(MapDocumentTest, ViewStateFromTheProfileIsGuarded)
{
    const std::string picture = File("pics/map.bmp");
    const std::string path = File("docs/tokyo.rxf");
    Write(picture, Picture());
    WriteRasterDocument(path, picture);
    const std::string section = fs::absolute(path).string();
    struct Case {
        const char* name;
        int num, den, level;
        int wantLevel;
    } cases[] = {
        {"as saved", 5, 2, 6, 6},
        {"zero numerator", 0, 1, 5, 3},
        {"negative denominator", 1, -4, 5, 3},
        {"level beyond 8", 5, 1, 12, 3},
        {"level below 0", 1, 8, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.app.WriteProfileInt(section, "num", c.num);
        host.app.WriteProfileInt(section, "denom", c.den);
        host.app.WriteProfileInt(section, "factor", c.level);
        CPlennaProDoc* doc = host.Open(path);
        ASSERT_NE(doc, nullptr);
        ProbeView* view = Host::ViewOf(doc);
        EXPECT_EQ(view->m_nLevel, c.wantLevel);
        EXPECT_GT(view->m_nNum, 0);
        EXPECT_GT(view->m_nDen, 0);
        doc->OnCloseDocument();
        RunPostedCalls();
    }
}

TEST_F(MapDocumentTest, MovedMapIsFoundThroughTheLocator)
{
    const std::string path = File("docs/tokyo.rxf");
    struct Case {
        const char* name;
        std::function<std::string()> place;  // puts the picture somewhere, returns where
    } cases[] = {
        {"program folder", [&] { return host.programDir + "/map/map.bmp"; }},
        {"CD",
         [&] {
             WriteFileAtomic(host.mountsFile, "/dev/sr0 " + File("cd") + " iso9660 ro 0 0\n");
             return File("cd/PLENNAPRO/map/map.bmp");
         }},
        {"chosen in the dialog",
         [&] {
             const std::string there = File("elsewhere/map.bmp");
             host.ui.AnswerFileDialog(there);
             AnswerSearchDialog([](CFileSearchDlg& dlg) { PressButton(dlg, CFileSearchDlg::IDC_BROWSE); });
             return there;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(File("pics"));
        WriteFileAtomic(host.mountsFile, "");
        Write(File("pics/map.bmp"), Picture());
        WriteRasterDocument(path, File("pics/map.bmp"));
        fs::remove(File("pics/map.bmp"));
        const std::string found = c.place();
        Write(found, Picture());
        CPlennaProDoc* doc = host.Open(path);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->IsMapLoaded());
        EXPECT_EQ(doc->m_geoInfo.m_strPath, found);
        EXPECT_EQ(doc->GetTitle(), CP932("tokyo(有効)"));
        doc->OnCloseDocument();
        RunPostedCalls();
        fs::remove(found);
    }
    // The chosen folder is remembered: the next moved map is found there unasked.
    Write(File("pics/map2.bmp"), Picture());
    WriteRasterDocument(path, File("pics/map2.bmp"));
    fs::rename(File("pics/map2.bmp"), File("elsewhere/map2.bmp"));
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_geoInfo.m_strPath, File("elsewhere/map2.bmp"));
}

TEST_F(MapDocumentTest, MissingMapFailsTheOpenUnlessMakeSpeg)
{
    const std::string path = File("docs/tokyo.rxf");
    Write(File("pics/map.bmp"), Picture());
    WriteRasterDocument(path, File("pics/map.bmp"));
    fs::remove(File("pics/map.bmp"));

    AnswerSearchDialog([](CFileSearchDlg& dlg) { PressButton(dlg, IDCANCEL); });
    EXPECT_EQ(host.Open(path), nullptr);
    EXPECT_TRUE(host.app.Documents().empty());

    // Asked when the document opens and again when its view starts.
    host.settings.m_bMakeSpeg = true;
    AnswerSearchDialog([](CFileSearchDlg& dlg) {
        PressButton(dlg, IDCANCEL);
        AnswerSearchDialog([](CFileSearchDlg& again) { PressButton(again, IDCANCEL); });
    });
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), CP932("tokyo(定義無し)"));
    EXPECT_FALSE(doc->IsMapLoaded());
    // The view of a document without a map is grey and writes its zoom as 1/1.
    ProbeView* view = Host::ViewOf(doc);
    Host::SizeView(view, 50, 40);
    EXPECT_EQ(Host::FreshPaint(view).pixel(25, 20), qRgb(192, 192, 192));
    EXPECT_EQ(view->ClientToMap({10, 10}), (CPoint{0, 0}));
    doc->OnCloseDocument();
    const std::string section = fs::absolute(path).string();
    EXPECT_EQ(host.app.GetProfileInt(section, "num", -7), 1);
    EXPECT_EQ(host.app.GetProfileInt(section, "denom", -7), 1);
    EXPECT_EQ(host.app.GetProfileInt(section, "factor", -7), 0);
}

TEST_F(MapDocumentTest, DefinitionFileBecomesAMapDocumentWhenItCloses)
{
    const std::string source = SourceRoot() + "/data/program/map/";
    fs::create_directories(File("maps"));
    for (const char* ext : {".mix", ".md", ".md1", ".md2"})
        fs::copy_file(source + "日本全図" + ext, File(std::string("maps/japan") + ext));
    const std::string path = File("maps/japan.rxf");
    Write(path, std::string("RXFMODE2\r\n\x1a", 11));

    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "japan");
    EXPECT_TRUE(doc->IsOwnModified());
    EXPECT_EQ(doc->m_geoInfo.m_strPath, File("maps/japan.mix"));
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(host.ui.messages.empty()) << "saved without asking";
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "japan");
    EXPECT_FALSE(doc->IsOwnModified());
    doc->OnCloseDocument();
    RunPostedCalls();

    Storage root;
    ASSERT_TRUE(LoadCompoundFile(path, &root));
    EXPECT_NE(root.Stream("Contents"), nullptr);
    CPlennaProDoc* again = host.Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsFromDefinitionFile());
    EXPECT_EQ(again->GetMapKind(), kMapKindVector);
    EXPECT_EQ(again->GetTitle(), CP932("japan(有効)"));
}

TEST_F(MapDocumentTest, FailedAutomaticSaveAsksBeforeClosing)
{
    const std::string source = SourceRoot() + "/data/program/map/";
    fs::create_directories(File("maps"));
    for (const char* ext : {".mix", ".md", ".md1", ".md2"})
        fs::copy_file(source + "日本全図" + ext, File(std::string("maps/japan") + ext));
    const std::string path = File("maps/japan.rxf");
    Write(path, std::string("RXFMODE2\r\n\x1a", 11));
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    fs::remove_all(File("maps"));  // nowhere to save to

    host.ui.AnswerMessageBox(IDOK);
    host.ui.AnswerMessageBox(IDNO);
    EXPECT_FALSE(doc->SaveModified()) << "kept open";
    ASSERT_EQ(host.ui.messages.size(), 2u);
    EXPECT_EQ(host.ui.messages[1].type & MB_TYPEMASK, MB_YESNO);
    EXPECT_TRUE(doc->IsOwnModified());

    host.ui.AnswerMessageBox(IDOK);
    host.ui.AnswerMessageBox(IDYES);
    EXPECT_TRUE(doc->SaveModified()) << "closes without saving";
}

TEST_F(MapDocumentTest, DamagedOrForeignFilesDoNotOpen)
{
    CArchive geo(CArchive::store);
    GeoInfo info;
    info.Serialize(geo);
    const std::string head("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    struct Case {
        const char* name;
        std::string contents;  // the document stream; empty: the file is given by bytes
        std::string bytes;
    } cases[] = {
        {"shorter than the magic", "", "RXFMO"},
        {"not a compound file", "", "RXFMODE1 and more"},
        {"unregistered class", head + geo.Data() + std::string("\x01\x00\xff\xff\x00\x00\x06\x00" "CBogus", 14), ""},
        {"registered class of the wrong kind",
         head + geo.Data() + std::string("\x01\x00\xff\xff\x00\x00\x07\x00" "GeoInfo", 15), ""},
        {"object count beyond the stream", head + geo.Data() + std::string("\xff\xff\xff\xff\xff\x7f", 6), ""},
        {"item count beyond the stream",
         head + geo.Data() + std::string("\x00\x00\xff\xff\xff\x7f", 6), ""},
        {"cut inside the geo-reference", head + geo.Data().substr(0, geo.Data().size() / 2), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("docs/bad.rxf");
        if (c.contents.empty()) {
            Write(path, c.bytes);
        } else {
            Storage root;
            root.WriteStream("Contents", c.contents);
            fs::create_directories(File("docs"));
            ASSERT_TRUE(SaveCompoundFile(path, root));
        }
        EXPECT_EQ(host.Open(path), nullptr);
        EXPECT_TRUE(host.app.Documents().empty());
    }
}

TEST_F(MapDocumentTest, ObjectListsHitAndForgetObjects)
{
    const std::string picture = File("pics/map.bmp");
    Write(picture, Picture());
    WriteRasterDocument(File("docs/a.rxf"), picture);
    WriteRasterDocument(File("docs/b.rxf"), picture);
    CPlennaProDoc* a = host.Open(File("docs/a.rxf"));
    CPlennaProDoc* b = host.Open(File("docs/b.rxf"));
    ASSERT_TRUE(a && b);

    const CRect area{kGeo.left + 1000, kGeo.top - 1000, kGeo.left + 9000, kGeo.top - 9000};
    auto* figure = new CDrawObj(area);
    auto* embedded = new CDrawObj(area);
    embedded->m_kind = kDrawOle;
    auto* icon = new CDrawObj(area);
    icon->m_kind = kDrawIcon;
    a->AddObject(figure);
    a->AddObject(embedded);
    a->AddObject(icon);
    EXPECT_TRUE(theCustomInfoList.Find(figure) && theCustomInfoList.Find(icon));
    EXPECT_TRUE(a->m_objects.Find(embedded));
    EXPECT_EQ(embedded->m_pDocument, a);
    EXPECT_TRUE(a->IsOwnModified());

    const CPoint inside{kGeo.left + 5000, kGeo.top - 5000};
    EXPECT_EQ(a->ObjectAt(inside, false), icon) << "the topmost program-wide object";
    EXPECT_EQ(a->ObjectAt(inside, true), embedded) << "the document's own first";
    EXPECT_EQ(a->ObjectAt({kGeo.left + 20000, kGeo.top - 5000}, false), nullptr);

    Host::ViewOf(a)->m_selection.AddTail(icon);
    Host::ViewOf(b)->m_selection.AddTail(icon);
    a->RemoveObject(icon);
    EXPECT_FALSE(Host::ViewOf(a)->IsSelected(icon));
    EXPECT_FALSE(Host::ViewOf(b)->IsSelected(icon));
    EXPECT_FALSE(theCustomInfoList.Find(icon));
    icon->Remove();

    a->RemoveObject(figure);
    figure->Remove();
    a->RemoveObject(embedded);
    EXPECT_TRUE(a->m_objects.IsEmpty());
    embedded->Remove();
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
    theCustomInfoModified = false;
}

TEST(MapDocumentKinds, SplitJpegKindCountsAsNoMap)
{
    CPlennaProDoc doc;
    doc.m_geoInfo.m_nKind = kMapKindSplitJpeg;
    EXPECT_FALSE(doc.IsMapLoaded());
    EXPECT_FALSE(doc.LocateAndLoadMap());
}

TEST(MapRedefinition, TwoPointsGiveTheEdgesIn64Bits)
{
    EXPECT_EQ(ReferenceAngle(139, 45, 30, false), 50313000);
    EXPECT_EQ(ReferenceAngle(139, 45, 30, true), -50313000);

    const CRect pixels{0, 0, 3999, 2999};
    // (3999 - 1000) x 5 degrees overflows 32 bits before the division.
    const MapReferencePoint p{1000, 1000, 135 * 360000, 35 * 360000};
    const MapReferencePoint q{3000, 2000, 140 * 360000, 34 * 360000};
    CRect geo;
    ASSERT_TRUE(RectFromTwoPoints(p, q, pixels, &geo));
    EXPECT_EQ(geo, (CRect{47700000, 12960000, 51299100, 11880360}));

    struct Case {
        const char* name;
        MapReferencePoint p, q;
    } refused[] = {
        {"same column", {1000, 1000, 1, 1}, {1000, 2000, 2, 2}},
        {"same row", {1000, 1000, 1, 1}, {2000, 1000, 2, 2}},
        {"unset pixel", {-1, 1000, 1, 1}, {2000, 2000, 2, 2}},
        {"zero angle", {1000, 1000, 0, 1}, {2000, 2000, 2, 2}},
    };
    for (const Case& c : refused) {
        CRect untouched{1, 2, 3, 4};
        EXPECT_FALSE(RectFromTwoPoints(c.p, c.q, pixels, &untouched)) << c.name;
        EXPECT_EQ(untouched, (CRect{1, 2, 3, 4})) << c.name;
    }
}

}  // namespace
