/*
 * Computes the standalone and store directories for a flavour and makes the one in use ready.
 * filesDirectoryLayout only builds paths and touches no disk; prepareFilesDirectory takes its
 * result, creates the chosen directory and, on a first standalone start, fills it from the store
 * directory.
 */
#include "business_logic/platform_and_web_services/files/store_migration.h"

#include "business_logic/platform_and_web_services/files/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelvaro {

namespace {

QString flavourMark(const QString& flavour) {
    if (flavour == QLatin1String("prod")) return {};
    if (flavour == QLatin1String("beta")) return QStringLiteral("B-");
    return QStringLiteral("T-");
}

// mkpath also succeeds when the directory already exists, so repeated starts pass.
void makeDirectory(const QString& path) {
    if (!QDir().mkpath(path)) throw FileAccessError(QStringLiteral("create"), path, QStringLiteral("mkpath failed"));
}

}  // namespace

// With publisher "Pub" and hash "h1", "prod" gives "Pub.Kelvaro_h1" and "beta" gives
// "Pub.B-Kelvaro_h1".
QString storePackageFamilyName(const StorePackageIdentity& identity, const QString& flavour) {
    return identity.publisherName + QLatin1Char('.') + flavourMark(flavour) + QStringLiteral("Kelvaro_") +
           identity.publisherHash;
}

// The two parts are sought separately, so other text may stand between name and hash. A beta path
// holds "Pub.B-Kelvaro_", which lacks ".Kelvaro_" right after the publisher, and does not match.
bool isStoreAppPath(const QString& executablePath, const StorePackageIdentity& identity) {
    return executablePath.contains(identity.publisherName + QStringLiteral(".Kelvaro_")) &&
           executablePath.contains(QLatin1Char('_') + identity.publisherHash);
}

// For "dev" the standalone path ends in "Kelvaro/dev" while the store family carries the "T-"
// mark.
FilesDirectoryLayout filesDirectoryLayout(const QString& localDataFolder, const QString& flavour,
                                          const StorePackageIdentity& identity) {
    const QDir base(localDataFolder);
    QString standalone = base.filePath(QStringLiteral("Kelvaro"));
    if (flavour == QLatin1String("dev"))
        standalone = QDir(standalone).filePath(QStringLiteral("dev"));
    else if (flavour != QLatin1String("prod"))
        standalone = QDir(standalone).filePath(QStringLiteral("beta"));
    const QString store = QDir(base.filePath(QStringLiteral("Packages")))
                              .filePath(storePackageFamilyName(identity, flavour) + QStringLiteral("/LocalState"));
    return {QDir::cleanPath(standalone), QDir::cleanPath(store)};
}

QString prepareFilesDirectory(const FilesDirectoryLayout& layout, bool isStoreApp) {
    if (isStoreApp) {
        makeDirectory(layout.storeDirectory);
        return layout.storeDirectory;
    }
    // Must come before makeDirectory: the directory's existence is what marks a later start, and
    // copying again would overwrite files changed since.
    if (QFileInfo::exists(layout.standaloneDirectory)) return layout.standaloneDirectory;
    makeDirectory(layout.standaloneDirectory);
    const QDir store(layout.storeDirectory);
    if (store.exists()) {
        const QDir target(layout.standaloneDirectory);
        // Subdirectories are not listed, but links to files are, hence the check for links below.
        for (const QFileInfo& entry : store.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (entry.isSymLink()) continue;
            const QString destination = target.filePath(entry.fileName());
            // QFile::copy refuses to overwrite an existing file. The result is ignored because
            // usually nothing is there to remove.
            QFile::remove(destination);
            if (!QFile::copy(entry.filePath(), destination))
                throw FileAccessError(QStringLiteral("copy"), entry.filePath(), QStringLiteral("copy failed"));
        }
    }
    return layout.standaloneDirectory;
}

}  // namespace kelvaro
