/*
 * Runs the whole application against a temporary program folder to see that the group and icon
 * tables travel from disk into the global tables and the bars, and back to disk at exit. Files
 * have to be written before InitInstance, which loads them, and results are read back after Close.
 * The remaining tests cover the parts around those tables: the layout of the docked bars, the
 * popup menus that stand in for the combos, prompts and tips, adding icons, and the button states
 * of the grip bars. Dialog answers are queued before the command that needs them.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <filesystem>
#include <gtest/gtest.h>

#include "mapdoc/tables/dialogs/groupeditdlg.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/fontlist.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/framework/commandids.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"
#include "tests/support/tempfolder.h"
#include "tests/support/testbytes.h"

namespace fs = std::filesystem;

namespace {

// "GroupDef.dat": current group 1; "全て表示", "標準", "A" (level 3, not shown).
const std::string kGroups = Bytes({
    0x01, 0x00, 0x00, 0x00, 0x03, 0x00,                    //
    0x08, 0x91, 0x53, 0x82, 0xC4, 0x95, 0x5C, 0x8E, 0xA6,  // 全て表示
    0x04, 0x95, 0x57, 0x8F, 0x80,                          // 標準
    0x01, 'A',                                             //
    0x03, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x10,        //
});
// "IconLib.dlm": one monochrome icon of 2 x 2.
const std::string kIcons = Bytes({
    0x01, 0x00, 0x00, 0x00,                                                  // count
    0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,              // flag, hot spot
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,  //
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,                          //
    0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,                          //
});

// Adds two readers to the program folder fixture, which supplies program, ui and Close.
class TablesStartupTest : public ProgramFolderTest {
protected:
    // A null combo gives an empty list, so a missing combo shows up as a failed comparison and not
    // as a crash.
    static QStringList Items(const QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; combo && i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // The result of ReadWholeFile is dropped, so a caller has to judge by the content whether the
    // file was there.
    std::string Read(const char* file) const
    {
        std::string bytes;
        ReadWholeFile(program.File(file), &bytes);
        return bytes;
    }
};

}  // namespace

TEST_F(TablesStartupTest, HandWrittenTablesLoadShowInTheBarAndAnEditIsWrittenAtExit)
{
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/GroupDef.dat"), kGroups));
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/IconLib.dlm"), kIcons));
    {
        // The inner block ends the application's life before the files are compared.
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        CCustomInfoBar& bar = app.MainFrame()->m_wndCustomInfoBar;
        // The file has three groups, but the combo leaves out the first, "全て表示". "A" is listed
        // although it is not shown on the map.
        EXPECT_EQ(Items(bar.GroupCombo()), (QStringList{QString::fromUtf8("標準"), "A"}));
        // The current group is counted without "全て表示", so the stored 1 means "A", the second entry
        // of the combo.
        EXPECT_EQ(bar.GroupCombo()->currentIndex(), 1);
        EXPECT_EQ(theIconLib.GetCount(), 1);
        EXPECT_TRUE(theIconLib.GetIcon(0)->IsMonochrome());

        // The group editor, as the user answers it: "A" becomes "B" and is shown.
        bool edited = false;
        // OnEditGroups blocks in a modal dialog, so the answer has to be posted beforehand; it
        // then runs inside the dialog's own event loop.
        PostCall([&] {
            auto* dlg = dynamic_cast<CGroupEditDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            // A failed ASSERT inside a lambda leaves only the lambda. The edited flag tells the
            // test itself whether the answer ran to its end.
            ASSERT_NE(dlg, nullptr);
            dlg->SetDlgItemText(IDC_GROUP_NAME, "B");
            dlg->CheckDlgButton(IDC_GROUP_CAN_SHOW, 1);
            dlg->OnOK();
            edited = true;
        });
        app.OnEditGroups();
        EXPECT_TRUE(edited);
        // The bar is refilled as soon as the dialog closes, without waiting for the exit.
        EXPECT_EQ(Items(bar.GroupCombo()), (QStringList{QString::fromUtf8("標準"), "B"}));
        Close(app);
    }
    std::string expected = kGroups;
    // Offset 21 is the letter "A": 6 bytes of header, 1 + 8 for the first name, 1 + 4 for the
    // second and 1 for the length of the third. The new name has the same length, so nothing
    // behind it moves.
    expected[21] = 'B';
    expected[expected.size() - 1] = 0x00;  // flags 0xFF
    EXPECT_EQ(Read("Shared/GroupDef.dat"), expected);
    EXPECT_EQ(Read("Shared/IconLib.dlm"), kIcons);  // unchanged: not rewritten
}

TEST_F(TablesStartupTest, WithoutFilesTheDefaultsAndTheStandardIconsWhichAreWrittenAtExit)
{
    {
        CPlennaSystemApp app;
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        CCustomInfoBar& bar = app.MainFrame()->m_wndCustomInfoBar;
        EXPECT_EQ(Items(bar.GroupCombo()), QStringList{QString::fromUtf8("標準")});
        EXPECT_EQ(theIconLib.GetCount(), 18);
        // Defaults don't count as a change, which is why no group file appears below. The standard
        // icons, in contrast, are written.
        EXPECT_FALSE(theGroupTable.IsModified());
        Close(app);
    }
    EXPECT_FALSE(fs::exists(program.File("Shared/GroupDef.dat")));
    const std::string icons = Read("Shared/IconLib.dlm");
    ASSERT_GE(icons.size(), 4u);
    // The file starts with the icon count, 18, in four bytes with the lowest first.
    EXPECT_EQ(icons.substr(0, 4), Bytes({18, 0, 0, 0}));
}

TEST_F(TablesStartupTest, DamagedTablesAreSetAsideAndTheDefaultsUsed)
{
    // Twelve bytes end inside the first name: 6 of header, its length 8, and only 5 of its 8
    // bytes.
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/GroupDef.dat"), kGroups.substr(0, 12)));
    // The count claims 0x7FFFFFFF icons with two bytes behind it. The loader has to refuse it by
    // what is really there, not reserve room for the count.
    ASSERT_TRUE(WriteFileAtomic(program.File("Shared/IconLib.dlm"), Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2})));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    // The default table holds two groups, "全て表示" included, though the combo lists only one.
    EXPECT_EQ(theGroupTable.GetCount(), 2);
    EXPECT_EQ(theIconLib.GetCount(), 18);
    EXPECT_EQ(Read("Shared/GroupDef.dat.bad"), kGroups.substr(0, 12));
    EXPECT_TRUE(fs::exists(program.File("Shared/IconLib.dlm.bad")));
    Close(app);
}

TEST_F(TablesStartupTest, TheCustomInfoBarTurnsItsCombosIntoButtonsStandingVertically)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    CCustomInfoBar& bar = app.MainFrame()->m_wndCustomInfoBar;
    // An unknown command counts as not visible, so the EXPECT_FALSE checks would pass without the
    // button; the EXPECT_TRUE checks after turning the bar prove that it exists.
    auto visible = [&](unsigned id) {
        const int index = bar.CommandToIndex(id);
        return index >= 0 && bar.GetButton(index)->isVisible();
    };
    EXPECT_FALSE(bar.IsVerticalLayout());
    EXPECT_FALSE(visible(ID_CUSTOMINFO_GROUP));
    EXPECT_FALSE(visible(ID_CUSTOMINFO_FONT));
    EXPECT_FALSE(visible(ID_CUSTOMINFO_SIZE));
    EXPECT_EQ(bar.SizeCombo()->currentText(), "12");  // the default text size 120
    EXPECT_GT(bar.FontCombo()->count(), 0);
    // Windows lists faces for vertical writing a second time with a leading '@'; the combo must
    // leave those out.
    for (int i = 0; i < bar.FontCombo()->count(); ++i)
        EXPECT_FALSE(bar.FontCombo()->itemText(i).startsWith('@'));
    // Only the orientation is set. The bar has to notice the change itself and swap the combos for
    // buttons, and back again below.
    bar.ToolBar()->setOrientation(Qt::Vertical);
    EXPECT_TRUE(bar.IsVerticalLayout());
    EXPECT_TRUE(visible(ID_CUSTOMINFO_GROUP));
    EXPECT_TRUE(visible(ID_CUSTOMINFO_FONT));
    EXPECT_TRUE(visible(ID_CUSTOMINFO_SIZE));
    bar.ToolBar()->setOrientation(Qt::Horizontal);
    EXPECT_FALSE(bar.IsVerticalLayout());
    EXPECT_FALSE(visible(ID_CUSTOMINFO_GROUP));
    // The combo keeps its selection through both turns.
    EXPECT_EQ(bar.GroupCombo()->currentText(), QString::fromUtf8("標準"));
    // The colour button shows the text colour inside its inset.
    bar.SetColorButton(0x0000FF);
    ASSERT_NE(bar.ColorSwatch(), nullptr);
    EXPECT_EQ(bar.ColorSwatch()->Image().pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    Close(app);
}

TEST(DlgBar, DockedWidthFollowsAQuarterOfTheClientUpToOneAndAHalfTimesTheTemplate)
{
    const struct {
        int clientWidth;
        int templateWidth;
        int width;
    } cases[] = {
        {1000, 200, 250},  // a quarter, below 300
        {700, 200, 200},   // a quarter below the template: the template
        {800, 200, 200},   // a quarter equal to the template
        {1600, 200, 300},  // capped at 1.5 x the template
        {1204, 200, 300},  // a quarter of 301
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        const CSize size = CDlgBar::DockedSize(c.templateWidth, CSize(c.clientWidth, 500));
        EXPECT_EQ(size.cx, c.width);
        // The docked height is the client height plus 3, here 500 + 3.
        EXPECT_EQ(size.cy, 503);
    }
    CDlgBar bar;
    EXPECT_EQ(bar.GetWidthDelta(), 0);
    EXPECT_EQ(bar.GetHeightDelta(), 0);
    // The deltas are the docked size less the template: 1000 / 4 - 200 = 50 across and 600 + 3 -
    // 300 = 303 down.
    const CSize docked = bar.CalcDynamicLayout(CSize(200, 300), CSize(1000, 600), false);
    EXPECT_EQ(docked.cx, 250);
    EXPECT_EQ(bar.GetWidthDelta(), 50);
    EXPECT_EQ(bar.GetHeightDelta(), 303);
    // The default width stays the first template's.
    bar.CalcDynamicLayout(CSize(120, 300), CSize(1000, 600), false);
    EXPECT_EQ(bar.DefaultWidth(), 200);
    // A floating bar keeps the template's size, so the width delta from docking has to return to
    // 0.
    const CSize floating = bar.CalcDynamicLayout(CSize(200, 300), CSize(1000, 600), true);
    EXPECT_EQ(floating.cx, 200);
    EXPECT_EQ(bar.GetWidthDelta(), 0);
}

TEST(CustomInfoPopups, ItemsWithTheirMarksAndCappedIdRanges)
{
    CGroup table;
    table.SetDefaults();
    table.AddGroup("A", 1, 0xFF);
    // Index 1 is "A" again, because the hidden first group isn't counted; the menu marks its
    // second item.
    table.SetCurrent(1);
    const std::vector<PopupItem> groups = GroupMenuItems(table);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].id, ID_GROUP_MENU_FIRST);
    EXPECT_EQ(groups[0].text, CP932("標準"));
    EXPECT_FALSE(groups[0].checked);
    EXPECT_TRUE(groups[1].checked);
    // Together with the two from above this makes 1202 listed groups. The menu stops at 1000 so
    // that its ids stay within the range reserved for groups.
    for (int i = 0; i < 1200; ++i)
        table.AddGroup("g" + std::to_string(i), 1, 0xFF);
    const std::vector<PopupItem> many = GroupMenuItems(table);
    EXPECT_EQ(many.size(), 1000u);
    EXPECT_EQ(many.back().id, ID_GROUP_MENU_LAST);

    CFontList fonts;
    // Every odd face gets an '@' and is left out, so 550 of 1100 remain. "f4" is face 4 but item
    // 2, and its id follows the item's place in the menu, not the face's place in the list.
    std::vector<LOGFONT> faces(1100);
    for (size_t i = 0; i < faces.size(); ++i)
        SetFaceName(faces[i], (i % 2 ? "@f" : "f") + std::to_string(i));
    fonts.SetFaces(faces);
    const std::vector<PopupItem> items = FontMenuItems(fonts, "f4");
    EXPECT_EQ(items.size(), 550u);
    EXPECT_EQ(items[2].text, "f4");
    EXPECT_TRUE(items[2].checked);
    EXPECT_EQ(items[2].id, ID_FONT_MENU_FIRST + 2);
    // All names are written again without '@', so now the number of faces, not the filter, brings
    // the menu to its last id.
    faces.resize(2400);
    for (size_t i = 0; i < faces.size(); ++i)
        SetFaceName(faces[i], "f" + std::to_string(i));
    fonts.SetFaces(faces);
    EXPECT_EQ(FontMenuItems(fonts, "").back().id, ID_FONT_MENU_LAST);

    // Sizes are passed in tenths of a point, so 120 marks "12".
    const std::vector<PopupItem> sizes = SizeMenuItems(120);
    ASSERT_EQ(sizes.size(), 14u);
    EXPECT_EQ(sizes[5].text, "12");
    EXPECT_TRUE(sizes[5].checked);
    EXPECT_EQ(sizes[13].id, 32887u);
    // 125 matches no entry, and the mark then goes to "10", not to the nearest size.
    const std::vector<PopupItem> none = SizeMenuItems(125);
    EXPECT_TRUE(none[3].checked);  // "10"
    EXPECT_EQ(none[3].text, "10");
}

TEST_F(TablesStartupTest, MenuItemsAndButtonsShowTheirPromptsAndTips)
{
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    QAction* item = frame->FindMenuItem(ID_EDIT_GROUPS);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->statusTip(), QString::fromUtf8("ｶｽﾀﾑ情報のｸﾞﾙｰﾌﾟを編集します"));
    // Highlighting the item puts its prompt into the status bar.
    auto* window = qobject_cast<QMainWindow*>(frame->Widget());
    ASSERT_NE(window, nullptr);
    // Sends the window the same status tip event that pointing at the item would, so the test
    // needs no mouse.
    item->showStatusText(window);
    EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromUtf8("ｶｽﾀﾑ情報のｸﾞﾙｰﾌﾟを編集します"));
    const CToolBar& bar = frame->m_wndToolBar;
    // Buttons are addressed by index, so the command id has to be translated first. The tip is a
    // short name, while the prompt checked above is a full sentence.
    EXPECT_EQ(bar.GetButton(bar.CommandToIndex(ID_FILE_NEW))->toolTip(), QString::fromUtf8("新規作成"));
    const CToolBar& mode = frame->m_wndModeBar;
    QAction* figure = mode.GetButton(mode.CommandToIndex(32823));
    EXPECT_EQ(figure->statusTip(), QString::fromUtf8("図形の描画と編集"));
    EXPECT_EQ(figure->toolTip(), QString::fromUtf8("図形記入"));
    const CCustomInfoBar& info = frame->m_wndCustomInfoBar;
    EXPECT_EQ(info.GetButton(info.CommandToIndex(ID_CUSTOMINFO_ICON))->toolTip(), QString::fromUtf8("ｱｲｺﾝ"));
    Close(app);
}

TEST_F(TablesStartupTest, AddingAnIconFileGrowsTheLibraryAndABadFileIsReported)
{
    // The entry says 64 bytes at offset 22, that is 6 + 16. They are made up of a 40-byte header,
    // two colour rows of 6 bytes padded to 8, and two mask rows padded to 4. The header's height
    // is 4, not 2, because it covers colours and mask together.
    const std::string ico = Bytes({0, 0, 1, 0, 1, 0,                                  // directory
                                   2, 2, 0, 0, 1, 0, 24, 0, 64, 0, 0, 0, 22, 0, 0, 0,  // 2 x 2, 24 bits
                                   40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0}) +
                            std::string(24, '\0') + std::string(16, '\x80') + std::string(8, '\0');
    ASSERT_TRUE(WriteFileAtomic(program.File("a.ico"), ico));
    ASSERT_TRUE(WriteFileAtomic(program.File("b.ico"), "not an icon"));
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    const int before = theIconLib.GetCount();
    ui.AnswerFileDialog(program.File("a.ico"));
    app.MainFrame()->OnAddIconFile();
    ASSERT_EQ(theIconLib.GetCount(), before + 1);
    // New icons go to the end, so the old count is the index of the new one. Its colour bytes are
    // all 0x80, hence the grey.
    EXPECT_EQ(theIconLib.GetIcon(before)->XorImage().pixel(0, 0) & 0xFFFFFF, 0x808080u);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].defaultExt, "ico");
    ui.AnswerFileDialog(program.File("b.ico"));
    app.MainFrame()->OnAddIconFile();
    // A bad file leaves the library as it was and produces exactly one message.
    EXPECT_EQ(theIconLib.GetCount(), before + 1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("ｱｲｺﾝﾌｧｲﾙを読み込めません。"));
    Close(app);
}

TEST_F(TablesStartupTest, GripBarsAddTheGripperAndRepaintOnlyForAChangedState)
{
    const struct {
        bool horizontal, floating;
        CSize size;
    } cases[] = {{true, false, CSize(110, 24)}, {false, false, CSize(100, 34)}, {true, true, CSize(100, 24)}};
    // The gripper takes 10 pixels along the bar: 100 becomes 110 wide when horizontal, 24 becomes
    // 34 high when vertical. A floating bar has none.
    for (const auto& c : cases) {
        const CSize size = CGripBar::CalcDynamicLayout(CSize(100, 24), c.horizontal, c.floating);
        EXPECT_EQ(size.cx, c.size.cx);
        EXPECT_EQ(size.cy, c.size.cy);
    }
    CPlennaSystemApp app;
    app.SetCommandLine({});
    ASSERT_TRUE(app.InitInstance());
    CGripBar& bar = app.MainFrame()->m_wndToolBar;
    const int index = bar.CommandToIndex(ID_FILE_NEW);
    const int before = bar.StateRepaints();
    // This local ui hides the fixture's member of the same name for the rest of the test.
    CGripBarCmdUI ui(&bar, index, ID_FILE_NEW);
    ui.SetCheck(1);
    EXPECT_EQ(bar.ButtonState(index), CGripBar::kPressed);
    EXPECT_TRUE(bar.GetButton(index)->isChecked());
    ui.SetCheck(1);  // already pressed: no repaint
    // Two calls, one repaint: setting the state a button already has must not paint again, since
    // command updates repeat often.
    EXPECT_EQ(bar.StateRepaints(), before + 1);
    ui.SetCheck(2);
    EXPECT_EQ(bar.ButtonState(index), CGripBar::kIndeterminate);
    ui.SetCheck(1);
    ui.Enable(false);
    // The state equals kDisabled exactly, so disabling also drops the pressed mark. Enabling
    // brings back 0, not pressed, and the check has to be set again.
    EXPECT_EQ(bar.ButtonState(index), CGripBar::kDisabled);
    EXPECT_FALSE(bar.GetButton(index)->isEnabled());
    ui.Enable(true);
    EXPECT_EQ(bar.ButtonState(index), 0u);
    ui.SetText("x");
    // Command updates may try to set a text, but the button must not take it over.
    EXPECT_EQ(bar.GetButton(index)->text().toStdString().find('x'), std::string::npos);
    Close(app);
}
