#include "support/fake_transport.h"

#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/kelvaro_core_platform.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "kelvaro_core_platform_interface/native_request.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

#include <algorithm>

namespace kelvaro::testing {

// --- requests and answers ---

boost::json::object FakeRequest::jsonBody() const {
    const QByteArray utf8 = body.toUtf8();
    return json::asObject(json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size()))));
}

FakeResponse FakeResponse::json(int status, const boost::json::value& body) {
    FakeResponse r;
    r.status = status;
    r.body = json::writeQString(body);
    r.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return r;
}

FakeResponse FakeResponse::empty(int status) {
    FakeResponse r;
    r.status = status;
    return r;
}

// --- routing ---

namespace {

int effectivePort(const QUrl& url) {
    return url.port(url.scheme() == QLatin1String("https") ? 443 : url.scheme() == QLatin1String("http") ? 80 : -1);
}

QString trimmedPath(const QUrl& url) {
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

}  // namespace

void FakeServerRouter::registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server) {
    unregisterServer(baseUrl);
    _entries.push_back({baseUrl, std::move(server)});
}

void FakeServerRouter::unregisterServer(const QUrl& baseUrl) {
    std::erase_if(_entries, [&](const Entry& e) {
        return sameOrigin(e.base, baseUrl) && trimmedPath(e.base) == trimmedPath(baseUrl);
    });
}

std::optional<FakeServerRouter::Route> FakeServerRouter::resolve(const QString& method, const QUrl& url,
                                                                 const QString& body) const {
    const Entry* best = nullptr;
    qsizetype bestLength = -1;
    const QString path = url.path();
    for (const auto& entry : _entries) {
        if (!sameOrigin(entry.base, url)) continue;
        const QString base = trimmedPath(entry.base);
        const bool inside = path == base || path.startsWith(base + QLatin1Char('/'));
        if (inside && base.size() > bestLength) {
            best = &entry;
            bestLength = base.size();
        }
    }
    if (!best) return std::nullopt;
    FakeRequest request;
    request.method = method;
    request.url = url;
    request.endpoint = path.mid(bestLength);
    while (request.endpoint.startsWith(QLatin1Char('/'))) request.endpoint.remove(0, 1);
    request.query = QUrlQuery(url);
    request.body = body;
    return Route{best->server, std::move(request)};
}

// --- the transport ---

namespace {

enum class FaultKind { delay, status, html, drop, loseAnswer };

struct Fault {
    QString endpoint;
    FaultKind kind;
    int times;
    std::chrono::milliseconds delay{0};
    int status = 0;
    QString body;
};

const QString kHtmlPage = QStringLiteral(
    "<!DOCTYPE html><html><head><title>Bad Gateway</title></head>"
    "<body><h1>Bad Gateway</h1></body></html>");

bool matches(const Fault& fault, const QUrl& url) {
    return fault.endpoint.isEmpty() || url.path().endsWith(QLatin1Char('/') + fault.endpoint);
}

QUrl urlOf(const NativeRequest& r) {
    QUrl url;
    url.setScheme(r.scheme);
    url.setHost(r.host);
    const int defaultPort = r.scheme == QLatin1String("https") ? 443 : r.scheme == QLatin1String("http") ? 80 : -1;
    if (r.port > 0 && r.port != defaultPort) url.setPort(r.port);
    const auto q = r.path.indexOf(QLatin1Char('?'));
    url.setPath(q < 0 ? r.path : r.path.left(q), QUrl::StrictMode);
    if (q >= 0) url.setQuery(r.path.mid(q + 1), QUrl::StrictMode);
    return url;
}

ChannelMap noAnswer(const QString& error) {
    return {{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

ChannelMap httpAnswer(const FakeResponse& response, const QStringList& headersToFetch) {
    ChannelMap answer{{QStringLiteral("success"), true},
                      {QStringLiteral("responseStatusCode"), response.status},
                      {QStringLiteral("responseContent"), response.body},
                      {QStringLiteral("responseContentAsBytes"), response.body.toUtf8()}};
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

struct FakeTransport::State {
    std::shared_ptr<TimerFactory> delayTimers;
    FakeServerRouter router;
    std::vector<Fault> faults;
    std::vector<Exchange> exchanges;
    int pending = 0;

    // The faults a request takes, each counted down once.
    std::vector<Fault> take(const QUrl& url) {
        std::vector<Fault> taken;
        bool actionTaken = false;
        for (auto& fault : faults) {
            if (fault.times <= 0 || !matches(fault, url)) continue;
            if (fault.kind != FaultKind::delay) {
                if (actionTaken) continue;
                actionTaken = true;
            }
            --fault.times;
            taken.push_back(fault);
        }
        std::erase_if(faults, [](const Fault& f) { return f.times <= 0; });
        return taken;
    }
};

namespace {

QCoro::Task<ChannelValue> handleRequest(std::shared_ptr<FakeTransport::State> state, ChannelValue arguments) {
    const NativeRequest request = NativeRequest::fromArguments(arguments);
    const QUrl url = urlOf(request);
    const QString body = request.data ? *request.data : QString::fromUtf8(request.dataBytes.value_or(QByteArray()));
    const std::size_t slot = state->exchanges.size();
    FakeRequest seen;
    seen.method = request.method;
    seen.url = url;
    seen.endpoint = url.path().mid(1);
    seen.query = QUrlQuery(url);
    seen.body = body;
    state->exchanges.push_back({seen, std::nullopt, false});
    ++state->pending;
    const auto faults = state->take(url);

    // Never within the caller's own turn: a real answer always comes later.
    co_await qtTimerFactory().sleep(std::chrono::milliseconds(0));
    for (const auto& fault : faults)
        if (fault.kind == FaultKind::delay) {
            auto timers = state->delayTimers ? state->delayTimers : sharedQtTimerFactory();
            co_await timers->sleep(fault.delay);
        }
    --state->pending;

    std::optional<FakeResponse> response;
    bool lose = false;
    for (const auto& fault : faults) {
        switch (fault.kind) {
            case FaultKind::delay:
                break;
            case FaultKind::drop:
                co_return noAnswer(QStringLiteral("Connection closed"));
            case FaultKind::status:
                response = FakeResponse{fault.status, fault.body, {}};
                break;
            case FaultKind::html:
                response = FakeResponse{fault.status, kHtmlPage, {{"Content-Type", "text/html"}}};
                break;
            case FaultKind::loseAnswer:
                lose = true;
                break;
        }
    }
    if (!response) {
        auto route = state->router.resolve(request.method, url, body);
        if (!route) co_return noAnswer(QStringLiteral("Host ") + url.host() + QStringLiteral(" not found"));
        state->exchanges[slot].request = route->request;
        state->exchanges[slot].reachedServer = true;
        response = route->server->handle(route->request);
    }
    if (lose) co_return noAnswer(QStringLiteral("Connection reset by peer"));
    state->exchanges[slot].response = response;
    co_return httpAnswer(*response, request.responseHeadersToFetch);
}

}  // namespace

FakeTransport::FakeTransport(std::shared_ptr<TimerFactory> delayTimers) : _state(std::make_shared<State>()) {
    _state->delayTimers = std::move(delayTimers);
}

FakeTransport::~FakeTransport() = default;

void FakeTransport::registerServer(const QUrl& baseUrl, std::shared_ptr<FakeServer> server) {
    _state->router.registerServer(baseUrl, std::move(server));
}

void FakeTransport::unregisterServer(const QUrl& baseUrl) {
    _state->router.unregisterServer(baseUrl);
}

void FakeTransport::delay(const QString& endpoint, std::chrono::milliseconds delay, int times) {
    _state->faults.push_back({endpoint, FaultKind::delay, times, delay, 0, {}});
}

void FakeTransport::forceStatus(const QString& endpoint, int status, QString body, int times) {
    _state->faults.push_back({endpoint, FaultKind::status, times, {}, status, std::move(body)});
}

void FakeTransport::answerHtml(const QString& endpoint, int status, int times) {
    _state->faults.push_back({endpoint, FaultKind::html, times, {}, status, {}});
}

void FakeTransport::dropConnection(const QString& endpoint, int times) {
    _state->faults.push_back({endpoint, FaultKind::drop, times, {}, 0, {}});
}

void FakeTransport::loseAnswer(const QString& endpoint, int times) {
    _state->faults.push_back({endpoint, FaultKind::loseAnswer, times, {}, 0, {}});
}

void FakeTransport::clearFaults() {
    _state->faults.clear();
}

std::vector<FakeTransport::Exchange> FakeTransport::exchanges() const {
    return _state->exchanges;
}

std::vector<FakeTransport::Exchange> FakeTransport::exchangesTo(const QString& endpoint) const {
    std::vector<Exchange> out;
    for (const auto& e : _state->exchanges)
        if (e.request.url.path().endsWith(QLatin1Char('/') + endpoint)) out.push_back(e);
    return out;
}

void FakeTransport::clearExchanges() {
    _state->exchanges.clear();
}

int FakeTransport::pendingCount() const {
    return _state->pending;
}

QCoro::Task<ChannelValue> FakeTransport::makeProxiedNativeRequest(ChannelValue arguments) {
    return handleRequest(_state, std::move(arguments));
}

MethodCallHandler FakeTransport::channelHandler() {
    return [state = _state](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
        if (method != QLatin1String("makeProxiedNativeRequest"))
            throw MissingChannelHandlerError(kKelvaroCoreChannel, method);
        return handleRequest(state, std::move(arguments));
    };
}

FakeTransport::Installation::~Installation() {
    KelvaroCorePlatform::setInstance(_previous);
}

std::unique_ptr<FakeTransport::Installation> FakeTransport::install() {
    std::unique_ptr<Installation> installation(new Installation());
    installation->_messenger = std::make_shared<ChannelMessenger>();
    installation->_messenger->setNativeHandler(kKelvaroCoreChannel, channelHandler());
    installation->_previous = KelvaroCorePlatform::instance();
    installation->_companion = MethodChannelKelvaroCore::registerWith(installation->_messenger);
    return installation;
}

// --- loopback HTTP ---

FakeServerHttpHost::FakeServerHttpHost() = default;
FakeServerHttpHost::~FakeServerHttpHost() = default;

void FakeServerHttpHost::registerServer(const QString& pathPrefix, std::shared_ptr<FakeServer> server) {
    // Routed under a fixed origin: the Host header a client sends does not matter here.
    _router.registerServer(QUrl(QStringLiteral("http://fake.host") + pathPrefix), std::move(server));
}

quint16 FakeServerHttpHost::listenOnLoopback(quint16 port) {
    _port = listen(QHostAddress::LocalHost, port);
    return _port;
}

QString FakeServerHttpHost::origin() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(_port);
}

QString httpMethodName(QHttpServerRequest::Method method) {
    switch (method) {
        case QHttpServerRequest::Method::Get:
            return QStringLiteral("GET");
        case QHttpServerRequest::Method::Post:
            return QStringLiteral("POST");
        case QHttpServerRequest::Method::Head:
            return QStringLiteral("HEAD");
        case QHttpServerRequest::Method::Put:
            return QStringLiteral("PUT");
        case QHttpServerRequest::Method::Delete:
            return QStringLiteral("DELETE");
        default:
            return QStringLiteral("OTHER");
    }
}

namespace {

void respond(QHttpServerResponder& responder, const FakeResponse& response) {
    const QByteArray body = response.body.toUtf8();
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it)
        responder.writeHeader(it.key().toUtf8(), it.value().toUtf8());
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

}  // namespace

bool FakeServerHttpHost::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    QUrl url(QStringLiteral("http://fake.host"));
    url.setPath(request.url().path());
    url.setQuery(request.query());
    auto route = _router.resolve(httpMethodName(request.method()), url, QString::fromUtf8(request.body()));
    if (!route) return false;
    FakeResponse response;
    try {
        response = route->server->handle(route->request);
    } catch (const std::exception& e) {
        response = FakeResponse{500, QStringLiteral("Fake server failure: ") + QString::fromUtf8(e.what()), {}};
    }
    auto responder = makeResponder(request, socket);
    respond(responder, response);
    return true;
}

void FakeServerHttpHost::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    auto responder = makeResponder(request, socket);
    respond(responder, FakeResponse{404, QStringLiteral("Not found"), {}});
}

}  // namespace kelvaro::testing
