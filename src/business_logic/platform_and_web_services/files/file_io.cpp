#include "business_logic/platform_and_web_services/files/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

std::optional<QByteArray> readFileIfExists(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("read"), path, systemReason(errno, file.errorString(), path));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileAccessError(QStringLiteral("read"), path, systemReason(errno, file.errorString(), path));
    return bytes;
}

std::optional<QString> readTextIfExists(const QString& path) {
    auto bytes = readFileIfExists(path);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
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
