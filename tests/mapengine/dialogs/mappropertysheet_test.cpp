/*
 * Drives the map property sheet, the JPEG split dialog and the map merge dialog through their real
 * modal loops and checks what reaches the document or the style table. A fake host plays the
 * document: it hands the pages its GeoInfo by reference, answers requests to open other maps and
 * counts calls. User actions are posted before DoModal, so they run inside the loop and must end
 * it with OK or Cancel. The checks after DoModal read the host, the recorded messages and the
 * style table. The path history and the style table pointer are global, so the fixtures reset them
 * around each test.
 */
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/dialogs/geopropaty.h"
#include "mapengine/dialogs/jpegsplitdlg.h"
#include "mapengine/dialogs/mapmergedlg.h"
#include "mapengine/dialogs/mappropertyhost.h"
#include "mapengine/enginewindows.h"
#include "mapengine/geoinfo.h"
#include "mapengine/pathhistory.h"
#include "mapengine/rasterimage.h"
#include "mapengine/styletable.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSpinBox>
#include <cstdio>
#include <QApplication>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

namespace fs = std::filesystem;

// A map document as the pages see it, with the documents the application opens.
class FakeHost : public CMapPropertyHost {
public:
    // Tests fill these fields before the sheet runs and read them afterwards. The pages work on
    // geo and picture through references, so whatever they write is seen here directly.
    GeoInfo geo;
    std::string documentPath;
    bool showCustom = true;
    bool makeSpeg = false;
    CRasterImage picture;
    int reloads = 0;
    int modified = 0;
    std::map<std::string, OpenedMap> documents;  // by native path
    std::vector<std::string> opened;

    GeoInfo& GetGeoInfo() override { return geo; }
    std::string GetDocumentPath() const override { return documentPath; }
    bool GetShowCustomInfo() const override { return showCustom; }
    void SetShowCustomInfo(bool show) override { showCustom = show; }
    CRasterImage& GetPicture() override { return picture; }
    // Counts the call and reports success: the first call raises reloads from 0 to 1, and 1 > 0 is
    // true.
    bool ReloadPicture() override { return ++reloads > 0; }
    void SetModified() override { ++modified; }
    bool IsMakeSpeg() const override { return makeSpeg; }
    // Answers from the prepared documents by exact path. An unknown path returns false and leaves
    // *out as it was; out must not be null.
    bool OpenMapDocument(const std::string& path, OpenedMap* out) override
    {
        // Recorded before the lookup, so an empty list after a test proves that no open was even
        // tried, not merely that none succeeded.
        opened.push_back(path);
        auto it = documents.find(path);
        if (it == documents.end())
            return false;
        *out = it->second;
        return true;
    }
};

// Clicks through the widget, so the dialog's own handler runs before this returns. A failed ASSERT
// leaves this helper only; the calling test goes on.
void Press(CDialog& dlg, unsigned id)
{
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Replaces the whole text of an edit field. The argument is CP932, as elsewhere in the engine, and
// is converted because Qt holds Unicode.
void Type(CDialog& dlg, unsigned id, const std::string& cp932)
{
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(Cp932ToQString(cp932));
}

// A click on a row, as the user's: the list notifies its page.
void ClickRow(QListWidget* list, int row)
{
    // Item rectangles are in viewport coordinates, so the events below go to the viewport and not
    // to the list widget itself.
    const QPointF at = QPointF(list->visualItemRect(list->item(row)).center());
    const QPointF global = list->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Qt reports a click on the release, so both events are needed. sendEvent delivers at once and
    // does not take ownership, which lets the events live on the stack.
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::sendEvent(list->viewport(), &release);
}

std::string Text(CDialog& dlg, unsigned id) { return dlg.GetDlgItemText(id); }

class MapPropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetEngineWindows(nullptr);  // a file the locator misses is not asked for
        fs::create_directories(program + "/map");
        // An empty mount table gives the file locator no disc or network drive to scan, whatever
        // the machine running the test has mounted.
        ASSERT_TRUE(WriteFileAtomic(mounts, ""));
        thePathHistory.RemoveAll();
        host.geo.m_nKind = kMapKindRaster;
        host.geo.m_strPath = program + "/map/tokyo.jpg";
        // The part before the semicolon is the extension and the part after it is the type name
        // that the page displays.
        host.geo.m_strDescription = CP932(".jpg;JPEGｲﾒｰｼﾞ");
        host.geo.m_rectPixel = CRect(0, 0, 639, 479);
        // Edges are in hundredths of a second of arc, east and north positive. Left is 139*360000
        // + 45*6000 + 30*100 = 50313000, which is 139.45.30 east; top is 36 degrees and bottom 35,
        // so top is greater than bottom.
        host.geo.m_rectGeo = CRect(50313000, 12960000, 50673000, 12600000);
        host.documentPath = program + "/map/tokyo.rxf";
    }
    void TearDown() override { thePathHistory.RemoveAll(); }

    // Runs the sheet with what the user does, posted before its loop starts.
    int Run(std::function<void(CGeoPropaty&)> user)
    {
        sheet.m_genPage.m_pHost = &host;
        sheet.m_impPage.m_pHost = &host;
        PostCall([this, user] { user(sheet); });
        return sheet.DoModal();
    }
    void ShowLinks(CGeoPropaty& s) { s.SetActivePage(&s.m_impPage); }

    // Order matters from here: the paths are built from root, the environment entries from the
    // paths, and uiScope from ui. Destruction runs backwards, so the sheet goes before the host
    // its pages point to.
    TempFolder root;
    std::string program = root.File("program");
    std::string mounts = root.File("mounts");
    ScopedEnv programEnv{"PLENNA_PROGRAM_DIR", program};
    ScopedEnv mountsEnv{"PLENNA_MOUNTS_FILE", mounts};
    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};
    FakeHost host;
    // The second argument is true for a raster map, which gives two pages; with false a third page
    // for the display styles is added.
    CGeoPropaty sheet{CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), true};
};

TEST_F(MapPropertySheetTest, BasePageShowsTheGeoReference)
{
    // 135.30.15 west: 135*360000 + 30*6000 + 15*100 = 48781500, negative because it lies west. The
    // page must split it back into three fields and a checked sign box.
    host.geo.m_rectGeo.left = -48781500;
    Run([&](CGeoPropaty& s) {
        CGenPropaty& page = s.m_genPage;
        EXPECT_EQ(Text(page, CGenPropaty::IDC_MAP_FILE), "tokyo.jpg");
        EXPECT_EQ(Text(page, CGenPropaty::IDC_TYPE), CP932("JPEGｲﾒｰｼﾞ"));
        EXPECT_EQ(Text(page, CGenPropaty::IDC_PIXEL_SIZE), "(0,0)-(639,479)");
        EXPECT_EQ(Text(page, CGenPropaty::IDC_LEFT_DEG), "135");
        EXPECT_EQ(Text(page, CGenPropaty::IDC_LEFT_DEG + 1), "30");
        EXPECT_EQ(Text(page, CGenPropaty::IDC_LEFT_DEG + 2), "15");
        EXPECT_EQ(page.IsDlgButtonChecked(CGenPropaty::IDC_LEFT_SIGN), 1);
        // Each edge has three fields in a row, in the order left, top, right, so +3 is the degrees
        // of the top edge: 12960000 / 360000 = 36. The sign boxes follow the same order with one
        // id per edge.
        EXPECT_EQ(Text(page, CGenPropaty::IDC_LEFT_DEG + 3), "36") << "top edge";
        EXPECT_EQ(page.IsDlgButtonChecked(CGenPropaty::IDC_LEFT_SIGN + 1), 0);
        EXPECT_TRUE(page.GetDlgItem(CGenPropaty::IDC_GREY)->isEnabled());
        // isVisibleTo asks about the control relative to its page, so the answer does not depend
        // on whether the page itself is on screen.
        EXPECT_FALSE(page.GetDlgItem(CGenPropaty::IDC_RECOMPRESS)->isVisibleTo(page.Widget()))
            << "recompress and unify need MAKESPEG";
        EXPECT_EQ(s.GetPageCount(), 2);
        s.PressButton(PSBTN_OK);
    });
    EXPECT_FALSE(sheet.m_genPage.m_bChanged) << "OK without an edit changes nothing";
    EXPECT_EQ(host.geo.m_strPath, program + "/map/tokyo.jpg");
}

// Follows edits from the fields into the document, then opens a second sheet on the same host to
// show that the stored form is read back.
TEST_F(MapPropertySheetTest, EdgesAndGreyDisplayReachTheDocumentOnOk)
{
    Run([&](CGeoPropaty& s) {
        CGenPropaty& page = s.m_genPage;
        Type(page, CGenPropaty::IDC_LEFT_DEG + 6, "135");  // right edge 135.30.15 west
        Type(page, CGenPropaty::IDC_LEFT_DEG + 7, "30");
        Type(page, CGenPropaty::IDC_LEFT_DEG + 8, "15");
        // The sign box of the right edge starts unchecked because the edge is east; one click
        // turns it to west and makes the stored value negative.
        Press(page, CGenPropaty::IDC_LEFT_SIGN + 2);
        Press(page, CGenPropaty::IDC_GREY);
        s.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(sheet.m_genPage.m_bChanged);
    EXPECT_EQ(host.geo.m_rectGeo.right, -48781500);
    EXPECT_EQ(host.geo.m_rectGeo.left, 50313000) << "untouched edges stay";
    EXPECT_TRUE(host.geo.m_bGrayscale);
    EXPECT_EQ(host.geo.m_strDescription, CP932(".JPG;JPEGｲﾒｰｼﾞ")) << "the grey flag is kept as upper case";

    // A new sheet has no state from the first one, so a checked grey box here can come only from
    // the document.
    CGeoPropaty again{CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), true};
    again.m_genPage.m_pHost = &host;
    again.m_impPage.m_pHost = &host;
    PostCall([&] {
        EXPECT_EQ(again.m_genPage.IsDlgButtonChecked(CGenPropaty::IDC_GREY), 1);
        Press(again.m_genPage, CGenPropaty::IDC_GREY);
        again.PressButton(PSBTN_OK);
    });
    again.DoModal();
    EXPECT_TRUE(again.m_genPage.m_bChanged);
    EXPECT_FALSE(host.geo.m_bGrayscale);
    // Clearing the flag turns the Latin letters of the whole description to lower case, so the
    // round trip does not restore the first text: \"JPEG\" comes back as \"jpeg\".
    EXPECT_EQ(host.geo.m_strDescription, CP932(".jpg;jpegｲﾒｰｼﾞ"));
}

// Each case spoils one field of a page that is otherwise valid. OK must then give one message,
// keep the sheet running and leave the geo reference alone.
TEST_F(MapPropertySheetTest, OutOfRangeFieldsKeepTheSheetOpen)
{
    struct Case {
        const char* name;
        unsigned control;
        const char* value;
    };
    // The limits differ by field: 180 degrees for longitude, 90 for latitude, and 60 is already
    // too much for minutes.
    const Case cases[] = {
        {"left degrees beyond 180", CGenPropaty::IDC_LEFT_DEG, "181"},
        {"top degrees beyond 90", CGenPropaty::IDC_LEFT_DEG + 3, "91"},
        {"minutes of 60", CGenPropaty::IDC_LEFT_DEG + 1, "60"},
        {"seconds not a number", CGenPropaty::IDC_LEFT_DEG + 2, "x"},
    };
    for (const Case& c : cases) {
        CGeoPropaty s{CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), true};
        s.m_genPage.m_pHost = &host;
        s.m_impPage.m_pHost = &host;
        const CRect before = host.geo.m_rectGeo;
        // The message list grows over all cases, so each case compares with the count it started
        // from.
        const size_t messages = ui.messages.size();
        PostCall([&] {
            Type(s.m_genPage, c.control, c.value);
            // A refused OK returns false and the loop goes on, so Cancel is needed to end it.
            // IDCANCEL from DoModal confirms that OK had not closed the sheet.
            EXPECT_FALSE(s.PressButton(PSBTN_OK)) << c.name;
            s.PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(s.DoModal(), IDCANCEL) << c.name;
        EXPECT_EQ(ui.messages.size(), messages + 1) << c.name;
        EXPECT_EQ(host.geo.m_rectGeo, before) << c.name;
    }
}

// Adds two links by typing paths that do not exist as typed. The locator has to find the real
// files before the host is asked to open them.
TEST_F(MapPropertySheetTest, LinksAreAddedAtOnceAndCancelBecomesClose)
{
    // The files must exist on disk for the locator, while the host's documents supply what opening
    // them yields. Both sides use the same full path, because the host looks it up exactly.
    ASSERT_TRUE(WriteFileAtomic(program + "/map/osaka.rxf", "x"));
    ASSERT_TRUE(WriteFileAtomic(program + "/map/kobe.rxf", "x"));
    host.documents[program + "/map/osaka.rxf"] = {program + "/map/osaka.rxf", "", CRect(1, 4, 3, 2), nullptr};
    host.documents[program + "/map/kobe.rxf"] = {program + "/map/kobe.rxf", "", CRect(5, 8, 7, 6), nullptr};
    Run([&](CGeoPropaty& s) {
        ShowLinks(s);
        CImpPropaty& page = s.m_impPage;
        // No such folder exists; the file name alone leads to program/map/osaka.rxf.
        Type(page, CImpPropaty::IDC_PATH, "/elsewhere/osaka.rxf");
        Press(page, CImpPropaty::IDC_ADD);
        // An added link is not taken back by Cancel, so the sheet turns that button into Close, as
        // property sheets do.
        EXPECT_TRUE(s.IsCancelToClose());
        EXPECT_EQ(Text(page, CImpPropaty::IDC_PATH), "");
        Type(page, CImpPropaty::IDC_PATH, "kobe.rxf");
        Press(page, CImpPropaty::IDC_ADD);
        auto* list = page.Control<QListWidget>(CImpPropaty::IDC_LINKS);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "osaka.rxf");
        // Adding selects no row, and without a selection there is nothing to delete.
        EXPECT_FALSE(page.GetDlgItem(CImpPropaty::IDC_DELETE)->isEnabled());
        s.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(sheet.m_impPage.m_bChanged);
    ASSERT_EQ(host.geo.m_linkNames.GetSize(), 2);
    EXPECT_EQ(host.geo.m_linkNames[0], program + "/map/osaka.rxf") << "found through the locator";
    // The rectangle stored with a link is the one the opened document reported, at the same index
    // as its name.
    EXPECT_EQ(host.geo.m_linkRects[1], CRect(5, 8, 7, 6));
}

// Three reasons to refuse a link, each with its own stop message. In all of them the refusal comes
// before the host is asked to open anything.
TEST_F(MapPropertySheetTest, LinksThatCannotBeAddedAreRefused)
{
    host.geo.AddLink("/other/kyoto.rxf", CRect(1, 2, 3, 0));
    struct Case {
        const char* name;
        const char* path;
        const char* message;
    };
    // The first two cases compare file names without their folders: /somewhere/tokyo.rxf counts as
    // the document although that lies in program/map, and /again/kyoto.rxf counts as the linked
    // /other/kyoto.rxf.
    const Case cases[] = {
        {"the document itself", "/somewhere/tokyo.rxf", "ﾘﾝｸ元のﾊﾟｽと同一のため、ﾘﾝｸ出来ません。"},
        {"a file name already linked, other folder", "/again/kyoto.rxf", "すでにﾘﾝｸ済みのﾊﾟｽです。"},
        {"a file the locator does not find", "nagoya.rxf", "ｲﾒｰｼﾞ文書の参照解決に失敗しました"},
    };
    Run([&](CGeoPropaty& s) {
        ShowLinks(s);
        for (const Case& c : cases) {
            const size_t before = ui.messages.size();
            Type(s.m_impPage, CImpPropaty::IDC_PATH, c.path);
            Press(s.m_impPage, CImpPropaty::IDC_ADD);
            // Asserted first because the next two lines read back(), which needs a message to be
            // there.
            ASSERT_EQ(ui.messages.size(), before + 1) << c.name;
            EXPECT_EQ(ui.messages.back().text, Utf8ToCp932(c.message)) << c.name;
            EXPECT_EQ(ui.messages.back().type & MB_ICONMASK, MB_ICONSTOP) << c.name;
        }
        // Refused additions change nothing, so Cancel keeps its meaning.
        EXPECT_FALSE(s.IsCancelToClose());
        s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(host.geo.m_linkNames.GetSize(), 1);
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(MapPropertySheetTest, DeletingSelectedLinks)
{
    host.geo.AddLink("/a/osaka.rxf", CRect(1, 2, 3, 0));
    host.geo.AddLink("/b/kobe.rxf", CRect(1, 2, 3, 0));
    Run([&](CGeoPropaty& s) {
        ShowLinks(s);
        CImpPropaty& page = s.m_impPage;
        auto* list = page.Control<QListWidget>(CImpPropaty::IDC_LINKS);
        ASSERT_EQ(list->count(), 2);
        // The click has to go through the list's own selection handling, since that is what
        // enables Delete and copies the row's name into the path field.
        ClickRow(list, 1);
        EXPECT_TRUE(page.GetDlgItem(CImpPropaty::IDC_DELETE)->isEnabled());
        EXPECT_EQ(Text(page, CImpPropaty::IDC_PATH), "kobe.rxf");
        Press(page, CImpPropaty::IDC_DELETE);
        EXPECT_EQ(list->count(), 1);
        EXPECT_TRUE(s.IsCancelToClose());
        s.PressButton(PSBTN_OK);
    });
    ASSERT_EQ(host.geo.m_linkNames.GetSize(), 1);
    // The list displays bare file names, but the remaining link keeps its full path.
    EXPECT_EQ(host.geo.m_linkNames[0], "/a/osaka.rxf");
}

// Checks the two conditions apart: MAKESPEG decides whether the buttons are there, the map type
// whether they can be pressed.
TEST_F(MapPropertySheetTest, RecompressAndUnifyOnlyForSplitJpegMaps)
{
    host.makeSpeg = true;
    Run([&](CGeoPropaty& s) {
        EXPECT_TRUE(s.m_genPage.GetDlgItem(CGenPropaty::IDC_UNIFY)->isVisibleTo(s.m_genPage.Widget()));
        EXPECT_FALSE(s.m_genPage.GetDlgItem(CGenPropaty::IDC_UNIFY)->isEnabled()) << "a JPEG map";
        EXPECT_FALSE(s.m_genPage.GetDlgItem(CGenPropaty::IDC_RECOMPRESS)->isEnabled());
        s.PressButton(PSBTN_CANCEL);
    });
    // Extension and path both become those of a split JPEG map before a new sheet reads them.
    host.geo.m_strDescription = CP932(".spg;分割JPEGｲﾒｰｼﾞ");
    host.geo.m_strPath = program + "/map/tokyo.spg";
    CGeoPropaty s{CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), true};
    s.m_genPage.m_pHost = &host;
    s.m_impPage.m_pHost = &host;
    PostCall([&] {
        CGenPropaty& page = s.m_genPage;
        EXPECT_TRUE(page.GetDlgItem(CGenPropaty::IDC_UNIFY)->isEnabled());
        // Joining the map with its own document is refused before anything opens.
        PostCall([&] {
            // Runs in the merge dialog's own loop. It is posted before the button is pressed
            // because that press does not return until the dialog has closed.
            auto* dlg = dynamic_cast<CMapMergeDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            ASSERT_NE(dlg, nullptr);
            Type(*dlg, CMapMergeDlg::IDC_CORE_FILE, Utf8ToCp932(host.documentPath));
            Press(*dlg, IDOK);
        });
        Press(page, CGenPropaty::IDC_UNIFY);
        s.PressButton(PSBTN_CANCEL);
    });
    s.DoModal();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("同一のﾌｧｲﾙを結合しようとしました。"));
    // The refusal leaves no trace on the document: nothing opened, no picture reloaded, no
    // modified mark.
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(host.reloads, 0);
    EXPECT_EQ(host.modified, 0);
}

// The display page of a vector map over a style table of the test's own.
class StylePageTest : public MapPropertySheetTest {
protected:
    void SetUp() override
    {
        MapPropertySheetTest::SetUp();
        // The global table pointer now refers to a member of this fixture, so TearDown has to
        // clear it before the member is destroyed.
        SetTheStyleTable(&styles);
        // The leading @ marks a face for vertical writing on Windows. The pair differs in nothing
        // else, which shows that the font list filters by that mark. snprintf keeps each name
        // within its field, with the closing zero.
        LOGFONT gothic, vertical;
        std::snprintf(gothic.lfFaceName, sizeof gothic.lfFaceName, "%s", CP932("ＭＳ ゴシック").c_str());
        std::snprintf(vertical.lfFaceName, sizeof vertical.lfFaceName, "%s", CP932("@ＭＳ ゴシック").c_str());
        theFontList.SetFaces({gothic, vertical});
    }
    void TearDown() override
    {
        SetTheStyleTable(nullptr);
        MapPropertySheetTest::TearDown();
    }
    // Finds an entry by its name, so the tests do not depend on its position. Table names are
    // CP932, hence the conversion; -1 means that no entry has the name.
    static int EntryNamed(const char* utf8)
    {
        for (int i = 0; i < CStyleTable::kEntryCount; ++i)
            if (TheStyleTable().Entry(i).name == Utf8ToCp932(utf8))
                return i;
        return -1;
    }
    // The entry number serves as the list index, which holds for the entries the page lists.
    // setCurrentIndex alone does not emit activated, and that signal is how Qt reports a user's
    // choice.
    static void Select(CStylePropaty& page, int entry)
    {
        auto* item = page.Control<QComboBox>(CStylePropaty::IDC_ITEM);
        item->setCurrentIndex(entry);
        item->activated(entry);  // as the user's choice
    }
    // Like Run, but for a vector map's sheet, with the display page made active before the user's
    // actions start.
    int RunVector(std::function<void(CStylePropaty&, CGeoPropaty&)> user)
    {
        vector.m_genPage.m_pHost = &host;
        vector.m_impPage.m_pHost = &host;
        PostCall([this, user] {
            vector.SetActivePage(&vector.m_stylePage);
            user(vector.m_stylePage, vector);
        });
        return vector.DoModal();
    }

    CStyleTable styles;
    CGeoPropaty vector{CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), false};
};

TEST_F(StylePageTest, ControlsFollowTheKindOfTheChosenEntry)
{
    RunVector([&](CStylePropaty& page, CGeoPropaty& s) {
        EXPECT_EQ(s.GetPageCount(), 3);
        auto* item = page.Control<QComboBox>(CStylePropaty::IDC_ITEM);
        EXPECT_EQ(item->count(), CStylePropaty::kListedEntries);
        EXPECT_EQ(page.GetSelectedEntry(), 0) << "the first item is selected at start";
        auto* font = page.Control<QComboBox>(CStylePropaty::IDC_FONT);
        ASSERT_EQ(font->count(), 1) << "vertical faces are not offered";
        EXPECT_EQ(QStringToCp932(font->itemText(0)), CP932("ＭＳ ゴシック"));

        // A toll road is a line with a range of levels but no text; the map background has no
        // level range; the names of signals and crossings are text with a background colour.
        Select(page, EntryNamed("有料道路"));
        EXPECT_FALSE(page.GetDlgItem(CStylePropaty::IDC_FONT)->isEnabled());
        EXPECT_FALSE(page.GetDlgItem(CStylePropaty::IDC_SIZE)->isEnabled());
        EXPECT_TRUE(page.GetDlgItem(CStylePropaty::IDC_LEVEL_FROM)->isEnabled());
        Select(page, EntryNamed("地図の背景"));
        EXPECT_FALSE(page.GetDlgItem(CStylePropaty::IDC_LEVEL_FROM)->isEnabled());
        Select(page, EntryNamed("信号・交差点名称"));
        EXPECT_TRUE(page.GetDlgItem(CStylePropaty::IDC_FONT)->isEnabled());
        EXPECT_TRUE(page.GetDlgItem(CStylePropaty::IDC_BACK_COLOR)->isEnabled()) << "it paints its background";
        s.PressButton(PSBTN_CANCEL);
    });
}

// The same edits are made twice, ended once with Cancel and once with OK, so the final button
// alone explains the difference in the table.
TEST_F(StylePageTest, EditsReachTheTableOnlyOnOk)
{
    const int road = EntryNamed("有料道路");
    const int names = EntryNamed("通り名など");
    auto edit = [&](CStylePropaty& page) {
        Select(page, road);
        auto* from = page.Control<QSpinBox>(CStylePropaty::IDC_LEVEL_FROM);
        auto* to = page.Control<QSpinBox>(CStylePropaty::IDC_LEVEL_TO);
        // The upper level is set first, so that raising the lower one to 3 passes it and must push
        // it from 2 to 3.
        to->setValue(2);
        from->setValue(3);
        EXPECT_EQ(to->value(), 3) << "the range never runs backwards";
        Select(page, names);
        auto* size = page.Control<QComboBox>(CStylePropaty::IDC_SIZE);
        // findText turns the shown size into a list index. The activated signal is again sent by
        // hand, because setting the index does not count as a choice.
        size->setCurrentIndex(size->findText("14"));
        size->activated(size->currentIndex());
    };
    RunVector([&](CStylePropaty& page, CGeoPropaty& s) {
        edit(page);
        s.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(styles.Entry(road).minLevel, 0) << "Cancel leaves the table";
    EXPECT_EQ(styles.Entry(names).size, 110);

    CGeoPropaty again{CP932("地図のﾌﾟﾛﾊﾟﾃｨ"), false};
    again.m_genPage.m_pHost = &host;
    again.m_impPage.m_pHost = &host;
    styles.Entry(37).color = RGB(1, 2, 3);  // not shown on the page, written back as it is
    PostCall([&] {
        again.SetActivePage(&again.m_stylePage);
        edit(again.m_stylePage);
        again.PressButton(PSBTN_OK);
    });
    again.DoModal();
    EXPECT_TRUE(again.m_stylePage.m_bChanged);
    // The page counts levels from 1 and the table from 0, so 3 in the spin boxes is stored as 2.
    EXPECT_EQ(styles.Entry(road).minLevel, 2);
    EXPECT_EQ(styles.Entry(road).maxLevel, 2);
    // Sizes are stored as ten times the shown number: 14 becomes 140, and the untouched 110 above
    // stands for 11.
    EXPECT_EQ(styles.Entry(names).size, 140);
    EXPECT_EQ(styles.Entry(37).color, RGB(1, 2, 3));
}

// The slider works in quality values directly, from 49 to 99. The text beside it must follow each
// change, and the default button moves both to 90.
TEST(JpegSplitDialog, QualityMovesOnlyBySliderAndDefault)
{
    CJpegSplitDlg dlg;
    dlg.m_strName = "C:/map.jpg";
    dlg.m_nQuality = 85;
    PostCall([&] {
        auto* slider = dlg.Control<QSlider>(CJpegSplitDlg::IDC_SLIDER);
        EXPECT_EQ(slider->value(), 85);
        EXPECT_EQ(dlg.GetDlgItemText(CJpegSplitDlg::IDC_QUALITY), "85");
        slider->setValue(slider->minimum());
        EXPECT_EQ(dlg.GetDlgItemText(CJpegSplitDlg::IDC_QUALITY), "49");
        slider->setValue(slider->maximum());
        EXPECT_EQ(dlg.GetDlgItemText(CJpegSplitDlg::IDC_QUALITY), "99");
        Press(dlg, CJpegSplitDlg::IDC_DEFAULT);
        EXPECT_EQ(slider->value(), 90);
        EXPECT_EQ(dlg.GetDlgItemText(CJpegSplitDlg::IDC_QUALITY), "90");
        Press(dlg, IDOK);
    });
    // The posted actions run inside this call. The dialog copies the quality back on OK, so the
    // starting 85 has become 90.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nQuality, 90);
}

// An empty path is a valid answer: OK closes the dialog and replaces the old path instead of
// keeping it.
TEST(MapMergeDialog, OkWithAnEmptyPathGivesAnEmptyCoreFile)
{
    CMapMergeDlg dlg;
    dlg.m_strCoreFile = "/x/old.rxf";
    PostCall([&] {
        Type(dlg, CMapMergeDlg::IDC_CORE_FILE, "");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strCoreFile, "");
}

}  // namespace
