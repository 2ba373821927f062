/*
 * Draws the program icon in code at three sizes instead of loading an image. Each size is painted
 * afresh by Sheet, so lines and shapes scale without resampling.
 */
#include "installer/ui/installericon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Sheet(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so the margin around the sheet must be cleared.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are given on a 32-unit grid. At size 16, u is 0.5 and the 28 by 24 sheet becomes
    // 14 by 12 pixels.
    const qreal u = size / 32.0;
    // The sheet: sea blue, with a green island.
    p.setPen(QPen(Qt::black, 1.2 * u));
    p.setBrush(QColor(0x9C, 0xC8, 0xF0));
    p.drawRect(QRectF(2 * u, 4 * u, 28 * u, 24 * u));
    p.setPen(QPen(QColor(0x30, 0x70, 0x30), 1 * u));
    p.setBrush(QColor(0x80, 0xC0, 0x60));
    QPolygonF land;
    for (const QPointF& q : {QPointF(6, 24), QPointF(9, 12), QPointF(15, 8), QPointF(24, 9), QPointF(27, 16),
                             QPointF(21, 25), QPointF(13, 22)})
        land << q * u;
    p.drawPolygon(land);
    // The range to install, dashed red.
    QPen range(QColor(0xD0, 0x10, 0x10), 2 * u);
    range.setStyle(Qt::DashLine);
    p.setPen(range);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(12 * u, 11 * u, 10 * u, 9 * u));
    return pixmap;
}

}  // namespace

QIcon InstallerIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addPixmap(Sheet(size));
    return icon;
}
