#pragma once
// Performs the companion's proxied HTTP requests on QNetworkAccessManager: one request per
// call, redirects never followed, TLS fully checked, the system proxy, no cookies, and a time
// limit on the time without progress (the request's bytes leaving, the answer's arriving). Any
// complete HTTP answer is a success, whatever its status, and carries no "error"; no answer, a
// time-out or a body cut short is a failure.

#include "foundation/clock.h"
#include "kelvaro_core_platform_interface/native_request.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <qcoro/qcorotask.h>

#include <memory>

namespace kelvaro {

// The failure text of a request that got no HTTP answer: "Failed host lookup: '<host>'" for a
// name that does not resolve, else Qt's text without any address's user-info or query.
QString transportFailureText(QNetworkReply::NetworkError error, const QUrl& url, const QString& qtText);

class DesktopHttpClient {
public:
    explicit DesktopHttpClient(std::shared_ptr<TimerFactory> timers = sharedQtTimerFactory());
    ~DesktopHttpClient();
    DesktopHttpClient(const DesktopHttpClient&) = delete;
    DesktopHttpClient& operator=(const DesktopHttpClient&) = delete;

    // The answer map of "makeProxiedNativeRequest".
    QCoro::Task<ChannelMap> perform(NativeRequest request);

private:
    std::shared_ptr<TimerFactory> _timers;
    QNetworkAccessManager& _manager();

    std::unique_ptr<QNetworkAccessManager> _network;
};

}  // namespace kelvaro
