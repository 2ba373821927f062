/*
 * Checks how a missing data file is located through CPathHistory, which keeps a list of folders
 * for each key. A search tries the file's own path, the key's folders and removable or network
 * mounts, then asks with a dialog that the tests answer from inside its modal loop. The fixture
 * points the program folder and the mount table at temporary paths, so no real disc is involved.
 * The last tests fix the byte layout of the saved history and show that a damaged file loads as an
 * empty one.
 */
#include "mapengine/dialogs/enginedialogs.h"
#include "mapengine/dialogs/filesearchdlg.h"
#include "mapengine/pathhistory.h"
#include "mapengine/workdir.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Makes a small file and the folders above it, so a test can name a path without preparing its
// parents.
void Touch(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteFileAtomic(path, "x"));
}

// A program folder with a working folder below it as the current folder, a
// mount table of the test's own and recorded dialogs.
class PathHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the searches, which rely on the engine's dialogs when a file is not
        // found.
        InstallEngineDialogs();
        fs::create_directories(Program() + "/work");
        WriteMounts("");
        // The folder has to exist before it is entered. Working one level below the program folder
        // shows that \"./map/\" is taken from the program folder and not from the current one.
        cwd = std::make_unique<CWorkDir>("work");
    }
    // Leaves the working folder while the temporary tree and the environment entries still exist.
    void TearDown() override { cwd.reset(); }

    std::string Program() const { return root.File("program"); }
    std::string Cd() const { return root.File("cd"); }
    void WriteMounts(const std::string& lines) { ASSERT_TRUE(WriteFileAtomic(mounts, lines)); }
    // Nothing is really mounted: an ordinary folder is listed in the table with the given file
    // system type. The fields are device, mount point, type, options and two numbers.
    void MountCd(const std::string& fsType = "iso9660")
    {
        fs::create_directories(Cd());
        WriteMounts("/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + Cd() + " " + fsType + " ro 0 0\n");
    }

    // Answers the next search dialog from inside its modal loop.
    void AnswerDialog(std::function<void(CFileSearchDlg&)> answer, int tries = 1000)
    {
        PostCall([this, answer, tries] {
            auto* dlg = dynamic_cast<CFileSearchDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
            // Other than -1 means that the dialog has already been answered. Waiting past it keeps
            // a second answer from going to a dialog that is just closing.
            if (!dlg || !dlg->IsModalRunning() || dlg->IsRetry() != -1) {
                if (tries > 0)
                    AnswerDialog(answer, tries - 1);
                else
                    ADD_FAILURE() << "no search dialog came";
                return;
            }
            ++dialogs;
            // Read before the answer runs, because the answer ends the dialog.
            shownLocation = dlg->GetDlgItemText(CFileSearchDlg::IDC_LOCATION);
            answer(*dlg);
        });
    }
    static void Press(CFileSearchDlg& dlg, unsigned id)
    {
        auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // root comes first because the initialisers below call File() and Program(), which use it.
    TempFolder root;
    std::string mounts = root.File("mounts");
    ScopedEnv programDir{"PLENNA_PROGRAM_DIR", Program()};
    ScopedEnv mountsFile{"PLENNA_MOUNTS_FILE", mounts};
    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};
    std::unique_ptr<CWorkDir> cwd;
    CPathHistory history;
    int dialogs = 0;
    std::string shownLocation;
};

// An unknown key gets two folders, one named after the key and the program folder itself. They are
// added even though the search fails, and the new item marks the history as changed.
TEST_F(PathHistoryTest, FirstSearchOfAKeyMakesItsDefaultFolders)
{
    std::string path = root.File("gone/japan.mix");
    AnswerDialog([](CFileSearchDlg& dlg) { Press(dlg, IDCANCEL); });
    EXPECT_EQ(history.FindDataFile("map", path), kDataFileNotFound);
    EXPECT_EQ(path, root.File("gone/japan.mix"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(history.IsChanged());
    const CPathItem* item = history.Find("map");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->GetFolders().GetSize(), 2);
    EXPECT_EQ(item->GetFolders()[0], "./map/");
    EXPECT_EQ(item->GetFolders()[1], "./");
}

// Each case puts the file in one place and searches for it, mostly under a path that does not
// exist. The result must be the real location, without a dialog.
TEST_F(PathHistoryTest, FoundWithoutAskingWhereTheFileIs)
{
    struct Case {
        const char* name;
        std::string file;       // made before the search
        std::string mountType;  // empty: no CD mounted
        const char* searched;   // relative to root
    };
    // In the second case the path comes back as the disk spells it: MAPS/japan.MIX is searched and
    // maps/Japan.mix returned. On a mounted volume the key's folder is looked for below the
    // program's folder.
    const Case cases[] = {
        {"at its own path", root.File("maps/Japan.mix"), "", "maps/Japan.mix"},
        {"at its own path, other case", root.File("maps/Japan.mix"), "", "MAPS/japan.MIX"},
        {"in the key's program folder", Program() + "/map/japan.mix", "", "gone/japan.mix"},
        {"on a CD, PLENNAPRO", Cd() + "/PLENNAPRO/map/japan.mix", "iso9660", "gone/japan.mix"},
        {"on a DVD, PlennaSys", Cd() + "/PlennaSys/map/japan.mix", "udf", "gone/japan.mix"},
        {"on a network drive", Cd() + "/PLENNAPRO/map/japan.mix", "nfs4", "gone/japan.mix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files and mounts of the previous case would satisfy the next search, so they are removed
        // first; remove_all accepts a path that is not there.
        fs::remove_all(root.File("maps"));
        fs::remove_all(Program() + "/map");
        fs::remove_all(Cd());
        WriteMounts("");
        if (!c.mountType.empty())
            MountCd(c.mountType);
        Touch(c.file);
        // A new history for each case, since folders learnt earlier could otherwise find the file.
        CPathHistory fresh;
        std::string path = root.File(c.searched);
        EXPECT_EQ(fresh.FindDataFile("map", path), kDataFileFound);
        EXPECT_EQ(path, c.file);
        EXPECT_EQ(dialogs, 0);
    }
}

// The same folder tree as in the CD case but with type ext4. The type in the mount table alone
// decides whether a volume is scanned, so this search ends in the dialog.
TEST_F(PathHistoryTest, FileOnAFixedDiskMountIsNotScanned)
{
    fs::create_directories(Cd());
    WriteMounts("/dev/sdb1 " + Cd() + " ext4 rw 0 0\n");
    Touch(Cd() + "/PLENNAPRO/map/japan.mix");
    std::string path = root.File("gone/japan.mix");
    AnswerDialog([](CFileSearchDlg& dlg) { Press(dlg, IDCANCEL); });
    EXPECT_EQ(history.FindDataFile("map", path), kDataFileNotFound);
    EXPECT_EQ(dialogs, 1);
}

// A history whose "map" item exists, so that only the search itself changes it.
class KnownKeyTest : public PathHistoryTest {
protected:
    void SetUp() override
    {
        PathHistoryTest::SetUp();
        std::string path = root.File("nowhere/none.mix");
        // The first search creates the item and sets the changed flag. Saving and loading keep the
        // item and clear the flag, and the dialog count restarts so that tests count their own.
        AnswerDialog([](CFileSearchDlg& dlg) { Press(dlg, IDCANCEL); });
        history.FindDataFile("map", path);
        ASSERT_TRUE(history.Save());
        ASSERT_TRUE(history.Load());
        ASSERT_FALSE(history.IsChanged());
        dialogs = 0;
    }
};

TEST_F(KnownKeyTest, ExistingPathIsRememberedWithoutMarkingTheHistoryChanged)
{
    Touch(root.File("maps/japan.mix"));
    // The extra \"./\" shows that a found path is returned in its simplest form.
    std::string path = root.File("maps/./japan.mix");
    EXPECT_EQ(history.FindDataFile("map", path), kDataFileFound);
    EXPECT_EQ(path, root.File("maps/japan.mix"));
    EXPECT_FALSE(history.IsChanged());
    // The folder joins the two default ones in third place, with a closing slash, while the
    // changed flag stays clear.
    const CStringArray& folders = history.Find("map")->GetFolders();
    ASSERT_EQ(folders.GetSize(), 3);
    EXPECT_EQ(folders[2], root.File("maps/"));
}

// Browsing to a file teaches the history its folder. Unlike a folder learnt from an existing path,
// this one sets the changed flag.
TEST_F(KnownKeyTest, ChosenLocationIsRememberedForTheNextSearch)
{
    Touch(root.File("elsewhere/japan.mix"));
    Touch(root.File("elsewhere/kanto.mix"));
    std::string path = root.File("gone/japan.mix");
    // The file dialog's answer is queued beforehand, since Browse opens that dialog while the
    // search is running.
    ui.AnswerFileDialog(root.File("elsewhere/japan.mix"));
    AnswerDialog([](CFileSearchDlg& dlg) { Press(dlg, CFileSearchDlg::IDC_BROWSE); });
    EXPECT_EQ(history.FindDataFile("map", path), kDataFileRemembered);
    EXPECT_EQ(path, root.File("elsewhere/japan.mix"));
    EXPECT_TRUE(history.IsChanged());
    EXPECT_EQ(shownLocation, root.File("gone/japan.mix"));
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    // Extension, filter and starting name all come from the searched path and the key.
    EXPECT_EQ(ui.fileDialogs[0].defaultExt, "mix");
    EXPECT_EQ(ui.fileDialogs[0].filter, "map" + std::string("\xcc\xa7\xb2\xd9") + "(*.mix)| *.mix||");
    EXPECT_EQ(ui.fileDialogs[0].initialName, root.File("gone/japan.mix"));

    // Kept across runs, and found there without asking.
    ASSERT_TRUE(history.Save());
    CPathHistory next;
    ASSERT_TRUE(next.Load());
    // A different file in the same folder: gone/ and elsewhere/ share no name, so only the
    // remembered folder can lead to it. The dialog count stays at 1.
    std::string other = root.File("gone/kanto.mix");
    EXPECT_EQ(next.FindDataFile("map", other), kDataFileRemembered);
    EXPECT_EQ(other, root.File("elsewhere/kanto.mix"));
    EXPECT_EQ(dialogs, 1);
}

TEST_F(KnownKeyTest, DialogAnswers)
{
    // Cancel leaves the path; OK looks again (the CD was put in meanwhile);
    // a chosen location that is not there asks again.
    std::string path = root.File("gone/japan.mix");
    AnswerDialog([](CFileSearchDlg& dlg) { Press(dlg, IDCANCEL); });
    EXPECT_EQ(history.FindDataFile("map", path), kDataFileNotFound);
    EXPECT_EQ(path, root.File("gone/japan.mix"));
    EXPECT_FALSE(history.IsChanged());

    // The file appears while the dialog is open, and OK starts the search over. It is found on the
    // disc, so no folder is learnt and the history stays unchanged.
    AnswerDialog([this](CFileSearchDlg& dlg) {
        MountCd();
        Touch(Cd() + "/PLENNAPRO/map/japan.mix");
        Press(dlg, IDOK);
    });
    EXPECT_EQ(history.FindDataFile("map", path), kDataFileFound);
    EXPECT_EQ(path, Cd() + "/PLENNAPRO/map/japan.mix");
    EXPECT_FALSE(history.IsChanged());

    std::string other = root.File("gone/kanto.mix");
    ui.AnswerFileDialog(root.File("missing/kanto.mix"));
    // Browse returns a path with no file behind it, so a second dialog follows. The nested answer
    // is posted after the first press and waits until the answered dialog is gone.
    AnswerDialog([this](CFileSearchDlg& dlg) {
        Press(dlg, CFileSearchDlg::IDC_BROWSE);
        AnswerDialog([](CFileSearchDlg& again) { Press(again, IDCANCEL); });
    });
    EXPECT_EQ(history.FindDataFile("map", other), kDataFileNotFound);
    // One dialog each for Cancel and OK, and two for the missing location.
    EXPECT_EQ(dialogs, 4);
}

TEST_F(PathHistoryTest, HistoryFileForm)
{
    // u32 item count; per item the key, a u32 folder count and the folders,
    // strings with a one-byte length, folders in the stored form.
    const std::string golden("\x01\x00\x00\x00"
                             "\x03map"
                             "\x02\x00\x00\x00"
                             "\x06.\\map\\"
                             "\x02.\\",
                             22);
    std::string path = root.File("gone/japan.mix");
    AnswerDialog([](CFileSearchDlg& dlg) { Press(dlg, IDCANCEL); });
    history.FindDataFile("map", path);
    ASSERT_TRUE(history.Save());
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(Program() + "/History.dat", &bytes));
    EXPECT_EQ(bytes, golden);

    CPathHistory loaded;
    ASSERT_TRUE(loaded.Load());
    ASSERT_EQ(loaded.GetCount(), 1);
    // Backslashes are used in the file only; in memory the folder has forward slashes again.
    EXPECT_EQ(loaded.Find("map")->GetFolders()[0], "./map/");
}

// Load succeeds in every case here but leaves no items, so broken data cannot stop the program
// from starting with a fresh history.
TEST_F(PathHistoryTest, DamagedOrEmptyHistoryLoadsEmpty)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Lengths are explicit because of the zero bytes. In the folder cut short, 9 bytes are
    // announced and 3 follow. In the last case the first item is complete, yet it is dropped too,
    // because the second ends after one byte of its folder count.
    const Case cases[] = {
        {"zero items", std::string("\0\0\0\0", 4)},
        {"empty file", ""},
        {"count beyond the file", std::string("\xff\xff\xff\x7f\x03map", 8)},
        {"folder count beyond the file", std::string("\x01\0\0\0\x03map\xff\xff\xff\xff\x01x", 14)},
        {"folder cut short", std::string("\x01\0\0\0\x03map\x01\0\0\0\x09.\\m", 16)},
        {"second item missing", std::string("\x02\0\0\0\x03map\0\0\0\0\x03map\0", 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileAtomic(Program() + "/History.dat", c.bytes));
        CPathHistory loaded;
        EXPECT_TRUE(loaded.Load());
        EXPECT_EQ(loaded.GetCount(), 0);
        EXPECT_FALSE(loaded.IsChanged());
    }
}

}  // namespace
