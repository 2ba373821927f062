#include <QGuiApplication>
#include <QScreen>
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

CPoint Centre(const CPickerPopup& popup, unsigned id)
{
    const QWidget* cell = popup.GetDlgItem(id);
    return {cell->geometry().center().x(), cell->geometry().center().y()};
}

QSize Screen() { return QGuiApplication::primaryScreen()->geometry().size(); }

}  // namespace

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
        EXPECT_EQ(CWnd::GetCapture(), &popup);
        popup.OnLButtonDown(MK_LBUTTON, Centre(popup, 1091));
    });
    ASSERT_EQ(popup.DoModal(), IDOK);
    EXPECT_EQ(popup.GetColor(), 0xFF0000u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(PickerTest, TheCustomCellGivesTheSetColourAndOtherAsksTheColourDialog)
{
    CColorPopup custom;
    custom.SetColor(0x123456);
    PostCall([&] { custom.OnLButtonDown(MK_LBUTTON, Centre(custom, IDC_COLOR_CUSTOM)); });
    ASSERT_EQ(custom.DoModal(), IDOK);
    EXPECT_EQ(custom.GetColor(), 0x123456u);

    CColorPopup other;
    other.SetColor(0x0000FF);
    ui.AnswerColorDialog(std::nullopt);
    ui.AnswerColorDialog(0x00A0B0C0);
    PostCall([&] {
        other.Notify(IDC_COLOR_OTHER, BN_CLICKED);  // cancelled: the popup stays
        EXPECT_TRUE(other.IsModalRunning());
        other.Notify(IDC_COLOR_OTHER, BN_CLICKED);
    });
    ASSERT_EQ(other.DoModal(), IDOK);
    EXPECT_EQ(other.GetColor(), 0x00A0B0C0u);
    EXPECT_EQ(ui.colorDialogs, (std::vector<uint32_t>{0x0000FF, 0x0000FF}));
}

TEST_F(PickerTest, MovingOutsideCancelsOnlyWithAButtonHeld)
{
    for (unsigned buttons : {0u, unsigned(MK_LBUTTON), unsigned(MK_RBUTTON), unsigned(MK_MBUTTON)}) {
        SCOPED_TRACE(buttons);
        CPatternPicker picker;
        PostCall([&] {
            picker.OnMouseMove(0, Centre(picker, 1093));
            EXPECT_EQ(picker.m_currentCell, 1093u);
            picker.OnMouseMove(buttons, CPoint(-5, 10));
            // Still open without a button: a click on a cell chooses it.
            if (buttons == 0)
                picker.OnLButtonDown(MK_LBUTTON, Centre(picker, 1093));
        });
        EXPECT_EQ(picker.DoModal(), buttons == 0 ? IDOK : IDCANCEL);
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
    pattern.m_anchorRect = CRect(screen.width() - 10, screen.height() - 10, screen.width() - 2, screen.height() - 2);
    PostCall([&] {
        const QRect g = pattern.Widget()->geometry();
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
    EXPECT_EQ(CLinePicker::IndexOf(PS_DASH, 3), 0);
    EXPECT_EQ(CLinePicker::IndexOf(PS_INSIDEFRAME, 3), 2);
    PostCall([&] { line.OnLButtonDown(MK_LBUTTON, Centre(line, 1089)); });
    ASSERT_EQ(line.DoModal(), IDOK);
    int style = -1, width = -1;
    EXPECT_EQ(line.GetSelection(&style, &width), 1);
    EXPECT_EQ(style, PS_INSIDEFRAME);
    EXPECT_EQ(width, 2);
}
