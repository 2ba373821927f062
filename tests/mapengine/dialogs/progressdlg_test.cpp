#include "mapengine/dialogs/progressdlg.h"

#include <QEvent>
#include <QProgressBar>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST(CProgressDlg, OpensBelowItsPlaceAndPaintsEachStep)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    owner.show();

    auto* dlg = new CProgressDlg(&owner);
    ASSERT_TRUE(dlg->Create());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    EXPECT_TRUE(dlg->windowFlags() & Qt::FramelessWindowHint);
    // Centred over the owner first, then moved down by its own height.
    const QPoint centred = owner.frameGeometry().center() - QPoint(dlg->width() / 2, dlg->height() / 2);
    EXPECT_EQ(dlg->pos(), QPoint(centred.x(), centred.y() + dlg->height()));

    auto* bar = dlg->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    PaintCounter counter;
    bar->installEventFilter(&counter);

    dlg->Begin("JPEG", 0, 100);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    for (int i = 0; i < 100; ++i) {
        const int before = counter.paints;
        dlg->Step(1);
        // The test runs no event loop: the paint must happen inside Step.
        ASSERT_GT(counter.paints, before) << "step " << i;
    }
    EXPECT_EQ(bar->value(), 100);
    dlg->Step(5);
    EXPECT_EQ(bar->value(), 100);
    delete dlg;
}

TEST(CProgressDlg, StepsStayInsideTheRange)
{
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create());
    auto* bar = dlg.findChild<QProgressBar*>();
    dlg.Begin("", 10, 20);
    dlg.Step(-5);
    EXPECT_EQ(bar->value(), 10);
    dlg.Step(7);
    EXPECT_EQ(bar->value(), 17);
    dlg.Step(2147483647);
    EXPECT_EQ(bar->value(), 20);
}

}  // namespace
