#include "business_logic/platform_and_web_services/files/kelvaro_files.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "foundation/exceptions/files_exceptions.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <stdexcept>

namespace kelvaro {

namespace {

bool isRegularFile(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink();
}

constexpr QFileDevice::Permissions kOthersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

}  // namespace

std::optional<QString> ownDataDirectory(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    const QString absolute = QDir(path).absolutePath();
    const QFileInfo existing(absolute);
    if (existing.exists()) {
        if (!existing.isDir()) return std::nullopt;
        // Not ours to change: the user may have chosen and shared it on purpose.
        if (existing.permissions() & kOthersAccess)
            qWarning("The data directory can be read by other users; only its owner should have access to it");
        return absolute;
    }
    if (!QDir().mkpath(existing.absolutePath())) return std::nullopt;
    // Created owner-only in one step: no moment where others could list it.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkdir(absolute, ownerOnly) && !QFileInfo(absolute).isDir()) return std::nullopt;
    return absolute;
}

KelvaroFiles::KelvaroFiles(DirectoryLookup lookup) : _lookup(std::move(lookup)) {}

std::shared_ptr<KelvaroFiles> KelvaroFiles::inDirectory(const QString& directory) {
    return std::make_shared<KelvaroFiles>([directory] { return ownDataDirectory(directory); });
}

std::shared_ptr<KelvaroFiles> KelvaroFiles::forThisMachine() {
    return std::make_shared<KelvaroFiles>([] { return defaultFilesDirectory(); });
}

QString KelvaroFiles::filesDir() {
    std::lock_guard lock(_mutex);
    if (_directory) return *_directory;
    auto found = _lookup ? _lookup() : std::nullopt;
    if (!found) throw ReadFilesDirectoryException();
    _directory = *found;
    qDebug().noquote() << "Files directory:" << *_directory;
    return *_directory;
}

QString KelvaroFiles::getFile(const QString& name) {
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        throw std::invalid_argument("A file name must not hold a path separator");
    return QDir(filesDir()).filePath(kFilePrefix + name);
}

QFileInfoList KelvaroFiles::listDirectoryContent() {
    QDir dir(filesDir());
    if (!dir.exists()) throw FileAccessError(QStringLiteral("list"), dir.path(), QStringLiteral("no such directory"));
    return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
}

void KelvaroFiles::deleteAllFilesStartingWith(const QString& prefix) {
    const QString wanted = kFilePrefix + prefix;
    for (const QFileInfo& entry : listDirectoryContent()) {
        if (!isRegularFile(entry) || !entry.fileName().startsWith(wanted, Qt::CaseSensitive)) continue;
        QFile file(entry.filePath());
        errno = 0;
        if (!file.remove())
            throw FileAccessError(QStringLiteral("delete"), entry.filePath(),
                                  fileErrorReason(errno, file.errorString(), entry.filePath()));
    }
}

bool KelvaroFiles::hasFileStartingWith(const QString& prefix) {
    const QString wanted = kFilePrefix + prefix;
    for (const QFileInfo& entry : listDirectoryContent()) {
        if (isRegularFile(entry) && entry.fileName().startsWith(wanted, Qt::CaseSensitive)) return true;
    }
    return false;
}

std::optional<QString> defaultFilesDirectory() {
    const QString overridden = qEnvironmentVariable("KELVARO_DATA_DIR");
    if (!overridden.isEmpty()) return ownDataDirectory(overridden);
    return ownDataDirectory(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QString vaultFileStem(std::int64_t vaultIndex) {
    if (vaultIndex < 0) throw std::invalid_argument("A vault index is never negative");
    return QStringLiteral("vault") + QString::number(vaultIndex);
}

}  // namespace kelvaro
