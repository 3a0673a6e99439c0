#pragma once
// One running program per user and files directory. The first start listens on a local socket
// in a directory that only its user can write to; a second start hands its link (or nothing, to
// bring the window forward) to the first and exits. Both sides check that the other one runs as
// the same user, and neither talks through a socket file that is not the user's own. A socket
// file left by a crashed program is removed, never obeyed: nothing answers on it.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QLocalServer;
class QLocalSocket;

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

    explicit SingleInstanceServer(QString socketPath, QObject* parent = nullptr,
                                  std::chrono::milliseconds messageTimeout = kMessageTimeout);
    ~SingleInstanceServer() override;

    // Starts listening, after removing a stale socket of this user at the path. False when the
    // path cannot be listened on: another program listens there, the file in the way is not
    // this user's socket, or the system refuses.
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    // A second start's message: its link, or empty when it was started without one.
    void messageReceived(const QString& message);

private:
    void _onNewConnection();
    void _onReadyRead(QLocalSocket* socket);

    QString _socketPath;
    std::chrono::milliseconds _messageTimeout;
    QLocalServer* _server;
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
