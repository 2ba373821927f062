/*
 * Shows the start-up picture and the version text in a frameless window and tries to have them on
 * screen before control returns to the caller. CreateControls() makes a label for each edition's
 * picture, and OnInitDialog() fills and shows just one of them. That choice rests on the edition,
 * which is why Create() stores it before it creates the dialog.
 */
#include "shell/splashdlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/text/cp932.h"
#include "shell/abouttexts.h"
#include "shell/shellresources.h"

namespace {

// 279 x 164 dialog units.
constexpr int kWidth = 418;
// At 1.5 pixels a unit 164 units become 246 pixels, and 279 become 418.5, cut to 418.
constexpr int kHeight = 246;
constexpr int kPictureHeight = 200;

}  // namespace

bool CSplashDlg::Create(int edition)
{
    m_nEdition = edition;
    if (!CDialog::Create(nullptr))
        return false;
    Widget()->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    Widget()->setFixedSize(kWidth, kHeight);
    ShowWindow(SW_SHOW);
    PaintNow();
    return true;
}

void CSplashDlg::PaintNow()
{
    // The window system maps the window before anything painted shows: wait
    // for that (briefly), then paint at once, before start-up goes on.
    QWidget* w = Widget();
    QElapsedTimer waited;
    waited.start();
    // Ends when the window is exposed, when it is no longer visible or after about 500 ms. User
    // input stays queued meanwhile, so no click or key is handled in the middle of start-up.
    while (w->isVisible() && !(w->windowHandle() && w->windowHandle()->isExposed()) && waited.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    // repaint() paints within the call; update() would wait for the event loop.
    w->repaint();
}

void CSplashDlg::CreateControls()
{
    QWidget* w = Widget();
    // The pictures are decoded when one is shown: only the edition's is.
    for (unsigned id : {IDC_SPLASH_PICTURE_EDITION1, IDC_SPLASH_PICTURE_EDITION2, IDC_SPLASH_PICTURE_STANDARD}) {
        // The labels all cover the same area, so no more than one may be visible.
        auto* label = new QLabel(w);
        label->setGeometry(0, 0, kWidth, kPictureHeight);
        AddControl(id, label);
    }
    auto* text = new QPlainTextEdit(w);
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setGeometry(4, kPictureHeight, kWidth - 8, kHeight - kPictureHeight);
    AddControl(IDC_SPLASH_TEXT, text);
    auto* focus = new QPushButton(w);
    focus->setGeometry(-100, -100, 10, 10);
    focus->hide();
    AddControl(IDC_SPLASH_FOCUS, focus);
}

bool CSplashDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_strText = SplashText();
    // An edition other than 1 and 2 gets the standard picture.
    const unsigned shown = m_nEdition == 1   ? IDC_SPLASH_PICTURE_EDITION1
                           : m_nEdition == 2 ? IDC_SPLASH_PICTURE_EDITION2
                                             : IDC_SPLASH_PICTURE_STANDARD;
    const struct {
        unsigned id;
        unsigned bitmap;
    } pictures[] = {{IDC_SPLASH_PICTURE_EDITION1, 382}, {IDC_SPLASH_PICTURE_EDITION2, 320}, {IDC_SPLASH_PICTURE_STANDARD, 146}};
    for (const auto& p : pictures) {
        // A label that already has its pixmap keeps it, so a picture is not decoded twice.
        if (p.id == shown)
            if (auto* label = Control<QLabel>(p.id); label && label->pixmap().isNull())
                label->setPixmap(SplashPicture(p.bitmap));
        ShowDlgItem(p.id, p.id == shown);
    }
    if (auto* text = Control<QPlainTextEdit>(IDC_SPLASH_TEXT))
        text->setPlainText(Cp932ToQString(m_strText));
    if (QWidget* focus = GetDlgItem(IDC_SPLASH_FOCUS))
        focus->setFocus();
    return false;  // the focus is set
}
