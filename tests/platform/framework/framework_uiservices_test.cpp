/*
 * Checks the layer through which code asks the user something, with a recording object in place of
 * real dialogs. A test queues an answer, makes the call and reads back the request that was
 * recorded; a call without an answer gets the default button or a cancel. Calls made during a
 * paint are special, since no modal box may open there. The last tests need no services: they
 * cover parsing filter strings, turning them into Qt name filters and matching file names.
 */
#include "platform/base/postcall.h"
#include "platform/framework/filedialog.h"
#include "platform/framework/filefilter.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "platform/ui/uiservices.h"

#include <gtest/gtest.h>

namespace {

class UiServicesTest : public ::testing::Test {
protected:
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
};

TEST_F(UiServicesTest, MessageBoxesAreRecordedAndAnswered)
{
    SetMessageBoxCaption("PlennaSystem");
    // Serves one box only; the boxes after it are unanswered.
    ui.AnswerMessageBox(IDNO);
    EXPECT_EQ(AfxMessageBox(CP932("保存しますか?"), MB_YESNO | MB_ICONQUESTION), IDNO);
    // Unanswered boxes give their default button, as Enter would.
    EXPECT_EQ(AfxMessageBox("a", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    // Without a default flag the first button counts, here OK. In the next call MB_DEFBUTTON2
    // selects the second of Abort, Retry and Ignore.
    EXPECT_EQ(AfxMessageBox("b", MB_OKCANCEL | MB_ICONSTOP), IDOK);
    EXPECT_EQ(TheUiServices().MessageBox("c", "Caption", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);

    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[0].text, CP932("保存しますか?"));
    EXPECT_EQ(ui.messages[0].caption, "PlennaSystem");
    // The type also holds the button set, so the icon has to be masked out before comparing.
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONQUESTION);
    EXPECT_EQ(ui.messages[3].caption, "Caption");
    // The caption is shared by the whole program and would carry over into other tests.
    SetMessageBoxCaption("");
}

TEST_F(UiServicesTest, MessageBoxDuringPaintIsShownAfterIt)
{
    int result = 0;
    {
        PaintScope paint;
        // The caller cannot wait for an answer inside a paint, so it gets the default, OK, at once
        // and the box itself is posted for later.
        result = AfxMessageBox(CP932("この地図の定義範囲外のため移動出来ません。"), MB_OKCANCEL | MB_ICONSTOP);
        EXPECT_TRUE(ui.messages.empty()) << "no modal box inside a paint";
    }
    EXPECT_EQ(result, IDOK);
    // Shows the postponed box with its text and type unchanged. The caller has its result by then.
    RunPostedCalls();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, CP932("この地図の定義範囲外のため移動出来ません。"));
    EXPECT_EQ(ui.messages[0].type, MB_OKCANCEL | MB_ICONSTOP);
}

TEST_F(UiServicesTest, FileDialogsAreRecordedAndAnswered)
{
    FileDialogRequest req;
    req.defaultExt = "bmp";
    req.filter = CP932("全てのﾌｧｲﾙ(*.*)| *.*||");
    req.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    ui.AnswerFileDialog(std::string("/tmp/a.bmp"));
    EXPECT_EQ(TheUiServices().FileDialog(req), std::optional<std::string>("/tmp/a.bmp"));
    EXPECT_EQ(TheUiServices().FileDialog(req), std::nullopt) << "unanswered dialogs are cancelled";
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[0].defaultExt, "bmp");
    {
        PaintScope paint;
        // A file dialog is not postponed like a message box: it is cancelled and not even
        // recorded, so the count below stays at 2.
        EXPECT_EQ(TheUiServices().FileDialog(req), std::nullopt);
    }
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
}

TEST_F(UiServicesTest, FileDialogClassAsksThroughTheServices)
{
    CFileDialog dlg(true, "RXF", "a.rxf", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    CP932("地図定義ﾌｧｲﾙ (*.rxf) | *.rxf| 全てのﾌｧｲﾙ (*.*) | *.*||"));
    // No answer is queued yet, so this run is cancelled. The same object can be run again, and
    // both runs are recorded.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ui.AnswerFileDialog(std::string("/maps/Kanto.map.RXF"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), "/maps/Kanto.map.RXF");
    EXPECT_EQ(dlg.GetFileName(), "Kanto.map.RXF");
    // Only the last extension is cut off, so the inner dot stays in the title.
    EXPECT_EQ(dlg.GetFileTitle(), "Kanto.map");
    EXPECT_EQ(dlg.GetFileExt(), "RXF");
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_TRUE(ui.fileDialogs[0].open);
    EXPECT_EQ(ui.fileDialogs[0].initialName, "a.rxf");
}

TEST_F(UiServicesTest, WaitCursorNestsAndProgressIsRecorded)
{
    {
        CWaitCursor outer;
        CWaitCursor inner;
        EXPECT_TRUE(ui.waitCursorOn);
    }
    EXPECT_FALSE(ui.waitCursorOn);
    // Two nested cursors show it once; only the outermost changes what is on screen.
    EXPECT_EQ(ui.waitCursorShows, 1);
    TheUiServices().EndWaitCursor();  // unbalanced end is harmless
    // The depth stops at 0 instead of going to -1, which would swallow the next wait cursor.
    EXPECT_EQ(TheUiServices().WaitCursorDepth(), 0);

    {
        // The progress window lives as long as this object and closes at the end of the block; its
        // record stays in ui.progress.
        auto progress = TheUiServices().OpenProgress(CP932("読込中"));
        progress->SetRange(0, 10);
        for (int i = 1; i <= 10; ++i)
            progress->SetPos(i);
        ASSERT_EQ(ui.progress.size(), 1u);
        EXPECT_TRUE(ui.progress[0].open);
    }
    EXPECT_FALSE(ui.progress[0].open);
    EXPECT_EQ(ui.progress[0].caption, CP932("読込中"));
    EXPECT_EQ(ui.progress[0].pos, 10);
    // Steps counts the SetPos calls, one for each value from 1 to 10.
    EXPECT_EQ(ui.progress[0].steps, 10);
}

// One filter string with both expected results: the parsed entries and the Qt name filters. Text
// is written in UTF-8 and converted to CP932 for the calls; the patterns are plain ASCII and need
// no conversion.
struct FilterCase {
    const char* name;
    const char* filter;  // UTF-8
    std::vector<std::pair<std::string, std::vector<std::string>>> entries;
    std::vector<const char*> qt;  // UTF-8
};

TEST(FileFilterTest, ClassLibraryFiltersConvertToQtFilters)
{
    // In the Qt form each letter of a pattern becomes a pair such as [bB], to match either case,
    // while the digit in "*.md1" stays. "*.*" becomes "*", so names without a dot match too. The
    // patterns replace those in the description's parentheses or are added, as for "Mesh". A last
    // description without a pattern, like "B", is dropped.
    const FilterCase cases[] = {
        {"spaces around patterns",
         "ﾗｽﾀｲﾒｰｼﾞﾌｧｲﾙ (*.bmp;*.jpg) | *.bmp; *.jpg|全てのﾌｧｲﾙ (*.*) | *.*||",
         {{"ﾗｽﾀｲﾒｰｼﾞﾌｧｲﾙ (*.bmp;*.jpg)", {"*.bmp", "*.jpg"}}, {"全てのﾌｧｲﾙ (*.*)", {"*.*"}}},
         {"ﾗｽﾀｲﾒｰｼﾞﾌｧｲﾙ (*.[bB][mM][pP] *.[jJ][pP][gG])", "全てのﾌｧｲﾙ (*)"}},
        {"upper-case extension and leading space in a description",
         "地図定義ﾌｧｲﾙ (*.rxf) | *.rxf| 全てのﾌｧｲﾙ (*.*) | *.*||",
         {{"地図定義ﾌｧｲﾙ (*.rxf)", {"*.rxf"}}, {"全てのﾌｧｲﾙ (*.*)", {"*.*"}}},
         {"地図定義ﾌｧｲﾙ (*.[rR][xX][fF])", "全てのﾌｧｲﾙ (*)"}},
        {"description without a pattern part", "Mesh|*.md1||", {{"Mesh", {"*.md1"}}}, {"Mesh (*.[mM][dD]1)"}},
        {"no terminator", "A|*.a", {{"A", {"*.a"}}}, {"A (*.[aA])"}},
        {"dangling description", "A|*.a|B", {{"A", {"*.a"}}}, {"A (*.[aA])"}},
        {"empty", "", {}, {}},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FileFilter> parsed = ParseFileFilter(Utf8ToCp932(c.filter));
        // Must stop the test on a mismatch, because the loop uses one index for both lists.
        ASSERT_EQ(parsed.size(), c.entries.size());
        for (size_t i = 0; i < parsed.size(); ++i) {
            EXPECT_EQ(parsed[i].description, Utf8ToCp932(c.entries[i].first));
            EXPECT_EQ(parsed[i].patterns, c.entries[i].second);
        }
        const QStringList qt = QtNameFilters(Utf8ToCp932(c.filter));
        ASSERT_EQ(qt.size(), static_cast<int>(c.qt.size()));
        for (size_t i = 0; i < c.qt.size(); ++i)
            EXPECT_EQ(qt[static_cast<int>(i)].toStdString(), c.qt[i]);
    }
}

TEST(FileFilterTest, PatternsMatchWithoutRegardToCase)
{
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"X.RXF", "*.rxf", true}, {"map.Mix", "*.mix", true}, {"a.rxf.bak", "*.rxf", false},
        {"noext", "*.*", true},   {"ab.md1", "??.md?", true}, {"abc.md1", "??.md?", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFilterPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
