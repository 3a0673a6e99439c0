#include "gui/shell/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvaro {

namespace {

// A dark-blue rounded square with a teal keyhole: the program's colours.
QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2C, 0x53, 0x84));
    const qreal radius = size * 0.22;
    painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
    painter.setBrush(QColor(0x00, 0xAB, 0xA9));
    const qreal centre = size / 2.0;
    painter.drawEllipse(QPointF(centre, size * 0.40), size * 0.15, size * 0.15);
    QPainterPath stem;
    stem.moveTo(centre - size * 0.07, size * 0.45);
    stem.lineTo(centre + size * 0.07, size * 0.45);
    stem.lineTo(centre + size * 0.11, size * 0.76);
    stem.lineTo(centre - size * 0.11, size * 0.76);
    stem.closeSubpath();
    painter.drawPath(stem);
    return pixmap;
}

}  // namespace

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace kelvaro
