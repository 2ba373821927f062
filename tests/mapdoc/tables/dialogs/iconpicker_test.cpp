/*
 * Opens the icon picker on a library of 30 icons and checks its paging, hit testing, placement and
 * the ways it closes. Steps are queued with PostCall before DoModal, and the mouse handlers are
 * called directly with points taken from the cells' geometry. A page has 12 cells with ids from
 * 1088 on, so an icon's number is page * 12 + cell: icon 25 is cell 1 of page 2.
 */
#include "mapdoc/tables/dialogs/iconpicker.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "mapdoc/tables/iconlib.h"
#include "platform/base/postcall.h"
#include "platform/ui/recordinguiservices.h"

namespace {

class IconPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Thirty icons fill pages 0 and 1 and the first six cells of page 2, which leaves empty
        // cells to click on.
        for (int i = 0; i < 30; ++i) {
            QImage image(32, 32, QImage::Format_ARGB32);
            image.fill(qRgb(i * 8, 255 - i * 8, 128));
            library.Add(CIcon::FromImage(image));
        }
    }
    static CPoint Centre(const CIconPicker& picker, unsigned id)
    {
        const QRect g = picker.GetDlgItem(id)->geometry();
        return {g.center().x(), g.center().y()};
    }
    RecordingUiServices ui;
    ScopedUiServices scope{ui};
    CIconLib library;
};

}  // namespace

TEST_F(IconPickerTest, OpensOnThePageOfTheChosenIconAndPagesWithTheSpin)
{
    CIconPicker picker;
    picker.m_pLibrary = &library;
    picker.m_nChosen = 25;
    picker.m_anchorRect = CRect(10, 20, 34, 42);
    PostCall([&] {
        EXPECT_EQ(picker.m_nPage, 2);
        EXPECT_EQ(picker.CellUnderMouse(), 1);
        auto* spin = picker.Control<QSpinBox>(IDC_ICON_PAGE_SPIN);
        EXPECT_EQ(spin->maximum(), 2);
        EXPECT_EQ(spin->value(), 2);
        // With room on the screen the picker opens below the anchor: its left edge at 10, its top
        // at the anchor's bottom, 42.
        EXPECT_EQ(picker.Widget()->pos(), QPoint(10, 42));
        spin->setValue(1);
        EXPECT_EQ(picker.m_nPage, 1);
        picker.OnMouseMove(0, Centre(picker, 1093));
        EXPECT_EQ(picker.CellUnderMouse(), 5);
        // Cell 5 of page 1 is icon 12 + 5 = 17.
        picker.OnLButtonDown(MK_LBUTTON, Centre(picker, 1093));
    });
    ASSERT_EQ(picker.DoModal(), IDOK);
    EXPECT_EQ(picker.m_nChosen, 17);
}

TEST_F(IconPickerTest, AClickPastTheLastIconOrTheRightButtonCancels)
{
    CIconPicker past;
    past.m_pLibrary = &library;
    past.m_nChosen = 25;
    // Page 2 starts at icon 24, so cell 6 would be icon 30, one past the last.
    PostCall([&] { past.OnLButtonDown(MK_LBUTTON, Centre(past, 1088 + 6)); });  // icon 30
    EXPECT_EQ(past.DoModal(), IDCANCEL);
    EXPECT_EQ(past.m_nChosen, 25);

    CIconPicker right;
    right.m_pLibrary = &library;
    PostCall([&] { right.OnRButtonDown(MK_RBUTTON, Centre(right, 1088)); });
    EXPECT_EQ(right.DoModal(), IDCANCEL);
}

TEST_F(IconPickerTest, NearTheBottomRightCornerItOpensAboveAndRightAligned)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    CIconPicker picker;
    picker.m_pLibrary = &library;
    // The anchor ends 4 pixels from both screen edges, so there is no room below it or to its
    // right.
    picker.m_anchorRect = CRect(screen.width() - 20, screen.height() - 20, screen.width() - 4, screen.height() - 4);
    PostCall([&] {
        const QRect g = picker.Widget()->geometry();
        // QRect::right() and bottom() name the last pixel inside, hence the + 1 to get the edge.
        EXPECT_EQ(g.right() + 1, screen.width() - 4);
        EXPECT_EQ(g.bottom() + 1, screen.height() - 20);
        // The cell under the mouse is framed in blue.
        const QImage shot = picker.Widget()->grab().toImage();
        const QRect cell = picker.GetDlgItem(1088)->geometry();
        EXPECT_EQ(shot.pixel(cell.left(), cell.center().y()) & 0xFFFFFF, 0x0000FFu);
        const QRect other = picker.GetDlgItem(1089)->geometry();
        EXPECT_NE(shot.pixel(other.left(), other.center().y()) & 0xFFFFFF, 0x0000FFu);
        // A point outside the cells closes the picker without a choice.
        picker.OnLButtonDown(MK_LBUTTON, CPoint(-3, -3));
    });
    EXPECT_EQ(picker.DoModal(), IDCANCEL);
}
