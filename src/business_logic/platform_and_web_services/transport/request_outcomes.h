#pragma once
// What the servers' requests tell of the network: each one either got an HTTP answer, whatever
// its status, or none (a broken or refused connection, a time-out). Where the platform cannot
// tell whether the device is online, the connectivity is judged from them.
//
// The transport is the process's (one companion carries the requests of every device), and so
// are its outcomes.

#include "foundation/observable.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kelvaro {

struct RequestOutcome {
    // Scheme, host and port of the request: "https://pro.company.test:443". Never its path or query.
    QUrl origin;
    bool answered = false;
};

class RequestOutcomes {
public:
    using Listener = std::function<void(const RequestOutcome&)>;

    static RequestOutcomes& instance();

    // The listener hears every outcome from now on, until the subscription ends.
    Subscription listen(Listener listener);
    void notify(const RequestOutcome& outcome);

    // "scheme://host:port" of the address.
    static QUrl originOf(const QUrl& url);

private:
    RequestOutcomes() = default;

    std::shared_ptr<detail::ListenerList> _listeners = std::make_shared<detail::ListenerList>();
    const RequestOutcome* _current = nullptr;
};

}  // namespace kelvaro
