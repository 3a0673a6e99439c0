#pragma once
// The spinner: two arcs of a 50 px ring (7 px line) turning once every 1200 ms, in a box
// 64 px high.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace kelvaro {

class Loader final : public QWidget {
    Q_OBJECT
public:
    explicit Loader(QColor color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {64, 64}; }
    // The turn of the rings in degrees (0 while stopped).
    qreal angle() const { return _angle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    qreal _angle = 0;
    QVariantAnimation* _turn;
};

}  // namespace kelvaro
