// The frame's import and the map view's export of custom information, as the
// user runs them: dialogs, messages, the merged list and the views.
#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>

#include "mapdoc/customtextfile.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/plennaprodoc.h"
#include "mapdoc/plennaproview.h"
#include "mapdoc/tables/group.h"
#include "platform/base/files.h"
#include "platform/framework/mdichildwnd.h"
#include "platform/text/cp932.h"
#include "shell/mainframe.h"
#include "shell/plennasystemapp.h"
#include "tests/shell/programfolderfixture.h"

namespace fs = std::filesystem;

namespace {

// Starts the whole application on a copy of the sample maps for each test. The commands need an
// active child window whose view is a map view, so SetUp stops the test if there is none.
class CustomFilesCommands : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        CopySampleMaps();
        app.SetCommandLine({});
        ASSERT_TRUE(app.InitInstance());
        frame = app.MainFrame();
        ASSERT_NE(frame, nullptr);
        CMDIChildWnd* child = frame->MDIGetActive();
        view = child ? dynamic_cast<CPlennaProView*>(child->GetActiveView()) : nullptr;
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no main window to close.
        if (app.m_pMainWnd)
            Close(app);
    }
    CIconObj* AddIcon(CPoint anchor, const std::string& title)
    {
        // An icon is a point: all four sides of its rectangle come from the anchor, giving it no
        // width or height.
        auto* icon = new CIconObj(CRect{anchor.x, anchor.y, anchor.x, anchor.y});
        icon->m_name = title;
        view->GetDocument()->AddObject(icon);
        return icon;
    }

    CPlennaSystemApp app;
    CMainFrame* frame = nullptr;
    CPlennaProView* view = nullptr;
};

TEST_F(CustomFilesCommands, ImportAsksForTheFileAndMergesIt)
{
    const std::string csv = program.File("in.csv");
    ASSERT_TRUE(WriteFileAtomic(csv, CustomTextHeader() + "1,\"139.45.30.25\",\"35.40.5.07\",1,\"g\",T,T,0,\"a\"\r\n\r\n"
                                                          "2,\"139.46.0.00\",\"35.41.0.00\",1,\"g\",T,T,0,\"b\"\r\n"));
    CIconObj* old = AddIcon({50313025, 12840507}, "a");
    view->m_selection.AddTail(old);
    // Taken after the old icon is added, so a replacement leaves the count alone and the second
    // record raises it by one.
    const int before = theCustomInfoList.GetCount();
    // The answer has to be queued before the command runs, because the command asks for the file
    // and goes on within the same call.
    ui.AnswerFileDialog(csv);
    frame->OnImportCustomInfo();
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const FileDialogRequest& asked = ui.fileDialogs[0];
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.defaultExt, "cdb");
    EXPECT_EQ(asked.initialName, "custom.cdb");
    EXPECT_EQ(asked.flags, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES);
    EXPECT_EQ(asked.filter, CP932("ｶｽﾀﾑ情報ﾌｧｲﾙ (*.cdb)| *.cdb| ﾌﾟﾚﾝﾅ2dbxﾌｧｲﾙ (*.dbx) | *.dbx|"
                                  "ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv, *.txt) | *.csv; *.txt||"));
    EXPECT_TRUE(view->m_selection.IsEmpty()) << "no view keeps the replaced icon";
    EXPECT_EQ(theCustomInfoList.GetCount(), before + 1) << "one replaced, one new";
    EXPECT_NE(theGroupTable.FindName("g"), -1);
    EXPECT_TRUE(ui.messages.empty());

    // A damaged exchange file is reported and changes nothing.
    const std::string cdb = program.File("bad.cdb");
    // The length is given because the text holds zero bytes; without it the string would stop
    // after the first byte.
    ASSERT_TRUE(WriteFileAtomic(cdb, std::string("\x01\x00\x00\x00", 4)));
    ui.AnswerFileDialog(cdb);
    frame->OnImportCustomInfo();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(theCustomInfoList.GetCount(), before + 1);
    // Cancelled: nothing.
    frame->OnImportCustomInfo();
    // No answer was queued this time, which the recorded dialog treats as a cancel; the count
    // stays at the one message from the damaged file.
    EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(CustomFilesCommands, ExportWritesTheSelectionAndReportsAFailure)
{
    // Asks whether the command has a handler without running it; the check below for exactly one
    // file dialog relies on that.
    EXPECT_TRUE(frame->OnCmdMsg(ID_EXPORT_CUSTOM_INFO, CmdCall::HasHandler, nullptr)) << "the view takes it";
    CIconObj* icon = AddIcon({50313025, 12840507}, "a");
    view->m_selection.AddTail(icon);
    const std::string csv = program.File("out.csv");
    ui.AnswerFileDialog(csv);
    view->OnExportCustomInfo();
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].filter,
              CP932("ｶｽﾀﾑ情報ﾌｧｲﾙ (*.cdb) | *.cdb|ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv, *.txt) | *.csv; *.txt||"));
    EXPECT_EQ(ui.fileDialogs[0].defaultExt, "cdb");
    EXPECT_TRUE(ui.fileDialogs[0].flags & OFN_OVERWRITEPROMPT);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(csv, &bytes));
    // The file has to be the header and the one selected icon's record, byte for byte, with none
    // of the sample map's own objects.
    EXPECT_EQ(bytes, CustomTextHeader() + IconTextRecord(*icon));

    // The folder does not exist, so the write fails and has to end in a stop message.
    ui.AnswerFileDialog(program.File("no/such/folder/out.cdb"));
    view->OnExportCustomInfo();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);

    // A mixed-case extension writes nothing.
    ui.AnswerFileDialog(program.File("out.Cdb"));
    view->OnExportCustomInfo();
    EXPECT_FALSE(fs::exists(program.File("out.Cdb")));
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
