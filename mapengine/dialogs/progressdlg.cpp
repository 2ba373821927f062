#include "mapengine/dialogs/progressdlg.h"

#include "platform/base/clock.h"
#include "platform/text/cp932.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

CProgressDlg::CProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(false);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    setFixedSize(280, 64);
}

bool CProgressDlg::Create()
{
    // A dialog first opens centred over its parent (or the screen).
    QRect area;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        area = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
    OnInitDialog();
    show();
    PaintNow();
    return true;
}

void CProgressDlg::OnInitDialog()
{
    move(x(), y() + height());
}

void CProgressDlg::Begin(const std::string& text, int low, int high)
{
    text_->setText(Cp932ToQString(text));
    SetBar(low, high, low);
    if (!isVisible())
        show();
    PaintNow();
}

void CProgressDlg::Step(int n)
{
    const long long next = static_cast<long long>(bar_->value()) + n;
    SetBar(bar_->minimum(), bar_->maximum(),
           static_cast<int>(std::clamp<long long>(next, bar_->minimum(), bar_->maximum())));
    // Each repaint is a round trip to the window system: a load stepping
    // every percent would spend most of its time painting.
    if (bar_->value() == bar_->maximum() || TheClock().TickCount() - paintedAt_ >= kStepPaintMs)
        PaintNow();
}

void CProgressDlg::SetBar(int low, int high, int value)
{
    // The bar would repaint itself at once on most changes: only PaintNow may.
    bar_->setUpdatesEnabled(false);
    bar_->setRange(low, high);
    bar_->setValue(value);
    bar_->setUpdatesEnabled(true);
}

void CProgressDlg::PaintNow()
{
    if (!isVisible())
        return;
    // A window paints only once the window system has exposed it, which is
    // reported through the event queue. Until then only window-system and
    // posted events are let through: no input, timers or socket traffic.
    if (QWindow* window = windowHandle(); window && !window->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
    // Painted synchronously: the work that steps the bar keeps the event loop waiting.
    repaint();
    paintedAt_ = TheClock().TickCount();
}
