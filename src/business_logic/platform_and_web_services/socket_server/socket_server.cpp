/*
 * Runs a WebSocket server on the loopback address through which browser connections exchange
 * encrypted JSON with the program. A text frame goes from onText through serveFrame to the
 * wrapper, which picks one of two set-up steps or an encrypted request by the fields it finds.
 * Set-up ends by recording a session key; requests are then decrypted under it, handed to the
 * handler and answered encrypted. Keys, channels and connection states live in Impl and are looked
 * up again after waits. Set-up callbacks and the session being set up must be in place before a
 * set-up frame arrives, or it is refused.
 */
#include "business_logic/platform_and_web_services/socket_server/socket_server.h"

#include "business_logic/platform_and_web_services/socket_server/replay_guard.h"
#include "business_logic/services/cryptography/crypto_random.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/safari_compatible_cryptography.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/async.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace kelvaro {

namespace {

// A frame the protocol refuses. Its text is fixed: it goes to the reporter and never quotes the
// frame.
class ProtocolFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers whatever fault the wrapper catches, so the client does not learn which check failed; the
// specific text goes to the reporter instead.
const QString kIncorrectRequest = QStringLiteral("Incorrect request. This socket will be closed.");
const char* const kWrapperTag = "SocketServer._secureProtocolWrapper";
// Requests are flat objects; anything deeper is not one of ours.
constexpr std::size_t kMaxRequestDepth = 32;
// The error reply goes out first and the close follows a second later, so the peer can read why
// before the connection ends.
constexpr std::chrono::milliseconds kCloseDelay{1000};
// Both windows are 60 seconds, written in microseconds because they are compared with the clock's
// instantMicros.
constexpr std::int64_t kSetupAttemptWindowMicros = 60'000'000;
constexpr std::int64_t kFaultWindowMicros = 60'000'000;

// serveFrame looks for willClose in a reply and schedules the close itself. A step that wants a
// more specific close code than 4012 has to schedule its own close before returning this.
boost::json::object willCloseReply(const QString& error) {
    boost::json::object reply;
    reply["error"] = json::stringValue(error);
    reply["willClose"] = true;
    return reply;
}

// Works with or without a leading slash: "/abc/def" and "abc/def" both give "abc", while "/" gives
// an empty text.
QString firstPathSegment(const QString& path) {
    const QStringList segments = path.split(QLatin1Char('/'));
    // "/abc/def" splits into "", "abc", "def".
    if (segments.size() < 2) return segments.value(0);
    return segments[0].isEmpty() ? segments[1] : segments[0];
}

// Makes a copy that owns its bytes, so it stays valid while a cipher task is suspended, whatever
// happens to the original key.
QByteArray keyBytes(const SecretBytes& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
}

// Fields of the frame as their types require; a missing required one is the fault given.
QString requiredText(const boost::json::object& frame, std::string_view key, const char* missing) {
    const auto* value = json::find(frame, key);
    if (value == nullptr) throw ProtocolFault(missing);
    if (!value->is_string()) throw ProtocolFault("A field of the frame has the wrong type.");
    return json::toQString(value->get_string());
}

}  // namespace

// The switch has no default, which lets the compiler warn when an enumerator is added without a
// code. A value outside the enumerators falls through to 4012, like otherError.
int closeCodeOf(SocketCloseReason reason) {
    switch (reason) {
        case SocketCloseReason::getSetupProtectedChannelSecret:
            return 4010;
        case SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey:
            return 4011;
        case SocketCloseReason::otherError:
            break;
    }
    return 4012;
}

// Sent beside the code from closeCodeOf, so the two switches must be extended together. WebSocket
// limits a close reason to 123 bytes of UTF-8, so these texts have to stay short.
QString closeReasonTextOf(SocketCloseReason reason) {
    switch (reason) {
        case SocketCloseReason::getSetupProtectedChannelSecret:
            return QStringLiteral("getSetupProtectedChannelSecret error");
        case SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey:
            return QStringLiteral("checkExtensionPrivateKeyAndGetChannelKey error");
        case SocketCloseReason::otherError:
            break;
    }
    return QStringLiteral("otherProtocolError");
}

QString toString(SocketCloseReason reason) {
    switch (reason) {
        case SocketCloseReason::getSetupProtectedChannelSecret:
            return QStringLiteral("SocketCloseReason.getSetupProtectedChannelSecret");
        case SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey:
            return QStringLiteral("SocketCloseReason.checkExtensionPrivateKeyAndGetChannelKey");
        case SocketCloseReason::otherError:
            break;
    }
    return QStringLiteral("SocketCloseReason.otherError");
}

// Supplies the pair of functions that create demands as key512. The steps below choose between
// this pair and the other cipher by the length of the key alone.
Key512Cipher companionKey512Cipher() {
    return Key512Cipher{
        [](QString text, QByteArray key) { return SafariCompatibleCryptography::encryptWithKey(text, key); },
        [](QString text, QByteArray key) { return SafariCompatibleCryptography::decryptWithKey(text, key); }};
}

// Decides by the scheme: one that is neither http nor https passes, http is refused, and https
// passes for the web app's own host on its default port. A matching host with port 443 or no port
// is accepted, with port 8443 it is not. When webAppHost is empty, no https origin passes.
bool isAllowedExtensionOrigin(const QString& origin, const QString& webAppHost) {
    const QString trimmed = origin.trimmed();
    // Programs other than browsers need not send an Origin header, so its absence is no ground for
    // refusal here. Such a client still has to show a session key before its requests are served.
    if (trimmed.isEmpty()) return true;
    // Sandboxed documents, data and file pages: web content, never an extension.
    if (trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return false;
    // Strict parsing rejects a malformed origin, where Qt's tolerant mode would try to repair it
    // and judge the repaired text.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return true;
    return scheme == QLatin1String("https") && !webAppHost.isEmpty() &&
           url.host().compare(webAppHost, Qt::CaseInsensitive) == 0 && (url.port() == -1 || url.port() == 443);
}

// --- state ---

struct SessionEntry {
    QString id;
    // Shared and constant: a step that waits keeps its copy alive even if the session is revoked
    // meanwhile, and comparing pointers afterwards tells whether the key was replaced.
    std::shared_ptr<const SecretBytes> key;
    // Renewed together with the key. A step keeps its own pointer across a wait, so a late answer
    // is recorded in the guard that belongs to the key it was encrypted under.
    std::shared_ptr<ReplayGuard> replay;
};

struct ChannelEntry {
    QString sessionId;
    // Clears itself when the socket object is destroyed, so an entry can outlast its connection
    // and has to be tested before use.
    QPointer<QWebSocket> socket;
};

struct ConnectionState {
    // Taken from the address the connection was opened with. Set-up frames are accepted only where
    // it equals their session id.
    QString firstPathSegment;
    // Rises by one with each accepted connection, so the lowest value marks the oldest when room
    // has to be made.
    std::uint64_t acceptOrder = 0;
    // Raised in onText and lowered in serveFrame. The two must stay paired: a count left too high
    // would use up the connection's bound with finished frames and keep an unproven connection
    // from being pushed out.
    int framesInProgress = 0;
    // Shown a session's key: a set-up's proof or a request that decrypted under one.
    bool proven = false;
    // Handles are added rather than replaced, so scheduling a later close leaves an earlier one in
    // place.
    std::vector<std::unique_ptr<TimerHandle>> closeTimers;
    // The deadline to show a key, then the watch on silence.
    std::unique_ptr<TimerHandle> watch;
};

struct SocketServer::Impl {
    explicit Impl(Dependencies d) : deps(std::move(d)) {}

    Dependencies deps;
    std::unique_ptr<QWebSocketServer> server;
    RequestHandler _delegate;
    std::vector<SessionEntry> sessionKeys;          // in the order keys were recorded
    std::vector<ChannelEntry> channelsBySessionId;  // in the order channels were recorded
    // Holds a socket from its acceptance until its disconnection. The steps read a missing entry
    // as a connection that is already gone.
    std::unordered_map<const QWebSocket*, std::shared_ptr<ConnectionState>> connections;
    std::uint64_t accepted = 0;
    // The connection that a cancel closes, and one that makeRoomForUnproven spares. It is set when
    // a connection opens with the matching path and again when a set-up step starts.
    QPointer<QWebSocket> connectionBeingSetup;
    std::optional<SocketSetupCallbacks> setupCallbacks;
    std::function<void(QString)> onNewSessionChannel;
    std::function<void(QString)> onSessionRevoked;
    std::function<void(std::chrono::milliseconds)> onSetupAttemptsPaused;
    // A set-up callback is running: a second derivation never starts meanwhile.
    bool setupStepRunning = false;
    // When the recent step-1 frames started (clock microseconds), oldest first.
    std::deque<std::int64_t> setupAttempts;
    std::int64_t faultWindowStart = 0;
    int faultsReported = 0;
    std::int64_t faultsLeftOut = 0;

    // The pointer leads into a vector, so recording or forgetting a key can invalidate it. Steps
    // copy the key and the guard out before they wait and look the session up again afterwards.
    SessionEntry* session(const QString& id) {
        const auto found =
            std::find_if(sessionKeys.begin(), sessionKeys.end(), [&](const auto& s) { return s.id == id; });
        return found == sessionKeys.end() ? nullptr : &*found;
    }
    ChannelEntry* channel(const QString& sessionId) {
        const auto found = std::find_if(channelsBySessionId.begin(), channelsBySessionId.end(),
                                        [&](const auto& c) { return c.sessionId == sessionId; });
        return found == channelsBySessionId.end() ? nullptr : &*found;
    }
    std::shared_ptr<ConnectionState> state(const QWebSocket* socket) const {
        const auto found = connections.find(socket);
        return found == connections.end() ? nullptr : found->second;
    }

    // A new key brings an empty guard, since what was seen under the old key cannot decrypt under
    // the new one. A request still being decrypted under the old key finds a different pointer
    // when it resumes and is answered "unauthorized".
    void setKey(const QString& sessionId, std::shared_ptr<const SecretBytes> key) {
        auto replay = std::make_shared<ReplayGuard>(deps.limits.rememberedRequestsPerSession);
        if (auto* existing = session(sessionId)) {
            existing->key = std::move(key);
            existing->replay = std::move(replay);
            return;
        }
        sessionKeys.push_back({sessionId, std::move(key), std::move(replay)});
    }
    void forgetKey(const QString& sessionId) {
        std::erase_if(sessionKeys, [&](const auto& s) { return s.id == sessionId; });
    }
    // Forgets the session's key, then closes its channel with 4002 "revoked".
    void revokeSession(const QString& sessionId) {
        // The key goes before the close, so a request or push that resumes from its wait finds no
        // session and stops.
        forgetKey(sessionId);
        if (auto* found = channel(sessionId)) {
            // Copied out before the erase, which destroys the entry that found points to.
            QPointer<QWebSocket> socket = found->socket;
            std::erase_if(channelsBySessionId, [&](const auto& c) { return c.sessionId == sessionId; });
            closeNow(socket, kRevokedCloseCode, QStringLiteral("revoked"));
        }
    }
    // Keeps one entry per session: when a session reconnects, an entry still there with a dead
    // socket is filled again instead of gaining a twin.
    void setChannel(const QString& sessionId, QWebSocket* socket) {
        if (auto* existing = channel(sessionId)) {
            existing->socket = socket;
            return;
        }
        channelsBySessionId.push_back({sessionId, socket});
    }

    void report(const QString& tag, std::exception_ptr error) const {
        // Prefers the stack recorded with the error. An exception that carries none is reported
        // with the stack of this call, which at least shows where it was caught.
        QString stack = stackTraceOf(error);
        if (stack.isEmpty()) stack = currentStackTrace();
        deps.reporter->reportException(stack, tag, std::move(error));
    }
    // What a client sends is reported a few times a minute: a local client refused by the
    // thousand must not become a flood of reports. The next minute says how many were left out.
    void reportClientFault(const QString& tag, std::exception_ptr error) {
        const std::int64_t now = deps.clock->now().instantMicros();
        // A clock set back also opens a new window; otherwise reporting could stay muted until the
        // clock had caught up with the old start.
        if (now - faultWindowStart >= kFaultWindowMicros || now < faultWindowStart) {
            if (faultsLeftOut > 0)
                deps.reporter->addLog(
                    QStringLiteral("%1 more faults of browser connections were not reported").arg(faultsLeftOut));
            faultWindowStart = now;
            faultsReported = 0;
            faultsLeftOut = 0;
        }
        // With a limit of 5, the sixth fault in a window is only counted. The count is logged when
        // a fault arrives in a later window, so it waits as long as no further fault comes.
        if (faultsReported >= deps.limits.faultReportsPerMinute) {
            ++faultsLeftOut;
            return;
        }
        ++faultsReported;
        report(tag, std::move(error));
    }

    void closeNow(QWebSocket* socket, int code, const QString& reason) {
        // Callers pass the content of a QPointer, which is null once the socket has been
        // destroyed.
        if (socket == nullptr) return;
        socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
    }
    // The first close scheduled on a connection decides the code its peer sees.
    void _closeConnectionShortlyAfter(QWebSocket* socket, int code, QString reason) {
        // A socket that is null or already disconnected has no state here, and then there is
        // nothing left to close.
        const auto connection = state(socket);
        if (!connection) return;
        QPointer<QWebSocket> target(socket);
        connection->closeTimers.push_back(deps.timers->singleShot(kCloseDelay, [target, code, reason] {
            if (target) target->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
        }));
    }
    void _closeConnectionShortlyAfter(QWebSocket* socket, SocketCloseReason reason) {
        _closeConnectionShortlyAfter(socket, closeCodeOf(reason), closeReasonTextOf(reason));
    }

    // True when another set-up attempt may start now; counts it.
    bool takeSetupAttempt() {
        // A sliding window: attempts 60 seconds old or older leave at the front, and what remains
        // is held against the limit. With a limit of 5 and attempts at 0, 10, 20, 30 and 40
        // seconds, one at 50 is refused and one at 60 passes, as the first has just left. Refused
        // attempts are not counted, so repeating them does not lengthen the pause.
        const std::int64_t now = deps.clock->now().instantMicros();
        while (!setupAttempts.empty() && now - setupAttempts.front() >= kSetupAttemptWindowMicros)
            setupAttempts.pop_front();
        if (int(setupAttempts.size()) >= deps.limits.maxSetupAttemptsPerMinute) return false;
        setupAttempts.push_back(now);
        return true;
    }
    // While the bound is reached: how long until the oldest counted attempt leaves the window.
    std::chrono::milliseconds setupPauseRemaining() const {
        if (setupAttempts.empty()) return std::chrono::milliseconds(0);
        // An attempt made 59,998,500 microseconds ago has 1,500 left, and (1500 + 999) / 1000
        // gives 2 milliseconds. An attempt already outside the window gives a negative rest, which
        // the max turns into 0.
        const std::int64_t left =
            kSetupAttemptWindowMicros - (deps.clock->now().instantMicros() - setupAttempts.front());
        // Rounded up: a pause is never told shorter than it is.
        return std::chrono::milliseconds(std::max<std::int64_t>(0, (left + 999) / 1000));
    }
};

// The steps of the protocol. Each takes the server weakly and checks it again after every
// wait: the server may go while a handler or a set-up callback runs.
struct SocketServerSteps {
    using Weak = std::weak_ptr<SocketServer>;

    static SocketServer::Impl& impl(SocketServer& server) { return *server._impl; }

    static QCoro::Task<QString> encrypt(SocketServer::Impl& impl, std::shared_ptr<const SecretBytes> key,
                                        QString text) {
        // The length of the key alone selects the cipher. A double-length key goes to the awaited
        // key512 function; another length is encrypted at once, without suspending.
        if (key->size() == std::size_t(SafariCompatibleCryptography::kDoubleSecretKeyBytes)) {
            // Copied into this coroutine, so the function object lasts until its task is done even
            // if the original goes meanwhile.
            auto encrypt = impl.deps.key512.encrypt;
            co_return co_await encrypt(std::move(text), keyBytes(*key));
        }
        co_return impl.deps.cryptography->encryptWithSecretKey(text, BytesView(*key));
    }

    // Chooses by key length exactly as encrypt does, so both directions of a session use the same
    // cipher. A cipher that throws is left to the caller, which treats it like a failed
    // authentication.
    static QCoro::Task<DecryptionResult> decrypt(SocketServer::Impl& impl, std::shared_ptr<const SecretBytes> key,
                                                 QString text) {
        if (key->size() == std::size_t(SafariCompatibleCryptography::kDoubleSecretKeyBytes)) {
            auto decrypt = impl.deps.key512.decrypt;
            co_return co_await decrypt(std::move(text), keyBytes(*key));
        }
        co_return KelvaroCryptographyV2::decryptWithSecretKey(text, BytesView(*key));
    }

    // A connection that has not shown a key is closed at the deadline.
    static void watchProof(const Weak& weak, QWebSocket* socket, std::chrono::milliseconds delay) {
        // Called at acceptance and again after step 1, when the new deadline takes the place of
        // the old one in watch. The callback looks at proven once more, so a deadline that runs
        // out after a key was shown does nothing.
        auto self = weak.lock();
        if (!self) return;
        auto& i = impl(*self);
        const auto connection = i.state(socket);
        if (!connection || connection->proven) return;
        QPointer<QWebSocket> target(socket);
        connection->watch = i.deps.timers->singleShot(delay, [weak, target] {
            auto held = weak.lock();
            if (!held || !target) return;
            auto& now = impl(*held);
            const auto state = now.state(target);
            if (!state || state->proven) return;
            now.deps.reporter->addLog(QStringLiteral("Browser connection closed: no session key shown in time"));
            now.closeNow(target, closeCodeOf(SocketCloseReason::otherError),
                         closeReasonTextOf(SocketCloseReason::otherError));
        });
    }

    // A connection that shows a key is pinged after a silence, and closed when it stays silent.
    static void watchSilence(const Weak& weak, QWebSocket* socket) {
        // Starts over at a text frame and at a pong, each time putting a new timer into watch.
        // After idleDelay without either comes a ping, then pongDelay for the answer. The inner
        // callback closes without another check, so this relies on a replaced handle no longer
        // firing: that is how a pong calls off the close.
        auto self = weak.lock();
        if (!self) return;
        auto& i = impl(*self);
        const auto connection = i.state(socket);
        // Unproven connections are left alone here, so a pong from one cannot replace its proof
        // deadline with the longer-lived watch on silence.
        if (!connection || !connection->proven) return;
        QPointer<QWebSocket> target(socket);
        connection->watch = i.deps.timers->singleShot(i.deps.limits.idleDelay, [weak, target] {
            auto held = weak.lock();
            if (!held || !target) return;
            auto& now = impl(*held);
            const auto state = now.state(target);
            if (!state) return;
            target->ping();
            state->watch = now.deps.timers->singleShot(now.deps.limits.pongDelay, [weak, target] {
                auto last = weak.lock();
                if (!last || !target) return;
                impl(*last).deps.reporter->addLog(QStringLiteral("Browser connection closed: it stopped answering"));
                impl(*last).closeNow(target, kIdleCloseCode, QStringLiteral("idle"));
            });
        });
    }

    // The connection has shown a session's key: from now on only its silence closes it.
    static void prove(const Weak& weak, QWebSocket* socket) {
        auto self = weak.lock();
        if (!self) return;
        const auto connection = impl(*self).state(socket);
        // Later requests on a proven connection return here; their restart of the silence watch
        // has already happened in onText.
        if (!connection || connection->proven) return;
        connection->proven = true;
        watchSilence(weak, socket);
    }

    // Serves one text frame and sends its reply on the same connection.
    static QCoro::Task<void> serveFrame(Weak weak, QPointer<QWebSocket> socket, QString text) {
        // Stays empty when there is nobody left to answer, for instance because the server or the
        // socket went away during a step. In that case nothing is sent.
        std::optional<boost::json::object> reply;
        try {
            reply = co_await _secureProtocolWrapper(weak, socket, std::move(text));
        } catch (...) {
            // The wrapper answers every fault itself; this only keeps a failure of its own
            // bookkeeping from escaping the connection.
            if (auto self = weak.lock())
                impl(*self).reportClientFault(QString::fromLatin1(kWrapperTag), std::current_exception());
            reply = willCloseReply(kIncorrectRequest);
        }
        auto self = weak.lock();
        if (!self || !socket) co_return;
        auto& i = impl(*self);
        const auto connection = i.state(socket);
        if (!connection) co_return;
        // Lowered before the test for a reply, so a frame that gets no answer gives its slot back
        // too.
        --connection->framesInProgress;
        if (!reply) co_return;
        const bool willClose = reply->contains("willClose") && reply->at("willClose") == true;
        socket->sendTextMessage(json::writeQString(*reply));
        // After a refused set-up this is the second timer. The step has already scheduled 4010 or
        // 4011 with the same delay, so that one runs out first and sets the code; after other
        // faults this one closes with 4012.
        if (willClose) i._closeConnectionShortlyAfter(socket, SocketCloseReason::otherError);
    }

    static QCoro::Task<std::optional<boost::json::object>> _secureProtocolWrapper(Weak weak,
                                                                                  QPointer<QWebSocket> socket,
                                                                                  QString text) {
        std::exception_ptr fault;
        try {
            boost::json::object frame;
            try {
                const QByteArray utf8 = text.toUtf8();
                frame = json::asObject(
                    json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), kMaxRequestDepth));
            } catch (const JsonFormatError&) {
                // The parser's error is exchanged for a fixed text, which keeps the rule that a
                // reported fault does not quote the frame.
                throw ProtocolFault("The frame is not a JSON object.");
            }
            const QString sessionId = requiredText(frame, "sessionId", "SessionId cannot be null.");
            // The fields decide the route: extensionPublicKey is looked for first, then
            // extensionSetupCheck, and a frame with neither is a request. The empty fault texts
            // are not reached, as the field is known to be present when it is read.
            if (frame.contains("extensionPublicKey")) {
                const QString publicKey = requiredText(frame, "extensionPublicKey", "");
                // The await has to happen inside this try. A fault thrown by a step then reaches
                // the catch below and becomes the standard refusal.
                co_return co_await setupStep1(weak, socket, sessionId, publicKey);
            }
            if (frame.contains("extensionSetupCheck")) {
                const QString check = requiredText(frame, "extensionSetupCheck", "");
                co_return co_await setupStep2(weak, socket, sessionId, check);
            }
            co_return co_await request(weak, socket, sessionId, std::move(frame));
        } catch (...) {
            fault = std::current_exception();
        }
        if (auto self = weak.lock()) impl(*self).reportClientFault(QString::fromLatin1(kWrapperTag), fault);
        co_return willCloseReply(kIncorrectRequest);
    }

    // Whether a set-up frame belongs to the set-up in progress: only the connection opened for
    // the session being set up takes part, one derivation at a time (the session id travels in an
    // address that other programs and pages may read). A session that has its key is set up
    // already. Faults for a set-up nobody started.
    static bool belongsToTheSetUp(SocketServer& self, QWebSocket* socket, const QString& sessionId) {
        auto& i = impl(self);
        if (!i.setupCallbacks) throw ProtocolFault("No browser set-up has been started.");
        const auto connection = i.state(socket);
        // The connection is tested before its path segment is read. An unset session id equals no
        // text, so once the set-up has been reset, further set-up frames are refused.
        return !i.session(sessionId) && self._sessionIdBeingSetup == sessionId && connection &&
               connection->firstPathSegment == sessionId && !i.setupStepRunning;
    }

    // Awaits a set-up callback started as the one derivation in progress, and ends that.
    template <typename T>
    static QCoro::Task<std::optional<T>> awaitSetupCallback(Weak weak, QCoro::Task<std::optional<T>> step) {
        std::optional<T> result;
        std::exception_ptr failure;
        try {
            result = co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        // Lowered before a failure is thrown on; otherwise one failing callback would block later
        // set-up steps for good.
        if (auto self = weak.lock()) impl(*self).setupStepRunning = false;
        if (failure) std::rethrow_exception(failure);
        co_return result;
    }

    static QCoro::Task<std::optional<boost::json::object>> setupStep1(Weak weak, QPointer<QWebSocket> socket,
                                                                      QString sessionId, QString publicKey) {
        auto self = weak.lock();
        if (!self || !socket) co_return std::nullopt;
        auto& i = impl(*self);
        // The key stays: the frame may come from anyone who read the session id.
        if (i.session(sessionId)) throw ProtocolFault("A socket is already authorized for this sessionId");
        // Worked out before the attempt is counted, so a frame that does not belong to the set-up
        // neither uses up an attempt nor sets off the notice of a pause.
        const bool belongs = belongsToTheSetUp(*self, socket, sessionId);
        // A few attempts a minute: each costs a key derivation, and a failed proof starts over.
        if (!belongs || !i.takeSetupAttempt()) {
            i._closeConnectionShortlyAfter(socket, SocketCloseReason::getSetupProtectedChannelSecret);
            if (belongs) {
                i.deps.reporter->addLog(QStringLiteral("Too many browser set-up attempts"));
                // The page tells the user, who would otherwise wait for a code that cannot work.
                if (auto told = i.onSetupAttemptsPaused) told(i.setupPauseRemaining());
            }
            co_return willCloseReply(QStringLiteral("cancelled"));
        }
        // The connection may have been opened before its session was announced as being set up, in
        // which case acceptPending did not mark it.
        i.connectionBeingSetup = socket.data();
        // While this is set, another set-up frame counts as not belonging and is refused.
        // awaitSetupCallback lowers it when the task ends.
        i.setupStepRunning = true;
        auto getSecret = i.setupCallbacks->getSetupProtectedChannelSecret;
        // The strong reference is given up before the wait, so the server can be destroyed while
        // the callback runs. It is taken again afterwards, and if that fails the step ends without
        // a reply.
        self.reset();
        auto step = awaitSetupCallback<QString>(weak, getSecret(sessionId, publicKey));
        const std::optional<QString> secret = co_await std::move(step);
        self = weak.lock();
        if (!self) co_return std::nullopt;
        auto& after = impl(*self);
        // No secret is a refusal rather than a fault: the peer gets "cancelled" and 4010, nothing
        // goes to the reporter, and the session stays the one being set up, so another attempt can
        // follow.
        if (!secret) {
            after._closeConnectionShortlyAfter(socket, SocketCloseReason::getSetupProtectedChannelSecret);
            co_return willCloseReply(QStringLiteral("cancelled"));
        }
        // The callbacks are looked up afresh because they may have been replaced during the wait.
        // The public key is passed on only once a secret exists for it.
        if (after.setupCallbacks && after.setupCallbacks->setExtensionPublicKey)
            after.setupCallbacks->setExtensionPublicKey(publicKey);
        // The user now types the code in the extension.
        if (socket) watchProof(weak, socket, after.deps.limits.proofDelay + after.deps.limits.setupProofDelay);
        boost::json::object reply;
        reply["protectedChannelSecret"] = json::stringValue(*secret);
        co_return reply;
    }

    static QCoro::Task<std::optional<boost::json::object>> setupStep2(Weak weak, QPointer<QWebSocket> socket,
                                                                      QString sessionId, QString check) {
        auto self = weak.lock();
        if (!self || !socket) co_return std::nullopt;
        auto& i = impl(*self);
        // A session that already has its key is answered "cancelled" here, whereas step 1 treats
        // it as a fault.
        if (!belongsToTheSetUp(*self, socket, sessionId)) {
            i._closeConnectionShortlyAfter(socket, SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey);
            co_return willCloseReply(QStringLiteral("cancelled"));
        }
        i.connectionBeingSetup = socket.data();
        i.setupStepRunning = true;
        auto checkKey = i.setupCallbacks->checkExtensionPrivateKeyAndGetChannelKey;
        self.reset();
        std::optional<QByteArray> key;
        std::exception_ptr failure;
        // The failure is held back so that an exception, a missing key and an empty key pass
        // through the same clean-up below before anything is answered.
        try {
            auto step = awaitSetupCallback<QByteArray>(weak, checkKey(sessionId, check));
            key = co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        self = weak.lock();
        if (!self) co_return std::nullopt;
        auto& after = impl(*self);
        if (failure || !key || key->isEmpty()) {
            // A refused proof ends this set-up: the same session is never tried again, a new
            // set-up starts over with a new session and a new code.
            if (self->_sessionIdBeingSetup == sessionId) {
                // Reached only while this session is still the one being set up; a newer set-up
                // begun during the wait keeps its id and its connection.
                self->_sessionIdBeingSetup.reset();
                after.connectionBeingSetup.clear();
            }
            after.forgetKey(sessionId);
            // Thrown on after the clean-up, so the wrapper reports it and gives the general
            // refusal. The connection then closes with 4012, not with the 4011 used for a plain
            // refusal.
            if (failure) std::rethrow_exception(failure);
            after._closeConnectionShortlyAfter(socket, SocketCloseReason::checkExtensionPrivateKeyAndGetChannelKey);
            co_return willCloseReply(QStringLiteral("cancelled"));
        }
        // With the connection gone, the extension cannot learn that its proof was accepted, so no
        // key is recorded for it.
        if (!socket) co_return std::nullopt;
        // Key and channel are in place before "ok" is sent, so the extension's first request finds
        // its session. From here belongsToTheSetUp refuses further set-up frames for this session.
        // The channel is recorded without calling onNewSessionChannel, and request will not call
        // it either while this connection remains the channel.
        after.setKey(sessionId, std::make_shared<const SecretBytes>(SecretBytes::copyOf(*key)));
        after.setChannel(sessionId, socket.data());
        prove(weak, socket);
        boost::json::object reply;
        reply["status"] = "ok";
        co_return reply;
    }

    static QCoro::Task<std::optional<boost::json::object>> request(Weak weak, QPointer<QWebSocket> socket,
                                                                   QString sessionId, boost::json::object frame) {
        auto self = weak.lock();
        if (!self || !socket) co_return std::nullopt;
        auto* session = impl(*self).session(sessionId);
        // An unknown session is an expected case, for example after a revocation, so it is
        // answered directly and not reported as a fault.
        if (session == nullptr) co_return willCloseReply(QStringLiteral("unauthorized"));
        // These copies keep the key and the guard alive through the waits below. The session
        // pointer itself must not be used again until it has been looked up anew.
        const auto key = session->key;
        const auto replay = session->replay;

        const auto* requestIdValue = json::find(frame, "requestId");
        if (requestIdValue == nullptr) throw ProtocolFault("RequestId cannot be null.");
        // Only numbers stored as integers pass. A value such as 7.0 is parsed as a double and
        // refused.
        if (!requestIdValue->is_int64() && !requestIdValue->is_uint64())
            throw ProtocolFault("A field of the frame has the wrong type.");
        const std::int64_t requestId = json::asStrictInt(*requestIdValue, "requestId");
        const auto* encryptedValue = json::find(frame, "encryptedRequest");
        if (encryptedValue == nullptr) throw ProtocolFault("Request contained no encryptedRequest.");
        if (!encryptedValue->is_string()) throw ProtocolFault("A field of the frame has the wrong type.");
        const QString encryptedRequest = json::toQString(encryptedValue->get_string());
        if (encryptedRequest.isEmpty()) throw ProtocolFault("Request contained no encryptedRequest.");

        auto& i = impl(*self);
        self.reset();
        DecryptionResult decrypted;
        // A cipher that throws counts as a failed authentication, so the ways in which decryption
        // can fail all end in the same fault.
        try {
            decrypted = co_await decrypt(i, key, encryptedRequest);
        } catch (...) {
            decrypted = DecryptionResult::error();
        }
        self = weak.lock();
        if (!self || !socket) co_return std::nullopt;
        auto& after = impl(*self);
        if (!decrypted.authenticationSuccess || !decrypted.value)
            throw ProtocolFault("Decryption authentication failed.");
        // Revoked or replaced while the text was decrypted: the request is not served.
        session = after.session(sessionId);
        // Compared by pointer: setKey stores a new object, so recording even the same bytes again
        // counts as a replacement.
        if (session == nullptr || session->key != key) co_return willCloseReply(QStringLiteral("unauthorized"));
        // Checked after decryption, so frames not made with the key take up no room in the guard.
        // There is no wait between the check and the entry, so of two identical frames decrypted
        // side by side one is served. After request 7, a new ciphertext under id 7 is refused by
        // its id, and the old ciphertext under id 8 by its digest.
        const ReplayGuard::Digest digest = ReplayGuard::digestOf(encryptedRequest);
        if (replay->seen(requestId, digest)) throw ProtocolFault("This request was already served.");
        replay->rememberRequest(requestId, digest);

        // Only now, proven by the key, does this connection become the session's channel. A
        // second connection holding the key while the first is open means that one of them is
        // not the extension the user set up: the session ends for both and is set up again.
        if (const auto* channel = after.channel(sessionId); channel && channel->socket && channel->socket != socket) {
            // The older connection is closed with the revoked code, while this one gets the
            // general refusal from the wrapper and closes with 4012.
            after.revokeSession(sessionId);
            if (after.onSessionRevoked) {
                // Copied before the call, so a callback that sets a new one in its place does not
                // destroy the function being run.
                auto callback = after.onSessionRevoked;
                callback(sessionId);
            }
            throw ProtocolFault(
                "Another connection is already opened for this session. This could be a hack attempt. Previous "
                "session has been closed for security.");
        }
        // Matters for a connection that did no set-up of its own, such as an extension coming back
        // with a key it already has. It ends the proof deadline and starts the watch on silence.
        prove(weak, socket);
        if (const auto* channel = after.channel(sessionId); !channel || !channel->socket) {
            // Reached when the session has no channel or its socket is gone, as after a reconnect
            // or after authorizeSessionDirectly, which records a key but no channel.
            after.setChannel(sessionId, socket.data());
            if (after.onNewSessionChannel) {
                auto callback = after.onNewSessionChannel;
                callback(sessionId);
            }
        }

        // From here a failure goes back as an error field without willClose: the peer has shown
        // the key, so its connection stays open. The id is returned because frames are served side
        // by side and answers may leave in another order than their requests came.
        boost::json::object reply;
        reply["requestId"] = requestId;
        QString error;
        try {
            boost::json::object request;
            try {
                const QByteArray utf8 = decrypted.value->toUtf8();
                request = json::asObject(
                    json::parse(std::string_view(utf8.constData(), std::size_t(utf8.size())), kMaxRequestDepth));
            } catch (const JsonFormatError&) {
                error = QStringLiteral("The request is not a JSON object.");
            }
            if (error.isEmpty()) {
                // The handler is copied and the server released before the call, so a long-running
                // handler neither keeps the server alive nor loses its own function if a new one
                // is set. A missing handler ends in the catch below as an ordinary error reply.
                auto handler = after._delegate;
                self.reset();
                if (!handler) throw std::logic_error("no request handler");
                boost::json::object answer = co_await handler(std::move(request));
                QString answerText = json::writeQString(answer);
                self = weak.lock();
                if (!self) co_return std::nullopt;
                auto& encrypting = impl(*self);
                self.reset();
                QString encrypted;
                try {
                    encrypted = co_await encrypt(encrypting, key, std::move(answerText));
                } catch (...) {
                    error = QStringLiteral("The response could not be encrypted.");
                }
                if (error.isEmpty()) {
                    // What the program sent is never taken back as a request.
                    replay->rememberSent(ReplayGuard::digestOf(encrypted));
                    reply["encryptedResponse"] = json::stringValue(encrypted);
                }
            }
        } catch (...) {
            // The handler's own error text is kept out of the reply; the peer gets this fixed one.
            error = QStringLiteral("The request could not be served.");
        }
        if (!error.isEmpty()) reply["error"] = json::stringValue(error);
        co_return reply;
    }

    // Encrypts one message for one session. A session without a key or an open channel is skipped
    // silently, and the lookups are repeated after the wait because a revocation, a new key or a
    // reconnect may have come in between.
    static QCoro::Task<void> _sendMessageToBrowser(Weak weak, QString message, QString sessionId) {
        try {
            auto self = weak.lock();
            if (!self) co_return;
            auto& i = impl(*self);
            auto* session = i.session(sessionId);
            auto* channel = i.channel(sessionId);
            if (session == nullptr || channel == nullptr || !channel->socket) co_return;
            const auto key = session->key;
            const auto replay = session->replay;
            QPointer<QWebSocket> socket = channel->socket;
            self.reset();
            const QString encrypted = co_await encrypt(i, key, std::move(message));
            self = weak.lock();
            if (!self || !socket) co_return;
            // Only to the session's channel of now, and only while it keeps that key.
            auto* now = impl(*self).session(sessionId);
            auto* nowChannel = impl(*self).channel(sessionId);
            if (now == nullptr || now->key != key || nowChannel == nullptr || nowChannel->socket != socket) co_return;
            replay->rememberSent(ReplayGuard::digestOf(encrypted));
            // A push carries no requestId; the field encryptedMessage tells it apart from an
            // answer, which uses encryptedResponse.
            boost::json::object frame;
            frame["encryptedMessage"] = json::stringValue(encrypted);
            socket->sendTextMessage(json::writeQString(frame));
        } catch (...) {
            // A push that fails is dropped: the extension asks again at its next request.
        }
    }

    static void onText(const Weak& weak, QWebSocket* socket, const QString& text) {
        auto self = weak.lock();
        if (!self) return;
        auto& i = impl(*self);
        const auto connection = i.state(socket);
        if (!connection) return;
        // With a limit of 10, the eleventh frame arriving while ten are still being served drops
        // the connection. The abort skips the closing handshake, so a peer that floods the
        // connection is not waited for.
        if (connection->framesInProgress >= i.deps.limits.maxFramesInProgressPerConnection) {
            i.deps.reporter->addLog(QStringLiteral("Browser connection dropped: too many frames in progress"));
            socket->abort();
            return;
        }
        // Raised before the task is started, since the task may run to its end at once and lower
        // the count again.
        ++connection->framesInProgress;
        if (connection->proven) watchSilence(weak, socket);
        detach(serveFrame(weak, QPointer<QWebSocket>(socket), text), QString::fromLatin1(kWrapperTag));
    }

    static void onDisconnected(const Weak& weak, QWebSocket* socket) {
        // Can run twice for one socket, once from makeRoomForUnproven and once from the
        // disconnected signal. The second run finds no entry and merely repeats deleteLater, which
        // Qt permits.
        auto self = weak.lock();
        if (!self) return;
        auto& i = impl(*self);
        // Also sweeps out entries whose socket was destroyed earlier. The session keys stay, so an
        // extension can reconnect and send requests without a new set-up.
        std::erase_if(i.channelsBySessionId, [&](const auto& c) { return c.socket == socket || !c.socket; });
        const auto found = i.connections.find(socket);
        if (found != i.connections.end()) {
            // Freed on the next turn: a close timer of this connection may be what is running.
            std::shared_ptr<ConnectionState> state = std::move(found->second);
            i.connections.erase(found);
            // The queued lambda does nothing itself; its capture holds the last reference until
            // the event loop reaches it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] {}, Qt::QueuedConnection);
        }
        // Deferred because this may be running inside a signal of the socket itself.
        socket->deleteLater();
    }

    // Whether a new connection may be taken: under the bound, or once the oldest connection that
    // has not shown a key and is not being served (nor set up) was pushed out.
    static bool makeRoomForUnproven(const Weak& weak) {
        auto self = weak.lock();
        if (!self) return false;
        auto& i = impl(*self);
        int unproven = 0;
        QWebSocket* oldest = nullptr;
        std::uint64_t oldestOrder = 0;
        // One pass counts the unproven connections and finds the oldest that may go. Connections
        // being served or set up count towards the bound but are not candidates.
        for (const auto& [socket, state] : i.connections) {
            if (state->proven) continue;
            ++unproven;
            if (state->framesInProgress > 0 || socket == i.connectionBeingSetup.data()) continue;
            if (oldest == nullptr || state->acceptOrder < oldestOrder) {
                oldest = const_cast<QWebSocket*>(socket);
                oldestOrder = state->acceptOrder;
            }
        }
        // With a limit of 8, a new connection is taken at once while seven are unproven. At eight
        // the oldest idle one makes room, and if none of the eight is idle the new one is refused.
        if (unproven < i.deps.limits.maxUnprovenConnections) return true;
        if (oldest == nullptr) return false;
        i.deps.reporter->addLog(QStringLiteral("Browser connection dropped: a newer one came before it showed a key"));
        oldest->abort();
        // Called directly rather than left to the signal, so the entry is out of connections
        // before the new one is added.
        onDisconnected(weak, oldest);
        return true;
    }

    static void acceptPending(const Weak& weak) {
        auto self = weak.lock();
        if (!self) return;
        auto& i = impl(*self);
        // One signal may stand for several waiting sockets, so the queue is emptied until Qt
        // returns null.
        while (QWebSocket* socket = i.server->nextPendingConnection()) {
            if (!makeRoomForUnproven(weak)) {
                i.deps.reporter->addLog(QStringLiteral("Browser connection refused: too many connections"));
                socket->abort();
                // Qt leaves the ownership of a socket taken from the queue to its taker. This one
                // gets no disconnect handler, so nothing else would delete it.
                socket->deleteLater();
                continue;
            }
            const auto limit = quint64(i.deps.limits.maxMessageBytes);
            // A message can be split over several frames, so the message and the single frame are
            // both bounded.
            socket->setMaxAllowedIncomingMessageSize(limit);
            socket->setMaxAllowedIncomingFrameSize(limit);
            auto state = std::make_shared<ConnectionState>();
            state->firstPathSegment = firstPathSegment(socket->requestUrl().path());
            state->acceptOrder = ++i.accepted;
            // Has to precede watchProof, which looks the state up and would set no deadline
            // without it.
            i.connections.emplace(socket, state);
            watchProof(weak, socket, i.deps.limits.proofDelay);
            // Marked before its first frame arrives, so a cancel can already close it and newer
            // connections do not push it out.
            if (self->_sessionIdBeingSetup && state->firstPathSegment == *self->_sessionIdBeingSetup)
                i.connectionBeingSetup = socket;
            // The handlers capture the raw pointer, but the socket is also their context object,
            // so Qt removes them when it is destroyed.
            QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                             [weak, socket](const QString& text) { onText(weak, socket, text); });
            // Other frames are not part of the protocol and get no answer.
            QObject::connect(socket, &QWebSocket::pong, socket, [weak, socket] { watchSilence(weak, socket); });
            QObject::connect(socket, &QWebSocket::disconnected, socket,
                             [weak, socket] { onDisconnected(weak, socket); });
            QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket,
                             [weak](QAbstractSocket::SocketError error) {
                                 // A peer that goes away is the ordinary end of a connection.
                                 if (error == QAbstractSocket::RemoteHostClosedError) return;
                                 if (auto held = weak.lock())
                                     impl(*held).reportClientFault(
                                         QStringLiteral("SocketServer.initOnMainThread.onError"),
                                         std::make_exception_ptr(std::runtime_error("browser connection error " +
                                                                                    std::to_string(int(error)))));
                             });
        }
    }
};

// --- SocketServer ---

std::shared_ptr<SocketServer> SocketServer::create(Dependencies dependencies) {
    // Refused here so that the steps can use these without testing them. webAppHost is not among
    // them, as an empty one merely leaves no https origin allowed.
    if (!dependencies.reporter || !dependencies.timers || !dependencies.clock || !dependencies.random ||
        !dependencies.cryptography || !dependencies.key512.encrypt || !dependencies.key512.decrypt)
        throw std::invalid_argument("SocketServer: a dependency is missing");
    // The steps depend on weak_from_this, which yields a usable pointer only for an object owned
    // by a shared_ptr; the Private argument steers construction through here.
    return std::make_shared<SocketServer>(Private{}, std::move(dependencies));
}

SocketServer::SocketServer(Private, Dependencies dependencies)
    : _impl(std::make_unique<Impl>(std::move(dependencies))) {}

// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
SocketServer::~SocketServer() = default;

QCoro::Task<void> SocketServer::initOnMainThread(RequestHandler handler) {
    // Stored before the test for an open port, so calling this again on a listening server just
    // exchanges the handler.
    _impl->_delegate = std::move(handler);
    if (port()) co_return;
    auto& i = *_impl;
    // Built once: a call after a failed round of binding reuses the server, and its signals are
    // not connected a second time.
    if (!i.server) {
        i.server = std::make_unique<QWebSocketServer>(QString(), QWebSocketServer::NonSecureMode);
        const QString webAppHost = i.deps.webAppHost;
        QObject::connect(i.server.get(), &QWebSocketServer::originAuthenticationRequired, i.server.get(),
                         [webAppHost](QWebSocketCorsAuthenticator* authenticator) {
                             authenticator->setAllowed(isAllowedExtensionOrigin(authenticator->origin(), webAppHost));
                         });
        std::weak_ptr<SocketServer> weak = weak_from_this();
        QObject::connect(i.server.get(), &QWebSocketServer::newConnection, i.server.get(),
                         [weak] { SocketServerSteps::acceptPending(weak); });
    }
    for (int attempt = 0; attempt < kBindAttempts && !port(); ++attempt) {
        int candidate;
        if (preferredPort) {
            candidate = *preferredPort;
        } else {
            unsigned char bytes[2];
            i.deps.random->fill(bytes, sizeof bytes);
            // The two bytes form a 16-bit number of which the mask keeps 14 bits, 0 to 16383.
            // Bytes 0xC1 and 0x05 give 0xC105, masked 0x0105, so the port is kFirstRandomPort +
            // 261. The sum stays a valid port as long as kFirstRandomPort is at most 49152.
            candidate = kFirstRandomPort + ((int(bytes[0]) << 8 | int(bytes[1])) & 0x3FFF);
        }
        // Checked before the cast to quint16, which would turn 65537 into port 1.
        const bool inRange = candidate > 0 && candidate <= 65535;
        if (inRange && i.server->listen(QHostAddress::LocalHost, quint16(candidate))) break;
        i.deps.reporter->addLog(QStringLiteral("Port %1 is occupied. Trying next one...").arg(candidate));
        // A preferred port gets one try; after a failure the remaining attempts use random ones.
        preferredPort.reset();
    }
    // Failing to bind is reported, not thrown, so the caller has to ask port() whether the server
    // is listening.
    if (!port())
        i.report(
            QStringLiteral("SocketServer.initOnMainThread"),
            std::make_exception_ptr(std::runtime_error("Could not open socket server after tyring 50 random ports.")));
}

std::optional<int> SocketServer::port() const {
    if (!_impl->server || !_impl->server->isListening()) return std::nullopt;
    return int(_impl->server->serverPort());
}

void SocketServer::broadcast(const boost::json::object& message) {
    const QString text = json::writeQString(message);
    // The ids are copied first because a push may start running at once, and the channel list must
    // not change while it is walked. The text is written once and then encrypted for each session
    // under that session's key.
    std::vector<QString> sessionIds;
    for (const auto& channel : _impl->channelsBySessionId) sessionIds.push_back(channel.sessionId);
    for (const auto& sessionId : sessionIds)
        detach(SocketServerSteps::_sendMessageToBrowser(weak_from_this(), text, sessionId),
               QStringLiteral("SocketServer._sendMessageToBrowser"));
}

// Does not call onSessionRevoked; that callback is kept for the case where a second connection
// ends the session.
QCoro::Task<void> SocketServer::revokeSession(QString sessionId) {
    try {
        _impl->revokeSession(sessionId);
    } catch (...) {
        _impl->report(QStringLiteral("SocketServer.revokeSession"), std::current_exception());
    }
    co_return;
}

QCoro::Task<void> SocketServer::revokeAllSessions() {
    auto& i = *_impl;
    // Requests and pushes in progress find no session when they resume, even if closing one of the
    // sockets fails.
    i.sessionKeys.clear();
    // Collected first because a close may lead to onDisconnected, which erases from
    // channelsBySessionId. The channel entries themselves are left for it to remove.
    std::vector<QPointer<QWebSocket>> sockets;
    for (const auto& channel : i.channelsBySessionId) sockets.push_back(channel.socket);
    for (const auto& socket : sockets) {
        try {
            i.closeNow(socket, kRevokedCloseCode, QStringLiteral("revoked"));
        } catch (...) {
            i.report(QStringLiteral("SocketServer.revokeAllSessions"), std::current_exception());
        }
    }
    co_return;
}

// Records a key without the two set-up steps. If the session has no open channel, the first
// request that decrypts under the key opens one and calls onNewSessionChannel. The wipe has to
// follow copyOf, which still reads the bytes, and the reset ends a set-up in progress without
// closing its connection.
void SocketServer::authorizeSessionDirectly(QByteArray key, QString sessionId) {
    _impl->setKey(sessionId, std::make_shared<const SecretBytes>(SecretBytes::copyOf(key)));
    wipe(key);
    resetConnectionBeingSetup();
}

QCoro::Task<void> SocketServer::cancelConnectionBeingSetup() {
    try {
        // Comes before the reset, which clears the pointer needed here. With no connection being
        // set up, the call does nothing.
        _impl->closeNow(_impl->connectionBeingSetup, kCancelledCloseCode, QStringLiteral("cancelled"));
    } catch (...) {
        _impl->report(QStringLiteral("SocketServer.cancelConnectionBeingSetup"), std::current_exception());
    }
    resetConnectionBeingSetup();
    co_return;
}

// Forgets the set-up but leaves its connection open; set-up frames arriving on it afterwards are
// refused.
void SocketServer::resetConnectionBeingSetup() {
    _impl->connectionBeingSetup.clear();
    _sessionIdBeingSetup.reset();
}

// Leaves connectionBeingSetup as it is; that is filled in when the matching connection opens or
// sends its first accepted frame.
void SocketServer::setSessionIdBeingSetup(std::optional<QString> sessionId) {
    _sessionIdBeingSetup = std::move(sessionId);
}

void SocketServer::setSetupCallbacks(SocketSetupCallbacks callbacks) {
    _impl->setupCallbacks = std::move(callbacks);
}

void SocketServer::setOnNewSessionChannel(std::function<void(QString)> callback) {
    _impl->onNewSessionChannel = std::move(callback);
}

void SocketServer::setOnSetupAttemptsPaused(std::function<void(std::chrono::milliseconds)> callback) {
    _impl->onSetupAttemptsPaused = std::move(callback);
}

void SocketServer::setOnSessionRevoked(std::function<void(QString)> callback) {
    _impl->onSessionRevoked = std::move(callback);
}

// True also while the extension is not connected, since keys outlive channels.
bool SocketServer::hasSessionKey(const QString& sessionId) const {
    return _impl->session(sessionId) != nullptr;
}

std::optional<QString> SocketServer::sessionKeyBase64(const QString& sessionId) const {
    const auto* session = _impl->session(sessionId);
    if (session == nullptr) return std::nullopt;
    return session->key->toBase64();
}

// Passes over entries whose socket is already destroyed. One that is still closing counts until
// its disconnection is handled.
std::vector<QString> SocketServer::connectedSessionIds() const {
    std::vector<QString> ids;
    for (const auto& channel : _impl->channelsBySessionId)
        if (channel.socket) ids.push_back(channel.sessionId);
    return ids;
}

int SocketServer::openConnectionCount() const {
    return int(_impl->connections.size());
}

int SocketServer::unprovenConnectionCount() const {
    return int(std::count_if(_impl->connections.begin(), _impl->connections.end(),
                             [](const auto& entry) { return !entry.second->proven; }));
}

// Reaches sessions with an open channel only. The pushes are detached, so returning from here does
// not mean that they were sent.
void broadcastRefreshVaultsInBrowserExtensions(SocketServer& server) {
    boost::json::object message;
    message["msgFromApp"] = "forceRefresh";
    server.broadcast(message);
}

}  // namespace kelvaro
