// Draws the pictures of the main program's shell as PNG files:
//   make_shell_pictures <output folder>     (QT_QPA_PLATFORM=offscreen)
// toolbar128.png, toolbar228.png, toolbar231.png, toolbar276.png: strips of
// 16 x 16 button images in button order; cursor133.png ... cursor140.png:
// 32 x 32 tool cursors (hot spot at the centre); splash146.png, splash320.png,
// splash382.png: the splash pictures of the editions; icon128.png.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter&)>;

// Paints toolbar strips, tool cursors, splash pictures and the program icon with QPainter and
// saves them as PNGs. Toolbar buttons are small drawing functions kept in ordered lists; the strip
// painter moves the origin to each 16-pixel cell in turn and calls the function there, so a list's
// order is the button order. The other pictures are painted directly by their own functions. Each
// step reports success as a bool, and the main program chains these so that the first failure
// stops the remaining work and becomes the exit code.
const QColor kInk(40, 40, 40), kBlue(30, 80, 190), kRed(200, 40, 40), kGreen(30, 130, 60), kYellow(235, 190, 40),
    kPaper(250, 250, 250);

// Shared base of the two buttons that show a page. It leaves its pen and brush set, so a caller
// that draws on top has to choose its own.
void Doc(QPainter& p)
{
    p.setPen(kInk);
    p.setBrush(kPaper);
    // The outline cuts the upper right corner between (10, 1) and (13, 4); the two lines after it
    // close the folded flap.
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

// The lists are function-local statics: all four are built on the first call, whichever bar is
// asked for, and the returned reference stays valid until the program exits. Every entry draws in
// a cell of its own whose top left corner is (0, 0). Adding, removing or moving an entry shifts
// the buttons after it and so changes the strip.
const std::vector<Draw>& Pictures(int bar)
{
    static const std::vector<Draw> main = {
        [](QPainter& p) { Doc(p); },  // new
        [](QPainter& p) {             // open
            p.setPen(kInk);
            p.setBrush(kYellow);
            p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {6, 5}, {13, 5}, {13, 13}, {1, 13}}));
        },
        [](QPainter& p) {  // save
            p.setPen(kInk);
            p.setBrush(kBlue);
            p.drawRect(2, 2, 11, 11);
            p.setBrush(kPaper);
            p.drawRect(4, 2, 7, 4);
        },
        [](QPainter& p) {  // cut
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(5, 1, 9, 10);
            p.drawLine(10, 1, 6, 10);
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(3, 10, 4, 4);
            p.drawEllipse(8, 10, 4, 4);
        },
        [](QPainter& p) {  // copy
            p.setPen(kInk);
            p.setBrush(kPaper);
            p.drawRect(1, 1, 8, 9);
            // The second sheet is painted last so that it covers the corner of the first.
            p.drawRect(6, 5, 8, 9);
        },
        [](QPainter& p) {  // paste
            p.setPen(kInk);
            p.setBrush(QColor(180, 130, 70));
            p.drawRect(2, 2, 10, 12);
            p.setBrush(kPaper);
            p.drawRect(6, 6, 8, 8);
        },
        [](QPainter& p) {  // print
            p.setPen(kInk);
            p.setBrush(kPaper);
            p.drawRect(4, 1, 7, 5);
            p.setBrush(QColor(160, 160, 160));
            p.drawRect(1, 6, 13, 6);
            p.setBrush(kPaper);
            // Painted after the grey body so that the sheet coming out lies over its lower edge.
            p.drawRect(4, 10, 7, 4);
        },
        [](QPainter& p) {  // zoom in
            p.setPen(QPen(kInk, 1.5));
            p.setBrush(kPaper);
            p.drawEllipse(1, 1, 9, 9);
            p.drawLine(9, 9, 14, 14);
            p.drawLine(3, 5, 8, 5);
            // The upright stroke that makes the plus; the zoom out picture is the same lens
            // without it.
            p.drawLine(5, 3, 5, 8);
        },
        [](QPainter& p) {  // zoom out
            p.setPen(QPen(kInk, 1.5));
            p.setBrush(kPaper);
            p.drawEllipse(1, 1, 9, 9);
            p.drawLine(9, 9, 14, 14);
            p.drawLine(3, 5, 8, 5);
        },
        [](QPainter& p) {  // search
            p.setPen(QPen(kBlue, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(4, 1, 9, 9);
            p.drawLine(5, 9, 1, 14);
        },
        [](QPainter& p) {  // about
            p.setPen(kBlue);
            p.setBrush(kPaper);
            p.drawEllipse(1, 1, 13, 13);
            // Text needs the application object, so the lists may be drawn only after it has been
            // created.
            QFont f("Sans", 8, QFont::Bold);
            p.setFont(f);
            p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, "?");
        },
    };
    static const std::vector<Draw> modes = {
        [](QPainter& p) {  // normal: an arrow
            p.setPen(kInk);
            p.setBrush(kPaper);
            p.drawPolygon(QPolygon({{3, 1}, {3, 13}, {6, 10}, {9, 14}, {11, 13}, {8, 9}, {12, 9}}));
        },
        [](QPainter& p) {  // figures
            p.setPen(kBlue);
            p.setBrush(QColor(150, 180, 240));
            p.drawRect(1, 5, 8, 8);
            p.setBrush(QColor(240, 160, 160));
            // Drawn second, so the circle overlaps the upper right of the square.
            p.drawEllipse(6, 1, 8, 8);
        },
        [](QPainter& p) {  // custom information: a flag
            p.setPen(kInk);
            p.drawLine(3, 1, 3, 14);
            p.setBrush(kRed);
            p.drawPolygon(QPolygon({{4, 1}, {13, 4}, {4, 8}}));
        },
    };
    static const std::vector<Draw> figures = {
        [](QPainter& p) { p.setPen(kInk); p.setBrush(kPaper); p.drawPolygon(QPolygon({{3, 1}, {3, 13}, {6, 10}, {9, 14}, {11, 13}, {8, 9}, {12, 9}})); },
        [](QPainter& p) { p.setPen(kInk); p.setBrush(Qt::NoBrush); p.drawRect(1, 3, 13, 9); },
        [](QPainter& p) { p.setPen(kInk); p.setBrush(Qt::NoBrush); p.drawEllipse(1, 3, 13, 9); },
        [](QPainter& p) { p.setPen(kInk); p.setBrush(Qt::NoBrush); p.drawPolygon(QPolygon({{1, 12}, {4, 2}, {12, 4}, {14, 13}, {7, 9}})); },
        [](QPainter& p) { p.setPen(kInk); p.drawPolyline(QPolygon({{1, 13}, {4, 3}, {8, 11}, {14, 2}})); },
        [](QPainter& p) { p.setPen(kInk); p.drawLine(1, 14, 14, 1); },
        [](QPainter& p) {  // route
            p.setPen(QPen(kGreen, 2));
            p.drawPolyline(QPolygon({{1, 13}, {5, 8}, {9, 10}, {14, 3}}));
            p.setBrush(kRed);
            // Without a pen the end marker is a plain red dot; the thick green pen would otherwise
            // ring it.
            p.setPen(Qt::NoPen);
            p.drawEllipse(11, 1, 4, 4);
        },
        [](QPainter& p) {  // line style
            p.setPen(QPen(kInk, 1, Qt::DashLine));
            p.drawLine(1, 4, 14, 4);
            p.setPen(QPen(kInk, 3));
            p.drawLine(1, 11, 14, 11);
        },
        [](QPainter& p) { p.setPen(QPen(kRed, 2)); p.drawLine(1, 12, 14, 3); },  // line colour
        [](QPainter& p) {                                                     // fill pattern
            p.setPen(kInk);
            // A pattern brush paints only its hatch lines, so the gaps between them stay
            // transparent in the strip.
            p.setBrush(QBrush(kInk, Qt::DiagCrossPattern));
            p.drawRect(1, 1, 13, 13);
        },
        [](QPainter& p) { p.setPen(kInk); p.setBrush(kBlue); p.drawRect(1, 1, 13, 13); },  // fill colour
    };
    static const std::vector<Draw> custom = {
        [](QPainter& p) {  // select information
            p.setPen(kInk);
            p.setBrush(kPaper);
            p.drawPolygon(QPolygon({{3, 1}, {3, 13}, {6, 10}, {9, 14}, {11, 13}, {8, 9}, {12, 9}}));
            // Only the brush changes here, so the little square keeps the dark outline of the
            // arrow.
            p.setBrush(kRed);
            p.drawRect(10, 1, 4, 4);
        },
        [](QPainter& p) {  // place information
            p.setPen(kInk);
            p.drawLine(3, 1, 3, 14);
            p.setBrush(kRed);
            p.drawPolygon(QPolygon({{4, 1}, {13, 4}, {4, 8}}));
        },
        [](QPainter& p) {  // group
            p.setPen(kInk);
            p.setBrush(kYellow);
            p.drawRect(1, 1, 6, 6);
            p.drawRect(8, 1, 6, 6);
            p.drawRect(4, 8, 6, 6);
        },
        [](QPainter& p) { p.setPen(kInk); p.setBrush(kGreen); p.drawEllipse(2, 2, 11, 11); },  // icon
        [](QPainter& p) { p.setPen(kInk); p.setBrush(kRed); p.drawRect(2, 2, 11, 11); },       // colour
        [](QPainter& p) {                                                                       // font
            p.setPen(kInk);
            p.setFont(QFont("Serif", 11, QFont::Bold));
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, "A");
        },
        [](QPainter& p) {  // size
            p.setPen(kInk);
            p.setFont(QFont("Sans", 6));
            // The two letters have separate boxes, x 0 to 8 and x 6 to 16, which overlap slightly.
            // The small one's box starts lower, so it sits lower than the large one.
            p.drawText(QRect(0, 4, 8, 12), Qt::AlignCenter, "a");
            p.setFont(QFont("Sans", 10));
            p.drawText(QRect(6, 0, 10, 16), Qt::AlignCenter, "A");
        },
        [](QPainter& p) {  // add an icon file
            Doc(p);
            // A wider green pen replaces the one Doc left behind; the two strokes cross at (8, 9),
            // on the page.
            p.setPen(QPen(kGreen, 2));
            p.drawLine(5, 9, 11, 9);
            p.drawLine(8, 6, 8, 12);
        },
    };
    // Any number other than the three listed gets the last list; the main program relies on this
    // for bar 276.
    switch (bar) {
    case 128:
        return main;
    case 228:
        return modes;
    case 231:
        return figures;
    default:
        return custom;
    }
}

// Reports the path on stderr and returns false, so callers need only pass the result on.
bool Save(const QImage& image, const QString& path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool ToolBar(const QString& dir, int bar)
{
    const auto& pictures = Pictures(bar);
    // The width follows from the list: 11 pictures make a strip of 176 pixels, 3 make one of 48.
    QImage strip(16 * static_cast<int>(pictures.size()), 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Saving and restoring keeps the pen, brush, font and shifted origin of one picture from
        // reaching the next. With it the offset is counted from the strip's start each time, so
        // picture 3 begins at x = 48. There is no clipping, so a drawing that leaves its 16 x 16
        // cell would spill into its neighbour.
        p.save();
        p.translate(16 * static_cast<int>(i), 0);
        pictures[i](p);
        p.restore();
    }
    // Painting is finished explicitly before the image is handed on to be saved.
    p.end();
    return Save(strip, QString("%1/toolbar%2.png").arg(dir).arg(bar));
}

// Cursors 133..140: a cross with a small mark of the tool at the lower right.
bool Cursors(const QString& dir)
{
    for (int id = 133; id <= 140; ++id) {
        QImage c(32, 32, QImage::Format_ARGB32);
        c.fill(Qt::transparent);
        QPainter p(&c);
        // The cross is drawn twice, three pixels wide in white and then one pixel wide in black,
        // so it stays visible over both dark and light maps. Its arms meet at (16, 16).
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(16, 4, 16, 28);
        p.drawLine(4, 16, 28, 16);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(16, 4, 16, 28);
        p.drawLine(4, 16, 28, 16);
        p.setBrush(Qt::NoBrush);
        // The rectangle covers x 20 to 30 and y 20 to 28; the polygons and lines below keep to the
        // same area, clear of the point where the arms meet.
        const QRect mark(20, 20, 10, 8);
        // Cursor 133 takes case 0 and 139 takes case 6; 140 falls to the default, a dotted
        // rectangle.
        switch (id - 133) {
        case 0: p.drawRect(mark); break;
        case 1: p.drawEllipse(mark); break;
        case 2: p.drawRoundedRect(mark, 3, 3); break;
        case 3: p.drawPolygon(QPolygon({{20, 28}, {23, 20}, {30, 22}, {28, 28}})); break;
        case 4: p.drawPolyline(QPolygon({{20, 28}, {23, 20}, {27, 27}, {30, 20}})); break;
        case 5: p.drawLine(20, 28, 30, 20); break;
        // The red brush need not be reset, since each cursor gets a new painter.
        case 6: p.setBrush(Qt::red); p.drawPolygon(QPolygon({{21, 20}, {30, 23}, {21, 26}})); break;
        default: p.setPen(QPen(Qt::black, 1, Qt::DotLine)); p.drawRect(mark); break;
        }
        p.end();
        if (!Save(c, QString("%1/cursor%2.png").arg(dir).arg(id)))
            return false;
    }
    return true;
}

// Draws one splash picture; only the edition line, the two gradient colours and the number in the
// file name differ between calls.
bool Splash(const QString& dir, int id, const char* edition, QColor top, QColor bottom)
{
    QImage s(418, 200, QImage::Format_RGB32);
    QPainter p(&s);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, 200);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // A new QImage holds undefined pixels, so the gradient has to cover the whole rectangle before
    // anything else is drawn.
    p.fillRect(s.rect(), g);
    // A stylised coastline and a route.
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    QPainterPath coast;
    coast.moveTo(250, 190);
    // Each curve starts where the previous one ended; the first two points are its control points
    // and the third its end, here (350, 80).
    coast.cubicTo(280, 120, 330, 140, 350, 80);
    coast.cubicTo(365, 40, 390, 30, 410, 10);
    p.drawPath(coast);
    p.setPen(QPen(QColor(255, 220, 80), 3, Qt::DashLine));
    p.drawPolyline(QPolygon({{270, 170}, {300, 130}, {340, 120}, {370, 60}}));
    p.setPen(Qt::white);
    p.setFont(QFont("Sans", 28, QFont::Bold));
    p.drawText(QRect(20, 40, 380, 50), Qt::AlignLeft | Qt::AlignVCenter, "PlennaSystem");
    p.setFont(QFont("Sans", 12));
    p.drawText(QRect(22, 95, 380, 24), Qt::AlignLeft | Qt::AlignVCenter, edition);
    p.end();
    return Save(s, QString("%1/splash%2.png").arg(dir).arg(id));
}

// Later shapes cover earlier ones: the blue plate, then the green area, then the red dot. The dark
// pen set at the start outlines all three.
bool Icon(const QString& dir)
{
    QImage i(32, 32, QImage::Format_ARGB32);
    i.fill(Qt::transparent);
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(60, 140, 210));
    p.drawRoundedRect(1, 1, 30, 30, 5, 5);
    p.setBrush(QColor(90, 170, 90));
    p.drawPolygon(QPolygon({{8, 26}, {12, 14}, {20, 8}, {26, 12}, {22, 22}, {14, 28}}));
    p.setBrush(kRed);
    p.drawEllipse(17, 13, 6, 6);
    p.end();
    return Save(i, QString("%1/icon128.png").arg(dir));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_shell_pictures <output folder>\n");
        return 2;
    }
    // The argument arrives in the system's local encoding, so it is converted that way to keep
    // folder names with non-ASCII letters intact.
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    bool ok = true;
    // Once one step has failed, the short circuit skips all drawing that follows; files already
    // written stay in the folder.
    for (int bar : {128, 228, 231, 276})
        ok = ok && ToolBar(dir, bar);
    ok = ok && Cursors(dir);
    ok = ok && Splash(dir, 146, "Standard Edition", QColor(20, 60, 130), QColor(60, 140, 200));
    ok = ok && Splash(dir, 382, "HALVERIN Edition", QColor(20, 90, 50), QColor(90, 170, 100));
    ok = ok && Splash(dir, 320, "VELMO Edition", QColor(110, 40, 20), QColor(210, 120, 50));
    ok = ok && Icon(dir);
    return ok ? 0 : 1;
}
