/*
 * Checks where the program keeps its files when installed from the store or standalone, and how a
 * first standalone start takes over the store's files. A flavour and a package identity give a
 * layout of two directories under a base. prepareFilesDirectory then picks one of them, according
 * to the kind of installation. Each test that touches the disk uses its own temporary base.
 */
#include "business_logic/platform_and_web_services/files/store_migration.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace kelvaro::testing {
namespace {

// Made-up values, easy to spot in expected names: the first comes before the flavour's application
// name, the second after the underscore.
const StorePackageIdentity kStoreIdentity{QStringLiteral("Publisher"), QStringLiteral("h4sh")};

// Creates missing parent folders first, since QFile does not.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString& path) {
    QFile f(path);
    // The marker tells a missing file from an empty one in a failed comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(StoreMigration, PackageNamesAndDirectoriesFollowTheFlavour) {
    EXPECT_EQ(storePackageFamilyName(kStoreIdentity, "prod"), "Publisher.Kelvaro_h4sh");
    EXPECT_EQ(storePackageFamilyName(kStoreIdentity, "beta"), "Publisher.B-Kelvaro_h4sh");
    EXPECT_EQ(storePackageFamilyName(kStoreIdentity, "dev"), "Publisher.T-Kelvaro_h4sh");

    // Production sits directly in the base's Kelvaro folder, the other flavours in a subfolder
    // named after them.
    const auto prod = filesDirectoryLayout("/base", "prod", kStoreIdentity);
    EXPECT_EQ(prod.standaloneDirectory, "/base/Kelvaro");
    EXPECT_EQ(prod.storeDirectory, "/base/Packages/Publisher.Kelvaro_h4sh/LocalState");
    EXPECT_EQ(filesDirectoryLayout("/base", "dev", kStoreIdentity).standaloneDirectory, "/base/Kelvaro/dev");
    EXPECT_EQ(filesDirectoryLayout("/base", "beta", kStoreIdentity).standaloneDirectory, "/base/Kelvaro/beta");

    // An installed path has version and architecture between name and hash, so it never contains
    // the family name "Publisher.Kelvaro_h4sh" as such.
    EXPECT_TRUE(
        isStoreAppPath("C:/Program Files/WindowsApps/Publisher.Kelvaro_6.0.0.0_x64__h4sh/k.exe", kStoreIdentity));
    // Only the production package is recognised.
    EXPECT_FALSE(
        isStoreAppPath("C:/Program Files/WindowsApps/Publisher.B-Kelvaro_6.0_x64__h4sh/k.exe", kStoreIdentity));
    EXPECT_FALSE(isStoreAppPath("C:/Program Files/Kelvaro/k.exe", kStoreIdentity));
}

TEST(StoreMigration, FirstStandaloneStartCopiesTheStoreFilesOnce) {
    TempDir base;
    const auto layout = filesDirectoryLayout(base.path(), "prod", kStoreIdentity);
    write(layout.storeDirectory + "/v6-vaults.json", "store list");
    write(layout.storeDirectory + "/v6-settings.json", "store settings");
    // Only files directly in the store directory are copied.
    write(layout.storeDirectory + "/nested/v6-ignored", "nested");

    EXPECT_EQ(prepareFilesDirectory(layout, false), layout.standaloneDirectory);
    EXPECT_EQ(read(layout.standaloneDirectory + "/v6-vaults.json"), "store list");
    EXPECT_EQ(read(layout.standaloneDirectory + "/v6-settings.json"), "store settings");
    EXPECT_FALSE(QFileInfo::exists(layout.standaloneDirectory + "/nested"));
    EXPECT_EQ(read(layout.storeDirectory + "/v6-vaults.json"), "store list");  // copied, not moved

    // Second start: the standalone directory exists, nothing is copied again.
    write(layout.storeDirectory + "/v6-vaults.json", "changed in the store");
    // A name the standalone directory lacks: a copy that merely skipped existing files would still
    // bring it over.
    write(layout.storeDirectory + "/v6-uuid", "new");
    EXPECT_EQ(prepareFilesDirectory(layout, false), layout.standaloneDirectory);
    EXPECT_EQ(read(layout.standaloneDirectory + "/v6-vaults.json"), "store list");
    EXPECT_FALSE(QFileInfo::exists(layout.standaloneDirectory + "/v6-uuid"));
}

TEST(StoreMigration, StoreInstallationCreatesAndUsesItsOwnDirectory) {
    TempDir base;
    const auto layout = filesDirectoryLayout(base.path(), "prod", kStoreIdentity);
    // Neither directory exists yet, so the call itself must create the store one.
    EXPECT_EQ(prepareFilesDirectory(layout, true), layout.storeDirectory);
    EXPECT_TRUE(QFileInfo(layout.storeDirectory).isDir());
    EXPECT_FALSE(QFileInfo::exists(layout.standaloneDirectory));
}

}  // namespace
}  // namespace kelvaro::testing
