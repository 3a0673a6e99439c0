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
    explicit FileDescriptor(int fd) : fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd(other.release()) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

FileAccessError::FileAccessError(const QString& operation, const QString& path, const QString& reason,
                                 FileProblem problem)
    : std::runtime_error(
          QStringLiteral("Cannot %1 %2: %3").arg(operation, QFileInfo(path).fileName(), reason).toStdString()),
      _problem(problem),
      _fileName(QFileInfo(path).fileName()) {}

FileProblem fileProblemOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return FileProblem::accessDenied;
        case EISDIR:
            return FileProblem::folder;
        case ELOOP:
            return FileProblem::link;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileProblem::noSpace;
        default:
            return FileProblem::other;
    }
}

namespace {

FileAccessError systemFailure(const QString& operation, const QString& path, int error, const QString& qtText = {}) {
    return FileAccessError(operation, path, systemReason(error, qtText, path), fileProblemOf(error));
}

// Writes every byte to the descriptor, calling the hook after each chunk.
void writeAll(int fd, const QString& path, const QByteArray& bytes, const WriteProgressHook& hook) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = std::min<qint64>(kChunkSize, bytes.size() - written);
        const ssize_t done = ::write(fd, bytes.constData() + written, std::size_t(n));
        if (done < 0 && errno == EINTR) continue;
        // A short write is the system's way of saying the rest will not fit: the next call tells why.
        if (done <= 0) throw systemFailure(QStringLiteral("write"), path, errno);
        written += done;
        if (hook) hook(written);
    }
    if (::fsync(fd) != 0) throw systemFailure(QStringLiteral("write"), path, errno);
}

// Through the link at the path, if any, to the file it names: the writes of files the user chose.
void writeFollowingLinks(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook) {
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) throw systemFailure(QStringLiteral("open"), path, errno, file.errorString());
    // The bytes go straight to the temporary file's descriptor: every failure (a full disk
    // included) is seen at once with its errno, none hides in a buffer that the commit would
    // drop while still answering success.
    const int fd = file.handle();
    // A new file gets the temporary file's default mode; owner-only before any byte lands.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) throw systemFailure(QStringLiteral("protect"), path, errno);
    writeAll(fd, path, bytes, hook);
    // Renames over the file; on failure the previous file stays whole.
    errno = 0;
    if (!file.commit()) throw systemFailure(QStringLiteral("write"), path, errno, file.errorString());
}

// A temporary file beside the target that disappears with the process if it dies before the
// rename: unnamed where the system can make one, else named "<file>.<random>".
struct TemporaryFile {
    int fd = -1;
    QByteArray namedPath;  // empty while unnamed
    ~TemporaryFile() {
        if (fd >= 0) ::close(fd);
        if (!namedPath.isEmpty()) ::unlink(namedPath.constData());
    }
};

void openTemporaryBeside(const QByteArray& target, TemporaryFile& temporary) {
    const QByteArray directory = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
    temporary.fd = ::open(directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (temporary.fd >= 0) return;
    QByteArray pattern = target + ".XXXXXX";
    temporary.fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (temporary.fd >= 0) temporary.namedPath = pattern;
}

// Gives the unnamed temporary file a name beside the target.
bool nameTemporary(const QByteArray& target, TemporaryFile& temporary) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary.fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + "." + QByteArray::number(quint64(::getpid())) + "-" + QByteArray::number(attempt);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporary.namedPath = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

void writeReplacingWhatIsThere(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook) {
    const QByteArray target = QFile::encodeName(path);
    struct stat status {};
    // A folder would only be found by the rename, after the whole write.
    if (::lstat(target.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        throw FileAccessError(QStringLiteral("write"), path, systemReason(EISDIR, {}, path), FileProblem::folder);
    TemporaryFile temporary;
    openTemporaryBeside(target, temporary);
    if (temporary.fd < 0) throw systemFailure(QStringLiteral("open"), path, errno);
    if (::fchmod(temporary.fd, S_IRUSR | S_IWUSR) != 0) throw systemFailure(QStringLiteral("protect"), path, errno);
    writeAll(temporary.fd, path, bytes, hook);
    if (temporary.namedPath.isEmpty() && !nameTemporary(target, temporary))
        throw systemFailure(QStringLiteral("write"), path, errno);
    // The rename replaces the entry at the path itself: a link there goes, its target stays.
    if (::rename(temporary.namedPath.constData(), target.constData()) != 0)
        throw systemFailure(QStringLiteral("write"), path, errno);
    temporary.namedPath.clear();
}

}  // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook, Links links) {
    if (links == Links::follow)
        writeFollowingLinks(path, bytes, hook);
    else
        writeReplacingWhatIsThere(path, bytes, hook);
}

void writeTextAtomically(const QString& path, const QString& text, const WriteProgressHook& hook, Links links) {
    writeFileAtomically(path, text.toUtf8(), hook, links);
}

namespace {

// The file opened for reading, once it is known to be a regular file within maxBytes; none when
// it does not exist. Non-blocking: a FIFO put in the file's place must not hang the caller
// before it is seen.
std::optional<FileDescriptor> openRegularFile(const QString& path, qint64 maxBytes, Links links, qint64& size) {
    const int noFollow = links == Links::refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | noFollow);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP && links == Links::refuse)
            throw FileAccessError(QStringLiteral("read"), path, QStringLiteral("a link, not a regular file"),
                                  FileProblem::link);
        throw systemFailure(QStringLiteral("read"), path, errno);
    }
    std::optional<FileDescriptor> owned(std::in_place, fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw systemFailure(QStringLiteral("read"), path, errno);
    if (S_ISDIR(status.st_mode))
        throw FileAccessError(QStringLiteral("read"), path, QStringLiteral("a folder, not a regular file"),
                              FileProblem::folder);
    if (!S_ISREG(status.st_mode))
        throw FileAccessError(QStringLiteral("read"), path, QStringLiteral("not a regular file"),
                              FileProblem::notARegularFile);
    if (status.st_size > maxBytes)
        throw FileAccessError(QStringLiteral("read"), path, tooLarge(maxBytes), FileProblem::tooLarge);
    size = status.st_size;
    return owned;
}

}  // namespace

std::optional<QByteArray> readFileIfExists(const QString& path, qint64 maxBytes, Links links) {
    qint64 size = 0;
    const std::optional<FileDescriptor> owned = openRegularFile(path, maxBytes, links, size);
    if (!owned) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(owned->fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw systemFailure(QStringLiteral("read"), path, errno);
        if (n == 0) break;
        // It may grow while it is read.
        if (bytes.size() + n > maxBytes)
            throw FileAccessError(QStringLiteral("read"), path, tooLarge(maxBytes), FileProblem::tooLarge);
        bytes.append(chunk, qsizetype(n));
    }
    return bytes;
}

bool readableFileExists(const QString& path, qint64 maxBytes, Links links) {
    qint64 size = 0;
    return openRegularFile(path, maxBytes, links, size).has_value();
}

std::optional<QString> readTextIfExists(const QString& path, qint64 maxBytes, Links links) {
    auto bytes = readFileIfExists(path, maxBytes, links);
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
        throw FileAccessError(QStringLiteral("open"), path, reason, fileProblemOf(errno));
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

QString setAsidePath(const QString& path, int n) {
    return path + QStringLiteral(".unreadable-") + QString::number(n);
}

std::optional<QString> setAside(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        if (errno == ENOENT) return std::nullopt;
        throw systemFailure(QStringLiteral("set aside"), path, errno);
    }
    for (int n = 1;; ++n) {
        const QString aside = setAsidePath(path, n);
        // Never over something already set aside.
        if (::lstat(QFile::encodeName(aside).constData(), &status) == 0) continue;
        if (errno != ENOENT) throw systemFailure(QStringLiteral("set aside"), path, errno);
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
            throw systemFailure(QStringLiteral("set aside"), path, errno);
        return QFileInfo(aside).fileName();
    }
}

bool regularFileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void deleteFileIfExists(const QString& path) {
    QFile file(path);
    if (!file.exists()) return;
    errno = 0;
    if (!file.remove()) throw systemFailure(QStringLiteral("delete"), path, errno, file.errorString());
}

QString fileErrorReason(int error, const QString& qtText, const QString& path) {
    return systemReason(error, qtText, path);
}

}  // namespace kelvaro
