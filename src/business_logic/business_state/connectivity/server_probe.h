#pragma once
// Finds out when a server that gave no answer answers again: a light request to it after 30 s,
// then at doubling intervals up to 8 min, until one is answered. The probes stop with the
// object.

#include "foundation/clock.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kelvaro {

class ServerProbe {
public:
    // True when the server at the origin answered, whatever the status; a probe that fails
    // counts as no answer.
    using Probe = std::function<QCoro::Task<bool>(QUrl origin)>;

    static constexpr std::chrono::seconds kFirstDelay{30};
    static constexpr std::chrono::minutes kLongestDelay{8};

    // onAnswered runs once, when a probe is answered; it may destroy the probe.
    ServerProbe(std::shared_ptr<TimerFactory> timers, Probe probe, QUrl origin, std::function<void()> onAnswered);
    ~ServerProbe();
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    const QUrl& origin() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro
