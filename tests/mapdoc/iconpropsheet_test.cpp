// The property sheet of custom information and the edit of icons through it.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>
#include <sys/stat.h>

#include "mapdoc/iconedit.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/iconpropsheet.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/tables/group.h"
#include "mapdoc/tables/iconlib.h"
#include "mapengine/dialogs/fontlist.h"
#include "mapengine/enginewindows.h"
#include "platform/framework/labelbuddies.h"
#include "platform/text/cp932.h"
#include "tests/mapdoc/objectview.h"

namespace maphost {
namespace {

namespace fs = std::filesystem;

// Expected for a single icon in a group without the edit flag; an edit of several icons has a
// message of its own.
const std::string kReadOnlyMessage =
    CP932("この情報は編集が許可されていないｸﾞﾙｰﾌﾟに属している為\r\n編集結果は保存されません。");

LOGFONT Face(const std::string& cp932)
{
    LOGFONT lf;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", cp932.c_str());
    return lf;
}

// Counts the frame's refreshes of its custom-information list.
class CountingHost : public CMapDocHost {
public:
    // Every refresh reaches the host through this call, so the counter shows both a missing
    // refresh and a doubled one.
    void RefreshCustomInfoList() override { ++refreshes; }
    int refreshes = 0;
};

// Puts CP932 text into a one-line or a note field, whichever has the id. Setting text from code
// still emits Qt's textChanged, so the page can notice it as an edit. An unknown id fails the test
// without stopping it, so the sheet can still be closed.
void Type(CDialog& page, unsigned id, const std::string& cp932)
{
    if (auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(id)))
        edit->setText(Cp932ToQString(cp932));
    else if (auto* note = qobject_cast<QPlainTextEdit*>(page.GetDlgItem(id)))
        note->setPlainText(Cp932ToQString(cp932));
    else
        ADD_FAILURE() << "no edit " << id;
}

// The sheet that runs modally now.
CIconPropSheet* RunningSheet()
{
    // Gives null when the modal window is not this sheet, so callers check it before use.
    return dynamic_cast<CIconPropSheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
}

// Sets up the state shared by the whole program that the sheet reads: host, groups, icon library,
// fonts and the modified flag. Tests add icons with AddIcon and play the user through Edit.
class IconSheetTest : public ObjectViewTest {
protected:
    void SetUp() override
    {
        ObjectViewTest::SetUp();
        SetEngineWindows(nullptr);  // an image the locator misses is not asked for
        SetMapDocHost(&counting);
        theGroupTable.SetDefaults();
        theGroupTable.AddGroup(CP932("店舗"), 1, CGroup::kAll);
        // AddGroup returns one more than the index by which icons name their group. This group
        // allows everything but editing.
        readOnlyGroup = theGroupTable.AddGroup(CP932("閲覧"), 1, CGroup::kAll & ~CGroup::kEdit) - 1;
        theIconLib.RemoveAll();
        // Index 0 is red, 1 green and 2 blue. AddIcon uses 1, which leaves a valid neighbour on
        // both sides to change to.
        for (Qt::GlobalColor c : {Qt::red, Qt::green, Qt::blue}) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(c);
            theIconLib.Add(CIcon::FromImage(image));
        }
        // Deliberately unsorted and with an '@' face, the form Windows uses for vertical writing,
        // so that the display page has something to sort and to leave out.
        theFontList.SetFaces({Face("Sans"), Face(CP932("ＭＳ ゴシック")), Face(CP932("@ＭＳ ゴシック")), Face("Mono")});
        theCustomInfoModified = false;
    }
    void TearDown() override
    {
        // RemoveHead takes the icon off the list before Remove is called on it, so the loop ends
        // once each icon has been handled.
        while (!theCustomInfoList.IsEmpty())
            static_cast<CDrawObj*>(theCustomInfoList.RemoveHead())->Remove();
        theSearchResultList.RemoveAll();
        theIconLib.RemoveAll();
        theGroupTable.SetDefaults();
        theFontList.SetFaces({});
        // The counting host dies with the fixture, so the global pointer must not outlive the
        // test.
        SetMapDocHost(nullptr);
    }

    // An icon in the program-wide list with a value in every field the sheet edits.
    CIconObj* AddIcon(int group = 1)
    {
        // An empty rectangle marks the anchor, 1000 units inside the north-west corner of the map
        // area.
        auto* icon = new CIconObj(CRect{kGeo.left + 1000, kGeo.top - 1000, kGeo.left + 1000, kGeo.top - 1000});
        icon->m_name = CP932("東京駅");
        icon->m_text = "text";
        icon->m_note = "n1\r\nn2";
        icon->m_relatedFile = "";
        icon->m_group = group;
        icon->m_iconIndex = 1;
        // Looks the picture up again, as the index was changed after construction.
        icon->ResolveIcon();
        icon->m_textColor = RGB(0, 0, 255);
        icon->m_fontFace = "Mono";
        icon->m_fontSize = 120;
        icon->m_titleSide = kTitleRight;
        icon->m_reservedD = 15;
        icon->m_flags = 0x80;
        doc->AddObject(icon);
        // Adding an icon may itself count as a change, so both signs are reset and a test sees
        // only what its edit did.
        theCustomInfoModified = false;
        counting.refreshes = 0;
        return icon;
    }

    // Runs the edit with what the user does inside the sheet.
    int Edit(CIconObj* icon, std::function<void(CIconPropSheet&)> user, CPlennaProView* in = nullptr)
    {
        // Must be queued before the edit starts: EditIconProperties runs the modal loop and
        // returns only when the sheet closes. The queued call runs inside that loop, and the user
        // function has to press OK or Cancel to end it. The result is 1 for OK and 2 for Cancel.
        PostCall([user] {
            CIconPropSheet* sheet = RunningSheet();
            if (!sheet) {
                ADD_FAILURE() << "no sheet came";
                return;
            }
            user(*sheet);
        });
        return EditIconProperties(*icon, in);
    }

    CountingHost counting;
    int readOnlyGroup = 0;
};

// Every field of the icon, to compare the whole icon at once.
std::string Fields(const CIconObj& i)
{
    // Thirteen values of at most 11 characters and their separators stay well below 256. Position,
    // id, tick, picture and measured extent are left out, so tests that care about them check them
    // separately.
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "%d|%06X|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%04X", i.m_iconIndex,
                  static_cast<unsigned>(i.m_textColor), i.m_reservedA, i.m_group, i.m_fontSize, i.m_showIcon,
                  i.m_showTitle, i.m_reservedB, i.m_titleSide, i.m_reservedC, i.m_reservedD, i.m_centre.x,
                  i.m_flags);
    return std::string(numbers) + "|" + i.m_fontFace + "|" + i.m_name + "|" + i.m_text + "|" + i.m_note + "|" +
           i.m_relatedFile + "|" + i.m_imagePath;
}

TEST_F(IconSheetTest, OkWithAChangeWritesBackExactlyTheChangedValues)
{
    CIconObj* icon = AddIcon();
    // A recognisable value that no measuring would give, so that the check after the edit can tell
    // whether the old extent survived.
    const CRect stale{0, 0, 999, 999};
    icon->m_extentCache = stale;
    CIconObj expected;
    // Starts from the icon's own values, so that the later comparison also finds a field changed
    // by mistake. The centre is set by hand on the next line, and then only the four edited values
    // are changed.
    CopyIconValues(*icon, expected);
    expected.m_centre = icon->m_centre;
    expected.m_name = CP932("新宿駅");
    expected.m_note = "first\r\nsecond";
    expected.m_titleSide = kTitleBottom;
    expected.m_iconIndex = 2;
    const int result = Edit(icon, [](CIconPropSheet& s) {
        EXPECT_EQ(s.GetWindowText(), CP932("ｶｽﾀﾑ情報ﾌﾟﾛﾊﾟﾃｨ"));
        EXPECT_EQ(s.GetPageCount(), 3);
        Type(s.m_page1, CIconProperty1::IDC_TITLE, CP932("新宿駅"));
        // The spin value is the icon index itself, so 2 selects the blue icon.
        s.m_page1.Control<QSpinBox>(CIconProperty1::IDC_SPIN)->setValue(2);
        // A page gets its controls when it is first activated, so each page must be opened before
        // the test types into it.
        s.SetActivePage(1);
        Type(s.m_page2, CIconProperty2::IDC_NOTE, "first\r\nsecond");
        s.SetActivePage(2);
        // The four radio buttons have consecutive ids in the order of the side constants, so id
        // minus the first id is the side.
        PressButton(s.m_page3, CIconProperty3::IDC_SIDE_RIGHT + int{kTitleBottom});
        // A file dropped on any control reaches the sheet.
        for (CPropertyPage* page : {static_cast<CPropertyPage*>(&s.m_page1), static_cast<CPropertyPage*>(&s.m_page2),
                                    static_cast<CPropertyPage*>(&s.m_page3)})
            for (const QWidget* control : page->Widget()->findChildren<QWidget*>())
                EXPECT_FALSE(control->acceptDrops()) << control->metaObject()->className();
        // Qt offers a drop to the widget under the pointer first, and text fields accept drops by
        // default. They would swallow the file as text, so only the sheet itself may accept it.
        EXPECT_TRUE(s.Widget()->acceptDrops());
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Fields(*icon), Fields(expected));
    // The new index must also bring its picture; the number alone would leave the old one on the
    // map.
    EXPECT_FALSE(icon->m_hIcon.IsNull());
    EXPECT_NE(icon->m_extentCache, stale) << "the title is measured again";
    EXPECT_TRUE(theCustomInfoModified);
    // One refresh for the whole edit, though values from three pages were written.
    EXPECT_EQ(counting.refreshes, 1);
    EXPECT_TRUE(host.ui.messages.empty());
}

TEST_F(IconSheetTest, UnopenedPagesCancelAndOkWithoutChangeWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(CIconPropSheet&)> user;
        // 1 for OK and 2 for Cancel. OK without a change still returns 1, so the result does not
        // tell whether anything was written.
        int result;
    };
    const Case cases[] = {
        {"OK at once", [](CIconPropSheet& s) { s.PressButton(PSBTN_OK); }, 1},
        {"an edit, then cancel",
         [](CIconPropSheet& s) {
             Type(s.m_page1, CIconProperty1::IDC_TITLE, "other");
             s.SetActivePage(2);
             PressButton(s.m_page3, CIconProperty3::IDC_SIDE_RIGHT + int{kTitleTop});
             s.PressButton(PSBTN_CANCEL);
         },
         2},
        {"all pages opened, nothing edited",
         [](CIconPropSheet& s) {
             s.SetActivePage(1);
             s.SetActivePage(2);
             EXPECT_FALSE(s.IsModified());
             s.PressButton(PSBTN_OK);
         },
         1},
    };
    for (const Case& c : cases) {
        CIconObj* icon = AddIcon();
        // Values the display page would not keep: only an opened page may touch them.
        icon->m_fontSize = 0;
        icon->m_fontFace = "missing";
        icon->m_titleSide = 7;
        if (std::string(c.name) == "all pages opened, nothing edited") {
            // Here the display page is opened, so the icon gets values it can show exactly, and
            // merely filling the controls must not count as a change.
            icon->m_fontSize = 120;
            icon->m_fontFace = "Mono";
            icon->m_titleSide = kTitleLeft;
        }
        const std::string before = Fields(*icon);
        counting.refreshes = 0;
        EXPECT_EQ(Edit(icon, c.user), c.result) << c.name;
        EXPECT_EQ(Fields(*icon), before) << c.name;
        EXPECT_FALSE(theCustomInfoModified) << c.name;
        EXPECT_EQ(counting.refreshes, 0) << c.name;
        // Cancel removes an icon only if it was just placed, and AddIcon does not mark it so.
        EXPECT_NE(theCustomInfoList.Find(icon), nullptr) << c.name << ": an older icon stays";
    }
}

// The sheet warns in its title but lets the user type; the refusal comes at OK and only if
// something changed. The result is still 1, while the icon, the modified flag and the list stay as
// they were.
TEST_F(IconSheetTest, AGroupWithoutTheEditFlagRefusesTheWriteBack)
{
    CIconObj* icon = AddIcon(readOnlyGroup);
    const std::string before = Fields(*icon);
    EXPECT_EQ(Edit(icon, [](CIconPropSheet& s) {
                  EXPECT_EQ(s.GetWindowText(), CP932("ｶｽﾀﾑ情報ﾌﾟﾛﾊﾟﾃｨ(読取り専用)"));
                  EXPECT_TRUE(s.m_bReadOnly);
                  EXPECT_TRUE(s.m_page1.GetDlgItem(CIconProperty1::IDC_TITLE)->isEnabled()) << "still editable";
                  Type(s.m_page1, CIconProperty1::IDC_TITLE, "changed");
                  s.PressButton(PSBTN_OK);
              }),
              1);
    EXPECT_EQ(Fields(*icon), before);
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text, kReadOnlyMessage);
    EXPECT_EQ(host.ui.messages[0].type, MB_OK);
    EXPECT_FALSE(theCustomInfoModified);

    // Without a change there is nothing to refuse.
    Edit(icon, [](CIconPropSheet& s) { s.PressButton(PSBTN_OK); });
    // Still the one message from the first edit.
    EXPECT_EQ(host.ui.messages.size(), 1u);
}

TEST_F(IconSheetTest, SeveralIconsShareTheAppearanceButKeepTheirTexts)
{
    CIconObj* a = AddIcon();
    CIconObj* b = AddIcon();
    CIconObj* locked = AddIcon(readOnlyGroup);
    b->m_name = "b";
    b->m_note = "note b";
    b->m_relatedFile = "b.txt";
    b->m_imagePath = "b.bmp";
    // Differs from the first icon's 120, so the shared appearance shows itself on this icon even
    // though nobody edits the size.
    b->m_fontSize = 240;
    const std::string lockedBefore = Fields(*locked);
    // Edit takes a single icon, so the user's part is queued directly here, again before the modal
    // call.
    PostCall([] {
        CIconPropSheet* s = RunningSheet();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetWindowText(), CP932("ｶｽﾀﾑ情報ﾌﾟﾛﾊﾟﾃｨ(複数)"));
        ASSERT_EQ(s->GetPageCount(), 2) << "no picture page";
        // Without the picture page the display page moves up to index 1, which is why it is
        // activated with 1 below and not with 2.
        EXPECT_EQ(s->GetPage(1), &s->m_page3);
        for (unsigned id : {CIconProperty1::IDC_TITLE, CIconProperty1::IDC_TEXT, CIconProperty1::IDC_FILE,
                            CIconProperty1::IDC_RUN})
            EXPECT_FALSE(s->m_page1.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_TRUE(s->m_page1.GetDlgItem(CIconProperty1::IDC_GROUP)->isEnabled());
        EXPECT_TRUE(s->m_page1.GetDlgItem(CIconProperty1::IDC_OPEN_DIRECT)->isEnabled());
        // The first icon does have a title; it stays out of the field, since it would not hold for
        // the others.
        EXPECT_EQ(s->m_page1.GetDlgItemText(CIconProperty1::IDC_TITLE), "");
        s->m_page1.Control<QComboBox>(CIconProperty1::IDC_GROUP)->setCurrentIndex(1);
        PressButton(s->m_page1, CIconProperty1::IDC_OPEN_DIRECT);
        // A picture dropped has no page to go to.
        s->OnDropFiles({"/tmp/x.bmp"}, CPoint{});
        s->SetActivePage(1);
        PressButton(s->m_page3, CIconProperty3::IDC_SIDE_RIGHT + int{kTitleTop});
        s->PressButton(PSBTN_OK);
    });
    // The first icon supplies the values shown. One locked icon does not block the rest: it is
    // skipped, and a single message covers all that were skipped.
    EXPECT_EQ(EditSeveralIconsProperties({a, b, locked}), 1);
    for (CIconObj* icon : {a, b}) {
        EXPECT_EQ(icon->m_group, 1);
        EXPECT_EQ(icon->m_titleSide, kTitleTop);
        // The lowest flag bit is what the "open direct" box sets.
        EXPECT_EQ(icon->m_flags & 0x01, 0x01);
        EXPECT_EQ(icon->m_fontSize, 120) << "the first icon's size is shared";
    }
    EXPECT_EQ(b->m_name, "b");
    EXPECT_EQ(b->m_note, "note b");
    EXPECT_EQ(b->m_relatedFile, "b.txt");
    // The dropped bitmap was ignored, so this is still the icon's own picture.
    EXPECT_EQ(b->m_imagePath, "b.bmp");
    EXPECT_EQ(a->m_name, CP932("東京駅"));
    EXPECT_EQ(Fields(*locked), lockedBefore);
    ASSERT_EQ(host.ui.messages.size(), 1u);
    EXPECT_EQ(host.ui.messages[0].text, CP932("編集が許可されていないｸﾞﾙｰﾌﾟに属している情報が含まれています。\r\n"
                                              "これらの情報についての編集結果は保存されません。"));
    EXPECT_TRUE(theCustomInfoModified);
    // The list is refreshed once for the whole batch, not once for each icon.
    EXPECT_EQ(counting.refreshes, 1);
}

TEST_F(IconSheetTest, DroppedFilesGoByTheirExtension)
{
    struct Case {
        const char* name;
        const char* title;
        const char* dropped;
        const char* image;    // CP932 as stored
        const char* related;
        const char* newTitle;
    };
    // The whole last extension decides, without regard to case; the files need not exist. Pictures
    // go to the image path and anything else to the related file. An empty title is filled from
    // the name without its last extension, so plan.v2.txt gives plan.v2, while an existing title
    // is kept.
    const Case cases[] = {
        {"upper-case bitmap", "t", "/data/A.BMP", "/data/A.BMP", "", "t"},
        {"lower-case jpeg", "t", "/data/b.jpg", "/data/b.jpg", "", "t"},
        {"mixed-case gif", "t", "/data/c.Gif", "/data/c.Gif", "", "t"},
        {"a text file", "t", "/data/d.txt", "", "/data/d.txt", "t"},
        {"a text file and no title", "", "/data/plan.v2.txt", "", "/data/plan.v2.txt", "plan.v2"},
        {"an extension that only begins like a picture", "t", "/data/e.bmpx", "", "/data/e.bmpx", "t"},
        {"a picture without a name", "t", "/data/.gif", "/data/.gif", "", "t"},
    };
    for (const Case& c : cases) {
        CIconObj* icon = AddIcon();
        icon->m_name = c.title;
        Edit(icon, [&c](CIconPropSheet& s) {
            s.OnDropFiles({c.dropped}, CPoint{});
            EXPECT_EQ(s.m_page1.GetDlgItemText(CIconProperty1::IDC_FILE), c.related) << c.name;
            EXPECT_EQ(s.m_page1.GetDlgItemText(CIconProperty1::IDC_TITLE), c.newTitle) << c.name;
            EXPECT_EQ(s.m_page1.GetDlgItem(CIconProperty1::IDC_RUN)->isEnabled(), *c.related != 0) << c.name;
            // The dropped path must be held outside the page's controls, which do not exist yet,
            // and still reach the icon at OK.
            EXPECT_FALSE(s.m_page2.IsCreated()) << c.name << ": the picture page was not opened";
            s.PressButton(PSBTN_OK);
        });
        EXPECT_EQ(icon->m_imagePath, c.image) << c.name;
        EXPECT_EQ(icon->m_relatedFile, c.related) << c.name;
        EXPECT_EQ(icon->m_name, c.newTitle) << c.name;
        // The picture page also holds the note. As it was never opened, the note must come through
        // with its line breaks unchanged.
        EXPECT_EQ(icon->m_note, "n1\r\nn2") << c.name;
    }
}

TEST_F(IconSheetTest, ThePicturePageShowsADroppedOrChosenPictureFitted)
{
    BmpPicture p;
    // Twice as wide as high, so that fitting it without distortion leaves bars above and below.
    p.width = 40;
    p.height = 20;
    p.pixel = [](int, int) { return 0xFF0000u; };
    const std::string bmp = host.root.File("pics/red.bmp");  // beside the map picture
    ASSERT_TRUE(WriteFileAtomic(bmp, WriteBmp(p)));
    CIconObj* icon = AddIcon();
    Edit(icon, [&](CIconPropSheet& s) {
        // Dropped before the picture page exists; opening the page must pick the path up and load
        // it.
        s.OnDropFiles({bmp}, CPoint{});
        s.SetActivePage(1);
        CIconProperty2& page = s.m_page2;
        const auto* picture = page.Control<QLabel>(CIconProperty2::IDC_PICTURE);
        ASSERT_TRUE(picture->isVisibleTo(page.Widget()));
        ASSERT_TRUE(page.m_picture);
        const QImage& shown = page.m_picture->Image();
        // The picture fills the label except for a border of one pixel on each side.
        EXPECT_EQ(shown.width(), picture->width() - 2);
        EXPECT_EQ(shown.height(), picture->height() - 2);
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(255, 0, 0));
        EXPECT_EQ(shown.pixel(shown.width() / 2, 1), qRgb(192, 192, 192)) << "light grey around a wide picture";
        EXPECT_TRUE(page.GetDlgItem(CIconProperty2::IDC_DELETE)->isEnabled());

        // A chosen file that does not load shows the placeholder.
        host.ui.AnswerFileDialog(host.root.File("pics/none.bmp"));
        PressButton(page, CIconProperty2::IDC_CHOOSE);
        ASSERT_EQ(host.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(host.ui.fileDialogs[0].defaultExt, "bmp");
        EXPECT_EQ(host.ui.fileDialogs[0].initialName, bmp);
        EXPECT_EQ(page.m_picture->Image(), IconPlaceholderPicture());
        PressButton(page, CIconProperty2::IDC_DELETE);
        EXPECT_FALSE(picture->isVisibleTo(page.Widget()));
        EXPECT_FALSE(page.GetDlgItem(CIconProperty2::IDC_DELETE)->isEnabled());
        s.PressButton(PSBTN_OK);
    });
    // Dropping, choosing and deleting end in an empty path, and OK writes only that final state,
    // with one refresh.
    EXPECT_EQ(icon->m_imagePath, "");
    EXPECT_EQ(counting.refreshes, 1);

    // A picture that is where the icon says marks nothing when shown; one
    // that cannot be found shows the placeholder.
    icon->m_imagePath = Utf8ToCp932(bmp);
    Edit(icon, [](CIconPropSheet& s) {
        s.SetActivePage(1);
        // Showing the page looks the file up, and the path found must not be taken for a new
        // value.
        EXPECT_FALSE(s.IsModified());
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(counting.refreshes, 1);
    icon->m_imagePath = "/nowhere/gone.bmp";
    Edit(icon, [](CIconPropSheet& s) {
        s.SetActivePage(1);
        ASSERT_TRUE(s.m_page2.m_picture);
        EXPECT_EQ(s.m_page2.m_picture->Image(), IconPlaceholderPicture());
        // A path whose file is missing can still be deleted, and it is kept if the user leaves it
        // alone.
        EXPECT_TRUE(s.m_page2.GetDlgItem(CIconProperty2::IDC_DELETE)->isEnabled());
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(icon->m_imagePath, "/nowhere/gone.bmp");
}

TEST_F(IconSheetTest, TheRunButtonOpensThroughTheDesktopAndRefusesPrograms)
{
    const std::string document = host.root.File("files/plan.txt");
    const std::string program = host.root.File("files/tool.sh");
    fs::create_directories(host.root.File("files"));
    ASSERT_TRUE(WriteFileAtomic(document, "plan"));
    ASSERT_TRUE(WriteFileAtomic(program, "#!/bin/sh\n"));
    // The execute permission is what makes this script a program; its content would not matter to
    // the desktop.
    chmod(program.c_str(), 0755);
    CIconObj* icon = AddIcon();
    icon->m_relatedFile = Utf8ToCp932(document);
    Edit(icon, [&](CIconPropSheet& s) {
        CIconProperty1& page = s.m_page1;
        EXPECT_TRUE(page.GetDlgItem(CIconProperty1::IDC_RUN)->isEnabled());
        PressButton(page, CIconProperty1::IDC_RUN);
        // The address must reach the desktop unaltered, including the characters that a shell
        // would treat specially.
        Type(page, CIconProperty1::IDC_FILE, "https://example.org/a?b=1;c");
        PressButton(page, CIconProperty1::IDC_RUN);
        Type(page, CIconProperty1::IDC_FILE, Utf8ToCp932(program));
        PressButton(page, CIconProperty1::IDC_RUN);
        // Refused by its extension in any letter case, even though no such file exists here and no
        // permission could be read.
        Type(page, CIconProperty1::IDC_FILE, "C:\\bin\\setup.EXE");
        PressButton(page, CIconProperty1::IDC_RUN);
        PressButton(page, CIconProperty1::IDC_CLEAR_FILE);
        EXPECT_FALSE(page.GetDlgItem(CIconProperty1::IDC_RUN)->isEnabled());
        host.ui.AnswerFileDialog(document);
        PressButton(page, CIconProperty1::IDC_BROWSE_FILE);
        EXPECT_EQ(page.GetDlgItemText(CIconProperty1::IDC_FILE), Utf8ToCp932(document));
        s.PressButton(PSBTN_CANCEL);
    });
    // Four presses give two opens and two messages. The first open is a file, with its path back
    // in UTF-8; the second is marked as an address.
    ASSERT_EQ(host.ui.desktopOpens.size(), 2u);
    EXPECT_EQ(host.ui.desktopOpens[0].target, document);
    EXPECT_FALSE(host.ui.desktopOpens[0].address);
    EXPECT_EQ(host.ui.desktopOpens[1].target, "https://example.org/a?b=1;c");
    EXPECT_TRUE(host.ui.desktopOpens[1].address);
    ASSERT_EQ(host.ui.messages.size(), 2u) << "the script and the Windows program are refused";
    for (const auto& m : host.ui.messages)
        EXPECT_EQ(m.text.rfind(CP932("関連ﾌｧｲﾙはﾌﾟﾛｸﾞﾗﾑとして実行されるため開けません。"), 0), 0u) << m.text;
    ASSERT_EQ(host.ui.fileDialogs.size(), 1u);
    EXPECT_EQ(host.ui.fileDialogs[0].filter, CP932("全てのﾌｧｲﾙ(*.*)| *.*||"));
}

// Placing an icon and cancelling its first sheet takes back the placement. This needs the view,
// whose selection also holds the icon and would otherwise keep a pointer to something already
// removed.
TEST_F(IconSheetTest, CancellingTheSheetOfAJustPlacedIconDropsIt)
{
    struct Case {
        const char* name;
        bool justPlaced;
        bool ok;
        bool stays;
    };
    const Case cases[] = {
        {"just placed, cancelled", true, false, false},
        {"just placed, OK", true, true, true},
        {"an older icon, cancelled", false, false, true},
    };
    for (const Case& c : cases) {
        CIconObj* icon = AddIcon();
        icon->m_bJustPlaced = c.justPlaced;
        view->m_selection.AddTail(icon);
        const bool ok = c.ok;
        const int result = Edit(
            icon, [ok](CIconPropSheet& s) { s.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL); }, view);
        EXPECT_EQ(result, c.ok ? 1 : 2) << c.name;
        // For a dropped icon the pointer serves only as a key to search for and is not followed.
        EXPECT_EQ(theCustomInfoList.Find(icon) != nullptr, c.stays) << c.name;
        EXPECT_EQ(view->m_selection.Find(icon) != nullptr, c.stays) << c.name;
        if (c.stays) {
            EXPECT_FALSE(icon->m_bJustPlaced) << c.name << ": the rule applies to the first sheet only";
            // The selection is shared by the cases, so an icon that stays is taken out before the
            // next one is added.
            view->m_selection.RemoveObject(icon);
        }
    }
    // Without a view the icon is the caller's to drop.
    CIconObj* icon = AddIcon();
    icon->m_bJustPlaced = true;
    EXPECT_EQ(Edit(icon, [](CIconPropSheet& s) { s.PressButton(PSBTN_CANCEL); }), 2);
    // The result 2 tells the caller that the user cancelled, and the icon is still in the list.
    EXPECT_NE(theCustomInfoList.Find(icon), nullptr);
}

// The sheet's modal loop lets other code run, so the icon can vanish before the sheet closes. The
// edit must then neither write the typed title nor apply the rule for just placed icons, whichever
// button ends the sheet.
TEST_F(IconSheetTest, AnIconDeletedWhileItsSheetIsOpenIsLeftAlone)
{
    for (bool ok : {true, false}) {
        CIconObj* icon = AddIcon();
        icon->m_bJustPlaced = true;
        view->m_selection.AddTail(icon);
        counting.refreshes = 0;
        const int result = Edit(
            icon,
            [&](CIconPropSheet& s) {
                Type(s.m_page1, CIconProperty1::IDC_TITLE, "changed");
                // Detached from the document first and then removed, after which the pointer must
                // not be used.
                doc->RemoveObject(icon);
                icon->Remove();
                s.PressButton(ok ? PSBTN_OK : PSBTN_CANCEL);
            },
            view);
        // Also for Cancel, which would otherwise return 2 and drop the icon a second time.
        EXPECT_EQ(result, 1) << "nothing is left for a cancel rule";
        EXPECT_EQ(counting.refreshes, 1) << "only the removal's own refresh";
    }
}

TEST_F(IconSheetTest, TheDisplayPageOffersFacesSizesAndKeepsOneOfIconAndTitle)
{
    CIconObj* icon = AddIcon();
    icon->m_fontFace = CP932("ＭＳ");  // selected by its prefix
    // Sizes are kept in tenths of what the list shows: 125 appears as 12, the fraction cut off.
    icon->m_fontSize = 125;
    icon->m_titleSide = 9;
    icon->m_showIcon = 0xFFFF;  // loaded data: any non-zero value is on
    Edit(icon, [](CIconPropSheet& s) {
        s.SetActivePage(2);
        CIconProperty3& page = s.m_page3;
        const auto* face = page.Control<QComboBox>(CIconProperty3::IDC_FACE);
        QStringList faces;
        for (int i = 0; i < face->count(); ++i)
            faces << face->itemText(i);
        EXPECT_EQ(faces.join(','), Cp932ToQString(CP932("Mono,Sans,ＭＳ ゴシック"))) << "sorted, no '@' faces";
        EXPECT_EQ(face->currentText(), Cp932ToQString(CP932("ＭＳ ゴシック")));
        const auto* size = page.Control<QComboBox>(CIconProperty3::IDC_SIZE);
        EXPECT_EQ(size->count(), 14);
        EXPECT_EQ(size->currentText(), "12");
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_FALSE(page.IsDlgButtonChecked(CIconProperty3::IDC_SIDE_RIGHT + i)) << "side 9 has no radio";
        EXPECT_EQ(page.IsDlgButtonChecked(CIconProperty3::IDC_SHOW_ICON), 1);
        EXPECT_EQ(page.IsDlgButtonChecked(CIconProperty3::IDC_SHOW_TITLE), 1);
        // Switching the icon off is allowed while the title is on. Switching the title off next
        // would leave nothing to draw, so the icon comes back on.
        PressButton(page, CIconProperty3::IDC_SHOW_ICON);
        PressButton(page, CIconProperty3::IDC_SHOW_TITLE);
        EXPECT_EQ(page.IsDlgButtonChecked(CIconProperty3::IDC_SHOW_ICON), 1) << "one of the two stays on";
        EXPECT_EQ(page.IsDlgButtonChecked(CIconProperty3::IDC_SHOW_TITLE), 0);
        // A label with a shortcut letter needs a control bound to it, or the shortcut leads
        // nowhere.
        EXPECT_TRUE(UnboundMnemonicLabels(page.Widget()).isEmpty());
        EXPECT_TRUE(UnboundMnemonicLabels(s.m_page1.Widget()).isEmpty());
        page.Control<QComboBox>(CIconProperty3::IDC_SIZE)->setEditText("big");
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(icon->m_fontFace, CP932("ＭＳ ゴシック"));
    EXPECT_EQ(icon->m_fontSize, 0) << "a size that is not a number";
    // The loaded 0xFFFF comes back as 1, since the page writes the state of the check box and not
    // the old number.
    EXPECT_EQ(icon->m_showIcon, 1);
    EXPECT_EQ(icon->m_showTitle, 0);
    EXPECT_EQ(icon->m_titleSide, 9) << "no radio chosen keeps the side";

    // A face that is not installed is kept, not replaced by the list's first.
    icon->m_fontFace = "Gone Face";
    Edit(icon, [](CIconPropSheet& s) {
        s.SetActivePage(2);
        // The missing face is offered as its own entry, so OK does not silently change the font of
        // a document made on another machine.
        EXPECT_EQ(s.m_page3.Control<QComboBox>(CIconProperty3::IDC_FACE)->currentText(), "Gone Face");
        s.PressButton(PSBTN_OK);
    });
    EXPECT_EQ(icon->m_fontFace, "Gone Face");
}

TEST_F(IconSheetTest, TheSheetStandsInTheCornerOfTheChildArea)
{
    CIconObj* icon = AddIcon();
    Edit(icon, [this](CIconPropSheet& s) {
        CRect area;
        host.frame->GetMdiClientRect(&area);
        // The frame geometry includes the title bar and borders. Position plus size is used
        // because QRect::right() is one less than that, while the right and bottom of a CRect lie
        // just outside the area.
        const QRect frame = s.Widget()->frameGeometry();
        EXPECT_EQ(frame.x() + frame.width(), area.right);
        EXPECT_EQ(frame.y() + frame.height(), area.bottom);
        s.PressButton(PSBTN_CANCEL);
    });
}

}  // namespace
}  // namespace maphost
