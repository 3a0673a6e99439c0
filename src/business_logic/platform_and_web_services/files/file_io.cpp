#include "business_logic/platform_and_web_services/files/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kelvaro {

namespace {
constexpr qint64 kChunkSize = 1 << 16;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}  // namespace

FileAccessError::FileAccessError(const QString& operation, const QString& path, const QString& reason)
    : std::runtime_error(
          QStringLiteral("Cannot %1 %2: %3").arg(operation, QFileInfo(path).fileName(), reason).toStdString()) {}

void writeFileAtomically(const QString& path, const QByteArray& bytes, const WriteProgressHook& hook) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw FileAccessError(QStringLiteral("open"), path, file.errorString());
    // A new file gets the temporary file's default mode; set owner-only before any byte lands.
    if (!file.setPermissions(kOwnerOnly)) throw FileAccessError(QStringLiteral("protect"), path, file.errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = std::min<qint64>(kChunkSize, bytes.size() - written);
        if (file.write(bytes.constData() + written, n) != n)
            throw FileAccessError(QStringLiteral("write"), path, file.errorString());
        written += n;
        if (hook) hook(written);
    }
    // commit() flushes, syncs to disk and renames; on failure the previous file stays.
    if (!file.commit()) throw FileAccessError(QStringLiteral("write"), path, file.errorString());
}

void writeTextAtomically(const QString& path, const QString& text, const WriteProgressHook& hook) {
    writeFileAtomically(path, text.toUtf8(), hook);
}

std::optional<QByteArray> readFileIfExists(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) throw FileAccessError(QStringLiteral("read"), path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw FileAccessError(QStringLiteral("read"), path, file.errorString());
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
    if (!file.remove()) throw FileAccessError(QStringLiteral("delete"), path, file.errorString());
}

}  // namespace kelvaro
