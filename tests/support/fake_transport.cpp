/*
 * Plays the native side of the platform's request channel, answering from fake servers and from
 * faults a test sets up. makeProxiedNativeRequest() and channelHandler() lead to the same
 * coroutine, which records the request, takes the faults that match it, waits out any delay and
 * then fails, gives a canned answer or asks the router's server. Faults, exchanges and the pending
 * count live in a State shared with the running requests, so these can outlast the transport.
 * install() makes a channel with this handler the current platform until the Installation is
 * destroyed.
 */
#include "support/fake_transport.h"

#include "foundation/async.h"
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "kelvaro_core_platform_interface/native_request.h"

#include <algorithm>

namespace kelvaro::testing {

// --- the transport ---

namespace {

// Delays add to whatever else happens to a request. Of the other kinds, a request takes one at
// most.
enum class FaultKind { delay, status, html, drop, hostLookup, loseAnswer, hang };

// Filled by position in the setters below, so the order of the fields matters. times is what
// remains, counted down as requests take the fault.
struct Fault {
    RequestTarget target;
    FaultKind kind;
    int times;
    std::chrono::milliseconds delay{0};
    int status = 0;
    QString body;
    int skip = 0;  // matching requests let through before the fault applies
};

// From this size on, an answer's bytes are made away from the UI thread.
constexpr qsizetype kCodedAwayFrom = 256 * 1024;

const QString kHtmlPage = QStringLiteral(
    "<!DOCTYPE html><html><head><title>Bad Gateway</title></head>"
    "<body><h1>Bad Gateway</h1></body></html>");

QUrl urlOf(const NativeRequest& r) {
    QUrl url;
    url.setScheme(r.scheme);
    url.setHost(r.host);
    const int defaultPort = r.scheme == QLatin1String("https") ? 443 : r.scheme == QLatin1String("http") ? 80 : -1;
    // A default port is left out, so https with port 443 and https with port 0 give the same URL.
    if (r.port > 0 && r.port != defaultPort) url.setPort(r.port);
    const auto q = r.path.indexOf(QLatin1Char('?'));
    // Strict mode takes the path as already encoded: "%20" stays an escape, where setPath() by
    // default would read its "%" as a plain character.
    url.setPath(q < 0 ? r.path : r.path.left(q), QUrl::StrictMode);
    if (q >= 0) url.setQuery(r.path.mid(q + 1), QUrl::StrictMode);
    return url;
}

// A failed connection is a normal return value with success false, not an exception.
ChannelMap noAnswer(const QString& error) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

// success means that an answer arrived, whatever its status: a 500 counts as well.
ChannelMap httpAnswer(const FakeResponse& response, QByteArray bytes, const QStringList& headersToFetch) {
    ChannelMap answer{{QStringLiteral("success"), true},
                      {QStringLiteral("responseStatusCode"), response.status},
                      {QStringLiteral("responseContent"), response.body},
                      {QStringLiteral("responseContentAsBytes"), std::move(bytes)}};
    // Headers go back under the spelling the caller asked with, whatever the server's: asking for
    // "content-type" finds "Content-Type". A name the server did not send is left out, and without
    // names there is no responseHeaders entry.
    if (!headersToFetch.isEmpty()) {
        ChannelMap headers;
        for (const auto& name : headersToFetch)
            for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) headers.insert(name, it.value());
        answer.insert(QStringLiteral("responseHeaders"), headers);
    }
    return answer;
}

}  // namespace

RequestTarget RequestTarget::under(QUrl baseUrl, QString endpoint) {
    RequestTarget target(std::move(endpoint));
    target.baseUrl = std::move(baseUrl);
    return target;
}

RequestTarget RequestTarget::ofDevice(QString device, QString endpoint) {
    RequestTarget target(std::move(endpoint));
    target.device = std::move(device);
    return target;
}

// Each part that is set must match, and an empty part matches everything. The device is compared
// exactly.
bool RequestTarget::matches(const QUrl& url, const QString& requestDevice) const {
    if (!device.isEmpty() && device != requestDevice) return false;
    QString path = url.path();
    if (!baseUrl.isEmpty()) {
        const auto below = pathBelow(baseUrl, url);
        if (!below) return false;
        // The "/" is put back so that the test below also finds an endpoint that is the whole
        // remaining path. Only that remainder counts: under base "/api", "/api/login" is matched
        // as "/login".
        path = QLatin1Char('/') + *below;
    }
    // The leading "/" keeps to whole segments: "login" matches "/api/login" but not
    // "/api/relogin".
    return endpoint.isEmpty() || path.endsWith(QLatin1Char('/') + endpoint);
}

// Held by shared pointer by the transport, its channel handlers and each request under way.
struct FakeTransport::State {
    std::shared_ptr<TimerFactory> delayTimers;
    std::shared_ptr<FakeServerRouter> router;
    std::vector<Fault> faults;
    std::vector<Exchange> exchanges;
    int pending = 0;

    // The faults a request takes, each counted down once.
    std::vector<Fault> take(const QUrl& url, const QString& device) {
        std::vector<Fault> taken;
        bool actionTaken = false;
        for (auto& fault : faults) {
            if (fault.times <= 0 || !fault.target.matches(url, device)) continue;
            // Counts matching requests, not time: with skip 2 and times 1, two requests pass and
            // the third takes the fault.
            if (fault.skip > 0) {
                --fault.skip;
                continue;
            }
            // The first such fault in order of registration wins. Later ones are not counted down
            // and wait for another request: a drop followed by a forced 503 on the same target
            // drops one request and answers the next with 503.
            if (fault.kind != FaultKind::delay) {
                if (actionTaken) continue;
                actionTaken = true;
            }
            --fault.times;
            // A copy, so the request keeps its fault after the used-up entry is erased or
            // clearFaults() is called.
            taken.push_back(fault);
        }
        std::erase_if(faults, [](const Fault& f) { return f.times <= 0; });
        return taken;
    }
};

namespace {

// The parameters are taken by value because the coroutine suspends and goes on after the caller's
// own objects may be gone.
QCoro::Task<ChannelValue> handleRequest(std::shared_ptr<FakeTransport::State> state, ChannelValue arguments,
                                        QString device) {
    const NativeRequest request = NativeRequest::fromArguments(arguments);
    const QUrl url = urlOf(request);
    // Text wins when both forms are present; with neither, the body is empty.
    const QString body = request.data ? *request.data : QString::fromUtf8(request.dataBytes.value_or(QByteArray()));
    const std::size_t slot = state->exchanges.size();
    FakeRequest seen;
    seen.method = request.method;
    seen.url = url;
    // Provisional: the whole path without its first "/". Once a server is found, the route's
    // request, with the path below that server's base, replaces it.
    seen.endpoint = url.path().mid(1);
    seen.query = QUrlQuery(url);
    seen.body = body;
    state->exchanges.push_back({seen, std::nullopt, false, device});
    ++state->pending;
    const auto faults = state->take(url, device);

    // Delays are armed when the request is seen, so a test that advances its clock as soon as it
    // sees the request releases it.
    std::vector<QCoro::Task<void>> delays;
    for (const auto& fault : faults)
        if (fault.kind == FaultKind::delay) {
            auto timers = state->delayTimers ? state->delayTimers : sharedQtTimerFactory();
            // The lambda has no captures on purpose: parameters are copied into the coroutine's
            // frame, while captures would die with the temporary lambda at the end of this
            // statement.
            delays.push_back([](std::shared_ptr<TimerFactory> t, std::chrono::milliseconds d) -> QCoro::Task<void> {
                co_await t->sleep(d);
            }(timers, fault.delay));
        }
    // Never within the caller's own turn: a real answer always comes later.
    co_await qtTimerFactory().sleep(std::chrono::milliseconds(0));
    // The delays already run side by side, so awaiting them in turn takes as long as the longest:
    // 100 ms and 300 ms make about 300 ms, not 400.
    for (auto& delay : delays) co_await std::move(delay);
    const bool hung =
        std::any_of(faults.begin(), faults.end(), [](const Fault& f) { return f.kind == FaultKind::hang; });
    if (hung) {
        // Nothing comes back: the request runs out of its own time, as the companion's do.
        auto timers = state->delayTimers ? state->delayTimers : sharedQtTimerFactory();
        // Timed on the same timers as the delays, so a test with its own clock can advance it to
        // the timeout. The request counts as pending until then.
        co_await timers->sleep(std::chrono::seconds(request.timeoutSeconds));
        --state->pending;
        co_return noAnswer(QStringLiteral("The request timed out after %1 seconds").arg(request.timeoutSeconds));
    }
    // Lowered before the server is asked, so a server that throws leaves no request counted as
    // pending.
    --state->pending;

    std::optional<FakeResponse> response;
    bool lose = false;
    for (const auto& fault : faults) {
        switch (fault.kind) {
            case FaultKind::delay:
                break;
            case FaultKind::drop:
                // Returns before the router is asked, so the exchange shows neither a response nor
                // a server reached.
                co_return noAnswer(QStringLiteral("Connection closed"));
            case FaultKind::hostLookup:
                // The desktop companion's words for a name that does not resolve.
                co_return noAnswer(QStringLiteral("Failed host lookup: '%1'").arg(url.host()));
            case FaultKind::status:
                // With a canned answer the server is not asked, yet the answer is recorded in the
                // exchange like a real one.
                response = FakeResponse{fault.status, fault.body, {}};
                break;
            case FaultKind::html:
                response = FakeResponse{fault.status, kHtmlPage, {{"Content-Type", "text/html"}}};
                break;
            case FaultKind::loseAnswer:
                // Only noted here, because the server must still act on the request before its
                // answer is lost.
                lose = true;
                break;
            case FaultKind::hang:
                break;
        }
    }
    if (!response) {
        auto route = state->router->resolve(request.method, url, body);
        if (!route) co_return noAnswer(QStringLiteral("Host ") + url.host() + QStringLiteral(" not found"));
        state->exchanges[slot].request = route->request;
        // Set before handle() runs, so the exchange shows the server as reached even if it throws;
        // the exception then goes to whoever awaits the request.
        state->exchanges[slot].reachedServer = true;
        response = route->server->handle(route->request);
    }
    // Comes before the response is recorded, so a lost answer shows as a server reached with no
    // response.
    if (lose || response->dropAnswer) co_return noAnswer(QStringLiteral("Connection reset by peer"));
    state->exchanges[slot].response = response;
    // As the companion decodes a large answer on a worker, this one encodes it on one.
    QByteArray bytes;
    // size() counts UTF-16 units, not bytes; the encoded text is at least as long as this count.
    if (response->body.size() >= kCodedAwayFrom) {
        auto coding = onWorker([body = response->body] { return body.toUtf8(); });
        bytes = co_await std::move(coding);
    } else {
        bytes = response->body.toUtf8();
    }
    co_return httpAnswer(*response, std::move(bytes), request.responseHeadersToFetch);
}

}  // namespace

FakeTransport::FakeTransport(std::shared_ptr<TimerFactory> delayTimers)
    : FakeTransport(std::make_shared<FakeServerRouter>(), std::move(delayTimers)) {}

// Transports given the same router share its servers, while each keeps its own faults, exchanges
// and pending count. A null router is replaced by a new one.
FakeTransport::FakeTransport(std::shared_ptr<FakeServerRouter> servers, std::shared_ptr<TimerFactory> delayTimers)
    : _state(std::make_shared<State>()) {
    _state->delayTimers = std::move(delayTimers);
    _state->router = servers ? std::move(servers) : std::make_shared<FakeServerRouter>();
}

const std::shared_ptr<FakeServerRouter>& FakeTransport::servers() const {
    return _state->router;
}

FakeTransport::~FakeTransport() = default;

void FakeTransport::registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server) {
    _state->router->registerServer(baseUrl, std::move(server));
}

void FakeTransport::unregisterServer(const QUrl& baseUrl) {
    _state->router->unregisterServer(baseUrl);
}

void FakeTransport::delay(const RequestTarget& target, std::chrono::milliseconds delay, int times) {
    _state->faults.push_back({target, FaultKind::delay, times, delay, 0, {}});
}

void FakeTransport::forceStatus(const RequestTarget& target, int status, QString body, int times) {
    _state->faults.push_back({target, FaultKind::status, times, {}, status, std::move(body)});
}

void FakeTransport::answerHtml(const RequestTarget& target, int status, int times) {
    _state->faults.push_back({target, FaultKind::html, times, {}, status, {}});
}

void FakeTransport::dropConnection(const RequestTarget& target, int times, int skip) {
    _state->faults.push_back({target, FaultKind::drop, times, {}, 0, {}, skip});
}

void FakeTransport::failHostLookup(const RequestTarget& target, int times) {
    _state->faults.push_back({target, FaultKind::hostLookup, times, {}, 0, {}});
}

void FakeTransport::loseAnswer(const RequestTarget& target, int times) {
    _state->faults.push_back({target, FaultKind::loseAnswer, times, {}, 0, {}});
}

void FakeTransport::hang(const RequestTarget& target, int times) {
    _state->faults.push_back({target, FaultKind::hang, times, {}, 0, {}});
}

void FakeTransport::clearFaults() {
    _state->faults.clear();
}

std::vector<FakeTransport::Exchange> FakeTransport::exchanges() const {
    return _state->exchanges;
}

// Uses the same matching as the faults, so one target can both set a fault and find the requests
// it hit.
std::vector<FakeTransport::Exchange> FakeTransport::exchangesTo(const RequestTarget& target) const {
    std::vector<Exchange> out;
    for (const auto& e : _state->exchanges)
        if (target.matches(e.request.url, e.device)) out.push_back(e);
    return out;
}

void FakeTransport::clearExchanges() {
    _state->exchanges.clear();
}

int FakeTransport::pendingCount() const {
    return _state->pending;
}

QCoro::Task<ChannelValue> FakeTransport::makeProxiedNativeRequest(ChannelValue arguments, QString device) {
    return handleRequest(_state, std::move(arguments), std::move(device));
}

MethodCallHandler FakeTransport::channelHandler(QString device) {
    // Captures the state and not the transport, so an installed handler keeps working after the
    // transport is destroyed. The device is fixed here for all calls through this handler.
    return [state = _state, device](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
        // The lambda is a plain function that returns a task, so for another method this throws at
        // the call itself, not when the task is awaited.
        if (method != QLatin1String("makeProxiedNativeRequest"))
            throw MissingChannelHandlerError(kKelvaroCoreChannel, method);
        return handleRequest(state, std::move(arguments), device);
    };
}

// Installations on top of one another must be undone in reverse order: each puts back what it
// found, so destroying the older first would leave the older one's platform in place after the
// newer is gone.
FakeTransport::Installation::~Installation() {
    KelvaroCorePlatform::setInstance(_previous);
}

std::unique_ptr<FakeTransport::Installation> FakeTransport::install(QString device) {
    std::unique_ptr<Installation> installation(new Installation());
    installation->_messenger = std::make_shared<ChannelMessenger>();
    installation->_messenger->setNativeHandler(kKelvaroCoreChannel, channelHandler(std::move(device)));
    // Read before registerWith(), so that the destructor puts back the platform from before this
    // installation.
    installation->_previous = KelvaroCorePlatform::instance();
    installation->_companion = MethodChannelKelvaroCore::registerWith(installation->_messenger);
    return installation;
}

}  // namespace kelvaro::testing
