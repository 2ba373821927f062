/*
 * Drives dialogs through the framework's own entry points and checks what ends up in fields,
 * controls and recorded message boxes. UpdateData(false) carries fields to controls and
 * UpdateData(true) carries them back, with DoDataExchange listing the pairs for both directions.
 * Dialogs are either built without a loop, so that a test can poke at the controls directly, or
 * run with DoModal, in which case a call posted beforehand acts as the user from inside the loop.
 * The fixture routes message boxes to a recorder, so a refused value shows up as an entry in
 * ui.messages.
 */
#include "platform/base/postcall.h"
#include "platform/framework/ddx.h"
#include "platform/framework/dialog.h"
#include "platform/framework/labelbuddies.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QListWidget>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QSpinBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A dialog with one control of each kind data exchange serves.
class FieldsDialog : public CDialog {
public:
    std::string title;
    std::string note;
    int degrees = 0;
    double radius = 0;
    int check = 0;
    // Offset from the first radio of the group, with -1 for none checked: 2 means id 1136 + 2 =
    // 1138.
    int side = -1;
    int comboIndex = -1;
    std::string face;
    int minDegrees = -180;
    int maxDegrees = 180;

    void CreateControls() override
    {
        auto* layout = new QVBoxLayout(Widget());
        // Puts a widget in the layout and registers it under its id in one step. The id is what
        // the exchange, GetDlgItemText and Control<T> look it up by, so a widget added to the
        // layout alone could not be reached by them.
        auto add = [&](unsigned id, QWidget* w) {
            layout->addWidget(w);
            AddControl(id, w);
        };
        add(1000, new QLineEdit);
        add(1001, new QPlainTextEdit);
        add(1006, new QLineEdit);
        add(1007, new QLineEdit);
        add(1053, new QCheckBox);
        // The ids must stay consecutive, because DDX_Radio is given the first one only and the
        // field counts from there.
        for (unsigned id = 1136; id <= 1139; ++id)
            add(id, new QRadioButton);
        auto* combo = new QComboBox;
        combo->addItems({"6", "8", "10", "12"});
        add(1127, combo);
        auto* faces = new QComboBox;
        faces->setEditable(true);
        // The entries are written in UTF-8 here, while the face field holds CP932 bytes, so the
        // exchange has to convert both ways.
        faces->addItems({QString::fromUtf8("ＭＳ ゴシック"), QString::fromUtf8("ＭＳ 明朝")});
        add(1133, faces);
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 1000, title);
        DDX_Text(pDX, 1001, note);
        DDX_Text(pDX, 1006, degrees);
        // Checks the value that the line above has just read from the edit, so it has to follow
        // that line. The limits are inclusive: -180 passes and -181 is refused.
        DDV_MinMaxInt(pDX, degrees, minDegrees, maxDegrees);
        DDX_Text(pDX, 1007, radius);
        DDX_Check(pDX, 1053, check);
        DDX_Radio(pDX, 1136, side);
        DDX_CBIndex(pDX, 1127, comboIndex);
        DDX_CBString(pDX, 1133, face);
    }
    // Builds the window without a modal loop, as a page's creation does.
    void Build() { BuildIn(new QWidget); }
};

// The recorder is declared before the scope that refers to it. Members are destroyed in reverse
// order, so the scope ends while the recorder still exists.
class DialogTest : public ::testing::Test {
protected:
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
};

// Labels of a template: each mnemonic reaches the next control that takes focus.
class LabelsDialog : public CDialog {
public:
    QLabel *name = nullptr, *plain = nullptr, *skip = nullptr, *own = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* ownEdit = nullptr;
    void CreateControls() override
    {
        auto* grid = new QGridLayout(Widget());
        grid->addWidget(name = new QLabel(QString::fromUtf8("名称(&N):")), 0, 0);
        grid->addWidget(nameEdit = new QLineEdit, 0, 1);
        // In Qt label text "&&" stands for one literal ampersand, so this label has no shortcut
        // key and must be left without a buddy.
        grid->addWidget(plain = new QLabel(QStringLiteral("A && B")), 1, 0);
        grid->addWidget(skip = new QLabel(QString::fromUtf8("種類(&K)")), 2, 0);
        grid->addWidget(new QLabel(QStringLiteral("note")), 2, 1);
        auto* display = new QPushButton(QStringLiteral("shown only"));
        // A push button takes focus by default. Without this line the search from the label before
        // it would stop here and not reach the combo box.
        display->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(display, 2, 2);
        grid->addWidget(combo = new QComboBox, 2, 3);
        grid->addWidget(own = new QLabel(QStringLiteral("&Own")), 3, 0);
        ownEdit = new QLineEdit;
        // The buddy is set by hand, and another line edit is placed between the label and its
        // buddy. A pass that overwrote existing buddies would pick that nearer edit and fail the
        // test.
        own->setBuddy(ownEdit);
        grid->addWidget(new QLineEdit, 3, 1);
        grid->addWidget(ownEdit, 3, 2);
    }
};

TEST(LabelBuddies, MnemonicsGoToTheNextControlThatTakesFocus)
{
    LabelsDialog dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.name->buddy(), dlg.nameEdit);
    EXPECT_EQ(dlg.plain->buddy(), nullptr) << "\"&&\" is no mnemonic";
    EXPECT_EQ(dlg.skip->buddy(), dlg.combo) << "past labels and controls that take no focus";
    EXPECT_EQ(dlg.own->buddy(), dlg.ownEdit) << "a buddy given stays";
    EXPECT_TRUE(UnboundMnemonicLabels(dlg.Widget()).isEmpty());
    // Without the framework's pass Qt would show the "&".
    QWidget bare;
    auto* label = new QLabel(QString::fromUtf8("名称(&N):"), &bare);
    EXPECT_EQ(UnboundMnemonicLabels(&bare), QStringList{label->text()});
    dlg.DestroyWindow();
}

// Uses two dialogs, one for each direction: dlg writes its fields to controls, and back reads
// fields from controls filled separately. A field that was merely left untouched in one dialog
// therefore cannot make the round trip look right.
TEST_F(DialogTest, DataExchangeRoundTripsEveryKindOfField)
{
    FieldsDialog dlg;
    dlg.Build();
    dlg.title = CP932("東京タワー");
    dlg.note = "line1\r\nline2";
    dlg.degrees = -135;
    dlg.radius = 2.5;
    dlg.check = 1;
    dlg.side = 2;
    dlg.comboIndex = 3;
    dlg.face = CP932("ＭＳ 明");  // selected by prefix
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.GetDlgItemText(1006), "-135");
    EXPECT_TRUE(dlg.Control<QRadioButton>(1138)->isChecked());
    EXPECT_EQ(dlg.Control<QComboBox>(1133)->currentIndex(), 1);

    FieldsDialog back;
    back.Build();
    // Move the controls' contents across as a user would have typed them.
    for (unsigned id : {1000u, 1006u, 1007u})
        back.SetDlgItemText(id, dlg.GetDlgItemText(id));
    // toPlainText() parts lines with a bare LF, so the CR LF expected in back.note has to be put
    // back by the exchange.
    back.Control<QPlainTextEdit>(1001)->setPlainText(dlg.Control<QPlainTextEdit>(1001)->toPlainText());
    back.CheckDlgButton(1053, 1);
    back.CheckRadioButton(1136, 1139, 1138);
    back.Control<QComboBox>(1127)->setCurrentIndex(3);
    back.Control<QComboBox>(1133)->setCurrentIndex(1);
    ASSERT_TRUE(back.UpdateData(true));
    EXPECT_EQ(back.title, CP932("東京タワー"));
    EXPECT_EQ(back.note, "line1\r\nline2") << "multi-line edits keep CR LF";
    EXPECT_EQ(back.degrees, -135);
    EXPECT_EQ(back.radius, 2.5);
    EXPECT_EQ(back.check, 1);
    EXPECT_EQ(back.side, 2);
    EXPECT_EQ(back.comboIndex, 3);
    // Reading gives the whole text of the entry, not the shorter prefix that selected it in the
    // first dialog.
    EXPECT_EQ(back.face, CP932("ＭＳ 明朝"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DialogTest, RadioGroupWithNothingCheckedReadsMinusOne)
{
    FieldsDialog dlg;
    dlg.Build();
    dlg.side = 7;  // outside the group: no radio
    ASSERT_TRUE(dlg.UpdateData(false));
    for (unsigned id = 1136; id <= 1139; ++id)
        EXPECT_FALSE(dlg.Control<QRadioButton>(id)->isChecked());
    // Both number edits have to hold valid numbers, otherwise UpdateData(true) would return false
    // before the radio result could be judged.
    dlg.SetDlgItemText(1006, "0");
    dlg.SetDlgItemText(1007, "0");
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.side, -1);
}

TEST_F(DialogTest, BadNumbersAreRefusedWithTheFrameworkMessages)
{
    // One row for each way to fail. 181 and -181 lie one step outside the limits, and 99999999999
    // does not fit an int, which gives the same message as text that is no number. The last row
    // keeps the degrees valid so that the radius is the value refused.
    struct {
        const char* name;
        const char* degrees;
        const char* radius;
        const char* message;  // UTF-8
    } cases[] = {
        {"above the range", "181", "1", "-180 から 180 までの整数を入力してください。"},
        {"below the range", "-181", "1", "-180 から 180 までの整数を入力してください。"},
        {"not a number", "12x", "1", "整数を入力してください。"},
        {"empty", "", "1", "整数を入力してください。"},
        {"too large for an int", "99999999999", "1", "整数を入力してください。"},
        {"bad double", "10", "1.5km", "数値を入力してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the rows, so it is emptied to let the count of one below speak
        // for this row alone.
        ui.messages.clear();
        FieldsDialog dlg;
        dlg.Build();
        dlg.degrees = 5;
        dlg.radius = 3;
        dlg.SetDlgItemText(1006, c.degrees);
        dlg.SetDlgItemText(1007, c.radius);
        EXPECT_FALSE(dlg.UpdateData(true));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, Utf8ToCp932(c.message));
        EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    }
    FieldsDialog ok;
    ok.Build();
    // Surrounding spaces and a leading plus sign are accepted, and the lower limit itself is in
    // range.
    ok.SetDlgItemText(1006, " -180 ");
    ok.SetDlgItemText(1007, "+0.25");
    EXPECT_TRUE(ok.UpdateData(true));
    EXPECT_EQ(ok.degrees, -180);
    EXPECT_EQ(ok.radius, 0.25);
}

TEST_F(DialogTest, ModalDialogRunsTheEventLoopAndOkValidates)
{
    FieldsDialog dlg;
    dlg.degrees = 10;
    dlg.title = "a";
    bool posted = false;
    // Has to be posted before DoModal, which blocks until the dialog ends. Capturing locals by
    // reference works because the call runs inside that loop, while this function is still active.
    PostCall([&] {
        posted = true;
        dlg.SetDlgItemText(1006, "500");  // out of range: OK keeps the dialog
        dlg.OnOK();
        EXPECT_TRUE(dlg.IsModalRunning());
        dlg.SetDlgItemText(1006, "45");
        dlg.SetDlgItemText(1000, "b");
        dlg.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(posted);
    EXPECT_EQ(dlg.degrees, 45);
    EXPECT_EQ(dlg.title, "b");
    // The single message comes from "500"; the second OnOK, with 45, adds none.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(dlg.IsWindow());
}

TEST_F(DialogTest, HiddenModalDialogKeepsRunning)
{
    // The driver's main window hides itself in the notification area.
    FieldsDialog dlg;
    bool stillRunning = false;
    PostCall([&] {
        dlg.ShowWindow(SW_HIDE);
        // Posted a second time so that the loop has to go on after the hiding. If hiding ended the
        // loop, stillRunning would not be true when DoModal returned.
        PostCall([&] {
            stillRunning = dlg.IsModalRunning();
            dlg.ShowWindow(SW_RESTORE);
            dlg.EndDialog(IDCANCEL);
        });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillRunning);
}

TEST_F(DialogTest, DialogDeletedInsideItsOwnLoopReturnsSafely)
{
    auto dlg = std::make_unique<FieldsDialog>();
    // DoModal is called through a plain pointer because the unique_ptr is emptied while the call
    // is still running. The pointer dangles afterwards and must not be used again.
    FieldsDialog* raw = dlg.get();
    PostCall([&] { dlg.reset(); });
    EXPECT_EQ(raw->DoModal(), IDCANCEL);
    EXPECT_EQ(dlg, nullptr);
}

class NotifyDialog : public CDialog {
public:
    int changes = 0;
    int clicks = 0;
    int spins = 0;
    // Differs from the spin box's starting value of 0, so the first UpdateData(false) really
    // changes the control and gives one notification.
    int icon = 3;
    int selections = 0;
    QListWidget* list = nullptr;
    void CreateControls() override
    {
        AddControl(1130, new QLineEdit(Widget()));
        AddControl(1150, new QPushButton(Widget()));
        auto* spin = new QSpinBox(Widget());
        spin->setRange(0, 17);
        AddControl(1146, spin);
        list = new QListWidget(Widget());
        list->addItems({"a.rxf", "b.rxf"});
        AddControl(1027, list);
        MapNotify(1027, LBN_SELCHANGE, [this] { ++selections; });
        MapNotify(1130, EN_CHANGE, [this] { ++changes; });
        MapNotify(1146, EN_CHANGE, [this] { ++spins; });
        MapCommand(1150, [this] { ++clicks; });
    }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1146, icon); }
    void Build() { BuildIn(new QWidget); }
};

TEST_F(DialogTest, NotificationsAndButtonCommandsReachTheirHandlers)
{
    NotifyDialog dlg;
    dlg.Build();
    dlg.SetDlgItemText(1130, "x");  // a programmatic change notifies too, as EN_CHANGE did
    dlg.Control<QPushButton>(1150)->click();
    EXPECT_EQ(dlg.changes, 1);
    EXPECT_EQ(dlg.clicks, 1);
    ASSERT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.spins, 1);
    // Steps from 3 to 4, inside the range 0 to 17, which gives the second notification and the 4
    // read back below.
    dlg.Control<QSpinBox>(1146)->stepUp();
    EXPECT_EQ(dlg.spins, 2);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.icon, 4);

    dlg.list->setCurrentRow(1);  // by code: no LBN_SELCHANGE, as on Windows
    EXPECT_EQ(dlg.selections, 0);
    dlg.Widget()->resize(200, 200);
    // The rectangle is in viewport coordinates, so the press is sent to the viewport and not to
    // the list itself; the global position is worked out from the same point.
    const QRect item = dlg.list->visualItemRect(dlg.list->item(0));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(item.center()), dlg.list->viewport()->mapToGlobal(QPointF(item.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once. The press moves the selection from row 1 to row 0, a change made
    // by the user, so it counts.
    QCoreApplication::sendEvent(dlg.list->viewport(), &press);
    EXPECT_EQ(dlg.selections, 1);
    RunPostedCalls();
    // Changes the row by code again after a real press. The count must stay at 1, so a press must
    // not cause later changes by code to be taken for the user's.
    dlg.list->setCurrentRow(1);
    EXPECT_EQ(dlg.selections, 1);
}

}  // namespace
