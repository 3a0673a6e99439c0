/*
 * Paints a spinner that turns only while it is shown: showEvent starts the animation, each of its
 * steps stores _angle and asks for a repaint, and paintEvent draws from _angle.
 */
#include "gui/controls/loader.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kelvaro {

Loader::Loader(QColor color, QWidget* parent) : QWidget(parent), _color(color), _turn(new QVariantAnimation(this)) {
    setFixedHeight(64);
    setMinimumWidth(64);
    _turn->setStartValue(0.0);
    _turn->setEndValue(360.0);
    _turn->setDuration(1200);
    // A count of -1 repeats until stop() is called.
    _turn->setLoopCount(-1);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _angle = value.toReal();
        update();
    });
}

void Loader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal ring = 50, line = 7;
    // The pen straddles its path, so the box is inset by half the line: at 64 px it starts at 10.5
    // and is 43 wide, and the stroke covers 7 to 57.
    const QRectF box((width() - ring) / 2 + line / 2, (height() - ring) / 2 + line / 2, ring - line, ring - line);
    painter.setPen(QPen(_color, line, Qt::SolidLine, Qt::RoundCap));
    // Two opposite arcs; Qt counts angles in 1/16 degree, anticlockwise.
    const int start = static_cast<int>(-_angle * 16);
    painter.drawArc(box, start, 100 * 16);
    painter.drawArc(box, start + 180 * 16, 100 * 16);
}

void Loader::showEvent(QShowEvent*) { _turn->start(); }

void Loader::hideEvent(QHideEvent*) {
    _turn->stop();
    _angle = 0;
}

}  // namespace kelvaro
