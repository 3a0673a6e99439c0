#pragma once
// One running program per user and files directory. The first start listens on a local socket
// that only its user can reach; a second start hands its link (or nothing, to bring the window
// forward) to the first and exits. A socket file left by a crashed program is removed, never
// obeyed: nothing answers on it.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

class QLocalServer;
class QLocalSocket;

namespace kelvaro {

// The socket name of a files directory: one per user and directory.
QString singleInstanceSocketName(const QString& filesDirectory);

class SingleInstanceServer final : public QObject {
    Q_OBJECT
public:
    // Longer messages are refused: a link is short, and only links are accepted.
    static constexpr qint32 kMaxMessageBytes = 16 * 1024;

    explicit SingleInstanceServer(QString socketName, QObject* parent = nullptr);
    ~SingleInstanceServer() override;

    // Starts listening, after removing a stale socket of the same name. False when the name
    // cannot be listened on (another program listens on it, or the system refuses).
    bool listen();
    bool isListening() const;

Q_SIGNALS:
    // A second start's message: its link, or empty when it was started without one.
    void messageReceived(const QString& message);

private:
    void _onNewConnection();
    void _onReadyRead(QLocalSocket* socket);

    QString _socketName;
    QLocalServer* _server;
};

enum class ForwardResult {
    // The running program took the message: this start should exit.
    forwarded,
    // Nothing runs on this files directory: this start becomes the running program.
    noInstance,
    // Something listens but did not take the message in time.
    failed,
};

// Hands the message to the program that runs on the socket name.
QCoro::Task<ForwardResult> forwardToRunningInstance(QString socketName, QString message,
                                                    std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace kelvaro
