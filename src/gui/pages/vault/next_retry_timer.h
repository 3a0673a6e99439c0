#pragma once
// The countdown the master-password prompt shows while tries are blocked: "Too many attempts,
// retry in 2'5"", redrawn every second, gone once the date has passed (then the end callback
// runs, after the frame).

#include "foundation/clock.h"

#include <QLabel>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

// The <time> part for what remains: minutes and "'" (left out at 0 minutes), then seconds and
// '"', without leading zeros; none once the time is negative.
std::optional<QString> nextRetryTime(std::chrono::microseconds remaining);

class NextRetryTimer final : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRefreshPeriod{1};

    // `text` words the time left ("Too many attempts, retry in " and the time when none).
    NextRetryTimer(DateTime nextTry, std::function<void()> onEnd, std::shared_ptr<const Clock> clock,
                   TimerFactory& timers, QWidget* parent = nullptr, std::function<QString(const QString&)> text = {});

private:
    void _redraw();

    DateTime _nextTry;
    std::function<void()> _onEnd;
    std::function<QString(const QString&)> _text;
    std::shared_ptr<const Clock> _clock;
    std::unique_ptr<TimerHandle> _refresh;
    bool _ended = false;
};

}  // namespace kelvaro
