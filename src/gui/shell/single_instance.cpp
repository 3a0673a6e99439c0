#include "gui/shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QDeadlineTimer>
#include <QTimer>
#include <QtEndian>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

namespace kelvaro {

namespace {

constexpr char kAcknowledgement = 'k';
constexpr int kHeaderBytes = 4;
const QString kRuntimeSocketPrefix = QStringLiteral("kelvaro-");
const QString kFilesDirectorySocketName = QStringLiteral("v6-single-instance");

// A directory of this user that nobody else can write to: nobody else can put a socket there.
bool isPrivateDirectory(const QString& path) {
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) return false;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool fitsALocalSocket(const QString& path) {
    return std::size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path);
}

enum class SocketFile { missing, ownSocket, foreign };

// Only a socket of this user that nobody else may connect to is talked to, or removed.
SocketFile checkSocketFile(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? SocketFile::missing : SocketFile::foreign;
    if (!S_ISSOCK(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return SocketFile::foreign;
    return SocketFile::ownSocket;
}

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    if (descriptor < 0) return false;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return length == sizeof credentials && credentials.uid == ::geteuid();
}

}  // namespace

std::optional<QString> singleInstanceSocketPath(const QString& filesDirectory, const QString& runtimeDirectory) {
    QString path;
    if (isPrivateDirectory(runtimeDirectory)) {
        const QString canonical = QDir(filesDirectory).canonicalPath();
        const QString directory = canonical.isEmpty() ? QDir::cleanPath(filesDirectory) : canonical;
        const QByteArray digest =
            QCryptographicHash::hash(directory.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
        path = QDir(runtimeDirectory).filePath(kRuntimeSocketPrefix + QString::fromLatin1(digest));
    } else if (isPrivateDirectory(filesDirectory)) {
        path = QDir(filesDirectory).filePath(kFilesDirectorySocketName);
    } else {
        return std::nullopt;
    }
    if (!fitsALocalSocket(path)) return std::nullopt;
    return path;
}

std::optional<QString> singleInstanceSocketPath(const QString& filesDirectory) {
    return singleInstanceSocketPath(filesDirectory, qEnvironmentVariable("XDG_RUNTIME_DIR"));
}

QByteArray singleInstanceFrame(const QString& message) {
    const QByteArray body = message.toUtf8();
    QByteArray out(kHeaderBytes, '\0');
    qToBigEndian<qint32>(static_cast<qint32>(body.size()), out.data());
    return out + body;
}

SingleInstanceFrameRead readSingleInstanceFrame(QByteArrayView bytes) {
    using Status = SingleInstanceFrameRead::Status;
    if (bytes.size() < kHeaderBytes) return {};
    const qint32 length = qFromBigEndian<qint32>(bytes.data());
    if (length < 0 || length > SingleInstanceServer::kMaxMessageBytes) return {Status::refused, {}, 0};
    if (bytes.size() < kHeaderBytes + length) return {};
    const QByteArrayView body = bytes.sliced(kHeaderBytes, length);
    QString message = QString::fromUtf8(body);
    const QByteArray reencoded = message.toUtf8();
    if (QByteArrayView(reencoded) != body) return {Status::refused, {}, 0};  // not UTF-8
    return {Status::complete, std::move(message), kHeaderBytes + length};
}

SingleInstanceServer::SingleInstanceServer(QString socketPath, QObject* parent,
                                           std::chrono::milliseconds messageTimeout)
    : QObject(parent),
      _socketPath(std::move(socketPath)),
      _messageTimeout(messageTimeout),
      _server(new QLocalServer(this)) {
    _server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(_server, &QLocalServer::newConnection, this, &SingleInstanceServer::_onNewConnection);
}

SingleInstanceServer::~SingleInstanceServer() = default;

bool SingleInstanceServer::listen() {
    if (_server->isListening()) return true;
    if (checkSocketFile(_socketPath) == SocketFile::foreign) return false;
    if (_server->listen(_socketPath)) return true;
    if (_server->serverError() != QAbstractSocket::AddressInUseError) return false;
    // The caller found nobody answering on this path: what is left is a crashed program's file.
    if (checkSocketFile(_socketPath) != SocketFile::ownSocket) return false;
    QLocalServer::removeServer(_socketPath);
    return _server->listen(_socketPath);
}

bool SingleInstanceServer::isListening() const {
    return _server->isListening();
}

void SingleInstanceServer::_onNewConnection() {
    while (QLocalSocket* socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        // A connection that holds back its message would be kept forever.
        QTimer::singleShot(_messageTimeout, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
        if (socket->bytesAvailable() > 0) _onReadyRead(socket);
    }
}

void SingleInstanceServer::_onReadyRead(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) return;
    const QByteArray received = socket->peek(kHeaderBytes + kMaxMessageBytes);
    SingleInstanceFrameRead frame = readSingleInstanceFrame(received);
    switch (frame.status) {
        case SingleInstanceFrameRead::Status::incomplete:
            return;
        case SingleInstanceFrameRead::Status::refused:
            socket->abort();
            return;
        case SingleInstanceFrameRead::Status::complete:
            break;
    }
    socket->read(frame.consumed);
    socket->write(QByteArray(1, kAcknowledgement));
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT messageReceived(frame.message);
}

QCoro::Task<ForwardResult> forwardToRunningInstance(QString socketPath, QString message,
                                                    std::chrono::milliseconds timeout) {
    switch (checkSocketFile(socketPath)) {
        case SocketFile::missing:
            co_return ForwardResult::noInstance;
        case SocketFile::foreign:
            co_return ForwardResult::refused;
        case SocketFile::ownSocket:
            break;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.state() == QLocalSocket::ConnectingState) {
        auto connected = qCoro(&socket, &QLocalSocket::connected, timeout);
        co_await std::move(connected);
    }
    if (socket.state() != QLocalSocket::ConnectedState) co_return ForwardResult::noInstance;
    // A link may carry a secret: it goes only to this user's own program.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        co_return ForwardResult::refused;
    }

    socket.write(singleInstanceFrame(message));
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
