#include "gui/shell/app_icon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <iterator>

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

constexpr int kSides[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kLargestSide = kSides[std::size(kSides) - 1];

// The side drawn for a request: the smallest that covers it, or the largest; a larger one is
// scaled down to the request, as an icon of those seven pixmaps would be.
int drawnSideFor(int side) {
    for (int drawn : kSides)
        if (drawn >= side) return drawn;
    return kLargestSide;
}

// Draws each of the icon's sizes the first time it is asked for: the start does not paint
// seven sizes that the window, the tray or the desktop may never show.
class AppIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty()) return {};
        const int side = drawnSideFor(actual.width());
        QPixmap& drawn = _drawn[side];
        if (drawn.isNull()) drawn = drawIcon(side);
        QPixmap shown =
            side == actual.width() ? drawn : drawn.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal || !QApplication::style()) return shown;
        // A disabled, active or selected icon looks as the style makes such icons look.
        QStyleOption option;
        option.palette = QGuiApplication::palette();
        const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, shown, &option);
        return generated.isNull() ? shown : generated;
    }

    // Square, never larger than the request nor than the largest size drawn.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), kLargestSide});
        return side > 0 ? QSize(side, side) : QSize();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kSides) sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("KelvaroAppIcon"); }

private:
    QHash<int, QPixmap> _drawn;
};

}  // namespace

QIcon appIcon() {
    return QIcon(new AppIconEngine());
}

}  // namespace kelvaro
