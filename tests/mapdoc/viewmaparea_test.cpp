// Map-area pictures and map commands of the map view: the measuring range
// as a picture on the clipboard and as a cut-out bitmap with its companion
// file, the split-JPEG command, and their update handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSlider>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "mapdoc/drawrect.h"
#include "mapdoc/mapcutout.h"
#include "mapdoc/mapobjects.h"
#include "mapengine/dialogs/jpegsplitdlg.h"
#include "mapengine/geodesy.h"
#include "mapengine/jpegcodec.h"
#include "platform/base/postcall.h"
#include "platform/framework/cmdui.h"
#include "platform/text/cp932.h"
#include "platform/base/fileset.h"
#include "tests/mapdoc/maphost.h"
#include "tests/support/picturewriters.h"

namespace {

using namespace maphost;
namespace fs = std::filesystem;

// Little-endian bytes written out by hand.
std::string Le32(uint32_t v)
{
    // The braces build the string from four separate chars, so zero bytes stay in it where a C
    // string would end. 118 becomes 76 00 00 00.
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}
std::string Le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }

// Where two images of one size differ: the count and the first such pixel.
std::string Differences(const QImage& a, const QImage& b)
{
    // Images of unequal size are not walked, because the loop over a's pixels could leave b.
    // Callers compare the result with "", so this text fails them too.
    if (a.size() != b.size())
        return "sizes differ";
    int count = 0;
    QPoint first;
    // The colour test stands first in the &&, so count rises at differing pixels alone and first
    // keeps the position of the earliest one, row by row from the top.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = {x, y};
    return count ? std::to_string(count) + " pixels, first at " + std::to_string(first.x()) + "," +
                       std::to_string(first.y()) + ": " + std::to_string(a.pixel(first) & 0xFFFFFF) + " vs " +
                       std::to_string(b.pixel(first) & 0xFFFFFF)
                 : "";
}

// Answers the next modal dialog of type D from inside its loop.
template <typename D>
void AnswerDialog(std::function<void(D&)> answer, int tries = 1000)
{
    // Has to be called before the command that opens the dialog, because that command returns
    // after the dialog has closed. The lambda takes answer and tries by value, since it runs when
    // this function has already returned.
    PostCall([answer, tries] {
        // The cast gives null for a dialog of another type, and a dialog whose loop has not begun
        // counts as not there yet. Both cases are looked at again later.
        auto* dlg = dynamic_cast<D*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!dlg || !dlg->IsModalRunning()) {
            // Each retry is posted anew with one try less, so a dialog that does not come ends in
            // a test failure after 1001 looks instead of an endless wait.
            if (tries > 0)
                AnswerDialog<D>(answer, tries - 1);
            else
                ADD_FAILURE() << "no dialog came";
            return;
        }
        // The answer must close the dialog, as AnswerSplit does by pressing a button, or the
        // command under test would stay in its modal loop.
        answer(*dlg);
    });
}

// A 64 x 48 picture map of scale 1:50000 at level 3 in a 200 x 150 window.
class MapAreaTest : public ::testing::Test {
protected:
    // SplitJpegTest overrides this to open a JPEG and keeps the rest of the fixture. A fatal
    // failure inside Open leaves Open alone, but GoogleTest then skips the test body, so the tests
    // can use doc and view without checking them.
    void SetUp() override { Open("map.bmp", WriteBmp(Picture())); }
    void TearDown() override
    {
        // view is still null when Open failed before the document was there.
        if (view)
            view->SetMeasureObject(nullptr);
        // The list is global and outlives the fixture, so objects left in it would show up in the
        // next test. Taking the head off before calling Remove lets the loop end.
        while (!theCustomInfoList.IsEmpty())
            static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
        // The test of refused ranges expects no stored rectangle, which holds after an earlier
        // copying test because of this reset.
        theCopiedAreaRect.reset();
    }

    static BmpPicture Picture()
    {
        BmpPicture p;
        p.width = 64;
        p.height = 48;
        p.pixel = LopsidedColor;
        return p;
    }
    // Writes the picture, builds a document round it, saves that and opens the saved copy through
    // the host, so the tests work on a document that has been through saving and loading.
    // "map.bmp" gives pics/map.bmp and docs/map.bmp.rxf.
    void Open(const std::string& name, const std::string& bytes)
    {
        const std::string picture = host.root.File("pics/" + name);
        fs::create_directories(fs::path(picture).parent_path());
        ASSERT_TRUE(WriteFileAtomic(picture, bytes));
        const std::string path = host.root.File("docs/" + name + ".rxf");
        {
            // The inner block ends this document before the host opens the file it wrote.
            CPlennaProDoc made;
            ASSERT_TRUE(made.m_geoInfo.SetFile(picture));
            made.m_geoInfo.m_strPath = picture;
            made.m_geoInfo.m_rectGeo = kGeo;
            // Both directions have 68.75 units to a pixel, 4400 / 64 and 3300 / 48. The scale
            // texts expected further down, such as 1/25000 at double zoom, rest on this value.
            ASSERT_EQ(ScaleDenominator(made.m_geoInfo), 50000);
            fs::create_directories(fs::path(path).parent_path());
            ASSERT_TRUE(made.OnSaveDocument(path));
        }
        doc = host.Open(path);
        ASSERT_NE(doc, nullptr);
        view = Host::ViewOf(doc);
        Host::SizeView(view, 200, 150);
        view->ClampCenter();
    }
    // A map point at a fraction of the map's width and height from its north-west corner.
    CPoint At(double fx, double fy) const
    {
        // North is the larger value, so the height fraction is taken off the top while the width
        // fraction is added to the left. At(0.5, 0.5) is left + 2200 and top - 1650.
        return {kGeo.left + int(fx * (kGeo.right - kGeo.left)), kGeo.top - int(fy * (kGeo.top - kGeo.bottom))};
    }
    // From the first point to the second, as the measuring tool stores it.
    CRect Span(double fx1, double fy1, double fx2, double fy2) const
    {
        const CPoint a = At(fx1, fy1), b = At(fx2, fy2);
        // The corners are not sorted: a drag to the north-west gives left > right and top <
        // bottom, and the copy test needs exactly that.
        return {a.x, a.y, b.x, b.y};
    }
    void Measure(const CRect& range)
    {
        // The object is handed to the view and the fixture keeps no pointer to it. Passing null to
        // SetMeasureObject takes the range away again.
        auto* obj = new CDrawRect(range, kShapeMeasure);
        obj->m_kind = kDrawMeasure;
        view->SetMeasureObject(obj);
    }
    // The window's own paint without the measuring range.
    QImage PaintWithoutRange()
    {
        // The pointer is swapped directly, because SetMeasureObject(nullptr) would drop the range
        // and the same object has to be back afterwards.
        CDrawObj* range = view->m_pMeasureObj;
        view->m_pMeasureObj = nullptr;
        QImage shown = Host::FreshPaint(view);
        view->m_pMeasureObj = range;
        return shown;
    }
    bool Enabled(unsigned id)
    {
        CTestCmdUI state(id);
        // The expectation that the view handles the id keeps a disabled command apart from one
        // nobody answers, for which m_bEnabled would say nothing.
        EXPECT_TRUE(view->OnCmdMsg(id, CmdCall::UpdateUI, &state));
        return state.m_bEnabled;
    }
    std::string Pool(const std::string& name) const { return host.programDir + "/MapPool/" + name; }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        // The application's texts are CP932 and the literals in these tests UTF-8, so the texts
        // are converted before they are compared.
        for (const auto& m : host.ui.messages)
            texts.push_back(Cp932ToUtf8(m.text));
        return texts;
    }

    // 4400 by 3300 (1/100 arc-second) over 64 by 48 pixels: 1:50000.
    const CRect kGeo{139 * 360000, 35 * 360000 + 3300, 139 * 360000 + 4400, 35 * 360000};
    Host host;
    CPlennaProDoc* doc = nullptr;
    ProbeView* view = nullptr;
};

TEST_F(MapAreaTest, CutOutIsEnabledOnlyInNormalModeWithARange)
{
    EXPECT_FALSE(Enabled(ID_MAP_CUTOUT)) << "no range";
    Measure(Span(0.2, 0.2, 0.6, 0.7));
    EXPECT_TRUE(Enabled(ID_MAP_CUTOUT));
    // The range is still set here, so the mode alone turns the command off.
    view->m_nEditMode = kEditFigure;
    EXPECT_FALSE(Enabled(ID_MAP_CUTOUT)) << "figure mode";
    view->m_nEditMode = kEditInfo;
    EXPECT_FALSE(Enabled(ID_MAP_CUTOUT)) << "information mode";
    view->m_nEditMode = kEditNormal;
    // The mode is normal again before the range goes, which leaves the missing range as the one
    // reason for the last refusal.
    view->SetMeasureObject(nullptr);
    EXPECT_FALSE(Enabled(ID_MAP_CUTOUT));
}

TEST_F(MapAreaTest, SplitIsEnabledForALoadedRasterMapOnly)
{
    EXPECT_TRUE(Enabled(ID_SPLIT_JPEG)) << "a picture map";
    // The kind is changed by hand while the picture stays loaded, which shows that the kind counts
    // by itself.
    doc->m_geoInfo.m_nKind = kMapKindSplitJpeg;
    EXPECT_FALSE(Enabled(ID_SPLIT_JPEG)) << "just converted: no map";
    doc->m_geoInfo.m_nKind = kMapKindUndefined;
    EXPECT_FALSE(Enabled(ID_SPLIT_JPEG));
    // The kind is put back first, so that the cleared picture is what disables the command.
    doc->m_geoInfo.m_nKind = kMapKindRaster;
    doc->m_rasterImage.Clear();
    EXPECT_FALSE(Enabled(ID_SPLIT_JPEG)) << "the picture is not loaded";
}

TEST_F(MapAreaTest, TheCopiedPictureIsTheWindowsPaintOfTheRange)
{
    // With a figure on the map the comparison also covers drawn objects, not just the map's own
    // pixels.
    auto* figure = new CDrawRect(Span(0.3, 0.3, 0.5, 0.6));
    figure->m_flags = 0x83;
    doc->AddObject(figure);
    struct Case {
        int level;  // the whole map in the window
        double x1, y1, x2, y2;
    } cases[] = {
        // Dragged from south-east to north-west: stored the other way round.
        {5, 0.7, 0.8, 0.1, 0.15}, {5, 0.13, 0.27, 0.71, 0.66}, {4, 0.11, 0.09, 0.93, 0.87},
        {4, 0.0, 0.0, 1.0, 1.0},  {6, 0.37, 0.21, 0.58, 0.99}, {3, 0.2, 0.3, 0.6, 0.7},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.level) + " " + std::to_string(c.x1) + "," + std::to_string(c.y1);
        // MapToClientRect works at the current zoom, so the level has to be set before the
        // rectangle is asked for.
        view->SetLevel(c.level);
        const CRect range = Span(c.x1, c.y1, c.x2, c.y2);
        Measure(range);
        // The first case has its corners swapped, so a positive width also shows that the client
        // rectangle comes back upright.
        const CRect r = view->MapToClientRect(range);
        ASSERT_GT(r.Width(), 5) << name;
        // The expected picture is cut from the window's paint, which holds nothing beyond 200 x
        // 150, so the range must lie wholly inside it.
        ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 200 && r.bottom <= 150) << name;
        // The reference is painted without the measuring range, so the comparison fails if the
        // copy draws the range into the picture.
        const QImage shown = PaintWithoutRange();

        ASSERT_TRUE(view->CopyMapArea()) << name;
        const QImage picture = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(r.Width(), r.Height())) << name;
        EXPECT_EQ(Differences(picture, shown.copy(r.left, r.top, r.Width(), r.Height())), "") << name;
        ASSERT_TRUE(theCopiedAreaRect.has_value());
        // Latitude grows to the north, so top takes the larger value and bottom the smaller. In
        // the first case, dragged from 0.7, 0.8 to 0.1, 0.15, left changes places with right and
        // top with bottom.
        EXPECT_EQ(*theCopiedAreaRect, (CRect{std::min(range.left, range.right), std::max(range.top, range.bottom),
                                             std::max(range.left, range.right), std::min(range.top, range.bottom)}))
            << name << ": upright, west to east and north to south";
        EXPECT_EQ(view->m_pMeasureObj->m_position, range) << name << ": the range is put back";
    }
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST_F(MapAreaTest, APartlyHiddenRangeIsPicturedWholeWhereverTheWindowIsScrolled)
{
    // At 5/1 the map is 320 x 240 pixels; the range is most of it.
    view->SetLevel(8);
    // 0.9 of 320 x 240 is about 288 x 216, more than the window in both directions, so no scroll
    // position shows the range whole.
    const CRect range = Span(0.05, 0.05, 0.95, 0.95);
    Measure(range);
    const CRect r = view->MapToClientRect(range);
    ASSERT_TRUE(r.left < 0 || r.top < 0 || r.right > 200 || r.bottom > 150);
    // These are read before the copy: whatever CopyMapArea sets to draw a picture larger than the
    // window must be back when it returns.
    const CRect savedClient = view->m_rectClient;
    const CPoint savedCentre = view->m_ptCenter;
    const CSize offscreen = view->m_offscreen.GetBitmapDimension();
    ASSERT_TRUE(view->CopyMapArea());
    const QImage first = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(first.size(), QSize(r.Width(), r.Height()));
    EXPECT_EQ(view->m_rectClient, savedClient);
    EXPECT_EQ(view->m_ptCenter, savedCentre);
    EXPECT_EQ(view->m_offscreen.GetBitmapDimension(), offscreen) << "the window's own bitmap stays";

    // The part the window shows is what it paints there.
    const QImage shown = PaintWithoutRange();
    // visible is in window pixels, while the picture starts at r's corner. Subtracting that corner
    // turns one into the other: with r.left at -44, window column 0 is picture column 44.
    const QRect visible = QRect(r.left, r.top, r.Width(), r.Height()).intersected(QRect(0, 0, 200, 150));
    EXPECT_EQ(Differences(first.copy(visible.translated(-r.left, -r.top)), shown.copy(visible)), "");

    // The move must be reported as done, or the second copy would come from the same place and
    // prove nothing about scrolling.
    ASSERT_TRUE(view->MoveCenter(60, 45));
    ASSERT_TRUE(view->CopyMapArea());
    EXPECT_EQ(Differences(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), first), "");
}

TEST_F(MapAreaTest, RangesWithoutAreaOrTooLargeForMemoryAreRefusedWithAMessage)
{
    struct Case {
        const char* name;
        CRect range;
        const char* message;
    } cases[] = {
        {"no height", Span(0.1, 0.5, 0.9, 0.5), "選択範囲に幅か高さがないので、地図面のイメージを作れません。"},
        {"the whole world", {-180 * 360000, 90 * 360000, 180 * 360000, -90 * 360000},
         "イメージ作成に必要なメモリ領域の確保が出来ませんでした。"},
    };
    // At 5/1 a pixel covers 13.75 units, so the world's 129,600,000 units of longitude would need
    // a picture more than nine million pixels wide.
    view->SetLevel(8);
    for (const Case& c : cases) {
        host.ui.messages.clear();
        // A text put on the clipboard beforehand shows that a refused copy does not clear or
        // replace what was there.
        QGuiApplication::clipboard()->setText("before");
        Measure(c.range);
        EXPECT_FALSE(view->CopyMapArea()) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << c.name;
        EXPECT_FALSE(theCopiedAreaRect.has_value()) << c.name;
        // The command counts as handled even when it refuses. CopyMapArea gave the first message
        // and this gives the second, which makes the two expected below.
        EXPECT_TRUE(view->OnCommand(ID_MAP_CUTOUT));
        EXPECT_TRUE(host.ui.fileDialogs.empty()) << c.name << ": nothing to save";
        ASSERT_EQ(host.ui.messages.size(), 2u) << c.name;
        for (const auto& m : host.ui.messages) {
            EXPECT_EQ(Cp932ToUtf8(m.text), c.message) << c.name;
            EXPECT_EQ(m.type & MB_ICONMASK, MB_ICONSTOP) << c.name;
        }
    }
    EXPECT_FALSE(fs::exists(host.programDir + "/MapPool"));
}

TEST_F(MapAreaTest, CutOutWritesTheGreyBitmapAndItsCompanionIntoMapPool)
{
    view->SetLevel(5);
    const CRect range = Span(0.2, 0.1, 0.75, 0.9);
    Measure(range);
    const CRect r = view->MapToClientRect(range);
    // The copied picture serves as the reference for the bitmap's pixels, since an earlier test
    // ties it to the window's paint.
    ASSERT_TRUE(view->CopyMapArea());
    const QImage picture = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    // MapPool must be missing at this point, so that finding the files there later shows that the
    // command creates the folder.
    ASSERT_FALSE(fs::exists(host.programDir + "/MapPool"));
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);

    // The answer is a bare name without a folder. The files are read back from MapPool, the folder
    // the dialog was offered.
    host.ui.AnswerFileDialog("area.bmp");
    EXPECT_TRUE(view->OnCommand(ID_MAP_CUTOUT));
    EXPECT_TRUE(host.ui.messages.empty());
    ASSERT_EQ(host.ui.fileDialogs.size(), 1u);
    const FileDialogRequest& asked = host.ui.fileDialogs[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defaultExt, "bmp");
    EXPECT_EQ(asked.initialName, host.programDir + "/MapPool/");
    EXPECT_EQ(Cp932ToUtf8(asked.filter), "BMPﾌｧｲﾙ (*.bmp) | *.bmp| 全てのﾌｧｲﾙ (*.*) | *.*||");
    EXPECT_EQ(asked.flags & (OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY),
              unsigned(OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY));
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before) << "the current folder is given back";

    // 4 bits per pixel, eight grey levels, bottom row first.
    const std::string bmp = ReadBytes(Pool("area.bmp"));
    const int w = r.Width(), h = r.Height();
    // Rows are padded to whole 32-bit words: a width of 70 takes 280 bits, which is nine words or
    // 36 bytes.
    const uint32_t stride = ((uint32_t(w) * 4 + 31) / 32) * 4;
    // The pixels begin at byte 118: 14 bytes of file header, 40 of information header and 16
    // palette entries of 4 bytes.
    std::string header = "BM" + Le32(118 + stride * h) + Le16(0) + Le16(0) + Le32(118);
    header += Le32(40) + Le32(w) + Le32(h) + Le16(1) + Le16(4) + Le32(0) + Le32(stride * h) + Le32(0) + Le32(0) +
              Le32(16) + Le32(16);
    // A 4-bit bitmap has room for 16 entries, but the levels run from 0 to 7, so the upper eight
    // are filled with white.
    const uint8_t greys[16] = {0x00, 0x40, 0x60, 0x80, 0xA0, 0xC0, 0xE0, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint8_t g : greys)
        header += std::string{char(g), char(g), char(g), '\0'};
    // Fatal on purpose: the loop below indexes the file by stride and height and would read past
    // the end of a shorter one.
    ASSERT_EQ(bmp.size(), 118 + size_t(stride) * h);
    EXPECT_EQ(bmp.substr(0, 118), header);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Picture row 0 is the last row in the file. Two pixels share a byte, the left one in
            // the high half, so x = 5 is the low half of byte 2.
            const uint8_t byte = uint8_t(bmp[118 + size_t(h - 1 - y) * stride + x / 2]);
            const int level = x % 2 ? byte & 0x0F : byte >> 4;
            const QRgb p = picture.pixel(x, y);
            // Wrong pixels are summed and checked once after the loop, which spares a message for
            // each. Dividing by 32 makes eight levels: a grey of 200 is level 6.
            wrong += level != GreyOf(qRed(p), qGreen(p), qBlue(p)) / 32;
        }
    EXPECT_EQ(wrong, 0) << "each pixel is the grey level of the picture";

    // left, right, top, bottom as stored, the text's length, "1/25000" and its NUL.
    const std::string def = Le32(uint32_t(range.left)) + Le32(uint32_t(range.right)) + Le32(uint32_t(range.top)) +
                            Le32(uint32_t(range.bottom)) + Le32(7) + std::string("1/25000\0", 8);
    // The explicit count of 8 keeps the closing NUL in the string, while the stored length of 7
    // leaves it out. The companion is 16 + 4 + 8 = 28 bytes long.
    EXPECT_EQ(ReadBytes(Pool("area.def")), def);
}

TEST_F(MapAreaTest, TheCompanionNamesTheScaleOfTheViewsLevel)
{
    // The text is the map's 50000 divided by the zoom of the level: 5/1 at level 8 gives 10000,
    // and 1/8 at level 0 gives 400000.
    struct Case {
        int level;
        const char* scale;
    } cases[] = {{3, "1/50000"}, {5, "1/25000"}, {8, "1/10000"}, {0, "1/400000"}};
    for (const Case& c : cases) {
        view->SetLevel(c.level);
        Measure(Span(0.3, 0.3, 0.7, 0.7));
        host.ui.AnswerFileDialog(host.root.File("out.bmp"));
        view->OnCommand(ID_MAP_CUTOUT);
        const std::string def = ReadBytes(host.root.File("out.def"));
        const std::string text = c.scale;
        // Four coordinates take 16 bytes and the length another 4. "1/400000" adds 8 and its NUL,
        // 29 bytes in all.
        ASSERT_EQ(def.size(), 20 + text.size() + 1) << c.level;
        EXPECT_EQ(def.substr(16), Le32(uint32_t(text.size())) + text + '\0') << c.level;
    }
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST(CutOutCompanion, ItsNameNeverEqualsTheBitmaps)
{
    // The last extension is replaced whatever its case. A dot in a folder's name or at the start
    // of a file name does not begin an extension. An empty result means that no companion is
    // possible: the bitmap itself ends in .def, or the path names no file.
    struct Case {
        const char* bitmap;
        const char* companion;
    } cases[] = {
        {"/m/area.bmp", "/m/area.def"},     {"/m/AREA.BMP", "/m/AREA.def"},   {"/m/area.jpeg", "/m/area.def"},
        {"/m/area", "/m/area.def"},         {"/m/x.y/area", "/m/x.y/area.def"}, {"/m/.hidden", "/m/.hidden.def"},
        {"/m/a.b.bmp", "/m/a.b.def"},       {"area.bmp", "area.def"},         {"/m/area.def", ""},
        {"/m/area.DeF", ""},                {"/m/", ""},                      {"", ""},
        {"/m/..", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutOutCompanionPath(c.bitmap), c.companion) << c.bitmap;
}

TEST_F(MapAreaTest, NamesThatCannotHoldThePairAreRefused)
{
    Measure(Span(0.3, 0.3, 0.7, 0.7));
    const std::string out = host.root.File("out");
    // Folders stand where the companion and the bitmap would go, so the names have to be refused
    // before anything is written.
    fs::create_directories(out + "/taken.def");
    fs::create_directories(out + "/folder");
    struct Case {
        const char* name;
        std::string chosen;
        std::string text;
    } cases[] = {
        {"the companion's own extension", out + "/area.DEF",
         out + "/area.DEF\n\nこの名前では範囲を記録するﾌｧｲﾙ(.def)がﾋﾞｯﾄﾏｯﾌﾟと同じ名前になります。\n別の名前を指定して下さい。"},
        {"a folder in the companion's place", out + "/taken.bmp",
         out + "/taken.def\n\nﾌｫﾙﾀﾞと同じ名前なので保存できません。\n別の名前を指定して下さい。"},
        {"a folder", out + "/folder",
         out + "/folder\n\nﾌｫﾙﾀﾞと同じ名前なので保存できません。\n別の名前を指定して下さい。"},
    };
    for (const Case& c : cases) {
        host.ui.messages.clear();
        host.ui.AnswerFileDialog(c.chosen);
        view->OnCommand(ID_MAP_CUTOUT);
        ASSERT_EQ(Messages(), std::vector<std::string>{c.text}) << c.name;
        EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP) << c.name;
        // The two folders made above are the expected entries, so a bitmap or temporary file left
        // behind would raise the count.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(out))
            ++entries;
        EXPECT_EQ(entries, 2) << c.name << ": nothing written";
    }
}

TEST_F(MapAreaTest, ACancelledOrFailedCutOutNeverLeavesAMixedPair)
{
    Measure(Span(0.3, 0.3, 0.7, 0.7));
    const std::string bmp = host.root.File("area.bmp"), def = host.root.File("area.def");
    // Run before each case, because a finished cut-out from the case before leaves a new pair in
    // place. An ASSERT inside the lambda leaves the lambda, not the test.
    auto writeOld = [&] {
        ASSERT_TRUE(WriteFileAtomic(bmp, "old picture"));
        ASSERT_TRUE(WriteFileAtomic(def, "old range"));
    };
    writeOld();
    // No value stands for a cancelled dialog: neither a message nor a write may follow.
    host.ui.AnswerFileDialog(std::nullopt);
    view->OnCommand(ID_MAP_CUTOUT);
    EXPECT_TRUE(host.ui.messages.empty());
    EXPECT_EQ(ReadBytes(bmp), "old picture");

    const std::string failed = "次のﾌｧｲﾙに書き込めませんでした。\n元のﾌｧｲﾙはそのまま残っています。\n\n";
    const std::string stopped = "次のﾌｧｲﾙの書き込みが途中で止まりました。\nこのﾌｫﾙﾀﾞに次に切り出すときに完了します。\n\n";
    // The companion's bytes after the four coordinates, for a cut-out made at level 3, where the
    // map is shown at its own scale.
    const std::string newRange = Le32(7) + std::string("1/50000\0", 8);
    struct Case {
        const char* name;
        FileStep step;
        std::string path;  // the step fails for this target; empty: for any
        bool pending;      // stopped while replacing the old pair
    } cases[] = {
        {"full disk", FileStep::Write, "", false},
        {"the companion's temporary file", FileStep::Create, def, false},
        {"the bitmap's rename", FileStep::Rename, bmp, true},
        {"the companion's rename", FileStep::Rename, def, true},
    };
    for (const Case& c : cases) {
        writeOld();
        host.ui.messages.clear();
        host.ui.AnswerFileDialog(bmp);
        // The hook returns false to make a file step fail. It holds references to the current
        // case, so it is taken out again before the case ends.
        SetFileStepHook([&](FileStep step, const std::string& path) {
            // The grey writer's own file in its private folder is let through.
            if (path.find("plenna-cutout-") != std::string::npos)
                return true;
            // An empty path matches any target. In the third case creating and writing both files
            // succeed, and just the rename onto area.bmp is refused.
            return !(step == c.step && (c.path.empty() || path == c.path));
        });
        view->OnCommand(ID_MAP_CUTOUT);
        SetFileStepHook(nullptr);
        ASSERT_EQ(host.ui.messages.size(), 1u) << c.name;
        EXPECT_EQ(Cp932ToUtf8(host.ui.messages[0].text), (c.pending ? stopped : failed) + bmp + "\n" + def) << c.name;
        // A failure before the first rename has touched neither target, so both old files must
        // still be there and nothing is left to finish.
        if (!c.pending) {
            EXPECT_EQ(ReadBytes(bmp), "old picture") << c.name;
            EXPECT_EQ(ReadBytes(def), "old range") << c.name;
            EXPECT_FALSE(FileSetPending(host.root.Path(), "area.bmp")) << c.name;
            continue;
        }
        // The next cut-out into the folder finishes the pair first, then writes its own.
        ASSERT_TRUE(FileSetPending(host.root.Path(), "area.bmp")) << c.name;
        host.ui.messages.clear();
        // Another level gives the second pair the text 1/25000, so the checks below can tell the
        // finished old pair, still 1/50000, from the new one.
        view->SetLevel(5);
        host.ui.AnswerFileDialog(host.root.File("other.bmp"));
        view->OnCommand(ID_MAP_CUTOUT);
        // Back to level 3, because newRange expects the next case to cut out at that level.
        view->SetLevel(3);
        EXPECT_TRUE(host.ui.messages.empty()) << c.name;
        EXPECT_FALSE(FileSetPending(host.root.Path(), "area.bmp")) << c.name;
        EXPECT_EQ(ReadBytes(bmp).substr(0, 2), "BM") << c.name;
        EXPECT_EQ(ReadBytes(def).substr(16), newRange) << c.name;
        EXPECT_EQ(ReadBytes(host.root.File("other.def")).substr(16), Le32(7) + std::string("1/25000\0", 8)) << c.name;
    }
    for (const auto& entry : fs::directory_iterator(host.root.Path()))
        EXPECT_NE(entry.path().filename().string().substr(0, 6), ".area.") << "no temporary file stays: " << entry.path();
}

// A JPEG map: the split command converts it.
class SplitJpegTest : public MapAreaTest {
protected:
    void SetUp() override { Open("map.jpg", EncodeJpeg(MakeRgb(64, 48), 64, 48, 90)); }
    // Called before the command, since the lambda runs inside the dialog. It reads the name and
    // slider as the dialog opened, before it moves the slider, and leaves them in named and
    // shownQuality for the test.
    void AnswerSplit(int quality, bool ok = true)
    {
        AnswerDialog<CJpegSplitDlg>([this, quality, ok](CJpegSplitDlg& dlg) {
            named = Cp932ToUtf8(dlg.GetDlgItemText(CJpegSplitDlg::IDC_NAME));
            shownQuality = dlg.Control<QSlider>(CJpegSplitDlg::IDC_SLIDER)->value();
            dlg.Control<QSlider>(CJpegSplitDlg::IDC_SLIDER)->setValue(quality);
            PressButton(dlg, ok ? IDOK : IDCANCEL);
        });
    }
    std::string named;
    int shownQuality = 0;
    // These initialisers use host.root, which exists by then because the base class's members are
    // built first.
    const std::string jpeg = host.root.File("pics/map.jpg");
    const std::string spg = host.root.File("pics/map.spg");
};

TEST_F(SplitJpegTest, TheMapBecomesTheSplitJpegAndTheWindowShowsNone)
{
    ASSERT_TRUE(Enabled(ID_SPLIT_JPEG));
    ASSERT_FALSE(doc->IsModified());
    // A value other than the 95 that the cancel test finds as the starting setting, so the slider
    // is shown to follow the setting.
    host.settings.SetSplitQuality(80);
    AnswerSplit(70);
    EXPECT_TRUE(view->OnCommand(ID_SPLIT_JPEG));
    EXPECT_EQ(named, jpeg);
    EXPECT_EQ(shownQuality, 80) << "the application's quality";
    EXPECT_EQ(host.settings.GetSplitQuality(), 70);

    EXPECT_EQ(doc->GetMapKind(), kMapKindSplitJpeg);
    EXPECT_EQ(doc->m_geoInfo.m_strPath, spg);
    EXPECT_EQ(Cp932ToUtf8(doc->m_geoInfo.m_strDescription), ".spg;分割JPEGｲﾒｰｼﾞ");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->IsMapLoaded());
    ASSERT_TRUE(fs::exists(spg));
    // The image already has the new type although IsMapLoaded is false: the conversion changes the
    // document without loading the new file for display.
    EXPECT_EQ(doc->m_rasterImage.GetType(), CRasterImage::kSplitJpeg);
    ASSERT_EQ(Messages(), std::vector<std::string>{"変換が終了しました。"});
    EXPECT_EQ(host.ui.messages[0].type & MB_ICONMASK, MB_ICONINFORMATION);

    const QImage shown = Host::FreshPaint(view);
    QImage grey(shown.size(), QImage::Format_RGB32);
    grey.fill(qRgb(192, 192, 192));
    EXPECT_EQ(shown, grey) << "no map";
    EXPECT_FALSE(Enabled(ID_SPLIT_JPEG));
}

TEST_F(SplitJpegTest, AFailedSplitIsReportedAndTheDocumentStaysAsItWas)
{
    // A folder in the way of the new file: it cannot be written.
    fs::create_directories(spg);
    // The dialog is still answered with OK, so the failure comes from writing the file and not
    // from the user.
    AnswerSplit(70);
    EXPECT_TRUE(view->OnCommand(ID_SPLIT_JPEG));
    EXPECT_EQ(Messages(), std::vector<std::string>{"書込み失敗(JPEG SAVE)"});
    EXPECT_EQ(doc->GetMapKind(), kMapKindRaster);
    EXPECT_EQ(doc->m_geoInfo.m_strPath, jpeg);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->IsMapLoaded());
    EXPECT_EQ(doc->m_rasterImage.GetType(), CRasterImage::kJpeg);
    EXPECT_TRUE(fs::is_directory(spg));
}

TEST_F(SplitJpegTest, ACancelledSplitChangesNothing)
{
    // The slider is moved to 60 before Cancel is pressed, so the unchanged 95 below shows that
    // moving it does not store anything by itself.
    AnswerSplit(60, false);
    EXPECT_TRUE(view->OnCommand(ID_SPLIT_JPEG));
    EXPECT_EQ(host.settings.GetSplitQuality(), 95);
    EXPECT_EQ(doc->GetMapKind(), kMapKindRaster);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(fs::exists(spg));
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST_F(MapAreaTest, APictureMapThatIsNoJpegIsNotSplit)
{
    // The update handler accepts this bitmap, since it does not look at the format. The refusal
    // comes when the command runs, before a dialog opens.
    ASSERT_TRUE(Enabled(ID_SPLIT_JPEG));
    EXPECT_TRUE(view->OnCommand(ID_SPLIT_JPEG));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_EQ(Messages(), std::vector<std::string>{"この地図はJPEGｲﾒｰｼﾞではないので、分割変換できません。"});
    EXPECT_EQ(doc->GetMapKind(), kMapKindRaster);
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
