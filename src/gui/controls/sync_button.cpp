/*
 * Paints a cloud with a state badge and asks for a synchronisation when pressed. Changes of state,
 * connectivity or language run _render, which starts or stops the turning, sets the enabled state
 * and tooltip, and requests a repaint. paintEvent then reads the two observables afresh and takes
 * only the badge's angle from the button's own state.
 */
#include "gui/controls/sync_button.h"

#include "foundation/qt_observer.h"
#include "gui/controls/icons.h"
#include "gui/l10n/retranslate.h"
#include "gui/theme/kelvaro_theme_data.h"

#include <QPainter>
#include <QVariantAnimation>

namespace kelvaro {

// Both observables are held by reference and read on every paint and press, so they must outlive
// the button.
SyncButton::SyncButton(std::function<void()> onForceSync, Observable<SyncState>& state, Observable<bool>& online,
                       QWidget* parent)
    : QToolButton(parent), _onForceSync(std::move(onForceSync)), _state(state), _online(online),
      _turn(new QVariantAnimation(this)) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    // One full turn per second, anticlockwise.
    _turn->setStartValue(0.0);
    _turn->setEndValue(-360.0);
    _turn->setDuration(1000);
    // Loops without end, so it is up to _render to stop it.
    _turn->setLoopCount(-1);
    connect(_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        _angle = v.toReal();
        update();
    });
    connect(this, &QToolButton::clicked, this, [this] {
        // The conditions are tested again at the press, against the current values rather than
        // those of the last _render. An empty callback is ignored.
        if (_online.value() && _state.value() != SyncState::syncing && _onForceSync) _onForceSync();
    });
    observe(this, _state, [this] { _render(); });
    observe(this, _online, [this] { _render(); });
    retranslate(this, [this] { _render(); });
}

bool SyncButton::isTurning() const { return _turn->state() == QAbstractAnimation::Running; }

void SyncButton::_render() {
    const bool online = _online.value();
    const SyncState state = _state.value();
    // Being offline overrides the state: a state left at syncing neither turns the badge nor shows
    // the syncing tooltip.
    const bool syncing = online && state == SyncState::syncing;
    if (syncing && !isTurning()) _turn->start();
    if (!syncing && isTurning()) {
        _turn->stop();
        // Stopping leaves the last angle in place, so a check shown after a stop at -137 degrees
        // would be drawn tilted.
        _angle = 0;
    }
    setEnabled(online && state != SyncState::syncing);
    if (!online) setToolTip(qtTrId("sync_button_offline"));
    else if (state == SyncState::syncing) setToolTip(qtTrId("sync_button_syncing"));
    else if (state == SyncState::success) setToolTip(qtTrId("sync_button_success"));
    else if (state == SyncState::notSaved) setToolTip(qtTrId("sync_button_not_saved"));
    else setToolTip(qtTrId("sync_button_failure"));
    // Needed even when nothing turns, since the badge and cloud change with the state and the
    // animation repaints only while it runs.
    update();
}

void SyncButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF cloud(6, 6, 28, 28);
    if (!_online.value()) {
        painter.drawPixmap(cloud.toRect(), iconPixmap(IconName::cloudOff, KelvaroColors::primary, 28, 2));
        return;
    }
    painter.drawPixmap(cloud.toRect(), iconPixmap(IconName::cloud, KelvaroColors::primary, 28, 2));
    QColor badge;
    IconName sign;
    switch (_state.value()) {
    case SyncState::syncing: badge = KelvaroColors::amber, sign = IconName::sync; break;
    case SyncState::success: badge = KelvaroColors::secondary, sign = IconName::check; break;
    case SyncState::failure: badge = KelvaroColors::error, sign = IconName::syncProblem; break;
    case SyncState::notSaved: badge = KelvaroColors::error, sign = IconName::warning; break;
    }
    // Covers 22 to 38 in the 40-pixel button, overlapping the cloud's lower right corner; the
    // white outline sets the two apart.
    const QRectF circle(22, 22, 16, 16);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(badge);
    painter.drawEllipse(circle);
    painter.save();
    // Moving the origin to the circle's centre, (30, 30), makes the sign turn about its own
    // middle; it is then drawn from -6 to 6 on both axes. Only the sign rotates, as the circle is
    // already painted.
    painter.translate(circle.center());
    painter.rotate(_angle);
    painter.drawPixmap(QRectF(-6, -6, 12, 12), iconPixmap(sign, Qt::white, 12, 2), QRectF(0, 0, 24, 24));
    painter.restore();
}

}  // namespace kelvaro
