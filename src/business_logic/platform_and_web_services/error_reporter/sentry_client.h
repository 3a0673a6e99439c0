#pragma once
// Our client of the error-reporting service's protocol (envelopes of events over HTTP): it keeps
// the user and the breadcrumbs, turns a failure into an event and posts it in the background.
// A send that fails stays here: reporting it would report again.

#include "business_logic/platform_and_web_services/error_reporter/sentry_dsn.h"
#include "foundation/error_reporting.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kelvaro {

struct SentryClientOptions {
    QString dsn;      // empty or unusable: nothing is sent
    QString release;  // left out of events when empty
    QString environment;
    int maxBreadcrumbs = 100;
};

// One failure as the service shows it.
struct SentryException {
    QString type;
    QString value;
    QString stackTrace;  // the program's text form of the frames
};

class SentryClient : public std::enable_shared_from_this<SentryClient> {
public:
    inline static const QString kClientName = QStringLiteral("kelvaro.native/1.0");

    explicit SentryClient(SentryClientOptions options);

    bool isEnabled() const { return _dsn.has_value(); }
    const SentryClientOptions& options() const { return _options; }

    void setUser(const QString& id);
    void addBreadcrumb(const QString& message);

    // Builds the event at once (with the breadcrumbs kept so far) and posts it in the background.
    // Must be owned by a shared_ptr.
    void captureException(const SentryException& exception, const QString& storyName, LogLevel level);

    // Resumes once every post started so far has ended.
    QCoro::Task<void> flush();

private:
    struct IdleAwaiter {
        SentryClient* client;
        bool await_ready() const noexcept { return client->_inFlight == 0; }
        void await_suspend(std::coroutine_handle<> h) { client->_idleWaiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    QByteArray _envelope(const SentryException& exception, const QString& storyName, LogLevel level);
    void _startSend(QByteArray envelope);
    static QCoro::Task<void> _deliver(std::shared_ptr<SentryClient> self, QByteArray envelope);
    void _sendEnded();

    SentryClientOptions _options;
    std::optional<SentryDsn> _dsn;
    std::mutex _mutex;  // user and breadcrumbs may be touched from any thread
    std::optional<QString> _userId;
    std::deque<std::pair<QString, QString>> _breadcrumbs;  // (timestamp, message)
    // Sends run on the client's thread only.
    int _inFlight = 0;
    std::vector<std::coroutine_handle<>> _idleWaiters;
};

}  // namespace kelvaro
