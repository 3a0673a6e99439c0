#pragma once
// The one-time-code card's course: no code until asked, then the current code until its window
// closes, the next code for a whole period, and nothing again. Codes come from the one-time-code
// stories, reached through TotpCodes.

#include "business_logic/external_models/totp/totp_url_descriptor.h"
#include "foundation/clock.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace kelvaro {

struct TotpCodes {
    // The current code of the descriptor.
    std::function<QString(const TotpUrlDescriptor&)> generateTotp;
    // Whole seconds left before the descriptor's current code changes, by its period.
    std::function<int(const TotpUrlDescriptor&)> remainingTotpSeconds;
};

// The code grouped by three from the start, a space after each whole group.
QString groupedTotpCode(const QString& code);

class TotpCardViewModel final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTick{250};

    TotpCardViewModel(TotpUrlDescriptor descriptor, TotpCodes codes, TimerFactory& timers, QObject* parent = nullptr);

    // Empty while no code is shown.
    const QString& code() const { return _code; }
    int step() const { return _step; }
    // The countdown's figure: the whole seconds left plus one; 0 while no countdown runs.
    int countdownSeconds() const;
    // The share of the period still to run, 1 to 0.
    double countdownFraction() const;
    int period() const { return _period; }

    void onGenerate();

signals:
    void changed();

private:
    void _startCountdown(std::chrono::milliseconds length);
    void _onTick();
    void _onCountdownEnd();

    TotpUrlDescriptor _descriptor;
    TotpCodes _codes;
    TimerFactory& _timers;
    int _period;
    QString _code;
    int _step = 0;
    int _secondsLeftAtStart = 0;
    std::chrono::milliseconds _left{0};
    std::unique_ptr<TimerHandle> _ticker;
};

}  // namespace kelvaro
