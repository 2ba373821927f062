// The map document: its file, its map found through the locator, its view
// state, its object lists and the redefinition from two points.
#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QProcess>
#include <QStringList>
#include <filesystem>

#include "mapdoc/drawobj.h"
#include "mapdoc/hints.h"
#include "mapdoc/mapobjects.h"
#include "mapengine/dialogs/geopropaty.h"
#include "mapengine/dialogs/mapdefwizard.h"
#include "platform/base/files.h"
#include "platform/base/fileset.h"
#include "platform/framework/commandids.h"
#include "platform/persist/compoundfile.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/maphost.h"
#include "tests/support/picturewriters.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// Width of the test picture. At level 3 one picture pixel is one window pixel, so the pixel
// positions in the paint tests follow directly from this and kPicH. kGeo's 360000 units divide
// evenly by both sizes: 5625 units a column and 7500 a row.
constexpr int kPicW = 64;
constexpr int kPicH = 48;

// ASSERT_TRUE needs a void function and leaves only this helper, not the calling test. Missing
// parent folders are made first, so tests can name a file in a folder that does not exist yet.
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

// One degree square in hundredths of a second, 360000 to the degree. Latitude grows northwards, so
// top (36 degrees) is greater than bottom (35 degrees), and code that walks down the picture must
// subtract from top.
const CRect kGeo{139 * 360000, 36 * 360000, 140 * 360000, 35 * 360000};

// A map document of a picture, written as the program writes it.
void WriteRasterDocument(const std::string& path, const std::string& picture)
{
    // The document is a local that is saved without being opened in the host, so no view exists
    // while the file is written. Callers write the picture first and may delete it afterwards to
    // imitate a map that has moved.
    CPlennaProDoc doc;
    ASSERT_TRUE(doc.m_geoInfo.SetFile(picture));
    doc.m_geoInfo.m_strPath = picture;
    doc.m_geoInfo.m_rectGeo = kGeo;
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(doc.OnSaveDocument(path));
}

// Google Test builds a new fixture for each test, so settings, queued dialog answers and files
// kept in the host start afresh. Program-wide objects such as theCustomInfoList lie outside it and
// have to be cleaned up by the test that fills them.
class MapDocumentTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return host.root.File(name); }

    // The sample vector set copied as maps/japan.* beside a new map
    // definition file; the definition file's path.
    std::string JapanDefinitionFile() const
    {
        const std::string source = SourceRoot() + "/data/program/map/";
        fs::create_directories(File("maps"));
        for (const char* ext : {".mix", ".md", ".md1", ".md2"})
            fs::copy_file(source + "日本全図" + ext, File(std::string("maps/japan") + ext));
        const std::string path = File("maps/japan.rxf");
        // The explicit length 11 counts eight letters, CR, LF and the byte 0x1A. It has to change
        // with the literal.
        Write(path, std::string("RXFMODE2\r\n\x1a", 11));
        return path;
    }

    Host host;
};

// Follows one raster document through painting, zooming, saving and reopening. What is compared
// after the reopening is copied out before the close, because the old document and view must not
// be used after that.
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
    // The 64 x 48 picture is centred on (100, 75) in a 200 x 150 window, so it covers columns 68
    // to 131 and rows 51 to 98. The checks take its first and last pixel, the column just left of
    // it (67) and a point in each side margin.
    QImage image = Host::FreshPaint(view);
    const QRgb margin = Rgb(host.styles.Entry(4).color);
    EXPECT_EQ(image.pixel(5, 75), margin);
    EXPECT_EQ(image.pixel(194, 75), margin);
    EXPECT_EQ(image.pixel(100 - kPicW / 2, 75 - kPicH / 2), LopsidedColor(0, 0) | 0xFF000000u);
    EXPECT_EQ(image.pixel(100 - kPicW / 2 - 1, 75), margin);
    EXPECT_EQ(image.pixel(100 + kPicW / 2 - 1, 75 + kPicH / 2 - 1), LopsidedColor(kPicW - 1, kPicH - 1) | 0xFF000000u);

    // The level and the scrolled position must differ from those of a newly opened view, otherwise
    // the checks after reopening would pass even if nothing had been stored.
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
    // The length is given because the bytes hold NULs: built from the plain literal, the string
    // would end after its first byte. The same goes for the six closing zeros, a two-byte object
    // count followed by a four-byte item count.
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
    // The tolerance is 2 * 360000 / 64 = 11250 units, which is two picture columns. The same
    // figure serves for latitude, where a row is 7500 units and it allows one and a half rows.
    EXPECT_NEAR(view2->GetViewCenterGeo().x, centre.x, pixelGeo);
    EXPECT_NEAR(view2->GetViewCenterGeo().y, centre.y, pixelGeo);
}

// The window title is compared as well as the document's, because the child frame shows a copy
// that has to follow the new name. The title holds the file name without its extension, plus a
// mark for a map that was found.
TEST_F(MapDocumentTest, SaveAsGivesTheDocumentAndItsWindowTheNewName)
{
    const std::string picture = File("pics/map.bmp");
    const std::string path = File("docs/tokyo.rxf");
    Write(picture, Picture());
    WriteRasterDocument(path, picture);
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    QWidget* child = Host::ViewOf(doc)->GetParentFrame()->Widget();
    EXPECT_EQ(child->windowTitle(), Cp932ToQString(CP932("tokyo(有効)")));

    const std::string renamed = File("docs/osaka.rxf");
    // The answer is queued before the command, since the command asks for the file name while it
    // runs.
    host.ui.AnswerFileDialog(renamed);
    Host::ViewOf(doc)->OnCommand(ID_FILE_SAVE_AS);
    EXPECT_EQ(doc->GetPathName(), renamed);
    EXPECT_EQ(doc->GetTitle(), CP932("osaka(有効)"));
    EXPECT_EQ(child->windowTitle(), Cp932ToQString(CP932("osaka(有効)")));
    EXPECT_TRUE(fs::exists(renamed));

    // Saving under the same name keeps the title.
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(doc->GetTitle(), CP932("osaka(有効)"));
}

// The view state lies in the profile under the document's absolute path, as a zoom fraction and a
// level. One bad value rejects the stored level: numerator and denominator must be positive and
// the level within 0 to 8, otherwise the view starts at level 3.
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
        // All three keys are written anew in each round, before the open that reads them, because
        // closing a document stores its own view state under the same keys.
        host.app.WriteProfileInt(section, "num", c.num);
        host.app.WriteProfileInt(section, "denom", c.den);
        host.app.WriteProfileInt(section, "factor", c.level);
        CPlennaProDoc* doc = host.Open(path);
        ASSERT_NE(doc, nullptr);
        ProbeView* view = Host::ViewOf(doc);
        EXPECT_EQ(view->m_nLevel, c.wantLevel);
        // Checked for the bad cases too: whatever the profile held, the view must end up with a
        // fraction that can be divided by and that does not mirror the map.
        EXPECT_GT(view->m_nNum, 0);
        EXPECT_GT(view->m_nDen, 0);
        doc->OnCloseDocument();
        RunPostedCalls();
    }
}

// Each case saves a document while its picture exists, deletes the picture and puts a copy where
// one search step should find it. The open must then succeed and the document must take over the
// new path.
TEST_F(MapDocumentTest, MovedMapIsFoundThroughTheLocator)
{
    const std::string path = File("docs/tokyo.rxf");
    struct Case {
        const char* name;
        // Returns only the path; the loop writes the picture there afterwards. The function also
        // prepares what its search step needs, such as a mount entry or a queued dialog answer, so
        // it has to run before the document is opened.
        std::function<std::string()> place;  // puts the picture somewhere, returns where
    } cases[] = {
        {"program folder", [&] { return host.programDir + "/map/map.bmp"; }},
        {"CD",
         [&] {
             // The line has the layout of a Linux mount table: device, mount point, file system
             // type, options. The picture is expected in PLENNAPRO/map below that mount point.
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
        // An empty mount table takes away the CD of an earlier case, so that each case can succeed
        // only through its own place.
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
        // Without this the next case would find the copy left in the earlier place and pass
        // without reaching its own step.
        fs::remove(found);
    }
    // The chosen folder is remembered: the next moved map is found there unasked.
    Write(File("pics/map2.bmp"), Picture());
    WriteRasterDocument(path, File("pics/map2.bmp"));
    // The folder still exists because the last case removed only the file in it. No dialog answer
    // is queued this time, so the map has to be found through the remembered folder.
    fs::rename(File("pics/map2.bmp"), File("elsewhere/map2.bmp"));
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_geoInfo.m_strPath, File("elsewhere/map2.bmp"));
}

// Cancelling the search normally makes the open fail and leaves no document behind. With
// m_bMakeSpeg set the document opens all the same, without a map, and its view has to cope with
// that.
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
    // The second answer is queued from inside the first, so it is waiting when the view asks
    // again. With only one answer the second dialog would have none.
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
    // Without a map there is nothing to convert to, so every window point gives the origin; (10,
    // 10) is the sample here.
    EXPECT_EQ(view->ClientToMap({10, 10}), (CPoint{0, 0}));
    doc->OnCloseDocument();
    const std::string section = fs::absolute(path).string();
    // The default of -7 cannot be mistaken for a stored value, so a key that was never written
    // fails the check. This matters most for the level, where the expected value is 0.
    EXPECT_EQ(host.app.GetProfileInt(section, "num", -7), 1);
    EXPECT_EQ(host.app.GetProfileInt(section, "denom", -7), 1);
    EXPECT_EQ(host.app.GetProfileInt(section, "factor", -7), 0);
}

// A document opened from a definition file counts as modified from the start. SaveModified
// therefore saves it at once under the same path and asks nothing, which turns the text file into
// a compound file. The mark in the title appears only when that file is opened again.
TEST_F(MapDocumentTest, DefinitionFileBecomesAMapDocumentWhenItCloses)
{
    const std::string path = JapanDefinitionFile();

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

// A commit marker beside the map files means that a replacement was begun and not finished, so the
// set may mix old and new files. Opening must be refused both for a definition file and for a
// saved document, until RecoverFileSets has completed the move.
TEST_F(MapDocumentTest, ASetWhoseReplacementWasInterruptedIsRefusedNotDrawn)
{
    const std::string path = JapanDefinitionFile();
    // A document of the set, saved while the set was whole.
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->SaveModified());
    doc->OnCloseDocument();
    RunPostedCalls();
    // SaveModified has turned the first file into a compound document, so this one stands for the
    // definition file route. Its name differs from the set's only in case, yet the message must
    // still name the set as maps/japan.
    ASSERT_TRUE(WriteFileAtomic(File("maps/JAPAN.rxf"), std::string("RXFMODE2\r\n\x1a", 11)));

    // The installer was killed while moving a new set of the name into place.
    fs::copy_file(File("maps/japan.md"), File("maps/.japan.md.77.abcdef"));
    // The marker pairs each temporary name with the final name it is to be moved to. Here the one
    // temporary file is still present, so the recovery below has a move to finish.
    ASSERT_TRUE(WriteFileAtomic(File("maps/.japan.commit"),
                                FormatFileSetMarker({{".japan.md.77.abcdef", "japan.md"}})));
    for (const std::string& name : {File("maps/JAPAN.rxf"), path}) {
        SCOPED_TRACE(name);
        host.ui.messages.clear();
        EXPECT_EQ(host.Open(name), nullptr);
        EXPECT_TRUE(host.app.Documents().empty());
        ASSERT_EQ(host.ui.messages.size(), 1u);
        EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
        // Message texts are held in CP932 while this source file is UTF-8, so the text is
        // converted before the comparison. It ends with the path of the set without an extension.
        EXPECT_EQ(Cp932ToUtf8(host.ui.messages[0].text),
                  "地図ﾌｧｲﾙの入れ替えが途中で中断されています.\n"
                  "Tessariを起動して入れ替えを完了してから開いて下さい.\n" + File("maps/japan"));
    }

    // Finished, it opens again.
    ASSERT_EQ(RecoverFileSets(File("maps")), 1);
    EXPECT_NE(host.Open(path), nullptr);
}

// When the silent save fails, the user gets an error box and then a yes/no question about closing.
// No makes SaveModified return false and keeps the document modified; Yes returns true and gives
// up the changes.
TEST_F(MapDocumentTest, FailedAutomaticSaveAsksBeforeClosing)
{
    const std::string path = JapanDefinitionFile();
    CPlennaProDoc* doc = host.Open(path);
    ASSERT_NE(doc, nullptr);
    fs::remove_all(File("maps"));  // nowhere to save to

    // Answers are used in the order they were queued: OK for the error box, No for the question.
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
    // A default GeoInfo written through the real archive gives a valid geo-reference. The damaged
    // cases can then place their fault exactly behind it, or cut it in half.
    CArchive geo(CArchive::store);
    GeoInfo info;
    info.Serialize(geo);
    const std::string head("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
    // The object list starts with a two-byte count. The tag 0xFFFF then announces a new class,
    // followed by schema 0, the name's length and the name. A count of 0xFFFF means that a
    // four-byte count follows, here 0x7FFFFFFF. The class names are separate literals because in
    // "\x00CBogus" the letters C and B would be read as further hex digits.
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
            // These cases are wrapped in a proper compound file, so the refusal has to come from
            // reading the document stream and not from the container around it.
            root.WriteStream("Contents", c.contents);
            fs::create_directories(File("docs"));
            ASSERT_TRUE(SaveCompoundFile(path, root));
        }
        EXPECT_EQ(host.Open(path), nullptr);
        EXPECT_TRUE(host.app.Documents().empty());
    }
}

// Objects of kind kDrawOle belong to the document's own list, while figures and icons go to the
// program-wide theCustomInfoList that all documents share. Removing a shared object must therefore
// clear it from the selections of other documents' views as well.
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

    // The objects span offsets 1000 to 9000 from the map's top left corner, so 5000 lies inside
    // all three and the list order decides the hit. An offset of 20000 to the east misses them
    // all.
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
    // RemoveObject only takes the object off the lists and selections; the pointer stays valid
    // until Remove is called. The order matters, since a list or selection must not keep an object
    // that is gone.
    icon->Remove();

    a->RemoveObject(figure);
    figure->Remove();
    a->RemoveObject(embedded);
    EXPECT_TRUE(a->m_objects.IsEmpty());
    embedded->Remove();
    EXPECT_TRUE(theCustomInfoList.IsEmpty());
    // This flag and the list outlive the fixture, so both are put back for the tests that follow.
    theCustomInfoModified = false;
}

// A raster map window 200 x 150 at level 3 (the picture centred in it).
class RasterViewTest : public MapDocumentTest {
protected:
    // A fatal failure here makes Google Test skip the test body, so the tests may use doc and view
    // without checking them. ClampCenter places the picture in the middle, as it is smaller than
    // the window.
    void SetUp() override
    {
        Write(File("pics/map.bmp"), Picture());
        WriteRasterDocument(File("docs/tokyo.rxf"), File("pics/map.bmp"));
        doc = host.Open(File("docs/tokyo.rxf"));
        ASSERT_NE(doc, nullptr);
        view = Host::ViewOf(doc);
        Host::SizeView(view, 200, 150);
        host.frame->SetActiveView(view);
        view->ClampCenter();
    }
    // The map rectangle of picture pixels [x0, x1) x [y0, y1).
    static CRect PixelsToGeo(int x0, int y0, int x1, int y1)
    {
        // Gives 5625 units a column and 7500 a row without remainder. Pixels (10, 10) to (30, 30)
        // become 56250 to 168750 east of the left edge and 75000 to 225000 south of the top edge.
        const int perX = (kGeo.right - kGeo.left) / kPicW;
        const int perY = (kGeo.top - kGeo.bottom) / kPicH;
        return {kGeo.left + x0 * perX, kGeo.top - y0 * perY, kGeo.left + x1 * perX, kGeo.top - y1 * perY};
    }

    CPlennaProDoc* doc = nullptr;
    ProbeView* view = nullptr;
};

// Compares two paintings of the same view, one before and one after the links are added. Frame
// pixels must equal the plain ones masked with the pen colour, and the rest must be unchanged.
TEST_F(RasterViewTest, LinkFramesMaskTheMapInsideTheirEdge)
{
    const QImage plain = Host::FreshPaint(view);
    host.settings.m_bShowLinkFrame = true;
    doc->m_geoInfo.AddLink(File("pics/other.rxf"), PixelsToGeo(10, 10, 30, 30));
    // A link that holds the whole window is not framed.
    doc->m_geoInfo.AddLink(File("pics/all.rxf"), CRect{kGeo.left - 3600000, kGeo.top + 3600000,
                                                       kGeo.right + 3600000, kGeo.bottom - 3600000});
    const QImage framed = Host::FreshPaint(view);
    // The link covers 20 x 20 picture pixels at 1/1. It has to be wider than the two 8-pixel bands
    // together, otherwise no clear middle would be left to test.
    const CRect r = view->MapToClientRect(doc->m_geoInfo.m_linkRects[0]);
    ASSERT_GT(r.Width(), 18);
    ASSERT_GT(r.Height(), 18);
    // The pen combines with the map by a bitwise AND: blue passes unchanged, red and green keep
    // only their top bit. A pixel (200, 100, 50) under the frame becomes (128, 0, 50).
    const QRgb mask = qRgb(128, 128, 255);
    const int midY = (r.top + r.bottom) / 2;
    const int midX = (r.left + r.right) / 2;
    // PS_INSIDEFRAME: the 8-pixel pen lies inside the rectangle.
    for (CPoint band : {CPoint{r.left, midY}, CPoint{r.left + 7, midY}, CPoint{r.right - 1, midY},
                        CPoint{r.right - 8, midY}, CPoint{midX, r.top}, CPoint{midX, r.bottom - 1}})
        EXPECT_EQ(framed.pixel(band.x, band.y), plain.pixel(band.x, band.y) & mask) << band.x << "," << band.y;
    for (CPoint clear : {CPoint{midX, midY}, CPoint{r.left - 1, midY}, CPoint{r.right, midY},
                         CPoint{r.left + 8, midY}, CPoint{midX, r.bottom}})
        EXPECT_EQ(framed.pixel(clear.x, clear.y), plain.pixel(clear.x, clear.y)) << clear.x << "," << clear.y;
    EXPECT_EQ(framed.pixel(2, 2), plain.pixel(2, 2)) << "the margin is not framed";
}

// Sends each hint straight to the view's OnUpdate, without going through the document. The two
// objects are never added to a document, so the test itself has to remove them at the end.
TEST_F(RasterViewTest, UpdateHints)
{
    auto* a = new CDrawObj(PixelsToGeo(1, 1, 5, 5));
    auto* b = new CDrawObj(PixelsToGeo(6, 6, 9, 9));
    // Objects count as selected outside normal mode.
    view->m_nEditMode = kEditFigure;
    view->m_selection.AddTail(a);
    view->m_selection.AddTail(b);

    // 3: deleted objects leave the selection, unless the list is the selection itself.
    CObjectList deleted;
    deleted.AddTail(a);
    view->OnUpdate(nullptr, kHintDeleted, &deleted);
    EXPECT_FALSE(view->IsSelected(a));
    EXPECT_TRUE(view->IsSelected(b));
    // Passing the selection as the list of deleted objects must leave it as it is; b is still
    // selected afterwards.
    view->OnUpdate(nullptr, kHintDeleted, &view->m_selection);
    EXPECT_TRUE(view->IsSelected(b));
    // 9: the selection is dropped.
    view->OnUpdate(nullptr, kHintDropSelection, nullptr);
    EXPECT_TRUE(view->m_selection.IsEmpty());

    // 5 and 8 centre without clamping; 6 resets the anchor.
    view->m_ptAnchor = {5, 5};
    // The map's top left corner is pixel (0, 0). Clamping would move such a centre back to the
    // middle of this small picture, so the exact result shows that none took place.
    doc->m_ptCenterRequest = {kGeo.left, kGeo.top};
    view->OnUpdate(nullptr, kHintCenterRequest, nullptr);
    EXPECT_EQ(view->m_ptCenter, (CPoint{0, 0}));
    EXPECT_EQ(view->m_ptAnchor, (CPoint{-1, -1}));
    CHintPoint point(doc->m_geoInfo.PixelToGeo(48, 24));
    view->OnUpdate(nullptr, kHintCenterOn, &point);
    EXPECT_EQ(view->m_ptCenter, doc->GeoToMapPixel(point.m_point)) << "at 1/1, not clamped";
    EXPECT_NEAR(view->m_ptCenter.x, 48, 1);
    view->m_ptAnchor = {5, 5};
    view->OnUpdate(nullptr, kHintResetAnchor, nullptr);
    EXPECT_EQ(view->m_ptAnchor, (CPoint{-1, -1}));

    // 7: the map reloaded: default level, the centre in the middle of the extent.
    view->SetLevel(6);
    // Level 6 was set just before so that the return to level 3 can be seen. The extent is read
    // again from the picture, and its middle is (32, 24).
    view->OnUpdate(nullptr, kHintMapLoaded, nullptr);
    EXPECT_EQ(view->m_nLevel, 3);
    EXPECT_EQ(view->m_rectExtent, (CRect{0, 0, kPicW, kPicH}));
    EXPECT_EQ(view->m_ptCenter, (CPoint{kPicW / 2, kPicH / 2}));
    a->Remove();
    b->Remove();
}

// The pane shows the level counted from one, so level 5 reads as 6 and level 0 as 1. Taking the
// active view away and giving it back must build the text again from the document's present state.
TEST_F(RasterViewTest, ActivationRebuildsTheLevelText)
{
    // A picture without a geographic rectangle shows its zoom in percent.
    doc->m_geoInfo.m_rectGeo = {};
    view->SetLevel(5);
    EXPECT_EQ(host.Pane(1), CP932("ﾚﾍﾞﾙ6:200%"));
    host.frame->SetActiveView(nullptr);
    host.frame->SetActiveView(view);
    EXPECT_EQ(host.Pane(1), CP932("ﾚﾍﾞﾙ6:200%"));
    EXPECT_EQ(theActiveDocument, doc);

    doc->m_geoInfo.m_nKind = kMapKindUndefined;
    host.frame->SetActiveView(nullptr);
    host.frame->SetActiveView(view);
    EXPECT_EQ(host.Pane(1), CP932("不明"));
    doc->m_geoInfo.m_nKind = kMapKindRaster;
    doc->m_rasterImage.Clear();
    // The field is set directly, not through SetLevel, so the new text can only come from the
    // activation that follows.
    view->m_nLevel = 0;
    host.frame->SetActiveView(nullptr);
    host.frame->SetActiveView(view);
    EXPECT_EQ(host.Pane(1), CP932("ﾚﾍﾞﾙ1:12%")) << "an unloaded picture: its level's zoom";
}

// The kind is set by hand and no file is named: a document of this kind reports no loaded map, and
// the attempt to locate and load one fails.
TEST(MapDocumentKinds, SplitJpegKindCountsAsNoMap)
{
    CPlennaProDoc doc;
    doc.m_geoInfo.m_nKind = kMapKindSplitJpeg;
    EXPECT_FALSE(doc.IsMapLoaded());
    EXPECT_FALSE(doc.LocateAndLoadMap());
}

// The rectangle is extended from the two points to the picture's edges in a straight line. A
// reference angle is degrees, minutes and seconds in hundredths of a second, with the flag giving
// the negative: (139 * 3600 + 45 * 60 + 30) * 100 = 50313000.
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
    // Five degrees over 2000 columns is 900 units a column: the left edge is 48600000 - 1000 * 900
    // = 47700000 and the right 48600000 + 2999 * 900 = 51299100. One degree over 1000 rows is 360
    // a row, which puts the top at 12600000 + 360000 and the bottom at 12600000 - 1999 * 360.
    EXPECT_EQ(geo, (CRect{47700000, 12960000, 51299100, 11880360}));

    // Points in the same column or row would make the divisor zero. A pixel of -1 or an angle of 0
    // counts as not entered, so a point lying exactly on the equator or the prime meridian is
    // refused too.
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
        // On refusal the output must keep its old value, so a caller can pass its current
        // rectangle and still have it after a failure.
        CRect untouched{1, 2, 3, 4};
        EXPECT_FALSE(RectFromTwoPoints(c.p, c.q, pixels, &untouched)) << c.name;
        EXPECT_EQ(untouched, (CRect{1, 2, 3, 4})) << c.name;
    }
}

}  // namespace

namespace {

// A new child window opens maximised if the active child is maximised; with no child open,
// m_bOpenMaximized decides. Maximising sets that flag and restoring clears it.
TEST_F(MapDocumentTest, ChildFramesRememberWhetherTheyWereMaximised)
{
    Write(File("pics/map.bmp"), Picture());
    for (const char* name : {"docs/a.rxf", "docs/b.rxf", "docs/c.rxf"})
        WriteRasterDocument(File(name), File("pics/map.bmp"));
    auto childOf = [](CDocument* doc) { return static_cast<CMDIChildWnd*>(doc->Views().at(0)->GetParentFrame()); };

    CPlennaProDoc* a = host.Open(File("docs/a.rxf"));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(childOf(a)->SubWindow()->isMaximized());
    childOf(a)->MDIMaximize();
    // Qt reports changes of window state through events, so these have to be processed before the
    // flag or the window is checked.
    QApplication::processEvents();
    EXPECT_TRUE(host.settings.m_bOpenMaximized);
    CPlennaProDoc* b = host.Open(File("docs/b.rxf"));
    ASSERT_NE(b, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(childOf(b)->SubWindow()->isMaximized()) << "the active child is maximised";

    // With no child open the remembered flag decides.
    host.app.CloseAllDocuments(false);
    RunPostedCalls();
    ASSERT_TRUE(host.app.Documents().empty());
    // Set again by hand, so that the result does not depend on what closing the windows did to the
    // flag.
    host.settings.m_bOpenMaximized = true;
    CPlennaProDoc* c = host.Open(File("docs/c.rxf"));
    ASSERT_NE(c, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(childOf(c)->SubWindow()->isMaximized());
    childOf(c)->MDIRestore();
    QApplication::processEvents();
    EXPECT_FALSE(host.settings.m_bOpenMaximized);
}

}  // namespace

// The two reference points clicked in the view and typed into the wizard;
// its end reaches the document through the main window.
class RedefinitionTest : public RasterViewTest {
protected:
    // A left click on picture pixel (x, y) of the view at level 3 (1/1).
    void ClickPixel(int x, int y)
    {
        CRect client;
        view->GetClientRect(&client);
        // Turns the view's mapping round: the map centre lies in the middle of the window. With
        // the centre at (32, 24) and a 200 x 150 window, picture pixel (8, 6) is clicked at (76,
        // 57). This holds only at 1/1, where no scaling is needed.
        view->OnLButtonDown(MK_LBUTTON, {x - view->m_ptCenter.x + client.Width() / 2,
                                         y - view->m_ptCenter.y + client.Height() / 2});
    }
    // The twelve fields have consecutive identifiers in groups of three. Angles 0 and 1 are the
    // first point's longitude and latitude, 2 and 3 the second's; the minutes of angle 2 are
    // therefore field 2 * 3 + 1 = 7.
    void TypeAngle(int angle, int degrees, int minutes, int seconds)
    {
        CMapDefWizard& w = *doc->GetWizard();
        w.SetDlgItemInt(CMapDefWizard::IDC_P1_LON_DEG + unsigned(angle * 3), degrees);
        w.SetDlgItemInt(CMapDefWizard::IDC_P1_LON_DEG + unsigned(angle * 3 + 1), minutes);
        w.SetDlgItemInt(CMapDefWizard::IDC_P1_LON_DEG + unsigned(angle * 3 + 2), seconds);
    }
    // Leaves the wizard open on its second step with both points complete, so the caller decides
    // how it ends. The first point's fields are locked there, which is why its angles are typed
    // before Next is pressed.
    void EnterBothPoints()
    {
        host.frame->OnCommand(ID_MAP_REDEFINE);
        ASSERT_TRUE(doc->IsWizardOpen());
        CMapDefWizard& w = *doc->GetWizard();
        ClickPixel(5, 5);
        ClickPixel(8, 6);  // a second click in the same step replaces the point
        EXPECT_EQ(w.GetDlgItemText(CMapDefWizard::IDC_P1_TEXT), "(8,6)");
        TypeAngle(0, 139, 10, 0);
        TypeAngle(1, 35, 50, 0);
        PressButton(w, CMapDefWizard::IDC_NEXT);
        EXPECT_EQ(w.GetDlgItemText(CMapDefWizard::IDC_PROMPT),
                  CP932("次の座標を地図上でｸﾘｯｸして緯度と経度を入力してください"));
        EXPECT_FALSE(w.GetDlgItem(CMapDefWizard::IDC_P1_LON_DEG)->isEnabled());
        ClickPixel(56, 40);
        EXPECT_EQ(w.GetDlgItemText(CMapDefWizard::IDC_P2_TEXT), "(56,40)");
        TypeAngle(2, 139, 50, 0);
        TypeAngle(3, 35, 10, 0);
        PressButton(w, CMapDefWizard::IDC_BACK);
        PressButton(w, CMapDefWizard::IDC_NEXT);
        EXPECT_EQ(w.GetDlgItemText(CMapDefWizard::IDC_P2_LON_DEG), "139") << "typed values survive going back";
    }
};

// OK does not change the map at once. The wizard posts its end, and only when the posted call runs
// does the document take the new edges and close the window.
TEST_F(RedefinitionTest, TwoClickedPointsGiveTheMapItsEdges)
{
    EnterBothPoints();
    PressButton(*doc->GetWizard(), IDOK);
    EXPECT_TRUE(doc->IsWizardOpen()) << "the window waits for the document";
    RunPostedCalls();
    EXPECT_FALSE(doc->IsWizardOpen());
    CRect expected;
    ASSERT_TRUE(RectFromTwoPoints({8, 6, ReferenceAngle(139, 10, 0, false), ReferenceAngle(35, 50, 0, false)},
                                  {56, 40, ReferenceAngle(139, 50, 0, false), ReferenceAngle(35, 10, 0, false)},
                                  doc->m_geoInfo.m_rectPixel, &expected));
    EXPECT_EQ(doc->m_geoInfo.m_rectGeo, expected);
    // Guards against a redefinition that did nothing: 40 minutes are 240000 units, over 48 columns
    // 5000 a column, where the old rectangle has 5625.
    EXPECT_NE(doc->m_geoInfo.m_rectGeo, kGeo);
    EXPECT_TRUE(doc->IsModified());
}

// Cancelling closes the wizard once the posted calls have run and keeps the old edges. The done
// command by itself must not close a wizard that is still being filled in.
TEST_F(RedefinitionTest, CancelOrAnotherActiveDocumentLeavesTheMap)
{
    EnterBothPoints();
    PressButton(*doc->GetWizard(), IDCANCEL);
    RunPostedCalls();
    EXPECT_FALSE(doc->IsWizardOpen());
    EXPECT_EQ(doc->m_geoInfo.m_rectGeo, kGeo);

    // A document whose wizard did not end ignores the command.
    host.frame->OnCommand(ID_MAP_REDEFINE);
    ASSERT_TRUE(doc->IsWizardOpen());
    host.frame->OnCommand(ID_MAP_REDEFINE_DONE);
    EXPECT_TRUE(doc->IsWizardOpen());
}

TEST_F(RasterViewTest, PropertySheetEditsReachTheDocumentAndItsFile)
{
    const std::string path = File("docs/tokyo.rxf");
    host.settings.m_strFirstOpenFile.clear();
    // Posted before the command because the property sheet is modal: the command returns only when
    // the sheet closes, so the edits have to run from inside its event loop.
    PostCall([] {
        auto* sheet = dynamic_cast<CGeoPropaty*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->GetPageCount(), 2) << "a raster map has no display settings page";
        CGenPropaty& page = sheet->m_genPage;
        // Each edge takes three fields for degrees, minutes and seconds, so nine fields on is the
        // fourth edge. Only the degrees are replaced; minutes and seconds are already 0 for 35
        // degrees, which gives exactly 34 * 360000.
        page.SetDlgItemInt(CGenPropaty::IDC_LEFT_DEG + 9, 34);  // bottom edge 34 degrees north
        PressButton(page, CGenPropaty::IDC_FIRST_SHOW);
        EXPECT_TRUE(sheet->PressButton(PSBTN_OK));
    });
    host.frame->OnCommand(ID_MAP_PROPERTIES);
    EXPECT_EQ(doc->m_geoInfo.m_rectGeo.bottom, 34 * 360000);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(host.settings.m_strFirstOpenFile, path);
    // Saved explicitly before all documents are closed, so the reopened file shows what the sheet
    // changed. Only the bottom edge may differ from kGeo.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    host.app.CloseAllDocuments(false);
    RunPostedCalls();
    CPlennaProDoc* again = host.Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_geoInfo.m_rectGeo, CRect(kGeo.left, kGeo.top, kGeo.right, 34 * 360000));
}
