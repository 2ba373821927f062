/*
 * Drives the modal property sheet of map figures from inside its own message loop and checks what
 * reaches the figure. A test posts its user actions first, then makes the call that opens the
 * sheet and returns once it has closed; the posted code finds the active sheet, fills in fields
 * and presses buttons. Afterwards the test looks at the figure, the speed output, the modified
 * flag and the host's refresh count. The second fixture adds a route of known length, so that
 * times and exported positions can be worked out by hand.
 */
#include "mapdoc/drawpoly.h"
#include "mapdoc/drawrect.h"
#include "mapdoc/figuremeasure.h"
#include "mapdoc/mapdochost.h"
#include "mapdoc/mapobjects.h"
#include "mapdoc/objpropsheet.h"
#include "mapdoc/routetexts.h"
#include "mapdoc/tables/group.h"
#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/patternpicker.h"
#include "platform/base/files.h"
#include "platform/base/postcall.h"
#include "platform/framework/ddx.h"
#include "platform/text/cp932.h"
#include "platform/ui/recordinguiservices.h"
#include "tests/support/tempfolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Positions count hundredths of an arc second, 360000 to a degree: this is 139 degrees east, 35
// degrees north. Latitude grows northwards, so `Y0 - n` lies south of `Y0`.
constexpr int X0 = 139 * 360000;
constexpr int Y0 = 35 * 360000;

// The dialog and figure strings compared here are CP932, while the literals are UTF-8. Text read
// straight from a Qt widget is compared with QString::fromUtf8 instead.
std::string U(const char* utf8) { return Utf8ToCp932(utf8); }

class CountingHost : public CMapDocHost {
public:
    void RefreshCustomInfoList() override { ++refreshes; }
    int refreshes = 0;
};

// Runs what the user does inside the next object property sheet, from its modal loop.
void InSheet(std::function<void(CObjPropSheet&)> user, bool* ran, int tries = 1000)
{
    // The call may run before the sheet is the active modal window. It then posts itself again, up
    // to 1000 times, and reports a failure instead of waiting for ever. `ran` is written later, so
    // it must outlive the modal loop.
    PostCall([user, ran, tries] {
        auto* sheet = dynamic_cast<CObjPropSheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!sheet) {
            if (tries > 0)
                InSheet(user, ran, tries - 1);
            else
                ADD_FAILURE() << "no property sheet came";
            return;
        }
        *ran = true;
        // An ASSERT that fails in `user` leaves only that function, so the cancel below still
        // closes the sheet. After an accepted OK the cancel comes too and does not take the result
        // back.
        user(*sheet);
        // A sheet the user left open is cancelled, so that no test hangs.
        sheet->PressButton(PSBTN_CANCEL);
    });
}

void Type(CDialog& page, unsigned id, const char* text)
{
    // setText emits textChanged, so the page reacts at once, as the recalculated route texts show.
    // A failed ASSERT returns from this helper only, not from the test.
    auto* edit = qobject_cast<QLineEdit*>(page.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setText(QString::fromUtf8(text));
}

void SelectGroup(CObjProperty& page, int index)
{
    // The index is the position in the combo. With the groups of SetUp it equals the number stored
    // in `m_group`: 0, 1 or 2.
    page.Control<QComboBox>(CObjProperty::IDC_GROUP)->setCurrentIndex(index);
}

// isVisibleTo asks whether the control would show if the page did. Plain isVisible would be false
// for a page that is behind another one.
bool Visible(CDialog& page, unsigned id) { return page.GetDlgItem(id)->isVisibleTo(page.Widget()); }

class ObjPropSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The group table and the modified flag are globals, so they are set here whatever ran
        // before; TearDown sets them back for the tests that follow.
        theGroupTable.SetDefaults();
        theGroupTable.AddGroup(U("道路"), 1, CGroup::kAll);
        theGroupTable.AddGroup(U("河川"), 1, CGroup::kAll);  // combo: 標準, 道路, 河川
        SetMapDocHost(&host);
        theCustomInfoModified = false;
        // At this latitude 15964 units of longitude are about 4000 m and 9808 units of latitude
        // about 3000 m. The measurement test relies on these sizes.
        figure = std::make_unique<CDrawRect>(CRect{X0, Y0, X0 + 15964, Y0 - 9808}, kShapeRectangle);
        // In these tests bit 0x01 goes with the pen, 0x02 with the brush and 0x10 with the entry
        // warning. 0x83 therefore has pen and brush but no warning.
        figure->m_flags = 0x83;
        figure->m_group = 1;
        figure->m_name = U("倉庫");
        figure->m_lineColor = 0x0000FF;
        figure->m_fillPattern = 5;
    }
    void TearDown() override
    {
        // The global pointer must be cleared while `host` still exists, as the member is destroyed
        // right after this.
        SetMapDocHost(nullptr);
        theGroupTable.SetDefaults();
        theCustomInfoModified = false;
    }

    // Edits the figure as its properties command does, with what the user does.
    bool Edit(const FigureEdit& edit, std::function<void(CObjPropSheet&)> user, int* speedX10 = nullptr)
    {
        bool ran = false;
        // Posting has to come first: EditFigureProperties does not return until the sheet is
        // closed, so nothing after it could operate the sheet. `ran` then proves that the checks
        // inside `user` were reached at all.
        InSheet(std::move(user), &ran);
        const bool written = EditFigureProperties(*figure, edit, speedX10);
        EXPECT_TRUE(ran);
        return written;
    }
    void ExpectUntouched()
    {
        EXPECT_EQ(figure->m_name, U("倉庫"));
        EXPECT_EQ(figure->m_group, 1);
        EXPECT_EQ(figure->m_flags, 0x83);
        EXPECT_FALSE(theCustomInfoModified);
        EXPECT_EQ(host.refreshes, 0);
    }

    // `ui` must stay above `uiScope`, which takes a reference to it: members are built in this
    // order and destroyed in reverse.
    RecordingUiServices ui;
    ScopedUiServices uiScope{ui};
    CountingHost host;
    // Held by pointer so that a test can delete the figure while its sheet is open.
    std::unique_ptr<CDrawRect> figure;
};

TEST_F(ObjPropSheetTest, GeneralPageShowsTheObject)
{
    host.m_nEdition = 2;
    FigureEdit edit;
    // The text comes with CR LF line ends, and the label is expected to hold a bare LF.
    edit.infoText = U("一行目\r\n二行目");
    edit.entryWarning = true;
    Edit(edit, [](CObjPropSheet& s) {
        EXPECT_EQ(s.GetPageCount(), 1) << "no route page";
        EXPECT_EQ(s.GetWindowText(), U("図形情報ﾌﾟﾛﾊﾟﾃｨ"));
        CObjProperty& page = s.m_generalPage;
        EXPECT_EQ(page.Caption(), U("一般"));
        EXPECT_EQ(page.GetDlgItemText(CObjProperty::IDC_NAME), U("倉庫"));
        auto* group = page.Control<QComboBox>(CObjProperty::IDC_GROUP);
        ASSERT_EQ(group->count(), 3) << "the display filter is left out";
        EXPECT_EQ(group->itemText(0), QString::fromUtf8("標準"));
        EXPECT_EQ(group->currentIndex(), 1);
        EXPECT_EQ(page.Control<QLabel>(CObjProperty::IDC_INFO_TEXT)->text(), QString::fromUtf8("一行目\n二行目"));
        for (unsigned id : {1167u, 1168u, 1169u, 1170u})
            EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_TRUE(Visible(page, CObjProperty::IDC_ENTRY_WARNING));
        auto* box = page.Control<QCheckBox>(CObjProperty::IDC_ENTRY_WARNING);
        EXPECT_EQ(box->text(), QString::fromUtf8("進入警告(&A)")) << "a mnemonic, shown underlined";
        EXPECT_FALSE(box->isChecked());
        s.PressButton(PSBTN_OK);
    });
    // OK was pressed, but nothing had been edited, so neither the modified flag nor the refresh
    // count may move.
    ExpectUntouched();
}

TEST_F(ObjPropSheetTest, CancelOrOkWithoutAChangeWritesNothing)
{
    // The sheet edits a work copy, so a new name and group that are cancelled never reach the
    // figure. The second run presses OK on unedited fields, which must count as no change either.
    EXPECT_FALSE(Edit({}, [](CObjPropSheet& s) {
        Type(s.m_generalPage, CObjProperty::IDC_NAME, "別名");
        SelectGroup(s.m_generalPage, 2);
        EXPECT_TRUE(s.PressButton(PSBTN_CANCEL));
    }));
    ExpectUntouched();
    EXPECT_FALSE(Edit({}, [](CObjPropSheet& s) { EXPECT_TRUE(s.PressButton(PSBTN_OK)); }));
    ExpectUntouched();
}

TEST_F(ObjPropSheetTest, OnlyTheGroupChangedIsAChange)
{
    EXPECT_TRUE(Edit({}, [](CObjPropSheet& s) {
        SelectGroup(s.m_generalPage, 2);
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
        EXPECT_TRUE(s.IsModified());
    }));
    // Only the group may differ after the write. The name, flags, colour and pattern are compared
    // with the SetUp values to show that copying back does not disturb them.
    EXPECT_EQ(figure->m_group, 2);
    EXPECT_EQ(figure->m_name, U("倉庫"));
    EXPECT_EQ(figure->m_flags, 0x83);
    EXPECT_EQ(figure->m_lineColor, 0x0000FFu);
    EXPECT_EQ(figure->m_fillPattern, 5);
    EXPECT_TRUE(theCustomInfoModified);
    // One accepted edit asks the host for exactly one refresh of its list.
    EXPECT_EQ(host.refreshes, 1);
}

TEST_F(ObjPropSheetTest, NameChangeIsWrittenButAGroupNoLongerListedIsKept)
{
    figure->m_group = 7;  // its group was removed from the table
    EXPECT_TRUE(Edit({}, [](CObjPropSheet& s) {
        // Group 7 has no entry in the combo, so nothing is selected and the index is -1. That
        // value must not reach the figure when another field is changed.
        EXPECT_EQ(s.m_generalPage.Control<QComboBox>(CObjProperty::IDC_GROUP)->currentIndex(), -1);
        Type(s.m_generalPage, CObjProperty::IDC_NAME, "別名");
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
    }));
    EXPECT_EQ(figure->m_name, U("別名"));
    EXPECT_EQ(figure->m_group, 7) << "no selection keeps the old group, not -1";
}

TEST_F(ObjPropSheetTest, SeveralObjectsNeverTakeTheName)
{
    FigureEdit edit;
    edit.multiple = true;
    EXPECT_TRUE(Edit(edit, [](CObjPropSheet& s) {
        EXPECT_EQ(s.GetWindowText(), U("図形情報ﾌﾟﾛﾊﾟﾃｨ(複数)"));
        CObjProperty& page = s.m_generalPage;
        EXPECT_FALSE(page.GetDlgItem(CObjProperty::IDC_NAME)->isEnabled());
        // The disabled name box holds a notice that several figures are selected. Pressing OK must
        // not store this notice as a name, which the last check of the test confirms.
        EXPECT_EQ(page.GetDlgItemText(CObjProperty::IDC_NAME), U("複数図形です"));
        // Index 0 is a real group. The write must tell it from the -1 of an empty selection.
        SelectGroup(page, 0);
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
    }));
    EXPECT_EQ(figure->m_group, 0);
    EXPECT_EQ(figure->m_name, U("倉庫"));
}

TEST_F(ObjPropSheetTest, EntryWarningOnlyInEditionTwoAndOnlyForClosedFigures)
{
    struct Case {
        const char* name;
        int edition;
        bool entryWarning;
        bool shown;
    };
    // The box shows only when the edition is 2 and the caller allows the warning; either condition
    // alone is not enough.
    const Case cases[] = {
        {"edition 2, closed figure", 2, true, true},
        {"edition 2, line", 2, false, false},
        {"standard edition", 0, true, false},
        {"edition 1", 1, true, false},
    };
    for (const Case& c : cases) {
        host.m_nEdition = c.edition;
        // A case that writes leaves 0x93 behind, so each one starts again from 0x83.
        figure->m_flags = 0x83;
        FigureEdit edit;
        edit.entryWarning = c.entryWarning;
        const bool written = Edit(edit, [&](CObjPropSheet& s) {
            CObjProperty& page = s.m_generalPage;
            EXPECT_EQ(Visible(page, CObjProperty::IDC_ENTRY_WARNING), c.shown) << c.name;
            // What a click would do, shown or not.
            page.CheckDlgButton(CObjProperty::IDC_ENTRY_WARNING, 1);
            EXPECT_TRUE(s.PressButton(PSBTN_OK));
        });
        // A hidden box is ticked as well, and its state must be ignored: no write and flags still
        // 0x83. When it is shown, 0x83 with bit 0x10 added gives 0x93.
        EXPECT_EQ(written, c.shown) << c.name;
        EXPECT_EQ(figure->m_flags, c.shown ? 0x93 : 0x83) << c.name;
    }
    // And off again.
    host.m_nEdition = 2;
    // The way back: 0x93 has the bit set, so the box starts ticked, and clearing it must remove
    // 0x10 alone.
    figure->m_flags = 0x93;
    FigureEdit edit;
    edit.entryWarning = true;
    EXPECT_TRUE(Edit(edit, [](CObjPropSheet& s) {
        EXPECT_EQ(s.m_generalPage.IsDlgButtonChecked(CObjProperty::IDC_ENTRY_WARNING), 1);
        s.m_generalPage.CheckDlgButton(CObjProperty::IDC_ENTRY_WARNING, 0);
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
    }));
    EXPECT_EQ(figure->m_flags, 0x83);
}

TEST_F(ObjPropSheetTest, PenAndBrushButtonsFollowTheFlags)
{
    struct Case {
        const char* name;
        uint16_t flags;
        bool lineButtons, fillColor, fillPattern;
    };
    // Bit 0x01 enables both line buttons and bit 0x02 both fill buttons. 0x85 has 0x04 but not
    // 0x02: it enables the fill colour and leaves the pattern disabled.
    const Case cases[] = {
        {"pen and brush", 0x83, true, true, true},
        {"pen only", 0x81, true, false, false},
        {"route without brush", 0x85, true, true, false},
        {"neither", 0x80, false, false, false},
    };
    for (const Case& c : cases) {
        figure->m_flags = c.flags;
        Edit({}, [&](CObjPropSheet& s) {
            CObjProperty& page = s.m_generalPage;
            EXPECT_EQ(page.GetDlgItem(CObjProperty::IDC_LINE_COLOR)->isEnabled(), c.lineButtons) << c.name;
            EXPECT_EQ(page.GetDlgItem(CObjProperty::IDC_LINE_STYLE)->isEnabled(), c.lineButtons) << c.name;
            EXPECT_EQ(page.GetDlgItem(CObjProperty::IDC_FILL_COLOR)->isEnabled(), c.fillColor) << c.name;
            EXPECT_EQ(page.GetDlgItem(CObjProperty::IDC_FILL_PATTERN)->isEnabled(), c.fillPattern) << c.name;
            s.PressButton(PSBTN_CANCEL);
        });
    }
}

// Clicks a cell of the next picker popup from its modal loop.
template <class Popup>
void ChooseCell(unsigned cell, int tries = 1000)
{
    // Same retry as in InSheet, but it runs in the popup's loop, nested inside that of the sheet.
    PostCall([cell, tries] {
        auto* popup = dynamic_cast<Popup*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!popup) {
            if (tries > 0)
                ChooseCell<Popup>(cell, tries - 1);
            else
                ADD_FAILURE() << "no popup came";
            return;
        }
        // The centre of the cell is handed to the popup's own mouse handler, so the popup has to
        // work out for itself which cell was hit.
        const QRect r = popup->GetDlgItem(cell)->geometry();
        popup->OnLButtonDown(MK_LBUTTON, CPoint{r.center().x(), r.center().y()});
    });
}

TEST_F(ObjPropSheetTest, PickedPenAndBrushAreWrittenBack)
{
    EXPECT_TRUE(Edit({}, [](CObjPropSheet& s) {
        CObjProperty& page = s.m_generalPage;
        Type(page, CObjProperty::IDC_NAME, "別名");
        // A copied QIcon keeps the cache key of the original. A different key after the pick shows
        // that the button was given a new picture.
        const QIcon before = page.Control<QAbstractButton>(CObjProperty::IDC_FILL_PATTERN)->icon();
        // Each choice is posted before its button is clicked, because click() returns only after
        // the popup has closed. Cell ids count from 1088, so this picks pattern 7.
        ChooseCell<CPatternPicker>(1088 + 7);
        page.Control<QAbstractButton>(CObjProperty::IDC_FILL_PATTERN)->click();
        EXPECT_EQ(page.GetDlgItemText(CObjProperty::IDC_NAME), U("別名")) << "the typed name survives the popup";
        EXPECT_NE(page.Control<QAbstractButton>(CObjProperty::IDC_FILL_PATTERN)->icon().cacheKey(), before.cacheKey());
        ChooseCell<CLinePicker>(1088 + 6);
        page.Control<QAbstractButton>(CObjProperty::IDC_LINE_STYLE)->click();
        ChooseCell<CColorPopup>(1088 + 9);
        page.Control<QAbstractButton>(CObjProperty::IDC_FILL_COLOR)->click();
        ChooseCell<CColorPopup>(1088 + 1);
        page.Control<QAbstractButton>(CObjProperty::IDC_LINE_COLOR)->click();
        // The pick is in the work copy already, before OK is pressed; the figure gets it through
        // the write-back.
        EXPECT_EQ(s.m_workCopy.m_fillPattern, 7);
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
    }));
    EXPECT_EQ(figure->m_name, U("別名"));
    EXPECT_EQ(figure->m_fillPattern, 7);
    EXPECT_EQ(figure->m_lineStyle, 3) << "row 6: PS_DASHDOT";
    EXPECT_EQ(figure->m_lineWidth, 0);
    // Colours are COLORREF values with red in the low byte. This one is pure green, and the line
    // colour of SetUp, 0x0000FF, was red.
    EXPECT_EQ(figure->m_fillColor, 0x00FF00u);
    EXPECT_EQ(figure->m_lineColor, 0x000000u);
    EXPECT_EQ(figure->m_flags, 0x83);
}

TEST_F(ObjPropSheetTest, AnObjectDeletedWhileTheSheetRunsIsNotWritten)
{
    EXPECT_FALSE(Edit({}, [this](CObjPropSheet& s) {
        SelectGroup(s.m_generalPage, 2);
        Type(s.m_generalPage, CObjProperty::IDC_NAME, "別名");
        // EditFigureProperties was given a reference to this figure and is still running. It has
        // to notice the deletion and return false without writing through that reference.
        figure.reset();  // a DDE command deleted it meanwhile
        EXPECT_TRUE(s.PressButton(PSBTN_OK));
    }));
    // ExpectUntouched would read through the now empty `figure`, so only the flag and the host are
    // checked.
    EXPECT_FALSE(theCustomInfoModified);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ObjPropSheetTest, RectangleShowsItsMeasurements)
{
    host.m_nEdition = 2;
    bool ran = false;
    InSheet(
        [](CObjPropSheet& s) {
            // The figure makes this text itself. It gives height before width, and 3000 m by 4000
            // m is 12 million square metres, or 12 square km.
            EXPECT_EQ(QStringToCp932(s.m_generalPage.Control<QLabel>(CObjProperty::IDC_INFO_TEXT)->text()),
                      U("距離(縦/横) =3000m/4000m\n面積=約   12平方km\n(面積は概算です)"));
            EXPECT_TRUE(Visible(s.m_generalPage, CObjProperty::IDC_ENTRY_WARNING));
            s.PressButton(PSBTN_CANCEL);
        },
        &ran);
    // OnEditProperties is called directly here, so the figure supplies its own text and warning
    // setting. It returns 1 for this cancelled sheet and for the accepted one below, so the result
    // does not tell whether anything was written.
    EXPECT_EQ(figure->OnEditProperties(), 1);
    EXPECT_TRUE(ran);

    // No width, and 19615 units of latitude: at about 3.27 units per metre that is 6 km.
    CDrawRect line(CRect{X0, Y0, X0, Y0 - 19615}, kShapeLine);
    line.m_flags = 0x81;
    ran = false;
    InSheet(
        [](CObjPropSheet& s) {
            EXPECT_EQ(s.m_generalPage.GetDlgItemText(CObjProperty::IDC_INFO_TEXT), U("2点間の距離 =    6km"));
            EXPECT_FALSE(Visible(s.m_generalPage, CObjProperty::IDC_ENTRY_WARNING)) << "a line never warns";
            SelectGroup(s.m_generalPage, 2);
            s.PressButton(PSBTN_OK);
        },
        &ran);
    EXPECT_EQ(line.OnEditProperties(), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(line.m_group, 2);
    EXPECT_EQ(line.m_flags, 0x81);
    EXPECT_TRUE(theCustomInfoModified);

    // The rectangle encloses the ellipse, so the radii are half its sides: 3269 units north to
    // south are 1000 m and 7982 units east to west 2000 m. Pi times 1 km times 2 km is 6.28, shown
    // as 6.
    CDrawRect ellipse(CRect{X0, Y0, X0 + 2 * 7982, Y0 - 2 * 3269}, kShapeEllipse);
    ran = false;
    InSheet(
        [](CObjPropSheet& s) {
            EXPECT_EQ(s.m_generalPage.GetDlgItemText(CObjProperty::IDC_INFO_TEXT),
                      U("半径(南北/東西) =1000m/2000m\n面積=約    6ｋ㎡"));
            s.PressButton(PSBTN_CANCEL);
        },
        &ran);
    ellipse.OnEditProperties();
    EXPECT_TRUE(ran);
}

TEST_F(ObjPropSheetTest, PolygonAndRouteOpenTheirOwnSheets)
{
    host.m_nEdition = 2;
    // A square of 500 m sides, closed on its fourth side; the route runs the same points.
    const CPoint square[] = {{X0, Y0}, {X0, Y0 - 1635}, {X0 + 1996, Y0 - 1635}, {X0 + 1996, Y0}};
    // Four points have three sides between them, hence a length of 1500 m. The area counts the
    // closed square: 500 m by 500 m is 250000 square metres, shown as 25 times ten thousand.
    CDrawPoly polygon(CRect{X0, Y0, X0, Y0});
    for (const CPoint& p : square)
        polygon.AddPoint(p, nullptr);
    bool ran = false;
    InSheet(
        [&](CObjPropSheet& s) {
            EXPECT_EQ(s.GetPageCount(), 1) << "no route page for a polygon";
            EXPECT_EQ(s.m_generalPage.GetDlgItemText(CObjProperty::IDC_INFO_TEXT),
                      U("4点/周囲の長さ =1500m\n面積=約  25万㎡\n(ねじれのある場合正しくありません)"));
            EXPECT_TRUE(Visible(s.m_generalPage, CObjProperty::IDC_ENTRY_WARNING));
            s.PressButton(PSBTN_CANCEL);
        },
        &ran);
    EXPECT_EQ(polygon.OnEditProperties(), 1);
    EXPECT_TRUE(ran);

    CDrawPoly route(CRect{X0, Y0, X0, Y0});
    route.m_polyKind = kPolyRoute;
    // Adds the pen bit 0x01 and bit 0x04, the combination that the button test calls a route.
    route.m_flags |= 0x05;
    for (const CPoint& p : square)
        route.AddPoint(p, nullptr);
    ran = false;
    InSheet(
        [&](CObjPropSheet& s) {
            EXPECT_EQ(s.GetActivePage(), &s.m_routePage);
            EXPECT_FALSE(s.m_bEntryWarning) << "an open route never warns";
            Type(s.m_routePage, CRoutePage::IDC_SPEED, "12");
            EXPECT_TRUE(s.PressButton(PSBTN_OK));
        },
        &ran);
    EXPECT_EQ(route.OnEditProperties(), 1);
    EXPECT_TRUE(ran);
    // The field takes whole km/h and the figure stores tenths, so 12 becomes 120.
    EXPECT_EQ(route.m_speedX10, 120);
}

// A route of 10 km along a meridian: 5.0 km, then 5.0 km.
class RoutePageTest : public ObjPropSheetTest {
protected:
    FigureEdit RouteEdit(int speedX10 = 300)
    {
        // `routePoints` points into the `route` member, so the vector must not be resized between
        // this call and the end of the sheet. The default of 300 is 30.0 km/h.
        FigureEdit edit;
        edit.routeCount = static_cast<int>(route.size());
        edit.routePoints = route.data();
        edit.speedX10 = speedX10;
        edit.infoText = PolyMeasureText(edit.routeCount, edit.routePoints, false);
        return edit;
    }
    // About 3269 units of latitude make a km, so 16346 units are 5.0 km and 32693 are 10.0 km from
    // the start.
    std::vector<CPoint> route = {{X0, Y0}, {X0, Y0 - 16346}, {X0, Y0 - 32693}};
    TempFolder root;
};

TEST_F(RoutePageTest, OpensFirstWithTheTimesFromTheStart)
{
    // -1 is no possible speed, so finding it afterwards shows that the output was not written.
    int speed = -1;
    EXPECT_FALSE(Edit(
        RouteEdit(),
        [](CObjPropSheet& s) {
            ASSERT_EQ(s.GetPageCount(), 2);
            EXPECT_EQ(s.GetActivePage(), &s.m_routePage);
            CRoutePage& page = s.m_routePage;
            EXPECT_EQ(page.Caption(), U("ﾙｰﾄｼｭﾐﾚｰｼｮﾝ"));
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_BASE_POINT), "0");
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_SPEED), "30");
            // From base point 0 the next leg is 5.0 km, which takes 10 minutes at 30 km/h. The
            // whole 10.0 km takes 20 minutes, and nothing lies behind yet, so the text for the way
            // so far is empty.
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_NEXT), U("距離:  5.0km/約10分かかります"));
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_SOFAR), "");
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_REST), U("距離: 10.0km/約20分かかります"));
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_TOTAL), U("距離: 10.0km/約20分かかります"));
            EXPECT_EQ(page.Control<QSpinBox>(CRoutePage::IDC_BASE_POINT_SPIN)->maximum(), 2);
            EXPECT_FALSE(Visible(page, CRoutePage::IDC_EXPORT)) << "the file button needs MAKESPEG";

            // 10.0 km at 4 km/h is 2.5 hours. The texts follow the typing without any button being
            // pressed.
            Type(page, CRoutePage::IDC_SPEED, "4");
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_TOTAL), U("距離: 10.0km/約2時間30分かかります"));
            // Point 2 is the last of three. No leg follows it, so the next text says it cannot be
            // calculated and the rest is empty.
            page.Control<QSpinBox>(CRoutePage::IDC_BASE_POINT_SPIN)->setValue(2);
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_BASE_POINT), "2");
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_NEXT), U("計算できません"));
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_REST), "");
            // The spin box stood at its maximum of 2. Had it missed the typed 0, stepping up would
            // leave it at 2 instead of going to 1.
            Type(page, CRoutePage::IDC_BASE_POINT, "0");
            page.Control<QSpinBox>(CRoutePage::IDC_BASE_POINT_SPIN)->stepUp();
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_BASE_POINT), "1") << "the arrows step on from what was typed";
            Type(page, CRoutePage::IDC_BASE_POINT, "1000");
            EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_SOFAR), U("距離: 10.0km/約2時間30分かかります"))
                << "the sums stop at the last point";
            // Back to the speed the sheet opened with. The base point is still 1000, but it lies
            // within the accepted range and is not stored, so OK finds no change.
            Type(page, CRoutePage::IDC_SPEED, "30");
            EXPECT_TRUE(s.PressButton(PSBTN_OK));
        },
        &speed)) << "the general page was never opened and the speed is the same";
    EXPECT_EQ(speed, -1);
    ExpectUntouched();
}

TEST_F(RoutePageTest, ANewSpeedIsKept)
{
    int speed = -1;
    EXPECT_TRUE(Edit(
        RouteEdit(),
        [](CObjPropSheet& s) {
            Type(s.m_routePage, CRoutePage::IDC_SPEED, "45");
            EXPECT_TRUE(s.PressButton(PSBTN_OK));
            EXPECT_EQ(s.GetSpeedX10(), 450);
        },
        &speed));
    EXPECT_EQ(speed, 450);
    // The general page was never shown in this run, and a write caused by the speed alone must
    // leave its fields as they were.
    EXPECT_EQ(figure->m_name, U("倉庫"));
    EXPECT_EQ(figure->m_group, 1);
}

TEST_F(RoutePageTest, OutOfRangeFieldsKeepTheSheetOpen)
{
    struct Case {
        const char* name;
        unsigned control;
        const char* value;
        const char* message;
    };
    // The values lie just outside the limits, 1 to 350 for the speed and 0 to 1000 for the base
    // point.
    const Case cases[] = {
        {"speed 0", CRoutePage::IDC_SPEED, "0", "1 から 350 までの整数を入力してください。"},
        {"speed 351", CRoutePage::IDC_SPEED, "351", "1 から 350 までの整数を入力してください。"},
        {"base point 1001", CRoutePage::IDC_BASE_POINT, "1001", "0 から 1000 までの整数を入力してください。"},
        {"base point -1", CRoutePage::IDC_BASE_POINT, "-1", "0 から 1000 までの整数を入力してください。"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        int speed = -1;
        const bool written = Edit(
            RouteEdit(),
            [&](CObjPropSheet& s) {
                CRoutePage& page = s.m_routePage;
                Type(page, c.control, c.value);
                EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_TOTAL), U("距離: 10.0km/約20分かかります"))
                    << c.name << ": the texts keep the values last accepted";
                EXPECT_FALSE(s.PressButton(PSBTN_OK)) << c.name;
                // Exactly one message per refused OK. `ui` is shared by all cases and the second
                // refusal below may add more, so the list is emptied before each case.
                ASSERT_EQ(ui.messages.size(), 1u) << c.name;
                EXPECT_EQ(ui.messages[0].text, U(c.message)) << c.name;
                // Refused from the general page too: the route page comes back.
                Type(page, CRoutePage::IDC_SPEED, "30");
                Type(page, CRoutePage::IDC_BASE_POINT, "0");
                // Both fields are valid again when the page is left. The bad value is typed once
                // the route page is behind, so OK must check a page that is not in front.
                ASSERT_TRUE(s.SetActivePage(&s.m_generalPage));
                Type(page, c.control, c.value);
                EXPECT_FALSE(s.PressButton(PSBTN_OK)) << c.name;
                EXPECT_EQ(s.GetActivePage(), &s.m_routePage) << c.name;
                Type(page, c.control, c.control == CRoutePage::IDC_SPEED ? "50" : "1");
                EXPECT_TRUE(s.PressButton(PSBTN_OK)) << c.name;
            },
            &speed);
        // Only the speed is stored. 50 km/h is written as 500, while the accepted base point 1
        // changes nothing and leaves -1.
        EXPECT_EQ(written, c.control == CRoutePage::IDC_SPEED) << c.name;
        EXPECT_EQ(speed, written ? 500 : -1) << c.name;
    }
}

TEST_F(RoutePageTest, StoredSpeedBelowOneKmPerHourIsShownAsZeroAndRefused)
{
    // 5 tenths are 0.5 km/h, which whole km/h show as 0. No time can be calculated from that, and
    // 0 is below the smallest accepted speed, so the sheet can only be cancelled until another
    // value is typed.
    EXPECT_FALSE(Edit(RouteEdit(5), [this](CObjPropSheet& s) {
        CRoutePage& page = s.m_routePage;
        EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_SPEED), "0");
        EXPECT_EQ(page.GetDlgItemText(CRoutePage::IDC_TOTAL), U("計算できません"));
        EXPECT_FALSE(s.PressButton(PSBTN_OK));
        EXPECT_EQ(ui.messages.size(), 1u);
        s.PressButton(PSBTN_CANCEL);
    }));
    ExpectUntouched();
}

TEST_F(RoutePageTest, ARouteDeletedWhileTheSheetRunsLeavesThePageWorking)
{
    // The points get an owner of their own, so the test can free them while the sheet is open.
    auto points = std::make_unique<std::vector<CPoint>>(route);
    FigureEdit edit = RouteEdit();
    edit.routePoints = points->data();
    int speed = -1;
    EXPECT_FALSE(Edit(
        edit,
        [&](CObjPropSheet& s) {
            points.reset();  // the route and its points went meanwhile
            figure.reset();
            Type(s.m_routePage, CRoutePage::IDC_BASE_POINT, "1");
            // With the caller's array gone, the page can give this distance only from points it
            // kept itself.
            EXPECT_EQ(s.m_routePage.GetDlgItemText(CRoutePage::IDC_SOFAR), U("距離:  5.0km/約10分かかります"));
            Type(s.m_routePage, CRoutePage::IDC_SPEED, "60");
            EXPECT_TRUE(s.PressButton(PSBTN_OK));
        },
        &speed));
    // 60 km/h passed the checks and OK closed the sheet, but with the figure gone the speed is not
    // handed out either.
    EXPECT_EQ(speed, -1);
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(RoutePageTest, FewerThanTwoPointsHaveNoRoutePage)
{
    // Must come before RouteEdit, which takes the count and the address from the vector.
    route.resize(1);
    Edit(RouteEdit(), [](CObjPropSheet& s) {
        EXPECT_EQ(s.GetPageCount(), 1);
        EXPECT_EQ(s.GetActivePage(), &s.m_generalPage);
        // Without a route page the sheet reports 10, not the 300 passed in.
        EXPECT_EQ(s.GetSpeedX10(), 10);
        s.PressButton(PSBTN_CANCEL);
    });
}

TEST_F(RoutePageTest, ExportWritesTheRouteAndReportsAFailure)
{
    host.m_bMakeSpeg = true;
    const std::string path = root.File("route.csv");
    const std::string unwritable = root.File("missing/route.csv");
    // The answers are used in order, one for each click: a path that can be written, one in a
    // folder that does not exist, and a cancelled dialog.
    ui.AnswerFileDialog(path);
    ui.AnswerFileDialog(unwritable);
    ui.AnswerFileDialog(std::nullopt);
    Edit(RouteEdit(), [](CObjPropSheet& s) {
        CRoutePage& page = s.m_routePage;
        EXPECT_TRUE(Visible(page, CRoutePage::IDC_EXPORT));
        auto* button = page.Control<QAbstractButton>(CRoutePage::IDC_EXPORT);
        EXPECT_EQ(button->text(), QString::fromUtf8("ﾌｧｲﾙ(&F)"));
        button->click();
        button->click();
        button->click();
        s.PressButton(PSBTN_CANCEL);
    });
    ASSERT_EQ(ui.fileDialogs.size(), 3u);
    const FileDialogRequest& request = ui.fileDialogs[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExt, "csv");
    // This name is expected in UTF-8, unlike the filter below, which is CP932.
    EXPECT_EQ(request.initialName, "名称未設定");
    EXPECT_EQ(request.filter, U("ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv;*.txt) | *.csv; *.txt | 全ての形式 (*.*) | *.* ||"));
    EXPECT_TRUE(request.flags & OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(request.flags & OFN_HIDEREADONLY);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(path, &written));
    // Seconds are cut to one decimal, not rounded: 32693 units south of 35 degrees is 34 degrees
    // 54 minutes 33.07 seconds, written as 33.0. Each distance is the leg from the point before,
    // so the third row says 5.0 km and not 10.0.
    EXPECT_EQ(written, U("1,\"139.00.00.0\",\"35.00.00.0\",2,\"ﾙｰﾄ情報\",T,T,0,\"#1:開始点\"\r\n"
                         "2,\"139.00.00.0\",\"34.57.16.5\",3,\"ﾙｰﾄ情報\",T,T,0,\"#2:  5.0km\"\r\n"
                         "3,\"139.00.00.0\",\"34.54.33.0\",3,\"ﾙｰﾄ情報\",T,T,0,\"#3:  5.0km\"\r\n"));
    ASSERT_EQ(ui.messages.size(), 1u) << "the failed file is reported, the cancelled dialog is not";
    EXPECT_NE(ui.messages[0].text.find(Utf8ToCp932(unwritable)), std::string::npos);
    EXPECT_EQ(ui.messages[0].type & MB_ICONMASK, MB_ICONSTOP);
}

}  // namespace
