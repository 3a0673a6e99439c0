#include "gui/shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDeadlineTimer>
#include <QTimer>
#include <QtEndian>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <unistd.h>

namespace kelvaro {

namespace {

constexpr char kAcknowledgement = 'k';
constexpr int kHeaderBytes = 4;

QByteArray frame(const QString& message) {
    const QByteArray body = message.toUtf8();
    QByteArray out(kHeaderBytes, '\0');
    qToBigEndian<qint32>(static_cast<qint32>(body.size()), out.data());
    return out + body;
}

}  // namespace

QString singleInstanceSocketName(const QString& filesDirectory) {
    const QString directory = QDir(filesDirectory).canonicalPath().isEmpty() ? QDir::cleanPath(filesDirectory)
                                                                              : QDir(filesDirectory).canonicalPath();
    const QByteArray key = QByteArray::number(static_cast<qulonglong>(::getuid())) + '\n' + directory.toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("kelvaro-") + QString::fromLatin1(digest);
}

SingleInstanceServer::SingleInstanceServer(QString socketName, QObject* parent)
    : QObject(parent), _socketName(std::move(socketName)), _server(new QLocalServer(this)) {
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &SingleInstanceServer::_onNewConnection);
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::listen() {
    if (_server->isListening()) return true;
    if (_server->listen(_socketName)) return true;
    if (_server->serverError() != QAbstractSocket::AddressInUseError) return false;
    // The caller found nobody answering on this name: what is left is a crashed program's file.
    QLocalServer::removeServer(_socketName);
    return _server->listen(_socketName);
}

bool SingleInstanceServer::isListening() const {
    return _server->isListening();
}

void SingleInstanceServer::_onNewConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
        if (socket->bytesAvailable() > 0) _onReadyRead(socket);
    }
}

void SingleInstanceServer::_onReadyRead(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kHeaderBytes) return;
    QByteArray header = socket->peek(kHeaderBytes);
    const qint32 length = qFromBigEndian<qint32>(header.constData());
    if (length < 0 || length > kMaxMessageBytes) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderBytes + length) return;
    socket->read(kHeaderBytes);
    const QByteArray body = socket->read(length);
    QString message = QString::fromUtf8(body);
    if (message.toUtf8() != body) {  // not UTF-8
        socket->abort();
        return;
    }
    socket->write(QByteArray(1, kAcknowledgement));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT messageReceived(message);
}

QCoro::Task<ForwardResult> forwardToRunningInstance(QString socketName, QString message,
                                                    std::chrono::milliseconds timeout) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    if (socket.state() == QLocalSocket::ConnectingState) {
        auto connected = qCoro(&socket, &QLocalSocket::connected, timeout);
        co_await std::move(connected);
    }
    if (socket.state() != QLocalSocket::ConnectedState) co_return ForwardResult::noInstance;

    socket.write(frame(message));
    socket.flush();
    // Woken by the answer, by the other side hanging up, or by the time limit.
    QTimer wake;
    wake.setSingleShot(true);
    const auto wakeNow = [&wake] { wake.start(0); };
    QObject::connect(&socket, &QLocalSocket::readyRead, &wake, wakeNow);
    QObject::connect(&socket, &QLocalSocket::disconnected, &wake, wakeNow);
    const QDeadlineTimer deadline(timeout);
    while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState && !deadline.hasExpired()) {
        wake.start(static_cast<int>(deadline.remainingTime()));
        auto woken = qCoro(wake).waitForTimeout();
        co_await std::move(woken);
    }
    char answer = 0;
    if (socket.bytesAvailable() >= 1) socket.getChar(&answer);
    co_return answer == kAcknowledgement ? ForwardResult::forwarded : ForwardResult::failed;
}

}  // namespace kelvaro
