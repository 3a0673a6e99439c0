#pragma once
// Where a standalone installation and a store installation keep their files, and how a new
// standalone directory takes over the files an earlier store installation left. Paths and
// build constants come in as arguments so the rules are tested without the real system.

#include <QString>

namespace kelvaro {

struct StorePackageIdentity {
    QString publisherName;
    QString publisherHash;
};

// publisher + "." + flavour mark + "Kelvaro" + "_" + hash; the mark is empty for "prod",
// "B-" for "beta" and "T-" for any other flavour.
QString storePackageFamilyName(const StorePackageIdentity& identity, const QString& flavour);

// Whether an executable path lies inside the production store package.
bool isStoreAppPath(const QString& executablePath, const StorePackageIdentity& identity);

struct FilesDirectoryLayout {
    QString standaloneDirectory;
    QString storeDirectory;
};

// Under the per-user local data folder: "Kelvaro" ("Kelvaro/dev", "Kelvaro/beta") for the
// standalone installation, "Packages/<family>/LocalState" for the store one.
FilesDirectoryLayout filesDirectoryLayout(const QString& localDataFolder, const QString& flavour,
                                          const StorePackageIdentity& identity);

// The directory to use. A store installation uses (and creates) the store directory. A
// standalone one creates its directory on first start and copies the store directory's
// top-level files into it (copies, never moves); later starts copy nothing. Throws
// FileAccessError when a directory cannot be made or a file cannot be copied.
QString prepareFilesDirectory(const FilesDirectoryLayout& layout, bool isStoreApp);

}  // namespace kelvaro
