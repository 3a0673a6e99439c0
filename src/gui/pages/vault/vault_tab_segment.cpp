/*
 * Paints one segment of the tab row and turns presses and Enter into callbacks. Whether it is
 * selected is not stored here but compared each time with a shared observable, whose changes
 * trigger a repaint and a new focus policy. The segment never writes to that observable; the
 * callbacks have to do so.
 */
#include "gui/pages/vault/vault_tab_segment.h"

#include "foundation/qt_observer.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace kelvaro {

// The observable is kept by reference and must outlive the segment. The badge is fixed at
// construction, so a different badge needs a new segment.
VaultTabSegment::VaultTabSegment(VaultTab tab, Observable<VaultTab>& selected, bool badge,
                                 std::function<void()> onPointerChoice, std::function<void()> onKeyboardChoice,
                                 QWidget* parent)
    : QWidget(parent),
      _tab(tab),
      _selected(selected),
      _badge(badge),
      _onPointerChoice(std::move(onPointerChoice)),
      _onKeyboardChoice(std::move(onKeyboardChoice)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    bindToolTip(this, [tab] { return vaultTabTitle(tab); });
    observe(this, _selected, [this] { _render(); });
    // Sets the focus policy for the starting selection, before any change is notified.
    _render();
}

QSize VaultTabSegment::sizeHint() const {
    return {64, 44};
}

void VaultTabSegment::_render() {
    setFocusPolicy(_selected.value() == _tab ? Qt::NoFocus : Qt::StrongFocus);
    update();
}

void VaultTabSegment::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = _selected.value() == _tab;
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(Qt::NoPen);
    if (selected)
        painter.setBrush(KelvaroColors::primary);
    else if (hasFocus())
        painter.setBrush(QColor(0xD6, 0xE6, 0xF7));
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 8, 8);
    const int size = 22;
    // At the hinted 64 by 44 the box is 56 by 36 around (32, 22), so the icon starts at (21, 11)
    // and the badge dot is centred on (45, 13).
    const QPointF origin(box.center().x() - size / 2.0, box.center().y() - size / 2.0);
    painter.drawPixmap(origin, iconPixmap(vaultTabIcon(_tab), selected ? Qt::white : KelvaroColors::primary, size,
                                          devicePixelRatioF()));
    if (_badge) {
        painter.setBrush(KelvaroColors::amber);
        painter.drawEllipse(QPointF(origin.x() + size + 2, origin.y() + 2), 4, 4);
    }
}

void VaultTabSegment::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the segment cancels the press. Unlike Enter, a click on the tab already
    // selected still calls back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onPointerChoice)
        _onPointerChoice();
}

void VaultTabSegment::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && _selected.value() != _tab) {
        // The next control takes the focus: this segment no longer accepts it once selected.
        focusNextChild();
        if (_onKeyboardChoice) _onKeyboardChoice();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VaultTabSegment::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The fill depends on hasFocus, so both focus handlers ask for a repaint.
    update();
}

void VaultTabSegment::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace kelvaro
