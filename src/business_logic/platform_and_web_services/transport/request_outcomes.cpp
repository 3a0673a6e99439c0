/*
 * Passes each request outcome to the current listeners through one process-wide object. The
 * listener list carries no arguments, so the outcome travels beside it in a pointer that is set
 * only while a notification runs.
 */
#include "business_logic/platform_and_web_services/transport/request_outcomes.h"

#include <utility>

namespace kelvaro {

RequestOutcomes& RequestOutcomes::instance() {
    static RequestOutcomes outcomes;
    return outcomes;
}

Subscription RequestOutcomes::listen(Listener listener) {
    const auto id = _listeners->add([this, listener = std::move(listener)] {
        if (_current && listener) listener(*_current);
    });
    return Subscription(_listeners, id);
}

// The reference needs to live only for this call. A nested call sets its own outcome, then puts
// the outer one back for the listeners still to be called.
void RequestOutcomes::notify(const RequestOutcome& outcome) {
    // A listener may start a request whose outcome comes before this notification ends.
    const RequestOutcome* previous = std::exchange(_current, &outcome);
    const auto listeners = _listeners;
    listeners->notify("RequestOutcomes.notify");
    _current = previous;
}

QUrl RequestOutcomes::originOf(const QUrl& url) {
    QUrl origin;
    origin.setScheme(url.scheme());
    origin.setHost(url.host(QUrl::FullyEncoded), QUrl::StrictMode);
    const int defaultPort = url.scheme() == QLatin1String("https")  ? 443
                            : url.scheme() == QLatin1String("http") ? 80
                                                                    : -1;
    origin.setPort(url.port(defaultPort));
    return origin;
}

}  // namespace kelvaro
