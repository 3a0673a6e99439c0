#pragma once
// Whether the device is online, judged from the servers' requests where the platform cannot
// tell (no network-information service, or one that does not know). A request that gets no
// answer (a broken or refused connection, a time-out) means offline; an answer of any status
// means online. While offline, a light request to the server that did not answer is tried
// after 30 s, then at doubling intervals up to 8 min, until one is answered.

#include "business_logic/business_state/connectivity/kelvaro_connectivity.h"
#include "business_logic/business_state/connectivity/server_probe.h"
#include "foundation/clock.h"

#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace kelvaro {

class RequestConnectivitySource final : public ConnectivitySource {
public:
    // True when the server at the origin answered, whatever the status.
    using Probe = ServerProbe::Probe;

    static constexpr std::chrono::seconds kFirstProbeDelay = ServerProbe::kFirstDelay;
    static constexpr std::chrono::minutes kLongestProbeDelay = ServerProbe::kLongestDelay;

    struct Options {
        std::shared_ptr<TimerFactory> timers;  // required
        // A HEAD request of the origin's root through the program's transport.
        Probe probe = headOfOrigin;
    };

    // std::invalid_argument without timers.
    explicit RequestConnectivitySource(Options options);
    ~RequestConnectivitySource() override;

    // Sends "online" at once (nothing tells otherwise yet), then each change.
    void start(Listener listener) override;

    static QCoro::Task<bool> headOfOrigin(QUrl origin);

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace kelvaro
