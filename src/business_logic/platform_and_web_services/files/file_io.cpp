#include "business_logic/platform_and_web_services/files/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvaro {

namespace {

constexpr qint64 kChunkSize = 1 << 16;

// The system's reason for the last failure: errno's text. Qt's own texts can be "Unknown
// error" (a full disk) or quote the whole path, which holds the user's home directory.
QString systemReason(int error, const QString& qtText, const QString& path) {
    if (error != 0) return QString::fromLocal8Bit(std::strerror(error));
    if (qtText.isEmpty()) return QStringLiteral("unknown reason");
    const QFileInfo info(path);
    QString text = qtText;
    text.replace(info.absoluteFilePath(), info.fileName());
    text.replace(QDir::toNativeSeparators(info.absoluteFilePath()), info.fileName());
    text.replace(info.absolutePath(), QStringLiteral("<directory>"));
    return text;
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

// Closes the descriptor when it goes, unless released.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

FileAccessError::FileAccessError(const QString& operation, const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("Cannot %1 %2: %3").arg(operation, QFileInfo(path).fileName(), reason).toStdString()) {}

void writeFileAtomically(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(QStringLiteral("open"), path, systemReason(errno, file.errorString(), path));
    // The bytes go straight to the temporary file's descriptor: every failure (a full disk
    // included) is seen at once with its errno, none hides in a buffer that the commit would
    // drop while still answering success.
    const int fd = file.handle();
    // A new file gets the temporary file's default mode; owner-only before any byte lands.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        throw FileAccessError(QStringLiteral("protect"), path, systemReason(errno, {}, path));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = std::min<qint64>(kChunkSize, bytes.size() - written);
        const ssize_t done = ::write(fd, bytes.constData() + written, std::size_t(n));
        if (done < 0 && errno == EINTR) continue;
        // A short write is the system's way of saying the rest will not fit: the next call tells why.
        if (done <= 0) throw FileAccessError(QStringLiteral("write"), path, systemReason(errno, {}, path));
        written += done;
        if (hook) hook(written);
    }
    if (::fsync(fd) != 0) throw FileAccessError(QStringLiteral("write"), path, systemReason(errno, {}, path));
    // Renames over the file; on failure the previous file stays whole.
    errno = 0;
    if (!file.commit())
        throw FileAccessError(QStringLiteral("write"), path, systemReason(errno, file.errorString(), path));
}

void writeTextAtomically(const QString& path, const QString& text, const WriteProgressHook& hook) {
    writeFileAtomically(path, text.toUtf8(), hook);
}

std::optional<QByteArray> readFileIfExists(const QString& path, qint64 maxBytes) {
    // Non-blocking: a FIFO put in the file's place must not hang the caller before it is seen.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        throw FileAccessError(QStringLiteral("read"), path, systemReason(errno, {}, path));
    }
    const FileDescriptor owned{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw FileAccessError(QStringLiteral("read"), path, systemReason(errno, {}, path));
    if (!S_ISREG(status.st_mode))
        throw FileAccessError(QStringLiteral("read"), path, QStringLiteral("not a regular file"));
    if (status.st_size > maxBytes) throw FileAccessError(QStringLiteral("read"), path, tooLarge(maxBytes));
    QByteArray bytes;
    bytes.reserve(qsizetype(status.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileAccessError(QStringLiteral("read"), path, systemReason(errno, {}, path));
        if (n == 0) break;
        // It may grow while it is read.
        if (bytes.size() + n > maxBytes) throw FileAccessError(QStringLiteral("read"), path, tooLarge(maxBytes));
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

std::optional<QString> readTextIfExists(const QString& path, qint64 maxBytes) {
    auto bytes = readFileIfExists(path, maxBytes);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

int openForAppendNoFollow(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(),
               O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        // O_NOFOLLOW answers ELOOP for a link.
        const QString reason =
            errno == ELOOP ? QStringLiteral("a link, not a regular file") : systemReason(errno, {}, path);
        throw FileAccessError(QStringLiteral("open"), path, reason);
    }
    FileDescriptor owned{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw FileAccessError(QStringLiteral("open"), path, systemReason(errno, {}, path));
    if (!S_ISREG(status.st_mode))
        throw FileAccessError(QStringLiteral("open"), path, QStringLiteral("not a regular file"));
    // A file left by an earlier version may be readable by others.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        throw FileAccessError(QStringLiteral("protect"), path, systemReason(errno, {}, path));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return owned.release();
}

bool regularFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void deleteFileIfExists(const QString& path) {
    QFile file(path);
    if (!file.exists()) return;
    errno = 0;
    if (!file.remove())
        throw FileAccessError(QStringLiteral("delete"), path, systemReason(errno, file.errorString(), path));
}

QString fileErrorReason(int error, const QString& qtText, const QString& path) {
    return systemReason(error, qtText, path);
}

}  // namespace kelvaro
