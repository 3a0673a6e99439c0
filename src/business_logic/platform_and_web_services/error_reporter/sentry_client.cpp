/*
 * Turns a captured failure into an envelope of JSON lines and posts it through
 * SentryNativeHttpClient. captureException builds the envelope on the calling thread, then
 * _startSend and _deliver run on the application's main thread. The user and breadcrumbs are
 * shared between threads under _mutex, while the count of running posts and the list of waiting
 * flush calls belong to the main thread and take no lock.
 */
#include "business_logic/platform_and_web_services/error_reporter/sentry_client.h"

#include "business_logic/platform_and_web_services/error_reporter/error_reporter_http_client.h"
#include "foundation/json_io.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <boost/json.hpp>

namespace kelvaro {

namespace {

namespace bj = boost::json;

QString nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Frames of a text trace (" 3# function at file:line"), oldest call first as the service
// wants them.
bj::array framesOf(const QString& stackTrace) {
    static const QRegularExpression frameLine(QStringLiteral("^\\s*\\d+#\\s*(.*)$"));
    static const QRegularExpression location(QStringLiteral("^(.*) at (.+):(\\d+)$"));
    std::vector<bj::object> frames;
    for (const QString& line : stackTrace.split(u'\n', Qt::SkipEmptyParts)) {
        const auto m = frameLine.match(line);
        // Lines without a leading "<number>#", such as a heading, are left out.
        if (!m.hasMatch()) continue;
        const QString text = m.captured(1).trimmed();
        bj::object frame;
        const auto at = location.match(text);
        if (at.hasMatch()) {
            frame["function"] = json::stringValue(at.captured(1));
            frame["filename"] = json::stringValue(at.captured(2));
            frame["lineno"] = at.captured(3).toLongLong();
        } else {
            frame["function"] = json::stringValue(text);
        }
        frames.push_back(std::move(frame));
    }
    bj::array out;
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) out.push_back(std::move(*it));
    return out;
}

}  // namespace

SentryClient::SentryClient(SentryClientOptions options)
    : _options(std::move(options)), _dsn(SentryDsn::parse(_options.dsn)) {}

void SentryClient::setUser(const QString& id) {
    std::lock_guard lock(_mutex);
    _userId = id;
}

void SentryClient::addBreadcrumb(const QString& message) {
    std::lock_guard lock(_mutex);
    // The new entry goes in before the trimming, so at a limit of 100 the 101st message pushes out
    // the oldest. A limit of zero or below keeps none.
    _breadcrumbs.emplace_back(nowText(), message);
    while (int(_breadcrumbs.size()) > std::max(0, _options.maxBreadcrumbs)) _breadcrumbs.pop_front();
}

QByteArray SentryClient::_envelope(const SentryException& exception, const QString& storyName, LogLevel level) {
    const QString eventId = QUuid::createUuid().toString(QUuid::Id128);
    const QString timestamp = nowText();

    bj::object event;
    event["event_id"] = json::stringValue(eventId);
    event["timestamp"] = json::stringValue(timestamp);
    event["platform"] = "native";
    event["level"] = toName(level);
    if (!_options.release.isEmpty()) event["release"] = json::stringValue(_options.release);
    event["environment"] = json::stringValue(_options.environment);
    event["tags"] = bj::object{{"storyName", json::stringValue(storyName)}};

    bj::object thrown;
    thrown["type"] = json::stringValue(exception.type);
    thrown["value"] = json::stringValue(exception.value);
    bj::array frames = framesOf(exception.stackTrace);
    // The key is left out altogether when the trace yields no frames.
    if (!frames.empty()) thrown["stacktrace"] = bj::object{{"frames", std::move(frames)}};
    event["exception"] = bj::object{{"values", bj::array{std::move(thrown)}}};
    {
        // The lock covers just the copying of user and breadcrumbs; writing the JSON happens
        // outside it, so other threads wait only briefly.
        std::lock_guard lock(_mutex);
        if (_userId) event["user"] = bj::object{{"id", json::stringValue(*_userId)}};
        bj::array crumbs;
        for (const auto& [at, message] : _breadcrumbs)
            crumbs.push_back(bj::object{
                {"timestamp", json::stringValue(at)}, {"message", json::stringValue(message)}, {"level", "info"}});
        event["breadcrumbs"] = bj::object{{"values", std::move(crumbs)}};
    }
    event["sdk"] = bj::object{{"name", "kelvaro.native"}, {"version", "1.0.0"}};

    // Written out before the item header, because that header states the payload's length in
    // bytes. The same string is then appended unchanged; writing the event again after a change
    // would break the match.
    const std::string payload = json::write(event);
    bj::object header{{"event_id", json::stringValue(eventId)},
                      {"sent_at", json::stringValue(timestamp)},
                      {"dsn", json::stringValue(_options.dsn)}};
    bj::object item{{"type", "event"}, {"length", payload.size()}, {"content_type", "application/json"}};
    std::string envelope = json::write(header);
    envelope += '\n';
    envelope += json::write(item);
    envelope += '\n';
    envelope += payload;
    envelope += '\n';
    return QByteArray::fromStdString(envelope);
}

void SentryClient::captureException(const SentryException& exception, const QString& storyName, LogLevel level) {
    if (!_dsn) return;
    // Built before any change of thread, so breadcrumbs added after the failure do not slip into
    // its event.
    QByteArray envelope = _envelope(exception, storyName, level);
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to send on, and the event is dropped.
    if (!app) return;
    if (QThread::currentThread() == app->thread()) {
        _startSend(std::move(envelope));
        return;
    }
    // Sends run on the event loop of the main thread.
    QMetaObject::invokeMethod(
        app, [self = shared_from_this(), envelope]() mutable { self->_startSend(std::move(envelope)); },
        Qt::QueuedConnection);
}

// Must run on the main thread, as _inFlight is a plain int. The queued call holds a shared_ptr, so
// the client outlives the wait in the event queue.
void SentryClient::_startSend(QByteArray envelope) {
    // Counted before _deliver is called, because a QCoro task starts running at once and could
    // reach _sendEnded before the call returns.
    ++_inFlight;
    // Runs on by itself; it ends the count when the post is over.
    auto delivery = _deliver(shared_from_this(), std::move(envelope));
    Q_UNUSED(delivery);
}

// Static, with the client passed as a shared_ptr by value: the coroutine's frame then owns it for
// as long as the post is suspended.
QCoro::Task<void> SentryClient::_deliver(std::shared_ptr<SentryClient> self, QByteArray envelope) {
    QMap<QString, QString> headers;
    headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/x-sentry-envelope"));
    // _dsn can be dereferenced here because captureException returns early without one.
    headers.insert(QStringLiteral("X-Sentry-Auth"), self->_dsn->authHeader(kClientName));
    bool failed = false;
    int status = 0;
    try {
        const SentryHttpResponse response =
            co_await SentryNativeHttpClient::send(self->_dsn->envelopeUrl, headers, std::move(envelope));
        status = response.statusCode;
    } catch (...) {
        // The exception ends here so that _sendEnded is still reached; if it escaped, the count
        // would never return to zero and flush would wait forever.
        failed = true;
    }
    if (failed)
        qWarning("An error report could not be sent");
    else if (status >= 400)
        qWarning("The error-reporting service refused a report (status %d)", status);
    self->_sendEnded();
}

void SentryClient::_sendEnded() {
    // With two posts running, the first to end leaves 1 and returns; the second reaches 0 and
    // wakes the waiters.
    if (--_inFlight > 0) return;
    // The list is emptied before resuming, since a resumed coroutine may call flush again and add
    // to _idleWaiters during the loop.
    for (auto h : std::exchange(_idleWaiters, {})) h.resume();
}

QCoro::Task<void> SentryClient::flush() {
    // IdleAwaiter holds a raw pointer, so this copy keeps the client alive while the flush is
    // suspended.
    auto self = shared_from_this();
    co_await IdleAwaiter{this};
}

}  // namespace kelvaro
