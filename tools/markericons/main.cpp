// Draws the icons of moving objects and map markers as 32 x 32 PNG pictures
// with a transparent background, centred on the marked point (16, 16):
//   make_marker_icons <output folder>     (QT_QPA_PLATFORM=offscreen)
// writes 287 (small grey ball), 298 (small orange ball), 297 (red triangle),
// 319 ... 326 (large discs in the eight status colours), 327 ... 334 (small
// discs) and 425 (red exclamation mark). Edges are hard: an icon's mask is
// all or nothing.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

// The colours of status 0 to 7.
constexpr QRgb kStatus[8] = {qRgb(255, 255, 255), qRgb(255, 0, 255), qRgb(0, 0, 255),   qRgb(0, 255, 0),
                             qRgb(255, 255, 0),   qRgb(255, 128, 0), qRgb(255, 0, 0), qRgb(192, 192, 192)};

QImage Blank()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QImage Ball(QColor light, QColor dark)
{
    QImage image = Blank();
    QPainter p(&image);
    QRadialGradient shade(QPointF(14, 14), 8, QPointF(13, 13));
    shade.setColorAt(0, light);
    shade.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(160), 1));
    p.setBrush(shade);
    p.drawEllipse(QRect(10, 10, 12, 12));
    return image;
}

QImage Disc(QColor fill, int diameter)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(fill);
    const int at = 16 - diameter / 2;
    p.drawEllipse(QRect(at, at, diameter, diameter));
    p.setPen(Qt::NoPen);
    p.setBrush(fill.lighter(150));
    p.drawEllipse(QRect(at + diameter / 4, at + diameter / 4, diameter / 4, diameter / 4));
    return image;
}

QImage Triangle()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QPen(QColor(96, 0, 0), 2));
    p.setBrush(QColor(230, 0, 0));
    // Points down at the marked place.
    p.drawPolygon(QPolygon({QPoint(3, 4), QPoint(28, 4), QPoint(16, 26)}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 150, 150));
    p.drawPolygon(QPolygon({QPoint(9, 7), QPoint(17, 7), QPoint(12, 14)}));
    return image;
}

QImage Exclamation()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(220, 0, 0));
    p.drawRect(QRect(12, 2, 8, 19));
    p.drawEllipse(QRect(11, 22, 9, 9));
    return image;
}

bool Save(const QDir& out, int id, const QImage& image)
{
    const QString name = out.filePath(QString::number(id) + QStringLiteral(".png"));
    if (image.save(name, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_marker_icons <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    bool ok = Save(out, 287, Ball(QColor(230, 230, 230), QColor(110, 110, 110))) &&
              Save(out, 298, Ball(QColor(255, 220, 150), QColor(230, 110, 0))) && Save(out, 297, Triangle()) &&
              Save(out, 425, Exclamation());
    for (int status = 0; ok && status < 8; ++status)
        ok = Save(out, 319 + status, Disc(QColor(kStatus[status]), 20)) &&
             Save(out, 327 + status, Disc(QColor(kStatus[status]), 12));
    return ok ? 0 : 1;
}
