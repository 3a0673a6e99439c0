#pragma once
// One running program per user and files directory (the data folder's lock makes sure of it).
// The running program listens on a local socket in a directory that only its user can write to;
// a second start hands its link (or nothing, to bring the window forward) to it and exits. Both
// sides check that the other one runs as the same user, and neither talks through a socket file
// that is not the user's own. A socket file left by a crashed program is replaced, never obeyed:
// nothing answers on it. The listener never stops for good: out of descriptors, it closes the
// connections that wait, pauses and accepts again.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QLocalSocket;
class QSocketNotifier;

namespace kelvaro {

// Where the socket of a files directory goes: "kelvaro-<hash of the directory>" in the runtime
// directory when that is a directory of this user that nobody else can write to, else
// "v6-single-instance" in the files directory when that one is. None when neither is, or when
// the path is too long for a local socket.
std::optional<QString> singleInstanceSocketPath(const QString& filesDirectory, const QString& runtimeDirectory);
// The same with the session's runtime directory ($XDG_RUNTIME_DIR).
std::optional<QString> singleInstanceSocketPath(const QString& filesDirectory);

// A second start's message on the wire: its length on 4 bytes (big-endian), then its UTF-8.
QByteArray singleInstanceFrame(const QString& message);

struct SingleInstanceFrameRead {
    enum class Status {
        incomplete,  // more bytes are needed
        complete,    // message holds the text; consumed the bytes it took
        refused,     // a negative or oversized length, or text that is not UTF-8
    };
    Status status = Status::incomplete;
    QString message;
    qsizetype consumed = 0;
};
// Reads the first message of the bytes received so far.
SingleInstanceFrameRead readSingleInstanceFrame(QByteArrayView bytes);

class SingleInstanceServer final : public QObject {
    Q_OBJECT
public:
    // Longer messages are refused: a link is short, and only links are accepted.
    static constexpr qint32 kMaxMessageBytes = 16 * 1024;
    // A connection that has not sent its whole message by then is closed.
    static constexpr std::chrono::milliseconds kMessageTimeout = std::chrono::seconds(5);
    // More connections waiting for their message than this: the oldest goes. A second start
    // sends its message at once; only something else keeps a connection waiting.
    static constexpr std::size_t kMaxWaitingConnections = 32;
    // Out of descriptors, accepting starts again after this pause.
    static constexpr std::chrono::milliseconds kResumeDelay = std::chrono::milliseconds(200);
    // Pauses logged at most once in this while.
    static constexpr std::chrono::seconds kPauseLogInterval = std::chrono::seconds(60);

    // Accepts one connection on the listening descriptor: its descriptor, or -1 with errno set
    // (a seam for tests; accept4 otherwise).
    using Accept = std::function<int(int listening)>;

    explicit SingleInstanceServer(QString socketPath, QObject* parent = nullptr,
                                  std::chrono::milliseconds messageTimeout = kMessageTimeout, Accept accept = {});
    // Stops listening and removes its socket file (only its own).
    ~SingleInstanceServer() override;

    // Starts listening, after replacing a stale socket of this user at the path. False when the
    // path cannot be listened on: another program listens there, the file in the way is not
    // this user's socket, or the system refuses.
    bool listen();
    bool isListening() const;
    // Whether it is pausing because the process ran out of descriptors.
    bool isPaused() const { return _paused; }
    std::size_t waitingConnections() const;

Q_SIGNALS:
    // A second start's message: its link, or empty when it was started without one.
    void messageReceived(const QString& message);

private:
    void _onAcceptable();
    void _take(int descriptor);
    void _onReadyRead(QLocalSocket* socket);
    void _pauseForDescriptors(int error);
    void _forget(QLocalSocket* socket);
    // Closes a connection and lets it go.
    void _drop(QLocalSocket* socket);

    QString _socketPath;
    std::chrono::milliseconds _messageTimeout;
    Accept _accept;
    int _listening = -1;
    // The socket file this server made, to remove only that one.
    quint64 _socketInode = 0;
    QSocketNotifier* _notifier = nullptr;
    std::deque<QLocalSocket*> _waiting;  // oldest first
    bool _paused = false;
    std::optional<std::chrono::steady_clock::time_point> _lastPauseLogged;
    int _pausesNotLogged = 0;
};

enum class ForwardResult {
    // The running program took the message: this start should exit.
    forwarded,
    // Nothing runs on this files directory: this start becomes the running program.
    noInstance,
    // Something listens but did not take the message in time.
    failed,
    // The socket file or the program behind it is not this user's: nothing was sent to it.
    refused,
};

// Hands the message to the program that runs on the socket path.
QCoro::Task<ForwardResult> forwardToRunningInstance(QString socketPath, QString message,
                                                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace kelvaro
