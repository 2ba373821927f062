#include "mapengine/dialogs/progressdlg.h"

#include "platform/base/clock.h"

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

TEST(CProgressDlg, OpensBelowItsPlaceAndPaintsStepsAtMostEvery50Ms)
{
    ManualClock clock(0, 1000);
    ScopedClock scope(clock);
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

    // The test runs no event loop: every paint happens inside Begin or Step.
    dlg->Begin("JPEG", 0, 100);
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 0);
    // 10 ms per step: steps 5, 10, ... are 50 ms after the previous paint.
    for (int i = 1; i < 100; ++i) {
        const int before = counter.paints;
        clock.Advance(10);
        dlg->Step(1);
        EXPECT_EQ(counter.paints - before, i % 5 == 0 ? 1 : 0) << "step " << i;
    }
    EXPECT_EQ(bar->value(), 99);
    // The step that reaches the end paints however soon it comes.
    int before = counter.paints;
    dlg->Step(1);
    EXPECT_EQ(bar->value(), 100);
    EXPECT_EQ(counter.paints - before, 1);
    // A new text paints at once, and a step 49 ms after it does not.
    before = counter.paints;
    dlg->Begin("JPEG", 0, 3);
    EXPECT_EQ(counter.paints - before, 1);
    clock.Advance(49);
    dlg->Step(1);
    EXPECT_EQ(counter.paints - before, 1);
    clock.Advance(1);
    dlg->Step(1);
    EXPECT_EQ(counter.paints - before, 2);
    dlg->Step(5);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_EQ(counter.paints - before, 3);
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
