/*
 * Shows the time left until the next try and reports once when it is over. A periodic timer and
 * language changes both lead to _redraw, which computes the time afresh from the clock, so late
 * ticks add no drift.
 */
#include "gui/pages/vault/next_retry_timer.h"

#include "gui/l10n/retranslate.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

namespace kelvaro {

std::optional<QString> nextRetryTime(std::chrono::microseconds remaining) {
    if (remaining.count() < 0) return std::nullopt;
    // Both casts drop fractions: 125.9 seconds give 2 minutes and 125 - 120 = 5 seconds, so 2'5".
    // Exactly zero still gives 0".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(remaining).count();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count() - minutes * 60;
    QString time;
    if (minutes != 0) time += QString::number(minutes) + QLatin1Char('\'');
    time += QString::number(seconds) + QLatin1Char('"');
    return time;
}

NextRetryTimer::NextRetryTimer(DateTime nextTry, std::function<void()> onEnd, std::shared_ptr<const Clock> clock,
                               TimerFactory& timers, QWidget* parent, std::function<QString(const QString&)> text)
    : QLabel(parent), _nextTry(nextTry), _onEnd(std::move(onEnd)), _text(std::move(text)), _clock(std::move(clock)) {
    setStyleSheet(QStringLiteral("color: #B00020; font-size: 12px;"));
    _refresh = timers.periodic(kRefreshPeriod, [this] { _redraw(); });
    retranslate(this, [this] { _redraw(); });
}

void NextRetryTimer::_redraw() {
    const auto remaining = std::chrono::microseconds(_nextTry.microsSince(_clock->now()));
    const auto time = nextRetryTime(remaining);
    if (time) {
        setText(_text ? _text(*time) : qtTrId("master_password_too_many_attempts").arg(*time));
        return;
    }
    setText(QString());
    // A language change can redraw after the end; the flag keeps the callback from being queued
    // twice.
    if (_ended) return;
    _ended = true;
    _refresh.reset();
    QPointer<NextRetryTimer> self(this);
    // Queued because the callback may delete this label, which is still inside _redraw.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self] {
            if (self && self->_onEnd) self->_onEnd();
        },
        Qt::QueuedConnection);
}

}  // namespace kelvaro
