/*
 * Tests the small popups that pick a colour, a fill pattern or a line style: where they open, how
 * mouse input chooses or cancels, and how their cells are painted. Cells are child widgets with
 * consecutive ids from 1088, so a selection is the id minus 1088. Mouse handlers are called
 * directly from posted calls while DoModal runs, and each call has to lead to a choice or a cancel
 * so that the loop ends.
 */
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include "mapengine/dialogs/colorpopup.h"
#include "mapengine/dialogs/patternpicker.h"
#include "platform/base/postcall.h"
#include "platform/draw/pen.h"
#include "platform/ui/recordinguiservices.h"

namespace {

class PickerTest : public ::testing::Test {
protected:
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
};

// A cell's geometry is relative to the popup, which is the coordinate system the mouse handlers
// expect.
CPoint Centre(const CPickerPopup& popup, unsigned id)
{
    const QWidget* cell = popup.GetDlgItem(id);
    return {cell->geometry().center().x(), cell->geometry().center().y()};
}

QSize Screen() { return QGuiApplication::primaryScreen()->geometry().size(); }

}  // namespace

// The popup is 100 x 100 on a 1600 x 1000 screen. An anchor bottom of 922 would give 1022, so it
// moves above: 900 - 100 = 800. A left of 1550 would give 1650, so it aligns right: 1574 - 100 =
// 1474. Reaching the edge exactly, 900 + 100 = 1000, already moves it.
TEST(PlacePopup, BelowAndLeftAlignedUnlessAScreenEdgeIsReached)
{
    const struct {
        const char* name;
        CRect anchor;
        CPoint at;
    } cases[] = {
        {"room below and to the right", CRect(100, 100, 124, 122), CPoint(100, 122)},
        {"near the bottom: above", CRect(100, 900, 124, 922), CPoint(100, 800)},
        {"near the right: right-aligned", CRect(1550, 100, 1574, 122), CPoint(1474, 122)},
        {"bottom right corner", CRect(1550, 900, 1574, 922), CPoint(1474, 800)},
        {"exactly reaching the bottom counts", CRect(0, 878, 24, 900), CPoint(0, 778)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CPoint at = PlacePopup(c.anchor, 100, 100, 1600, 1000);
        EXPECT_EQ(at.x, c.at.x);
        EXPECT_EQ(at.y, c.at.y);
    }
}

TEST_F(PickerTest, ColourPopupOpensUnderItsButtonAndReturnsTheClickedColour)
{
    CColorPopup popup;
    popup.m_anchorRect = CRect(40, 50, 64, 72);
    popup.SetColor(0x123456);
    PostCall([&] {
        EXPECT_EQ(popup.Widget()->pos(), QPoint(40, 72));
        // The popup holds the mouse capture while it is open, so that it also hears of clicks
        // outside itself; it must be released once DoModal returns.
        EXPECT_EQ(CWnd::GetCapture(), &popup);
        popup.OnLButtonDown(MK_LBUTTON, Centre(popup, 1091));
    });
    ASSERT_EQ(popup.DoModal(), IDOK);
    // Colours are in Windows order, 0xBBGGRR, so this is blue.
    EXPECT_EQ(popup.GetColor(), 0xFF0000u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The custom cell returns the colour that was set, unchanged. The other button hands that colour
// to the colour dialog and takes its answer.
TEST_F(PickerTest, TheCustomCellGivesTheSetColourAndOtherAsksTheColourDialog)
{
    CColorPopup custom;
    custom.SetColor(0x123456);
    PostCall([&] { custom.OnLButtonDown(MK_LBUTTON, Centre(custom, IDC_COLOR_CUSTOM)); });
    ASSERT_EQ(custom.DoModal(), IDOK);
    EXPECT_EQ(custom.GetColor(), 0x123456u);

    CColorPopup other;
    other.SetColor(0x0000FF);
    // Answers are used in order: the first stands for a cancelled dialog, the second for a chosen
    // colour.
    ui.AnswerColorDialog(std::nullopt);
    ui.AnswerColorDialog(0x00A0B0C0);
    PostCall([&] {
        other.Notify(IDC_COLOR_OTHER, BN_CLICKED);  // cancelled: the popup stays
        EXPECT_TRUE(other.IsModalRunning());
        other.Notify(IDC_COLOR_OTHER, BN_CLICKED);
    });
    ASSERT_EQ(other.DoModal(), IDOK);
    EXPECT_EQ(other.GetColor(), 0x00A0B0C0u);
    // The narrow button's whole label fits inside its margins.
    const auto* button = qobject_cast<const QPushButton*>(other.GetDlgItem(IDC_COLOR_OTHER));
    ASSERT_NE(button, nullptr);
    const QStyle* style = button->style();
    // The space left for text is the button's width less the style's margin and the frame on both
    // sides.
    const int room = button->width() - style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) -
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(QString::fromUtf8("その他(O)...")), room);
    // Both dialogs start from the set colour, so the cancelled one did not alter it.
    EXPECT_EQ(ui.colorDialogs, (std::vector<uint32_t>{0x0000FF, 0x0000FF}));
}

// Leaving the popup with a button held is a drag that ends it; without a button it is just a
// passing pointer.
TEST_F(PickerTest, MovingOutsideCancelsOnlyWithAButtonHeld)
{
    for (unsigned buttons : {0u, unsigned(MK_LBUTTON), unsigned(MK_RBUTTON), unsigned(MK_MBUTTON)}) {
        SCOPED_TRACE(buttons);
        CPatternPicker picker;
        PostCall([&] {
            picker.OnMouseMove(0, Centre(picker, 1093));
            EXPECT_EQ(picker.m_currentCell, 1093u);
            // x = -5 lies left of the popup. With a button held this ends the loop, so no click
            // may follow it.
            picker.OnMouseMove(buttons, CPoint(-5, 10));
            // Still open without a button: a click on a cell chooses it.
            if (buttons == 0)
                picker.OnLButtonDown(MK_LBUTTON, Centre(picker, 1093));
        });
        EXPECT_EQ(picker.DoModal(), buttons == 0 ? IDOK : IDCANCEL);
        // Cell 1093 is index 1093 - 1088 = 5. After a cancel the selection is still the initial 0.
        EXPECT_EQ(picker.GetSelection(), buttons == 0 ? 5 : 0);
    }
    CPatternPicker outside;
    PostCall([&] { outside.OnLButtonDown(MK_LBUTTON, CPoint(500, 500)); });
    EXPECT_EQ(outside.DoModal(), IDCANCEL);
}

TEST_F(PickerTest, PatternAndLinePickersReturnTheirRowAtTheBottomRightCorner)
{
    const QSize screen = Screen();
    CPatternPicker pattern;
    pattern.SetSelection(3);
    // An anchor 8 pixels wide and high, 2 pixels from the corner, leaves no room below or to the
    // right, so both corrections apply at once.
    pattern.m_anchorRect = CRect(screen.width() - 10, screen.height() - 10, screen.width() - 2, screen.height() - 2);
    PostCall([&] {
        const QRect g = pattern.Widget()->geometry();
        // QRect::right() and bottom() give the last pixel inside, hence the + 1 to get the edge.
        EXPECT_EQ(g.right() + 1, screen.width() - 2);  // right-aligned to the button
        EXPECT_EQ(g.bottom() + 1, screen.height() - 10);  // above it
        EXPECT_EQ(pattern.m_currentCell, 1091u);
        pattern.OnLButtonDown(MK_LBUTTON, Centre(pattern, 1099));
    });
    ASSERT_EQ(pattern.DoModal(), IDOK);
    EXPECT_EQ(pattern.GetSelection(), 11);

    CLinePicker line;
    line.SetSelection(CLinePicker::IndexOf(PS_DASHDOTDOT, 0));
    EXPECT_EQ(line.m_currentCell, 1095u);
    // Width counts for the solid style: a dashed line of width 3 maps to row 0, while
    // PS_INSIDEFRAME of width 3 has row 2.
    EXPECT_EQ(CLinePicker::IndexOf(PS_DASH, 3), 0);
    EXPECT_EQ(CLinePicker::IndexOf(PS_INSIDEFRAME, 3), 2);
    PostCall([&] { line.OnLButtonDown(MK_LBUTTON, Centre(line, 1089)); });
    ASSERT_EQ(line.DoModal(), IDOK);
    // Started at -1, a value the picker does not return here, so the checks show that both were
    // written.
    int style = -1, width = -1;
    EXPECT_EQ(line.GetSelection(&style, &width), 1);
    EXPECT_EQ(style, PS_INSIDEFRAME);
    EXPECT_EQ(width, 2);
}

// Each popup is grabbed from inside its own loop and then cancelled, because it has to be open and
// laid out to be painted.
TEST_F(PickerTest, CellsDrawTheirColourPatternAndLineWithTheCurrentOneMarked)
{
    CColorPopup color;
    color.m_currentCell = 1091;  // 0xFF0000 (blue)
    CPatternPicker pattern;
    pattern.SetSelection(0);
    CLinePicker line;
    line.SetSelection(1);
    QImage colorShot, patternShot, lineShot;
    PostCall([&] {
        colorShot = color.Widget()->grab().toImage();
        color.OnCancel();
    });
    color.DoModal();
    PostCall([&] {
        patternShot = pattern.Widget()->grab().toImage();
        pattern.OnCancel();
    });
    pattern.DoModal();
    PostCall([&] {
        lineShot = line.Widget()->grab().toImage();
        line.OnCancel();
    });
    line.DoModal();
    // Pixels as 0xRRGGBB.
    auto rgb = [](const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
    // Colour cells are 20 x 20 from (4, 4) with a 1-pixel gap: cell 1091 is the fourth.
    const int x0 = 4 + 3 * 21, y0 = 4;
    // The popup's 0xFF0000 appears as 0x0000FF here, since Qt orders the bytes as red, green,
    // blue.
    EXPECT_EQ(rgb(colorShot, x0 + 10, y0 + 10), 0x0000FFu);  // blue inside
    EXPECT_EQ(rgb(colorShot, x0 + 2, y0 + 10), 0xFFFFFFu);   // the white frame of the current cell
    EXPECT_EQ(rgb(colorShot, 4 + 10, 4 + 10), 0x404040u);    // cell 1088
    EXPECT_EQ(rgb(colorShot, 4 + 2, 4 + 10), 0x404040u);     // outlined in its own colour
    // Pattern 0 (rows 88 00 22 00) in the current cell, framed in red.
    EXPECT_EQ(rgb(patternShot, 4 + 2, 4 + 10), 0xFF0000u) << "red frame";
    EXPECT_EQ(rgb(patternShot, 4 + 21 + 1, 4 + 10), 0x000000u) << "black frame of another cell";
    // 88 is 10001000 in binary, so a dot has clear pixels beside it, and the row of 00 below it is
    // blank.
    EXPECT_EQ(rgb(patternShot, 8, 8), 0x000000u);
    EXPECT_EQ(rgb(patternShot, 9, 8), 0xFFFFFFu);
    EXPECT_EQ(rgb(patternShot, 8, 9), 0xFFFFFFu);
    // Line rows of 12 pixels from y 4: the current row 1 white, the others grey, the line across the middle.
    EXPECT_EQ(rgb(lineShot, 4 + 1, 4 + 12 + 1), 0xFFFFFFu);
    EXPECT_EQ(rgb(lineShot, 4 + 1, 4 + 1), 0xC0C0C0u);
    EXPECT_EQ(rgb(lineShot, 4 + 10, 4 + 6), 0x000000u);
    EXPECT_EQ(rgb(lineShot, 4 + 1, 4 + 6), 0xC0C0C0u);  // the line starts 2 pixels in
}
