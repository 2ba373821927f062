#include "gpsdriver/ui/drivericons.h"

#include <QPainter>
#include <QPixmap>

namespace {

// A satellite dish over a ground line in the given colours, 32 x 32.
QPixmap Dish(QColor body, QColor signal)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(body);
    p.drawChord(QRectF(4, 8, 20, 20), 45 * 16, 180 * 16);
    p.drawLine(QPointF(14, 18), QPointF(14, 29));
    p.drawLine(QPointF(8, 29), QPointF(20, 29));
    p.setPen(QPen(signal, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(16, 2, 12, 12), 0, 90 * 16);
    p.drawArc(QRectF(12, -2, 20, 20), 0, 90 * 16);
    return pm;
}

// A status lamp: a filled circle with a mark.
QPixmap Lamp(QColor fill, const QString& mark)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, mark);
    return pm;
}

}  // namespace

QIcon DriverIcon(int id)
{
    switch (id) {
    case kIconApp: return QIcon(Dish(QColor(0xC0, 0xC0, 0xC0), QColor(0x00, 0x60, 0xFF)));
    case kIconTray: return QIcon(Dish(QColor(0xFF, 0xE0, 0x60), QColor(0x00, 0x60, 0xFF)));
    case kIconInvalid: return QIcon(Lamp(QColor(0xC0, 0x20, 0x20), QStringLiteral("×")));
    case kIconFix: return QIcon(Lamp(QColor(0x10, 0xA0, 0x30), QStringLiteral("○")));
    case kIconWaiting: return QIcon(Lamp(QColor(0x80, 0x80, 0x80), QStringLiteral("…")));
    case kIconLost: return QIcon(Lamp(QColor(0xE0, 0xA0, 0x00), QStringLiteral("?")));
    default: return {};
    }
}
