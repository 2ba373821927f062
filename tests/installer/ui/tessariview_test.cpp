/*
 * Exercises the overview view inside an application, document and frame built over a small map set
 * in a temporary folder. Start opens them; the tests then call mouse, command and paint handlers
 * directly and read back selection, band, panes and menu state. Points go from map coordinates to
 * view pixels to client points, so they must be computed after the zoom and scroll they are used
 * with. Time comes from a manual clock and the auto-scroll's button state from a test subclass,
 * which makes scrolling repeatable. Tests that change the map files do so before Start.
 */
#include "installer/ui/tessariview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "installer/statustexts.h"
#include "installer/ui/cutrangedlg.h"
#include "installer/ui/mainframe.h"
#include "installer/ui/tessariapp.h"
#include "installer/ui/tessaridoc.h"
#include "platform/base/clock.h"
#include "platform/base/postcall.h"
#include "platform/framework/cmdui.h"
#include "platform/framework/commandids.h"
#include "platform/framework/dialogbar.h"
#include "platform/framework/doctemplate.h"
#include "platform/framework/statusbar.h"
#include "platform/framework/timer.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/installer/ui/overviewfixture.h"
#include "tests/support/mapsetbuilder.h"
#include "tests/support/tempfolder.h"

namespace {

constexpr int32_t kWest = 50040000;  // 139° E, a mesh boundary of the overview frame
constexpr int32_t kNorth = 12600000;  // 35° N
// Cell size in hundredths of an arc second: 45000 is 7'30" of longitude, and the 30000 below is 5'
// of latitude.
constexpr int32_t kW = 45000;
constexpr int32_t kH = 30000;

// Stands in for the mouse as the auto-scroll timer reads it.
class TestView : public CTessariView {
public:
    // Set by the test and read by the auto-scroll tick through the overrides. The pointer below is
    // a client point, not a view pixel.
    bool leftDown = false;
    CPoint pointer;

protected:
    bool IsLeftButtonDown() const override { return leftDown; }
    CPoint PointerPosition() const override { return pointer; }
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four columns by three rows, with one 22-byte block per cell, so a selection needs 22
        // bytes times its cells. Rows run south from kNorth: the set ends at kWest + 180000 and
        // kNorth - 90000.
        mapset::MapSetBuilder b;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                b.AddGridCell(kWest, kNorth, kW, kH, c, r)
                    .shapes[0]
                    .AddBlock(0, mapset::ShapeRecord(0x1001, 0, 0, 10, 10));  // 22 bytes
        b.Write(cd_.Path(), "関東");
    }
    // Kept apart from SetUp so that a test can rename the map files, leave out the picture or set
    // the environment first.
    void Start(bool withPicture = true)
    {
        if (withPicture)
            std::ofstream(cd_.File("全日本索引.BMP"), std::ios::binary) << TwoColourBmp(1888, 1698);
        app_ = std::make_unique<CTessariApp>();
        // Folder and template must be in place before OnFileNew, which builds document, frame and
        // view from them. Naming TestView in the template is what puts the scripted mouse into the
        // real frame.
        app_->m_strMapFolder = cd_.Path() + "/";
        app_->AddDocTemplate(MakeTemplate<CSingleDocTemplate, CTessariDoc, CMainFrame, TestView>(
            128, CP932("Tessari\n\nTessar\n\n\nTessari.Document\nTessar Document")));
        app_->OnFileNew();
        frame_ = dynamic_cast<CMainFrame*>(app_->m_pMainWnd);
        ASSERT_TRUE(frame_);
        view_ = dynamic_cast<TestView*>(frame_->GetActiveView());
        ASSERT_TRUE(view_);
        // At 100% the 1888 by 1698 picture is larger than this window, so there is something to
        // scroll. The pending events are processed so that the new layout holds before a test
        // reads client sizes.
        frame_->Widget()->resize(640, 480);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // frame_ is still null if Start was not called or found no frame. Work posted by the
        // closing has to run before the application is destroyed.
        if (frame_)
            frame_->SendMessage(WM_CLOSE);
        RunPostedCalls();
        app_.reset();
    }
    // The client point that shows view pixel p.
    CPoint Client(CPoint p) const
    {
        // Scrolled to {13, 7}, view pixel {100, 50} lies at client {87, 43}. The result holds only
        // until the next scroll.
        const CPoint s = view_->GetScrollPosition();
        return {p.x - s.x, p.y - s.y};
    }
    CPoint PixelOf(int32_t lon, int32_t lat) const
    {
        // Uses the overview size of the moment, so the same place gives other pixels after a zoom.
        // Call OnView100 first, then this.
        const OverviewScale scale{kOverviewFrame, view_->OverviewSize().cx, view_->OverviewSize().cy};
        return scale.MapToView({lon, lat});
    }
    bool InstallEnabled()
    {
        // Asks as a menu does when it updates its items. The handler also sets the frame's prompt,
        // so the tests read IDC_PROMPT after this call.
        CTestCmdUI ui(ID_INSTALL);
        view_->OnCmdMsg(ID_INSTALL, CmdCall::UpdateUI, &ui);
        return ui.m_bEnabled;
    }
    std::string Pane(int i) const { return Cp932ToUtf8(frame_->StatusBar()->GetPaneText(i)); }

    TempFolder cd_;
    RecordingUiServices ui_;
    ScopedUiServices scopedUi_{ui_};
    ManualClock clock_;
    ScopedClock scopedClock_{clock_};
    // Released in TearDown, while the recorder and the clock are still installed. The two scoped
    // objects above come after what they install, so they are undone first.
    std::unique_ptr<CTessariApp> app_;
    CMainFrame* frame_ = nullptr;
    TestView* view_ = nullptr;
};

TEST_F(ViewTest, StartsAtAQuarterWithTheSourceSetsExtent)
{
    Start();
    EXPECT_EQ(view_->GetDocument()->GetTitle(), CP932("ﾍﾞｸﾄﾙ図分割ｲﾝｽﾄｰﾗ V1.05"));
    EXPECT_EQ(view_->Divisor(), 4);
    // A quarter of 1888 by 1698; the half pixel of 424.5 is dropped.
    EXPECT_EQ(view_->OverviewSize(), (CSize{472, 424}));
    EXPECT_EQ(view_->GetTotalSize(), (CSize{472, 424}));
    EXPECT_EQ(view_->IndexExtent(), (CRect{kWest, kNorth, kWest + 4 * kW, kNorth - 3 * kH}));
    EXPECT_FALSE(view_->HasSelection());
    CTestCmdUI check(ID_VIEW_25);
    view_->OnCmdMsg(ID_VIEW_25, CmdCall::UpdateUI, &check);
    EXPECT_EQ(check.m_nCheck, 1);
}

TEST_F(ViewTest, MenusKeysAndStatusPanes)
{
    Start();
    const struct {
        unsigned id;
        const char* text;
    } items[] = {{ID_INSTALL, "インストール(&I)"},
                 {ID_VIEW_100, "100%表示(L)"},
                 {ID_VIEW_50, "50%表示(M)"},
                 {ID_VIEW_25, "25%表示(S)"},
                 {ID_INSTALL_BY_RANGE, "範囲を指定してインストール(&R)"},
                 {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"},
                 {ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(Tessari) (&A)..."}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.id);
        QAction* action = frame_->FindMenuItem(item.id);
        ASSERT_TRUE(action);
        // Ampersands are removed on both sides, so the wording is compared and not the place of
        // the mnemonic.
        EXPECT_EQ(action->text().remove(QLatin1Char('&')), QString::fromUtf8(item.text).remove(QLatin1Char('&')));
    }
    std::vector<std::pair<int, unsigned>> keys;
    // toCombined() packs modifiers and key into one int, so the plain keys below match only
    // accelerators without modifiers. They are searched for one by one; further accelerators may
    // exist.
    for (QAction* a : frame_->Accelerators())
        keys.push_back({a->shortcut()[0].toCombined(), a->data().toUInt()});
    for (auto [key, id] : std::vector<std::pair<int, unsigned>>{{Qt::Key_PageDown, ID_ZOOM_IN},
                                                                 {Qt::Key_PageUp, ID_ZOOM_OUT},
                                                                 {Qt::Key_Right, ID_SCROLL_RIGHT},
                                                                 {Qt::Key_Left, ID_SCROLL_LEFT},
                                                                 {Qt::Key_Up, ID_SCROLL_UP},
                                                                 {Qt::Key_Down, ID_SCROLL_DOWN}})
        EXPECT_NE(std::find(keys.begin(), keys.end(), std::make_pair(key, id)), keys.end()) << key;
    CStatusBar* bar = frame_->StatusBar();
    ASSERT_EQ(bar->GetCount(), 6);
    EXPECT_EQ(bar->GetItemID(1), ID_INDICATOR_SIZE);
    // PageDown zooms in through the frame's routing.
    EXPECT_TRUE(frame_->OnCommand(ID_ZOOM_IN));
    EXPECT_EQ(view_->Divisor(), 2);
}

TEST_F(ViewTest, WithoutAPictureTheFixedSizeIsUsed)
{
    Start(false);
    // The fixed size equals that of the test picture, so the quarter and full sizes come out the
    // same with or without the file.
    EXPECT_EQ(view_->OverviewSize(), (CSize{472, 424}));
    view_->OnView100();
    EXPECT_EQ(view_->OverviewSize(), (CSize{1888, 1698}));
}

TEST_F(ViewTest, ClickSelectsACellAndDraggingSnapsToCells)
{
    Start();
    view_->OnView100();
    // Inside the set's top-left cell.
    const CPoint a = PixelOf(kWest + 20000, kNorth - 10000);
    // 20000 of 45000 and 10000 of 30000 keep the point away from the cell's edges, where rounding
    // to whole pixels could tip it into a neighbour.
    view_->OnLButtonDown(MK_LBUTTON, Client(a));
    EXPECT_TRUE(view_->IsDragging());
    EXPECT_EQ(view_->Selection(), (CRect{kWest, kNorth, kWest + kW, kNorth - kH}));
    EXPECT_EQ(CWnd::GetCapture(), view_);

    // Column 2 and row 1, counted from zero, so the selection grows to three columns by two rows.
    const CPoint b = PixelOf(kWest + 2 * kW + 20000, kNorth - kH - 10000);
    view_->OnMouseMove(MK_LBUTTON, Client(b));
    EXPECT_EQ(view_->Selection(), (CRect{kWest, kNorth, kWest + 3 * kW, kNorth - 2 * kH}));
    const OverviewScale scale{kOverviewFrame, 1888, 1698};
    // The expected text starts from pixel b and not from the coordinates b was made from, since
    // rounding to pixels loses part of them.
    EXPECT_EQ(Pane(0), Cp932ToUtf8(PositionText(scale.ViewToMap(b))));
    EXPECT_EQ(view_->Band(), scale.MapToBand(view_->Selection()));

    // The flags are 0 because the button is no longer down. The release must end the drag, give up
    // the capture and fill in the size.
    view_->OnLButtonUp(0, Client(b));
    EXPECT_FALSE(view_->IsDragging());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(Pane(1), "必要なサイズ=132B");  // six cells of 22 bytes
    EXPECT_TRUE(InstallEnabled());
    EXPECT_EQ(Cp932ToUtf8(frame_->DialogBar()->GetDlgItemText(IDC_PROMPT)), "[ｲﾝｽﾄｰﾙ]ﾎﾞﾀﾝでｲﾝｽﾄｰﾙを開始します");

    view_->OnRButtonDown(0, Client(b));
    EXPECT_FALSE(view_->HasSelection());
    EXPECT_TRUE(view_->Band().IsRectEmpty());
    EXPECT_FALSE(InstallEnabled());
    EXPECT_EQ(Cp932ToUtf8(frame_->DialogBar()->GetDlgItemText(IDC_PROMPT)), "必要な範囲の端でﾏｳｽ左ﾎﾞﾀﾝを押して下さい");
}

TEST_F(ViewTest, ASelectionOutsideTheSetNeedsNothingAndIsDropped)
{
    Start();
    // Five cells west and five north of the set's corner, so no cell of the set lies under the
    // point.
    const CPoint p = PixelOf(kWest - 5 * kW, kNorth + 5 * kH);
    view_->OnLButtonDown(MK_LBUTTON, Client(p));
    view_->OnLButtonUp(0, Client(p));
    EXPECT_EQ(Pane(1), "必要なサイズ=0B");
    // The release drops the selection but not the band. Code that wants to know whether something
    // can be installed must ask HasSelection(), not look at the band.
    EXPECT_FALSE(view_->HasSelection());
    EXPECT_FALSE(view_->Band().IsRectEmpty()) << "the band stays drawn";
    EXPECT_FALSE(InstallEnabled());
}

TEST_F(ViewTest, AnIndexOnlyTheDriveProbeKnowsGivesNothingToSelect)
{
    // All four files are renamed together, so the set stays complete under another base name. Its
    // extent is expected to be empty, which leaves the click below no cells to count.
    for (const char* ext : {".mix", ".md", ".md1", ".md2"})
        std::filesystem::rename(cd_.File(std::string("関東") + ext), cd_.File(std::string("Plenna3") + ext));
    Start();
    EXPECT_EQ(view_->IndexExtent(), CRect{});
    const CPoint p = PixelOf(kWest + 20000, kNorth - 10000);
    view_->OnLButtonDown(MK_LBUTTON, Client(p));
    view_->OnLButtonUp(0, Client(p));
    EXPECT_EQ(Pane(1), "必要なサイズ=0B");
    EXPECT_FALSE(InstallEnabled());
}

TEST_F(ViewTest, ThePromptChangesOnlyWhenItsTextDoes)
{
    Start();
    // Read after Start, because starting may already have changed the prompt.
    const int before = frame_->PromptChanges();
    frame_->SetPrompt("x");
    frame_->SetPrompt("x");
    EXPECT_EQ(frame_->PromptChanges(), before + 1);
    // The first call replaces "x" with the handler's own prompt and the second finds the same
    // text: one more change, two in all.
    InstallEnabled();
    InstallEnabled();
    EXPECT_EQ(frame_->PromptChanges(), before + 2);
    EXPECT_EQ(Cp932ToUtf8(frame_->DialogBar()->GetDlgItemText(IDC_PROMPT)), "必要な範囲の端でﾏｳｽ左ﾎﾞﾀﾝを押して下さい");
}

TEST_F(ViewTest, ZoomingKeepsTheBandOnTheSameCells)
{
    Start();
    const CPoint p = PixelOf(kWest + 20000, kNorth - 10000);
    view_->OnLButtonDown(MK_LBUTTON, Client(p));
    view_->OnLButtonUp(0, Client(p));
    const CRect quarter = view_->Band();
    const CRect selection = view_->Selection();
    view_->OnView100();
    // Each edge must be exactly four times its quarter value, although the full height is 1698 and
    // four times 424 is 1696. There is no slack for rounding.
    EXPECT_EQ(view_->Band(), (CRect{quarter.left * 4, quarter.top * 4, quarter.right * 4, quarter.bottom * 4}));
    EXPECT_EQ(view_->Selection(), selection);
    CTestCmdUI check(ID_VIEW_100);
    view_->OnCmdMsg(ID_VIEW_100, CmdCall::UpdateUI, &check);
    EXPECT_EQ(check.m_nCheck, 1);
    view_->OnZoomOut();
    EXPECT_EQ(view_->Divisor(), 2);
    view_->OnZoomIn();
    // From 2 the first step reaches 1 and this one has nowhere to go: the divisor must stay at 1
    // and not fall to 0.
    view_->OnZoomIn();
    EXPECT_EQ(view_->Divisor(), 1);
}

TEST_F(ViewTest, HoldingTheButtonAtTheRightEdgeScrollsEvery200Ms)
{
    Start();
    view_->OnView100();
    // With the scroll at zero, client points and view pixels coincide, and the later positions are
    // whole multiples of the line size.
    view_->ScrollToPosition({0, 0});
    CRect client;
    view_->GetClientRect(&client);
    view_->OnLButtonDown(MK_LBUTTON, {100, 100});
    view_->leftDown = true;
    // Two pixels inside the right edge already counts as being at the edge. The height of 100 is
    // expected to cause no vertical scrolling, which the check of y confirms.
    view_->pointer = {client.right - 2, 100};
    const int line = view_->GetLineSize().cx;
    ASSERT_GT(line, 0);
    // Advancing the clock fires nothing by itself; PumpTimers runs what has come due. One
    // millisecond short of 200 must not scroll yet.
    clock_.Advance(199);
    PumpTimers();
    EXPECT_EQ(view_->GetScrollPosition().x, 0);
    clock_.Advance(1);
    PumpTimers();
    EXPECT_EQ(view_->GetScrollPosition().x, line);
    clock_.Advance(200);
    PumpTimers();
    EXPECT_EQ(view_->GetScrollPosition().x, 2 * line);
    EXPECT_EQ(view_->GetScrollPosition().y, 0);
    // The drag follows the pointer into the scrolled area.
    EXPECT_GT(view_->Band().right, client.right);
    // No button-up message is sent. The next tick has to notice the released button by itself, end
    // the drag and scroll no further.
    view_->leftDown = false;
    clock_.Advance(200);
    PumpTimers();
    EXPECT_FALSE(view_->IsDragging());
    EXPECT_EQ(view_->GetScrollPosition().x, 2 * line);
}

TEST_F(ViewTest, PaintShowsThePictureGreysTheRestAndDrawsTheBand)
{
    Start();
    view_->ScrollToPosition({0, 0});
    QWidget* w = view_->Widget();
    // Taken before there is a band, as the reference for both later comparisons.
    const QImage image = w->grab().toImage();
    // The set's top row lies in the picture's white half (rows above 212): no hatch over it.
    const CPoint topLeft = PixelOf(kWest, kNorth);
    const CPoint bottomRight = PixelOf(kWest + 4 * kW, kNorth - 3 * kH);
    // Guards the loop below: the sampled row, one under the set's top edge, must be among the
    // upper 212 of the 424 rows, or the picture itself would not be white there.
    ASSERT_LT(topLeft.y + 1, 212);
    for (int x = topLeft.x; x < bottomRight.x; ++x)
        EXPECT_EQ(image.pixel(x, topLeft.y + 1) & 0xFFFFFF, 0xFFFFFFu) << x;
    // Below the middle the picture is black (with the hatch over it outside the set).
    EXPECT_NE(image.pixel(100, 400) & 0xFFFFFF, 0xFFFFFFu);
    // Above the set: white picture under a grey hatch.
    int grey = 0, white = 0;
    // Sixteen pixels of one row. Both colours must occur and together make 16, so the hatch has
    // gaps and brings in no third colour. The mask drops the alpha byte.
    for (int x = 20; x < 36; ++x) {
        const QRgb c = image.pixel(x, 20) & 0xFFFFFF;
        grey += c == 0x808080;
        white += c == 0xFFFFFF;
    }
    EXPECT_GT(grey, 0);
    EXPECT_GT(white, 0);
    EXPECT_EQ(grey + white, 16);

    view_->OnLButtonDown(MK_LBUTTON, Client(PixelOf(kWest + 20000, kNorth - 10000)));
    const QImage banded = w->grab().toImage();
    const CRect band = view_->Band();
    // Compares only the row of the band's top edge. The scroll is zero, so band pixels can be used
    // as image pixels directly. One changed pixel is enough.
    int changed = 0;
    for (int x = band.left; x < band.right; ++x)
        changed += banded.pixel(x, band.top) != image.pixel(x, band.top);
    EXPECT_GT(changed, 0);
    // A paint after the band went away is the first paint again.
    view_->OnRButtonDown(0, {0, 0});
    EXPECT_EQ(w->grab().toImage(), image);
}

// What a partial repaint draws joins the rest of the window as a full paint would draw it.
TEST_F(ViewTest, APartialRepaintMatchesAFullPaint)
{
    Start();
    // Uneven offsets, so that a pattern counted from the wrong origin is less likely to line up by
    // chance.
    view_->ScrollToPosition({13, 7});
    view_->OnLButtonDown(MK_LBUTTON, Client(PixelOf(kWest + 20000, kNorth - 10000)));
    CRect client;
    view_->GetClientRect(&client);
    // The clip goes to the painter, which cuts off anything drawn outside it, and to PaintWidget,
    // which learns from it what part is wanted.
    const auto paint = [&](QImage& image, const CRect& clip) {
        QPainter painter(&image);
        painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()));
        view_->PaintWidget(painter, clip);
    };
    QImage full(client.Width(), client.Height(), QImage::Format_RGB32);
    full.fill(Qt::white);
    paint(full, client);
    QImage parts = full.copy();
    // Painting again over a finished paint must change nothing. The first and third rectangles
    // overlap in columns 3 to 6, so those pixels are painted three times. A hatch or band whose
    // pattern began at the clip's corner would show up here as a difference.
    for (const CRect& r : {CRect{3, 5, 50, 41}, CRect{101, 99, 180, 230}, CRect{0, 0, 7, 300}})
        paint(parts, r);
    EXPECT_EQ(parts, full);
}

TEST_F(ViewTest, InstallByRangeWritesTheTypedRangeUnderTheTypedBaseName)
{
    Start();
    TempFolder out;
    ui_.AnswerMessageBox(IDOK);
    bool filled = false;
    PostCall([&] {
        auto* dlg = dynamic_cast<CCutRangeDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_TRUE(dlg);
        filled = true;
        dlg->SetDlgItemText(IDC_DEFINITION_NAME, Utf8ToCp932(out.File("関東一部.rxf")));
        // West 139°07'30" is 50085000, or kWest + kW, and south 34°55'00" is 12570000, or kNorth -
        // kH. The range is exactly one cell, the second of the top row.
        const int edges[12] = {139, 7, 30, 35, 0, 0, 139, 15, 0, 34, 55, 0};
        for (unsigned i = 0; i < 12; ++i)
            dlg->SetDlgItemInt(IDC_EDGE_FIRST + i, edges[i]);
        dlg->OnOK();
    });
    view_->OnInstallByRange();
    EXPECT_TRUE(filled);
    EXPECT_EQ(view_->Selection(), (CRect{kWest + kW, kNorth, kWest + 2 * kW, kNorth - kH}));
    // The name was typed with a small .rxf, but the definition is expected as .RXF. Where the file
    // system tells case apart, this also pins the spelling.
    for (const char* ext : {".md", ".md1", ".md2", ".mix", ".RXF"})
        EXPECT_TRUE(std::filesystem::exists(out.File(std::string("関東一部") + ext))) << ext;
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(Cp932ToUtf8(ui_.messages[1].text), "作成が完了しました.");
}

TEST_F(ViewTest, InstallAsksForTheFileInTheProgramsMapFolder)
{
    TempFolder program;
    std::filesystem::create_directories(program.File("map"));
    // Set before Start and kept to the end of the test, so the map folder that OnInstall proposes
    // is the temporary one.
    ScopedEnv env("PLENNA_PROGRAM_DIR", program.Path());
    Start();
    const CPoint p = PixelOf(kWest + 20000, kNorth - 10000);
    view_->OnLButtonDown(MK_LBUTTON, Client(p));
    view_->OnLButtonUp(0, Client(p));
    ui_.AnswerFileDialog(program.File("map/ﾍﾞｸﾄﾙ.RXF"));
    ui_.AnswerMessageBox(IDOK);
    view_->OnInstall();
    ASSERT_EQ(ui_.fileDialogs.size(), 1u);
    EXPECT_EQ(ui_.fileDialogs[0].initialName, program.File("map/ﾍﾞｸﾄﾙ.RXF"));
    EXPECT_EQ(ui_.fileDialogs[0].defaultExt, "RXF");
    EXPECT_EQ(Cp932ToUtf8(ui_.fileDialogs[0].filter), "地図定義ﾌｧｲﾙ (*.RXF) | *.RXF||");
    // Reads the written set back: one selected cell must come out as an extent of one cell, not as
    // the four by three of the source.
    CSourceIndex written;
    ASSERT_EQ(written.ReadIndex(program.File("map/ﾍﾞｸﾄﾙ.mix")), 1);
    EXPECT_EQ(written.Extent(), (CRect{kWest, kNorth, kWest + kW, kNorth - kH}));
}

}  // namespace
