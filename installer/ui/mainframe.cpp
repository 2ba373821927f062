/*
 * Builds the installer's main window: menus, shortcuts, a dialog bar with buttons and a prompt,
 * and a status bar. OnCreate sets these up in turn and returns -1 as soon as the base window or a
 * bar fails. Later updates go through SetStatusText and SetPrompt, which tolerate a bar that does
 * not exist yet. Menu items, buttons and keys share command ids, so one command can be reached in
 * several ways.
 */
#include "installer/ui/mainframe.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "platform/framework/commandids.h"
#include "platform/framework/commandprompts.h"
#include "platform/framework/dialogbar.h"
#include "platform/framework/statusbar.h"
#include "platform/text/cp932.h"

// Defined here, where CDialogBar and CStatusBar are complete types, as a unique_ptr needs in order
// to delete its object.
CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildMenus()
{
    QMenu* file = AddMenu(CP932("ﾌｧｲﾙ(&F)"));
    AddMenuItem(file, ID_INSTALL, CP932("インストール(&I)"));
    AddMenuItem(file, ID_VIEW_100, CP932("100%表示(L)"));
    AddMenuItem(file, ID_VIEW_50, CP932("50%表示(M)"));
    AddMenuItem(file, ID_VIEW_25, CP932("25%表示(S)"));
    AddMenuSeparator(file);
    AddMenuItem(file, ID_INSTALL_BY_RANGE, CP932("範囲を指定してインストール(&R)"));
    AddMenuSeparator(file);
    AddMenuItem(file, ID_FILE_MRU_FILE1, CP932("最近使ったﾌｧｲﾙ"));
    AddMenuSeparator(file);
    AddMenuItem(file, ID_APP_EXIT, CP932("ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"));
    QMenu* help = AddMenu(CP932("ﾍﾙﾌﾟ(&H)"));
    AddMenuItem(help, ID_APP_ABOUT, CP932("ﾊﾞｰｼﾞｮﾝ情報(Tessari) (&A)..."));

    // The zoom, scroll, new and open commands have no menu item above. Zooming also has buttons in
    // the dialog bar, while this window offers the others by key alone.
    AddAccelerator(QKeySequence(Qt::Key_PageDown), ID_ZOOM_IN);
    AddAccelerator(QKeySequence(Qt::Key_PageUp), ID_ZOOM_OUT);
    AddAccelerator(QKeySequence(Qt::Key_Right), ID_SCROLL_RIGHT);
    AddAccelerator(QKeySequence(Qt::Key_Left), ID_SCROLL_LEFT);
    AddAccelerator(QKeySequence(Qt::Key_Up), ID_SCROLL_UP);
    AddAccelerator(QKeySequence(Qt::Key_Down), ID_SCROLL_DOWN);
    AddAccelerator(QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW);
    AddAccelerator(QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN);
}

int CMainFrame::OnCreate()
{
    if (CFrameWnd::OnCreate() == -1)
        return -1;
    // Some strings carry a second, shorter text after the newline; keep that separator when
    // editing them.
    SetCommandPrompts({{ID_INSTALL, CP932("地図のインストールを実行します\nｲﾝｽﾄｰﾙ")},
                       {ID_VIEW_100, CP932("100%サイズで表示します")},
                       {ID_VIEW_50, CP932("50%縮小サイズで表示します")},
                       {ID_VIEW_25, CP932("25%縮小サイズで表示します")},
                       {ID_INSTALL_BY_RANGE, CP932("数値で範囲を指定してインストールを行います")},
                       {ID_ZOOM_IN, CP932("表示を拡大します\n拡大")},
                       {ID_ZOOM_OUT, CP932("表示を縮小します\n縮小")},
                       {ID_FILE_MRU_FILE1, CP932("この概観ﾌｧｲﾙを開きます")},
                       {ID_APP_EXIT, CP932("ｱﾌﾟﾘｹｰｼｮﾝを終了します\n終了")},
                       {ID_APP_ABOUT, CP932("ﾌﾟﾛｸﾞﾗﾑ情報、ﾊﾞｰｼﾞｮﾝ、著作権を表示します\nﾊﾞｰｼﾞｮﾝ情報")}});
    BuildMenus();

    dialogBar_ = std::make_unique<CDialogBar>();
    if (!dialogBar_->Create(this, CBRS_ALIGN_TOP, IDD_DIALOG_BAR))
        return -1;
    auto* layout = new QHBoxLayout(dialogBar_->Content());
    layout->setContentsMargins(4, 2, 4, 2);
    const struct {
        unsigned id;
        const char* text;
    } buttons[] = {{ID_INSTALL, "ｲﾝｽﾄｰﾙ(&I)"}, {ID_ZOOM_OUT, "縮小(&S)"}, {ID_ZOOM_IN, "拡大(&E)"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text));
        // A click on a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        dialogBar_->AddControl(b.id, button);
    }
    auto* prompt = new QLabel(QString::fromUtf8("マウスをドラッグして範囲を選択して下さい。"));
    // The stretch factor gives the prompt the width that the buttons leave over.
    layout->addWidget(prompt, 1);
    dialogBar_->AddControl(IDC_PROMPT, prompt);
    // prompt_ must equal the label's initial text, because SetPrompt compares against it to tell
    // whether anything changed.
    prompt_ = CP932("マウスをドラッグして範囲を選択して下さい。");

    statusBar_ = std::make_unique<CStatusBar>();
    if (!statusBar_->Create(this) ||
        !statusBar_->SetIndicators({ID_SEPARATOR, ID_INDICATOR_SIZE, ID_INDICATOR_KANA, ID_INDICATOR_CAPS,
                                    ID_INDICATOR_NUM, ID_INDICATOR_SCRL}))
        return -1;
    // Pane 1 is ID_INDICATOR_SIZE, after the separator at 0. The sample text reserves room for
    // sizes up to four digits of MB, so the pane need not change width as the selection grows.
    statusBar_->SetPaneWidthFor(1, CP932("必要なサイズ=1000MB"));
    statusBar_->SetPaneText(1, "");
    return 0;
}

void CMainFrame::ActivateFrame(int cmdShow)
{
    QWidget* w = Widget();
    // Placement happens once, before the window is first shown, so later activations keep the
    // position the user chose.
    if (w && !placed_ && !w->isVisible()) {
        placed_ = true;
        if (QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            // A window larger than the usable area is shrunk to it. On an area 1920 wide, a width
            // of 1200 leaves 720, so the window starts 360 from the left edge; adding left() and
            // top() keeps it on the right screen when that area does not begin at 0.
            const QSize size = w->size().boundedTo(available.size());
            w->resize(size);
            w->move(available.left() + (available.width() - size.width()) / 2,
                    available.top() + (available.height() - size.height()) / 2);
        }
    }
    CFrameWnd::ActivateFrame(cmdShow);
}

void CMainFrame::SetStatusText(int pane, std::string_view text)
{
    if (statusBar_)
        statusBar_->SetPaneText(pane, text, true);
}

void CMainFrame::SetPrompt(std::string_view text)
{
    // An unchanged text returns before the counter, so promptChanges_ counts real changes and the
    // label is not set needlessly.
    if (text == prompt_)
        return;
    // Stored even without a dialog bar, but OnCreate overwrites it with the initial prompt.
    prompt_ = std::string(text);
    ++promptChanges_;
    if (dialogBar_)
        dialogBar_->SetDlgItemText(IDC_PROMPT, text);
}
