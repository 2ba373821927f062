/*
 * Serves the shell's pictures from the Qt resources built into the program. Tool bar buttons are
 * cut from strips that are loaded together on first use and then kept, while cursors, splash
 * pictures and the icon are loaded anew at each call. Whichever is asked for first, the resources
 * are registered before anything is loaded.
 */
#include "shell/shellresources.h"

#include <QImage>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the unnamed
// one.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace {

const QImage& Strip(unsigned bar)
{
    static QImage strips[4];
    static bool loaded = false;
    if (!loaded) {
        InitShellResources();
        const unsigned ids[4] = {128, 228, 231, 276};
        for (int i = 0; i < 4; ++i)
            strips[i].load(QStringLiteral(":/shell/toolbar%1.png").arg(ids[i]));
        loaded = true;
    }
    static const QImage none;
    switch (bar) {
    case 128: return strips[0];
    case 228: return strips[1];
    case 231: return strips[2];
    case 276: return strips[3];
    default: return none;
    }
}

}  // namespace

// A strip 320 pixels wide gives 20 images; an unknown bar gets the null image of width 0 and so
// none.
int ToolBarImageCount(unsigned bar) { return Strip(bar).width() / 16; }

QIcon ToolBarImage(unsigned bar, int index)
{
    const QImage& strip = Strip(bar);
    if (index < 0 || index >= strip.width() / 16)
        return QIcon();
    return QIcon(QPixmap::fromImage(strip.copy(16 * index, 0, 16, 16)));
}

QCursor ToolCursor(unsigned id)
{
    InitShellResources();
    QPixmap p;
    if (id < 133 || id > 140 || !p.load(QStringLiteral(":/shell/cursor%1.png").arg(id)))
        return QCursor(Qt::ArrowCursor);
    return QCursor(p, 16, 16);
}

QPixmap SplashPicture(unsigned id)
{
    InitShellResources();
    QPixmap p;
    p.load(QStringLiteral(":/shell/splash%1.png").arg(id));
    return p;
}

QIcon ProgramIcon()
{
    InitShellResources();
    return QIcon(QStringLiteral(":/shell/icon128.png"));
}
