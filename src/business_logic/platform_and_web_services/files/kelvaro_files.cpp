/*
 * Settles on one data directory, creates it when missing, and builds, lists and deletes the "v6-"
 * names inside it. A KelvaroFiles object holds only a lookup until filesDir() is first called. The
 * answer is then stored under the mutex, and the path, listing and deletion methods go through it.
 * Lookups made by inDirectory and forThisMachine end in requireOwnDataDirectory, which does the
 * checking and creating and throws with a reason.
 */
#include "business_logic/platform_and_web_services/files/kelvaro_files.h"

#include "business_logic/platform_and_web_services/files/file_io.h"
#include "foundation/exceptions/files_exceptions.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kelvaro {

namespace {

// QFileInfo::isFile() follows links and is true for a link to a file, so links are ruled out
// separately.
bool isRegularFile(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink();
}

// One of these bits is enough for the warning below: mode 0750 triggers it, 0700 does not.
constexpr QFileDevice::Permissions kOthersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                   QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                   QFileDevice::WriteOther | QFileDevice::ExeOther;

}  // namespace

QString requireOwnDataDirectory(const QString& path) {
    // QDir takes an empty path as the current directory, so without this check the working
    // directory would pass for the data folder.
    if (path.isEmpty())
        throw ReadFilesDirectoryException(QStringLiteral("the system names no data folder"),
                                          DataFolderProblem::noLocation);
    const QString absolute = QDir(path).absolutePath();
    // A link to a directory passes, since exists() and isDir() follow links. A dangling link
    // counts as missing here; mkdir then answers EEXIST and it is reported as notAFolder.
    const QFileInfo existing(absolute);
    if (existing.exists()) {
        if (!existing.isDir())
            throw ReadFilesDirectoryException(QStringLiteral("the data folder is not a folder"),
                                              DataFolderProblem::notAFolder);
        // Not ours to change: the user may have chosen and shared it on purpose.
        if (existing.permissions() & kOthersAccess)
            qWarning("The data directory can be read by other users; only its owner should have access to it");
        return absolute;
    }
    // Turns an errno value into the exception to throw. EACCES, for example, gives
    // parentNotWritable, while ENOSPC, or 0 when no reason was left, gives cannotCreate.
    const auto cannotCreate = [](int error) {
        // A file where a folder of the path should be answers "exists": say what is meant.
        if (error == EEXIST || error == ENOTDIR)
            return ReadFilesDirectoryException(
                QStringLiteral("the data folder cannot be created: a file is in its way"),
                DataFolderProblem::notAFolder);
        const QString reason =
            error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("unknown reason");
        const bool denied = error == EACCES || error == EPERM || error == EROFS;
        return ReadFilesDirectoryException(
            QStringLiteral("the data folder cannot be created: ") + reason,
            denied ? DataFolderProblem::parentNotWritable : DataFolderProblem::cannotCreate);
    };
    // Cleared first because mkpath reports only true or false, and an older errno would otherwise
    // be told as the reason. QFileInfo::absolutePath() is the parent, so the last folder is left
    // for mkdir below.
    errno = 0;
    if (!QDir().mkpath(existing.absolutePath())) throw cannotCreate(errno);
    // Created owner-only in one step: no moment where others could list it. The system's own
    // call, so that its reason is the one told (a later look at the path would replace it).
    if (::mkdir(QFile::encodeName(absolute).constData(), S_IRWXU) != 0) {
        // Saved before the QFileInfo check, which may overwrite errno. If mkdir failed because
        // another process has just made the same folder, the directory is there and is accepted.
        const int error = errno;
        if (!QFileInfo(absolute).isDir()) throw cannotCreate(error);
    }
    return absolute;
}

// Only ReadFilesDirectoryException becomes none; other exceptions still reach the caller. A
// missing directory is created here too.
std::optional<QString> ownDataDirectory(const QString& path) {
    try {
        return requireOwnDataDirectory(path);
    } catch (const ReadFilesDirectoryException&) {
        return std::nullopt;
    }
}

KelvaroFiles::KelvaroFiles(DirectoryLookup lookup) : _lookup(std::move(lookup)) {}

// The lambda owns a copy of the path, and nothing is created until the first filesDir(). The
// lookup never answers none: its failure is an exception that keeps the specific reason.
std::shared_ptr<KelvaroFiles> KelvaroFiles::inDirectory(const QString& directory) {
    return std::make_shared<KelvaroFiles>([directory] { return std::optional(requireOwnDataDirectory(directory)); });
}

// The environment variable is read when the lookup runs, not when the object is made.
std::shared_ptr<KelvaroFiles> KelvaroFiles::forThisMachine() {
    return std::make_shared<KelvaroFiles>(
        [] { return std::optional(requireOwnDataDirectory(defaultFilesDirectoryPath())); });
}

// The lock is held during the lookup, so threads asking at once share one lookup. The lookup must
// therefore not call back into this object, as the mutex is not recursive. When it throws or
// answers none, _directory stays unset.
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
    // Checked before filesDir(), so a refused name never creates the directory. "vault3.txt"
    // becomes "v6-vault3.txt", and the prefix turns even ".." into the ordinary name "v6-..".
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        throw std::invalid_argument("A file name must not hold a path separator");
    return QDir(filesDir()).filePath(kFilePrefix + name);
}

QFileInfoList KelvaroFiles::listDirectoryContent() {
    QDir dir(filesDir());
    // The kept directory may have been removed since the lookup. entryInfoList would answer an
    // empty list for it, which would read as "no files".
    if (!dir.exists()) throw FileAccessError(QStringLiteral("list"), dir.path(), QStringLiteral("no such directory"));
    // Hidden brings in names starting with a dot, and System brings in FIFOs, sockets and dangling
    // links.
    return dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
}

// The match is on leading text alone: "vault1" also takes "v6-vault12.txt", and an empty prefix
// takes every regular "v6-" file. The first failure throws, and files deleted before it stay
// deleted.
void KelvaroFiles::deleteAllFilesStartingWith(const QString& prefix) {
    const QString wanted = kFilePrefix + prefix;
    // The list is complete before the first deletion, so removing files does not disturb the loop.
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

// Unlike hasFileStartingWith, applies no type check, so a folder or link that occupies the name
// counts as well.
bool KelvaroFiles::hasEntryStartingWith(const QString& prefix) {
    const QString wanted = kFilePrefix + prefix;
    const auto entries = listDirectoryContent();
    return std::any_of(entries.begin(), entries.end(), [&wanted](const QFileInfo& entry) {
        return entry.fileName().startsWith(wanted, Qt::CaseSensitive);
    });
}

QString defaultFilesDirectoryPath() {
    const QString overridden = qEnvironmentVariable("KELVARO_DATA_DIR");
    // A variable set to an empty text counts as unset. writableLocation may itself answer an empty
    // path, which requireOwnDataDirectory reports as noLocation.
    if (!overridden.isEmpty()) return overridden;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

std::optional<QString> defaultFilesDirectory() {
    return ownDataDirectory(defaultFilesDirectoryPath());
}

QString vaultFileStem(std::int64_t vaultIndex) {
    if (vaultIndex < 0) throw std::invalid_argument("A vault index is never negative");
    return QStringLiteral("vault") + QString::number(vaultIndex);
}

}  // namespace kelvaro
