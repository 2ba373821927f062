/*
 * Shows the progress of a writer that calls it directly while the event loop is not running. The
 * writer sets a range and then positions and texts, and these calls end in PaintNow, which draws
 * at once; SetPos does so just when the percentage changes. Cancelling sets a flag that the caller
 * has to poll through AbortRequested.
 */
#include "installer/ui/installprogressdlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/text/cp932.h"
#include "platform/ui/uiservices.h"

CInstallProgressDlg::CInstallProgressDlg(CWnd* view) : CDialog(view), view_(view) {}

CInstallProgressDlg::~CInstallProgressDlg()
{
    if (IsWindow())
        DestroyWindow();
}

void CInstallProgressDlg::CreateControls()
{
    Widget()->setWindowTitle(QString::fromUtf8("ｲﾝｽﾄｰﾙ状況"));
    auto* layout = new QVBoxLayout(Widget());
    auto* phase = new QLabel;
    auto* file = new QLabel;
    bar_ = new QProgressBar;
    bar_->setTextVisible(false);
    auto* stop = new QPushButton(QString::fromUtf8("中止"));
    layout->addWidget(phase);
    layout->addWidget(file);
    layout->addWidget(bar_);
    layout->addWidget(stop, 0, Qt::AlignHCenter);
    AddControl(IDC_INSTALL_PHASE, phase);
    AddControl(IDC_INSTALL_FILE, file);
    AddControl(IDC_INSTALL_PROGRESS, bar_);
    AddControl(IDCANCEL, stop);
    // A fixed frame: long file names are cut, the window does not jump.
    for (QLabel* label : {phase, file})
        label->setMinimumHeight(label->fontMetrics().height());
    Widget()->setFixedSize(360, layout->totalSizeHint().height());
}

bool CInstallProgressDlg::Create()
{
    if (!CDialog::Create(view_))
        return false;
    ShowWindow(SW_SHOW);
    PaintNow();
    return true;
}

void CInstallProgressDlg::PaintNow()
{
    QWidget* w = Widget();
    // Texts and positions set before the window is shown are kept by the controls and appear at
    // its first paint.
    if (!w || !w->isVisible())
        return;
    // The writer does not return to the event loop: paint now, once the window is exposed.
    if (QWindow* window = w->windowHandle(); window && !window->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
    // repaint draws immediately, whereas update would wait for the event loop.
    w->repaint();
}

void CInstallProgressDlg::SetRange(int count)
{
    // Positions run from 0 to count - 1, so the last cell fills the bar: 200 cells give the range
    // 0 to 199.
    if (bar_)
        bar_->setRange(0, std::max(0, count - 1));
    // No percentage equals -1, so the first SetPos after this repaints.
    shownPercent_ = -1;
    PaintNow();
}

void CInstallProgressDlg::SetPos(int pos)
{
    if (!bar_)
        return;
    bar_->setValue(pos);
    // Repainted when the bar moves by a percent: a large range has tens of thousands of cells.
    const int span = std::max(1, bar_->maximum() - bar_->minimum());
    // With 20,001 cells the span is 20,000 and a repaint comes every 200 cells: position 399 gives
    // 1, position 400 gives 2. The product is 64-bit because a large position times 100 can
    // overflow an int.
    const int percent = static_cast<int>(int64_t{bar_->value() - bar_->minimum()} * 100 / span);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        PaintNow();
    }
}

void CInstallProgressDlg::SetPhaseText(std::string_view text)
{
    SetDlgItemText(IDC_INSTALL_PHASE, text);
    PaintNow();
}

void CInstallProgressDlg::SetFileText(std::string_view text)
{
    SetDlgItemText(IDC_INSTALL_FILE, text);
    PaintNow();
}
