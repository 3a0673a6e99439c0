/*
 * Runs the one-time code through three steps: 0 with no code, 1 with the code asked for, 2 with
 * the one fetched after it. onGenerate() starts the first countdown, each tick lowers _left, and
 * _onCountdownEnd() moves to the next step. Listeners hear changed() after each of these and read
 * the state back.
 */
#include "gui/pages/account_tile/totp_card_view_model.h"

#include "business_logic/stories/otp/totp_stories.h"

#include <algorithm>

namespace kelvaro {

QString groupedTotpCode(const QString& code) {
    QString grouped;
    for (int i = 0; i < code.size(); ++i) {
        grouped += code[i];
        // "123456" becomes "123 456 ", with the closing space, and "12345678" becomes "123 456
        // 78".
        if (i % 3 == 2) grouped += QLatin1Char(' ');
    }
    return grouped;
}

TotpCardViewModel::TotpCardViewModel(TotpUrlDescriptor descriptor, TotpCodes codes, TimerFactory& timers,
                                     QObject* parent)
    : QObject(parent),
      _descriptor(std::move(descriptor)),
      _codes(std::move(codes)),
      _timers(timers),
      _period(int(TotpStories::periodOf(_descriptor))) {}

int TotpCardViewModel::countdownSeconds() const {
    // The whole seconds left, plus one: the last second shows 1, a fresh 30-second period 31.
    if (_left.count() <= 0) return 0;
    return int(_left.count() / 1000) + 1;
}

double TotpCardViewModel::countdownFraction() const {
    // Measured against the whole period even in step 1: 12 of 30 seconds left gives 0.4, so the
    // ring starts partly drained.
    return std::clamp(double(_left.count()) / (_period * 1000.0), 0.0, 1.0);
}

void TotpCardViewModel::onGenerate() {
    // A press while a code is on show must not restart the countdown.
    if (_step != 0 || !_codes.generateTotp || !_codes.remainingTotpSeconds) return;
    _secondsLeftAtStart = _codes.remainingTotpSeconds(_descriptor);
    _code = _codes.generateTotp(_descriptor);
    _step = 1;
    // The first countdown ends with the current window.
    _startCountdown(std::chrono::seconds(std::clamp(_secondsLeftAtStart, 0, _period)));
    emit changed();
}

void TotpCardViewModel::_startCountdown(std::chrono::milliseconds length) {
    _left = length;
    _ticker = _timers.periodic(kTick, [this] { _onTick(); });
}

void TotpCardViewModel::_onTick() {
    _left -= kTick;
    // A countdown that starts at 0 also ends here, on its first tick.
    if (_left.count() <= 0) {
        _onCountdownEnd();
        return;
    }
    emit changed();
}

void TotpCardViewModel::_onCountdownEnd() {
    if (_step == 1) {
        _code = _codes.generateTotp(_descriptor);
        _step = 2;
        _startCountdown(std::chrono::seconds(_period));
    } else {
        _code.clear();
        _step = 0;
        _left = std::chrono::milliseconds(0);
        // Dropping the handle ends the ticking; step 0 needs no timer until the next onGenerate().
        _ticker.reset();
    }
    emit changed();
}

}  // namespace kelvaro
