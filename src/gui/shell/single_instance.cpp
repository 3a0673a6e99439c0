#include "gui/shell/single_instance.h"

#include "foundation/error_reporting.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

bool bindTo(int descriptor, const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// Whether a program accepts connections on the socket (a crashed one's file refuses them).
bool answersOn(const QString& path) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0) return false;
    const QByteArray bytes = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    bool answers = false;
    if (std::size_t(bytes.size()) < sizeof address.sun_path) {
        std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
        answers = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                  errno == EAGAIN;  // its queue is full: something listens all the same
    }
    ::close(probe);
    return answers;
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
                                           std::chrono::milliseconds messageTimeout, Accept accept)
    : QObject(parent),
      _socketPath(std::move(socketPath)),
      _messageTimeout(messageTimeout),
      _accept(accept ? std::move(accept) : [](int listening) {
          return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      }) {}

SingleInstanceServer::~SingleInstanceServer() {
    if (_listening < 0) return;
    delete _notifier;
    ::close(_listening);
    struct stat status {};
    const QByteArray path = QFile::encodeName(_socketPath);
    if (::lstat(path.constData(), &status) == 0 && quint64(status.st_ino) == _socketInode) ::unlink(path.constData());
}

bool SingleInstanceServer::listen() {
    if (_listening >= 0) return true;
    switch (checkSocketFile(_socketPath)) {
        case SocketFile::foreign:
            return false;
        case SocketFile::ownSocket:
            // A program that answers there is the running one; what nothing answers on is left
            // by a crashed one, and replaced below.
            if (answersOn(_socketPath)) return false;
            break;
        case SocketFile::missing:
            break;
    }
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listening < 0) return false;
    // Bound in a private folder beside its place and made owner-only there, then moved into
    // place: there is no moment when another user could connect to it.
    const QByteArray target = QFile::encodeName(_socketPath);
    QByteArray folder = QFile::encodeName(QFileInfo(_socketPath).absolutePath()) + "/.kelvaro-XXXXXX";
    bool placed = false;
    if (::mkdtemp(folder.data())) {
        const QByteArray bound = folder + "/s";
        placed = bindTo(listening, bound) && ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 &&
                 ::listen(listening, 64) == 0 && ::rename(bound.constData(), target.constData()) == 0;
        ::unlink(bound.constData());
        ::rmdir(folder.constData());
    }
    struct stat status {};
    if (!placed || ::lstat(target.constData(), &status) != 0) {
        ::close(listening);
        return false;
    }
    _listening = listening;
    _socketInode = quint64(status.st_ino);
    _notifier = new QSocketNotifier(listening, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &SingleInstanceServer::_onAcceptable);
    return true;
}

bool SingleInstanceServer::isListening() const {
    return _listening >= 0;
}

std::size_t SingleInstanceServer::waitingConnections() const {
    return _waiting.size();
}

void SingleInstanceServer::_onAcceptable() {
    for (;;) {
        const int descriptor = _accept(_listening);
        if (descriptor >= 0) {
            _take(descriptor);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED) continue;
        if (error == EAGAIN || error == EWOULDBLOCK) return;
        // Out of descriptors (or any other refusal): the connection stays queued; never stop.
        _pauseForDescriptors(error);
        return;
    }
}

void SingleInstanceServer::_take(int descriptor) {
    if (!peerIsThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(descriptor);
        delete socket;
        return;
    }
    _waiting.push_back(socket);
    // One waiting too many: the oldest goes, so that waiting peers cannot hold descriptors.
    while (_waiting.size() > kMaxWaitingConnections) _drop(_waiting.front());
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { _drop(socket); });
    // A connection that holds back its message would be kept forever.
    QTimer::singleShot(_messageTimeout, socket, [this, socket] { _drop(socket); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _onReadyRead(socket); });
    if (socket->bytesAvailable() > 0) _onReadyRead(socket);
}

void SingleInstanceServer::_forget(QLocalSocket* socket) {
    const auto it = std::find(_waiting.begin(), _waiting.end(), socket);
    if (it != _waiting.end()) _waiting.erase(it);
}

void SingleInstanceServer::_drop(QLocalSocket* socket) {
    _forget(socket);
    socket->abort();
    socket->deleteLater();
}

void SingleInstanceServer::_pauseForDescriptors(int error) {
    _notifier->setEnabled(false);
    _paused = true;
    // Whatever waits for its message lets its descriptor go: a second start sends at once.
    const std::size_t closed = _waiting.size();
    while (!_waiting.empty()) _drop(_waiting.front());
    // A flood pauses the listener again and again: one line a while says so.
    const auto now = std::chrono::steady_clock::now();
    if (_lastPauseLogged && now - *_lastPauseLogged < kPauseLogInterval) {
        ++_pausesNotLogged;
    } else {
        addLog(QStringLiteral("Single instance: cannot accept a connection (%1): %2 waiting connections closed, "
                              "accepting again in %3 ms; %4 more pauses since the last line")
                   .arg(QString::fromLocal8Bit(std::strerror(error)))
                   .arg(closed)
                   .arg(kResumeDelay.count())
                   .arg(_pausesNotLogged));
        _lastPauseLogged = now;
        _pausesNotLogged = 0;
    }
    QTimer::singleShot(kResumeDelay, this, [this] {
        _paused = false;
        if (_notifier) _notifier->setEnabled(true);
    });
}

void SingleInstanceServer::_onReadyRead(QLocalSocket* socket) {
    if (socket->state() != QLocalSocket::ConnectedState) return;
    const QByteArray received = socket->peek(kHeaderBytes + kMaxMessageBytes);
    SingleInstanceFrameRead frame = readSingleInstanceFrame(received);
    switch (frame.status) {
        case SingleInstanceFrameRead::Status::incomplete:
            return;
        case SingleInstanceFrameRead::Status::refused:
            _drop(socket);
            return;
        case SingleInstanceFrameRead::Status::complete:
            break;
    }
    _forget(socket);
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
