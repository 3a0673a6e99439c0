#pragma once
// A browser extension as the bridge protocol describes it, for tests: it opens a WebSocket on
// the program's port of "localhost" (a path and an Origin of its choice), speaks JSON text
// frames, runs the safe set-up from its side, and sends requests encrypted with its session key
// (32-byte keys in the "formatK002" text, 64-byte keys with the cipher the test gives both
// sides). It also sends what no extension should: raw frames, binary frames, invalid UTF-8,
// replays, forged texts.
//
// Header-only: only the test programs that talk to the bridge need Qt WebSockets.

#include "business_logic/platform_and_web_services/socket_server/socket_server.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "business_logic/services/cryptography/secret_bytes.h"
#include "foundation/base64.h"
#include "foundation/clock.h"
#include "foundation/error_reporting.h"
#include "foundation/json_io.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QUuid>
#include <QWebSocket>

#include <sodium.h>

#include <deque>
#include <memory>
#include <optional>

namespace kelvaro::testing {

// Spins the event loop until the condition holds, bounded by time (the network and the workers
// are real).
template <typename F>
bool spinFor(F condition, int seconds = 20) {
    QDeadlineTimer deadline(std::chrono::seconds{seconds});
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// A stand-in for the companion's 64-byte cipher, the same on both sides: the "formatK002"
// text under a 32-byte key derived from the 64 bytes, behind a tag of its own.
inline Key512Cipher testKey512Cipher() {
    struct Derive {
        static SecretBytes key(const QByteArray& key64) {
            if (key64.size() != 64) throw std::invalid_argument("not a 64-byte key");
            SecretBytes derived(crypto_secretbox_KEYBYTES);
            crypto_generichash(derived.data(), derived.size(), reinterpret_cast<const unsigned char*>(key64.data()),
                               std::size_t(key64.size()), nullptr, 0);
            return derived;
        }
    };
    return Key512Cipher{
        [](QString text, QByteArray key) -> QCoro::Task<QString> {
            const KelvaroCryptographyV2 crypto;
            co_return QStringLiteral("test512:") + crypto.encryptWithSecretKey(text, BytesView(Derive::key(key)));
        },
        [](QString text, QByteArray key) -> QCoro::Task<DecryptionResult> {
            if (!text.startsWith(QStringLiteral("test512:"))) co_return DecryptionResult::error();
            co_return KelvaroCryptographyV2::decryptWithSecretKey(text.mid(8), BytesView(Derive::key(key)));
        }};
}

// What an extension holds once its session is authorised.
class ExtensionSession {
public:
    ExtensionSession() = default;
    ExtensionSession(QString sessionId, QByteArray key) : sessionId(std::move(sessionId)), key(std::move(key)) {}

    QString sessionId;
    QByteArray key;

    QString encrypt(const QString& text) const {
        if (key.size() == 64) return runSync(testKey512Cipher().encrypt(text, key));
        return KelvaroCryptographyV2().encryptWithSecretKey(text, guarded());
    }
    std::optional<QString> decrypt(const QString& text) const {
        const DecryptionResult result = key.size() == 64 ? runSync(testKey512Cipher().decrypt(text, key))
                                                         : KelvaroCryptographyV2::decryptWithSecretKey(text, guarded());
        return result.authenticationSuccess ? result.value : std::nullopt;
    }
    std::optional<boost::json::object> decryptObject(const QString& text) const {
        const auto plain = decrypt(text);
        if (!plain) return std::nullopt;
        return json::asObject(json::parse(plain->toStdString()));
    }

private:
    // The key in guarded memory once, as an extension keeps it, rather than copied there at
    // every operation.
    BytesView guarded() const {
        if (!_guarded || !_guarded->sameBytes(key))
            _guarded = std::make_shared<const SecretBytes>(SecretBytes::copyOf(key));
        return BytesView(*_guarded);
    }
    mutable std::shared_ptr<const SecretBytes> _guarded;

    // The test cipher never suspends.
    template <typename T>
    static T runSync(QCoro::Task<T>&& task) {
        std::optional<T> out;
        auto driver = [](QCoro::Task<T> t, std::optional<T>& o) -> QCoro::Task<void> { o = co_await std::move(t); };
        auto run = driver(std::move(task), out);
        if (!out) throw std::logic_error("the test cipher suspended");
        return std::move(*out);
    }
};

class ExtensionTestClient {
public:
    explicit ExtensionTestClient(int port, QString path = QStringLiteral("/"), QString origin = {})
        : _port(port), _path(std::move(path)), _origin(std::move(origin)) {
        QObject::connect(&_socket, &QWebSocket::textMessageReceived, &_socket, [this](const QString& text) {
            try {
                _frames.push_back(json::asObject(json::parse(text.toStdString())));
            } catch (...) {
                _frames.push_back(boost::json::object{{"<not JSON>", true}});
            }
        });
        QObject::connect(&_socket, &QWebSocket::binaryMessageReceived, &_socket,
                         [this](const QByteArray&) { ++_binaryFrames; });
        QObject::connect(&_socket, &QWebSocket::disconnected, &_socket, [this] { _closed = true; });
    }

    // Opens the connection; false when the server refused the handshake or nobody listens.
    bool open() {
        QNetworkRequest request(QUrl(QStringLiteral("ws://localhost:%1%2").arg(_port).arg(_path)));
        if (!_origin.isEmpty()) request.setRawHeader("Origin", _origin.toUtf8());
        _socket.open(request);
        spinFor([this] { return _socket.state() == QAbstractSocket::ConnectedState || _closed; });
        return _socket.state() == QAbstractSocket::ConnectedState;
    }

    void sendText(const QString& text) { _socket.sendTextMessage(text); }
    void send(const boost::json::object& frame) { sendText(json::writeQString(frame)); }
    void sendBinary(const QByteArray& bytes) { _socket.sendBinaryMessage(bytes); }

    // Set-up step 1 and step 2, as the extension sends them.
    void sendSetupStep1(const QString& sessionId, const QString& publicKey) {
        send({{"sessionId", sessionId.toStdString()}, {"extensionPublicKey", publicKey.toStdString()}});
    }
    void sendSetupStep2(const QString& sessionId, const QString& check) {
        send({{"sessionId", sessionId.toStdString()}, {"extensionSetupCheck", check.toStdString()}});
    }
    // An encrypted request; gives the ciphertext it sent.
    QString sendRequest(const ExtensionSession& session, std::int64_t requestId, const boost::json::object& request) {
        const QString encrypted = session.encrypt(json::writeQString(request));
        sendEncrypted(session.sessionId, requestId, encrypted);
        return encrypted;
    }
    void sendEncrypted(const QString& sessionId, std::int64_t requestId, const QString& encryptedRequest) {
        send({{"sessionId", sessionId.toStdString()},
              {"requestId", requestId},
              {"encryptedRequest", encryptedRequest.toStdString()}});
    }

    // The next frame received, waiting for it; none when the connection closed first or
    // nothing came in time.
    std::optional<boost::json::object> nextFrame(int seconds = 20) {
        spinFor([this] { return !_frames.empty() || _closed; }, seconds);
        if (_frames.empty()) return std::nullopt;
        auto frame = std::move(_frames.front());
        _frames.pop_front();
        return frame;
    }
    // The reply to a request, decrypted: {"requestId", and either the reply object under
    // "reply" or the "error" as sent}.
    // Pushes met on the way are kept in pushes.
    std::optional<boost::json::object> nextReply(const ExtensionSession& session) {
        auto frame = nextFrame();
        while (frame && frame->contains("encryptedMessage")) {
            keepPush(session, *frame);
            frame = nextFrame();
        }
        if (!frame) return std::nullopt;
        return decoded(session, std::move(*frame));
    }
    // The reply already received, as nextReply gives it, without waiting; pushes received before
    // it are kept in pushes.
    std::optional<boost::json::object> takeReply(const ExtensionSession& session) {
        while (!_frames.empty()) {
            auto frame = std::move(_frames.front());
            _frames.pop_front();
            if (!frame.contains("encryptedMessage")) return decoded(session, std::move(frame));
            keepPush(session, frame);
        }
        return std::nullopt;
    }
    // Sends a request and gives its decrypted reply object (none when none came).
    std::optional<boost::json::object> ask(const ExtensionSession& session, const boost::json::object& request) {
        // Fresh in every session, as extensions number them: one counter for every client.
        static std::int64_t nextRequestId = 1000;
        const std::int64_t id = nextRequestId++;
        sendRequest(session, id, request);
        const auto frame = nextReply(session);
        if (!frame || !frame->contains("reply")) return std::nullopt;
        return frame->at("reply").as_object();
    }
    // Whether a frame came within the time (without taking it).
    bool hasFrameWithin(int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        while (_frames.empty() && !_closed && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return !_frames.empty();
    }

    bool waitClosed(int seconds = 20) {
        return spinFor([this] { return _closed; }, seconds);
    }
    bool isOpen() const { return _socket.state() == QAbstractSocket::ConnectedState && !_closed; }
    int closeCode() const { return int(_socket.closeCode()); }
    QString closeReason() const { return _socket.closeReason(); }
    int binaryFramesReceived() const { return _binaryFrames; }
    void close() { _socket.close(); }

    std::vector<boost::json::object> pushes;

private:
    void keepPush(const ExtensionSession& session, const boost::json::object& frame) {
        pushes.push_back(session.decryptObject(json::toQString(frame.at("encryptedMessage").as_string()))
                             .value_or(boost::json::object{}));
    }
    static std::optional<boost::json::object> decoded(const ExtensionSession& session, boost::json::object frame) {
        if (const auto* encrypted = json::find(frame, "encryptedResponse")) {
            const auto reply = session.decryptObject(json::toQString(encrypted->as_string()));
            if (!reply) return std::nullopt;
            frame["reply"] = *reply;
            frame.erase("encryptedResponse");
        }
        return frame;
    }

    int _port;
    QString _path;
    QString _origin;
    QWebSocket _socket;
    std::deque<boost::json::object> _frames;
    bool _closed = false;
    int _binaryFrames = 0;
};

inline QString newSessionId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A stand-in for the program's side of the safe set-up (the set-up stories install the real
// one): the channel secret protected by the six-digit code and sealed to the extension's key;
// the proof is the extension's private key under the secret.
class ProgramSideSafeSetup {
public:
    explicit ProgramSideSafeSetup(std::shared_ptr<const KelvaroCryptographyV2> crypto) : crypto(std::move(crypto)) {}

    SocketSetupCallbacks callbacks() {
        return {[this](QString sessionId, QString publicKey) { return step1(this, sessionId, publicKey); },
                [this](QString publicKey) { extensionPublicKey = publicKey; },
                [this](QString sessionId, QString check) { return step2(this, sessionId, check); }};
    }

    std::shared_ptr<const KelvaroCryptographyV2> crypto;
    QString sessionId = newSessionId();
    QString code = QStringLiteral("482913");
    QByteArray secret = crypto->generateSecureRandomBytes(32);
    QString extensionPublicKey;
    int step1Calls = 0;
    int step2Calls = 0;
    // Step 1 waits this long on the fake timers before answering.
    std::shared_ptr<TimerFactory> timers;
    std::chrono::milliseconds step1Delay{0};

private:
    static QCoro::Task<std::optional<QString>> step1(ProgramSideSafeSetup* self, QString sessionId, QString publicKey) {
        ++self->step1Calls;
        if (self->step1Delay.count() > 0) co_await self->timers->sleep(self->step1Delay);
        if (sessionId != self->sessionId) co_return std::nullopt;
        const QString protectedSecret =
            co_await self->crypto->encryptWithPassword(base64Encode(self->secret), self->code, false);
        co_return KelvaroCryptographyV2::encryptWithPublicKey(protectedSecret, publicKey);
    }
    static QCoro::Task<std::optional<QByteArray>> step2(ProgramSideSafeSetup* self, QString sessionId, QString check) {
        ++self->step2Calls;
        if (sessionId != self->sessionId || self->extensionPublicKey.isEmpty()) co_return std::nullopt;
        const DecryptionResult key = KelvaroCryptographyV2::decryptWithSecretKey(check, BytesView(self->secret));
        if (!key.authenticationSuccess) co_return std::nullopt;
        try {
            if (!self->crypto->verifyPrivateKey(*key.value, self->extensionPublicKey)) co_return std::nullopt;
        } catch (const SodiumException&) {
            co_return std::nullopt;
        }
        co_return self->secret;
    }
};

// The extension's side of the safe set-up: a fresh key pair, step 1, the channel secret opened
// with the private key and the code the user typed, step 2 proving the private key. Gives the
// session once the program answered {"status": "ok"}.
inline std::optional<ExtensionSession> runSafeSetup(ExtensionTestClient& client, const QString& sessionId,
                                                    const QString& code) {
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    client.sendSetupStep1(sessionId, pair.publicKey);
    const auto first = client.nextFrame();
    if (!first || !first->contains("protectedChannelSecret")) return std::nullopt;
    const QString sealed = json::toQString(first->at("protectedChannelSecret").as_string());
    const QString protectedSecret = KelvaroCryptographyV2::decryptWithPrivateKey(sealed, pair);
    const DecryptionResult opened =
        runTask(KelvaroCryptographyV2::decryptWithPassword(protectedSecret, code, currentErrorReporter()));
    if (!opened.authenticationSuccess) return std::nullopt;
    const auto secret = base64Decode(*opened.value);
    if (!secret) return std::nullopt;
    client.sendSetupStep2(sessionId, KelvaroCryptographyV2().encryptWithSecretKey(pair.privateKey, BytesView(*secret)));
    const auto second = client.nextFrame();
    const auto* status = second ? second->if_contains("status") : nullptr;
    if (status == nullptr || *status != boost::json::value("ok")) return std::nullopt;
    return ExtensionSession{sessionId, *secret};
}

// A hand-made client for what a well-behaved library never sends: the upgrade by hand, then one
// raw text frame.
class RawWebSocketClient {
public:
    explicit RawWebSocketClient(int port) : _port(port) {}

    // False when the upgrade was not accepted.
    bool open(const QString& path = QStringLiteral("/")) {
        _socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(_port));
        if (!spinFor([this] { return _socket.state() == QAbstractSocket::ConnectedState; })) return false;
        const QByteArray request = "GET " + path.toUtf8() +
                                   " HTTP/1.1\r\nHost: localhost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                   "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
        _socket.write(request);
        spinFor([this] {
            _received += _socket.readAll();
            return _received.contains("\r\n\r\n") || _socket.state() != QAbstractSocket::ConnectedState;
        });
        const bool upgraded = _received.startsWith("HTTP/1.1 101");
        _received = _received.mid(_received.indexOf("\r\n\r\n") + 4);
        return upgraded;
    }

    // One final text frame with the payload as given, masked as a client must.
    void sendTextFrame(const QByteArray& payload) {
        QByteArray frame;
        frame.append(char(0x81));
        if (payload.size() < 126) {
            frame.append(char(0x80 | payload.size()));
        } else {
            frame.append(char(0x80 | 126));
            frame.append(char((payload.size() >> 8) & 0xFF));
            frame.append(char(payload.size() & 0xFF));
        }
        const char mask[4] = {0x12, 0x34, 0x56, 0x78};
        frame.append(mask, 4);
        for (qsizetype i = 0; i < payload.size(); ++i) frame.append(char(payload[i] ^ mask[i % 4]));
        _socket.write(frame);
    }

    // Waits for the server to end the connection; gives the opcodes of the frames it sent.
    std::vector<int> opcodesUntilClosed() {
        spinFor([this] {
            _received += _socket.readAll();
            return _socket.state() == QAbstractSocket::UnconnectedState || _received.size() > 1 << 16 ||
                   (_received.size() >= 1 && (quint8(_received[0]) & 0x0F) == 0x8);
        });
        std::vector<int> opcodes;
        qsizetype at = 0;
        while (at + 2 <= _received.size()) {
            opcodes.push_back(quint8(_received[at]) & 0x0F);
            qsizetype length = quint8(_received[at + 1]) & 0x7F;
            qsizetype header = 2;
            if (length == 126 && at + 4 <= _received.size()) {
                length = (quint8(_received[at + 2]) << 8) | quint8(_received[at + 3]);
                header = 4;
            }
            at += header + length;
        }
        return opcodes;
    }

private:
    int _port;
    QTcpSocket _socket;
    QByteArray _received;
};

}  // namespace kelvaro::testing
