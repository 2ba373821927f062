// Draws the icons of the GPS driver as 32 x 32 PNGs with a transparent
// background: the program (128) and its notification-area icon (131), a
// dish with its signal; the status lamps invalid data (142), fix (143),
// waiting (144) and lost (145).
//   make_driver_icons <output folder>     (QT_QPA_PLATFORM=offscreen)
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// Paints six fixed pictures in memory and saves each one as a PNG named after its number. Both
// drawing helpers begin with the same clear canvas and return a finished image. The main program
// fills its whole table before the first save, so a failed save can leave some files written but
// never a half-drawn picture. The application object has to exist before the lamps are drawn,
// because their marks are text and Qt needs it for fonts.
QImage Blank()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage Dish(QColor body, QColor signal)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(body);
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. The chord
    // runs from 45 to 225 degrees, so the upper left half is filled and the mast below starts at
    // the middle of its flat side.
    p.drawChord(QRectF(4, 8, 20, 20), 45 * 16, 180 * 16);
    p.drawLine(QPointF(14, 18), QPointF(14, 29));
    p.drawLine(QPointF(8, 29), QPointF(20, 29));
    p.setPen(QPen(signal, 2));
    p.setBrush(Qt::NoBrush);
    // Both arcs are quarter circles around (22, 8), with radii 6 and 10. The top of the larger one
    // lies at y = -2, so the picture's edge cuts it off.
    p.drawArc(QRectF(16, 2, 12, 12), 0, 90 * 16);
    p.drawArc(QRectF(12, -2, 20, 20), 0, 90 * 16);
    return image;
}

QImage Lamp(QColor fill, const char* markUtf8)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QString::fromUtf8(markUtf8));
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_driver_icons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath("."))
        return 1;
    const struct {
        int id;
        QImage image;
    } icons[] = {
        {128, Dish(QColor(0xC0, 0xC0, 0xC0), QColor(0x00, 0x60, 0xFF))},
        {131, Dish(QColor(0xFF, 0xE0, 0x60), QColor(0x00, 0x60, 0xFF))},
        {142, Lamp(QColor(0xC0, 0x20, 0x20), "×")},
        {143, Lamp(QColor(0x10, 0xA0, 0x30), "○")},
        {144, Lamp(QColor(0x80, 0x80, 0x80), "…")},
        {145, Lamp(QColor(0xE0, 0xA0, 0x00), "?")},
    };
    for (const auto& icon : icons)
        if (!icon.image.save(out.filePath(QString("%1.png").arg(icon.id)), "PNG"))
            return 1;
    return 0;
}
