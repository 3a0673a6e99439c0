#pragma once
// The local WebSocket server through which browser extensions talk to the program. It listens
// on the loopback address only and speaks a small JSON protocol on each connection: two set-up
// frames through which an extension obtains a session key in the safe mode, encrypted requests
// handed to the request handler, and encrypted pushes. Keys and channels are held apart: a
// session keeps its key when its connection closes, so the extension may reconnect with it.
//
// One server per program: the program's composition builds it and hands it to whatever needs
// it; nothing reaches it through a process-wide pointer.
//
// What a connection must show before it counts:
// - a handshake whose Origin is an extension's, none, or the web application's own set-up page;
// - the set-up frames only from a connection opened on the path of the session being set up,
//   one derivation at a time, a few attempts a minute;
// - a request frame becomes the session's channel only once it decrypted under the session's
//   key, and a request already served (same id or same ciphertext) is refused; a frame that
//   decrypts on a second connection while the session's channel is open revokes the session;
// - a connection shows a key within seconds or is closed, and one that did is closed once it
//   stops answering: sockets that say nothing cannot hold the room meant for extensions.

#include "foundation/clock.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <boost/json/object.hpp>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

class ErrorReporter;
class KelvaroCryptographyV2;
class RandomSource;

// The delayed closes of refused connections, with their close codes and reasons.
enum class SocketCloseReason { getSetupProtectedChannelSecret, checkExtensionPrivateKeyAndGetChannelKey, otherError };

int closeCodeOf(SocketCloseReason reason);
QString closeReasonTextOf(SocketCloseReason reason);
// "SocketCloseReason.otherError"
QString toString(SocketCloseReason reason);

// The two closes outside that table.
inline constexpr int kCancelledCloseCode = 4001;  // the connection being set up was cancelled
inline constexpr int kRevokedCloseCode = 4002;    // the session was revoked
// A connection that stopped answering (WebSocket's "going away").
inline constexpr int kIdleCloseCode = 1001;

// The cipher of sessions whose key is 64 bytes long (the native companion's by default).
struct Key512Cipher {
    std::function<QCoro::Task<QString>(QString text, QByteArray key)> encrypt;
    std::function<QCoro::Task<DecryptionResult>(QString text, QByteArray key)> decrypt;
};
Key512Cipher companionKey512Cipher();

// What the safe set-up installs (the set-up stories).
struct SocketSetupCallbacks {
    // The protected channel secret for the extension's public key, or none to refuse.
    std::function<QCoro::Task<std::optional<QString>>(QString sessionId, QString extensionPublicKey)>
        getSetupProtectedChannelSecret;
    // Called only after a secret was given.
    std::function<void(QString extensionPublicKey)> setExtensionPublicKey;
    // The session key once the extension proved it holds its private key, or none to refuse.
    std::function<QCoro::Task<std::optional<QByteArray>>(QString sessionId, QString extensionSetupCheck)>
        checkExtensionPrivateKeyAndGetChannelKey;
};

// Whether a handshake with that Origin header may open a connection: none, an extension's (any
// scheme but the web's), or the web application's own host over https. Any other web site, and
// the opaque "null" origin of sandboxed documents and files, is refused.
bool isAllowedExtensionOrigin(const QString& origin, const QString& webAppHost);

class SocketServer : public std::enable_shared_from_this<SocketServer> {
    struct Private {};

public:
    // Bounds on what a local client may make the server hold. Over a bound the connection is
    // dropped without a reply.
    struct Limits {
        std::int64_t maxMessageBytes = 1 << 20;  // far above the largest request an extension sends
        // Connections that have not yet shown a session's key. A newcomer over the bound pushes out
        // the oldest one that is not being served, so idle sockets cannot keep extensions out;
        // the connections that have shown a key are bounded by the sessions the user made.
        int maxUnprovenConnections = 16;
        int maxFramesInProgressPerConnection = 32;
        int maxSetupAttemptsPerMinute = 5;
        // Faults of what clients send (refused frames, broken connections) reported in a
        // minute; the others are counted in the log.
        int faultReportsPerMinute = 20;
        // Request ids and ciphertexts remembered per session to refuse replays.
        std::size_t rememberedRequestsPerSession = 100'000;
        // A connection that has not shown a session's key by then is closed; one whose
        // extension was given the set-up's secret has the set-up's own window on top.
        std::chrono::milliseconds proofDelay{10'000};
        std::chrono::milliseconds setupProofDelay{30'000};
        // A connection that shows a key and then stays silent this long is pinged, and closed
        // when neither a pong nor a frame follows within the second delay. Browsers answer
        // pings by themselves: a live extension is never closed.
        std::chrono::milliseconds idleDelay{5 * 60'000};
        std::chrono::milliseconds pongDelay{30'000};
    };

    struct Dependencies {
        std::shared_ptr<ErrorReporter> reporter;
        std::shared_ptr<TimerFactory> timers;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<RandomSource> random;  // draws the ports
        std::shared_ptr<const KelvaroCryptographyV2> cryptography;
        // The host of the web application, whose set-up page may open a connection.
        QString webAppHost;
        Key512Cipher key512 = companionKey512Cipher();
        Limits limits = {};
    };

    // Decrypted request object -> reply object.
    using RequestHandler = std::function<QCoro::Task<boost::json::object>(boost::json::object request)>;

    static constexpr int kBindAttempts = 50;
    static constexpr int kFirstRandomPort = 49152;

    // Empty maps, unbound. std::invalid_argument when a dependency is missing.
    static std::shared_ptr<SocketServer> create(Dependencies dependencies);
    SocketServer(Private, Dependencies dependencies);
    ~SocketServer();
    SocketServer(const SocketServer&) = delete;
    SocketServer& operator=(const SocketServer&) = delete;

    // Keeps the handler and binds "localhost": the preferred port once, then random ports from
    // 49152 to 65535, at most 50 attempts. Never fails; after 50 failures the server stays
    // unbound and the failure is reported. Once bound, a later call only replaces the handler.
    QCoro::Task<void> initOnMainThread(RequestHandler handler);
    // The bound port, or none.
    std::optional<int> port() const;

    // Sends the message, encrypted, to every session that has a channel, in the order their
    // channels were recorded. Returns at once; failures are ignored.
    void broadcast(const boost::json::object& message);

    // Forgets the session's key and closes its channel with 4002 "revoked".
    QCoro::Task<void> revokeSession(QString sessionId);
    // Forgets every key, then closes every channel with 4002 "revoked".
    QCoro::Task<void> revokeAllSessions();
    // Records the key for the session (a quick set-up, a restored cache) and ends any safe
    // set-up in progress.
    void authorizeSessionDirectly(QByteArray key, QString sessionId);
    // Closes the connection being set up with 4001 "cancelled" and ends the set-up.
    QCoro::Task<void> cancelConnectionBeingSetup();
    // Ends the set-up without closing anything.
    void resetConnectionBeingSetup();

    // The session the safe set-up waits for: a connection opened on that path may send the
    // set-up frames.
    void setSessionIdBeingSetup(std::optional<QString> sessionId);
    const std::optional<QString>& sessionIdBeingSetup() const { return _sessionIdBeingSetup; }
    void setSetupCallbacks(SocketSetupCallbacks callbacks);
    // Told the id of a session whose channel is recorded by a request (not by the set-up).
    void setOnNewSessionChannel(std::function<void(QString sessionId)> callback);
    // Told the id of a session the server ended itself (two connections held its key), so that
    // whoever keeps the session elsewhere forgets it too.
    void setOnSessionRevoked(std::function<void(QString sessionId)> callback);
    // Told, each time an attempt of the set-up is refused for coming over the per-minute bound,
    // how long until the next one will be taken.
    void setOnSetupAttemptsPaused(std::function<void(std::chrono::milliseconds remaining)> callback);

    bool hasSessionKey(const QString& sessionId) const;
    // The session's key in base64, for the quick-mode cache; none without a key.
    std::optional<QString> sessionKeyBase64(const QString& sessionId) const;
    // Sessions whose extension is connected, in the order their channels were recorded.
    std::vector<QString> connectedSessionIds() const;
    int openConnectionCount() const;
    // Open connections that have not shown a session's key yet.
    int unprovenConnectionCount() const;

    // Tried first at bind (once).
    std::optional<int> preferredPort;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::optional<QString> _sessionIdBeingSetup;
    friend struct SocketServerSteps;
};

// Asks every connected extension to fetch the vault list again.
void broadcastRefreshVaultsInBrowserExtensions(SocketServer& server);

}  // namespace kelvaro
