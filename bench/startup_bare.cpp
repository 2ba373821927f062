// A bare Qt program of PlennaSys's make-up: a main window with a menu bar, a
// tool bar, a status bar and one MDI child painting a filled view, reporting
// the child's first paint (startuptiming.h).
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "bench/startuptiming.h"

namespace {

// Its single fill keeps the cost of painting negligible, so the time to first paint is that of
// starting Qt and building the windows.
class View : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(240, 240, 224));
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    auto* view = new View;
    // Made before anything is shown, so the first paint can't be missed. The test matches this one
    // widget, so paints of the menus, bars or frame don't count.
    FirstPaintReport report([view](QWidget* widget) { return widget == view; });
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("PlennaSys"));
    const char* menus[] = {"File", "Edit", "View", "Map", "Window", "Help"};
    for (const char* name : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromLatin1(name));
        // Eight entries a menu, from "File 1" to "File 8", so the six menus hold 48 actions.
        for (int i = 0; i < 8; ++i)
            menu->addAction(QStringLiteral("%1 %2").arg(QString::fromLatin1(name)).arg(i + 1));
    }
    QToolBar* tools = window.addToolBar(QStringLiteral("Tools"));
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DirOpenIcon, QStyle::SP_DialogSaveButton,
                                            QStyle::SP_ArrowUp,  QStyle::SP_ArrowDown,   QStyle::SP_ArrowLeft,
                                            QStyle::SP_ArrowRight};
    for (QStyle::StandardPixmap icon : icons)
        tools->addAction(window.style()->standardIcon(icon), QString());
    window.statusBar()->showMessage(QStringLiteral("Ready"));
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    // The sub-window takes over the view, and the main window owns the area, so neither is deleted
    // here.
    QMdiSubWindow* child = area->addSubWindow(view);
    child->setWindowTitle(QStringLiteral("map"));
    window.resize(1024, 768);
    window.show();
    // Comes after the main window is shown, so the child is maximized within an area already on
    // display.
    child->showMaximized();
    return QApplication::exec();
}
