/*
 * Turns logind's Lock signal into a call of the onLock callback. start() checks the system bus and
 * sends a lookup of the session without blocking; the answer arrives later through the event loop,
 * and the path in it is what _subscribe() connects to. A true from start() therefore means that
 * the lookup was sent, not that notices will come. When a lookup or the subscription fails later,
 * the only trace is a log line at the reporter and a sessionPath() that stays empty. In a build
 * without QtDBus, start() returns false and logs nothing.
 */
#include "business_logic/platform_and_web_services/platform_channel/logind_session_lock_watcher.h"

#include "foundation/error_reporting.h"

#include <QCoreApplication>

#include <stdexcept>

#if __has_include(<QDBusConnection>)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#define KELVARO_HAS_QTDBUS 1
#endif

namespace kelvaro {

namespace {
#ifdef KELVARO_HAS_QTDBUS
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
// Applies to each lookup: when GetSession and GetSessionByPID both time out, the failure is logged
// only after about 10 seconds.
constexpr int kLookupTimeoutMs = 5000;
#endif
}  // namespace

LogindSessionLockWatcher::LogindSessionLockWatcher(std::function<void()> onLock,
                                                   std::shared_ptr<ErrorReporter> reporter, QObject* parent)
    : QObject(parent), _onLock(std::move(onLock)), _reporter(std::move(reporter)) {
    // Tests the member, because the parameter has been moved from by now.
    if (!_reporter) throw std::invalid_argument("LogindSessionLockWatcher: no reporter");
}

LogindSessionLockWatcher::~LogindSessionLockWatcher() {
#ifdef KELVARO_HAS_QTDBUS
    // The path is set only by a successful subscription, so an empty one means there is nothing to
    // disconnect.
    if (!_sessionPath.isEmpty())
        QDBusConnection::systemBus().disconnect(kLogindService, _sessionPath, kSessionInterface, QStringLiteral("Lock"),
                                                this, SLOT(handleLock()));
#endif
}

void LogindSessionLockWatcher::handleLock() {
    if (_onLock) _onLock();
}

bool LogindSessionLockWatcher::start() {
#ifdef KELVARO_HAS_QTDBUS
    if (!QDBusConnection::systemBus().isConnected()) {
        _reporter->addLog(QStringLiteral("Session lock notices are not available: no system bus."));
        return false;
    }
    // "auto" is the caller's session, or the user's graphical one when the program runs outside
    // a session (started by a user service); older logind versions only know the PID lookup.
    _askSession(QStringLiteral("GetSession"), false);
    return true;
#else
    return false;
#endif
}

void LogindSessionLockWatcher::_askSession(const QString& method, bool isFallback) {
#ifdef KELVARO_HAS_QTDBUS
    auto call = QDBusMessage::createMethodCall(kLogindService, kLogindPath, kManagerInterface, method);
    // D-Bus arguments must match the method's signature: GetSessionByPID takes an unsigned 32-bit
    // number, while applicationPid() returns a 64-bit one, hence the cast.
    if (isFallback)
        call << quint32(QCoreApplication::applicationPid());
    else
        call << QStringLiteral("auto");
    // As a child of this object the pending call dies with it, and with this as the context of the
    // connection the lambda cannot run afterwards.
    auto* pending = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call, kLookupTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, isFallback](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so its deletion has to wait for the event
        // loop.
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (!reply.isError()) {
            _subscribe(reply.value().path());
        } else if (!isFallback) {
            // The flag ends the chain: a failure of this second lookup is logged, not followed by
            // a third.
            _askSession(QStringLiteral("GetSessionByPID"), true);
        } else {
            _reporter->addLog(QStringLiteral("Session lock notices are not available: ") + reply.error().name());
        }
    });
#else
    Q_UNUSED(method);
    Q_UNUSED(isFallback);
#endif
}

void LogindSessionLockWatcher::_subscribe(const QString& sessionPath) {
#ifdef KELVARO_HAS_QTDBUS
    // The bus names its slots by signature only.
    if (QDBusConnection::systemBus().connect(kLogindService, sessionPath, kSessionInterface, QStringLiteral("Lock"),
                                             this, SLOT(handleLock())))
        _sessionPath = sessionPath;
    else
        _reporter->addLog(QStringLiteral("Session lock notices are not available: the subscription was refused."));
#else
    Q_UNUSED(sessionPath);
#endif
}

}  // namespace kelvaro
