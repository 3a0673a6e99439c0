/*
 * Checks what the persistors of device key pairs, the quick mode cache and the device identifier
 * leave on disk, and what they read back. Key pairs and the cache pass through a protector that
 * marks its output with "kelvaroProtected1:"; unmarked data from earlier installations is still
 * read and becomes protected with the next write. The identifier is plain text, created on first
 * request and kept afterwards. Tests often place a file by hand and build a second persistor, so
 * that the result comes from the disk and not from an object's memory.
 */
#include "business_logic/platform_and_web_services/files/files_fixture.h"
#include "business_logic/platform_and_web_services/files/run_checked.h"
#include "business_logic/platform_and_web_services/persistors/device_uuid_persistor.h"
#include "business_logic/platform_and_web_services/persistors/fake_keyring.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_authentication_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/pro_device_password_backup_key_pair_persistor.h"
#include "business_logic/platform_and_web_services/persistors/user_data_protector.h"
#include "business_logic/platform_and_web_services/settings/browser_extension_unsafe_config_persistor.h"
#include "business_logic/platform_and_web_services/settings/simple_storage.h"
#include "foundation/json_io.h"
#include "kelvaro_core_platform_interface/cryptography_types.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace kelvaro::testing {
namespace {

const Base64KeyPair kPair{QStringLiteral("cHVibGlj"), QStringLiteral("cHJpdmF0ZQ==")};

class ProtectedFilesTest : public FilesFixture {
protected:
    // The protector depends on this keyring and on a key file in the temporary directory. Data
    // protected here can be read back only with matching key material, which the test with another
    // user relies on.
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
    std::shared_ptr<UserDataProtector> protector =
        std::make_shared<UserDataProtector>(keyring, temp.file("config/protection.key"));
};

TEST_F(ProtectedFilesTest, KeyPairsAreStoredProtectedPerVaultAndKind) {
    ProDeviceAuthenticationKeyPairPersistor signing(files, protector);
    ProDevicePasswordBackupKeyPairPersistor backup(files, protector);
    EXPECT_FALSE(runChecked(signing.get(2)));
    runChecked(signing.set(2, kPair));
    // Same vault, other kind: if both kinds shared one file, the signing pair read below would
    // come back as this one.
    runChecked(backup.set(2, Base64KeyPair{"b3RoZXI=", "b3RoZXJQcml2"}));

    const QByteArray stored = *content("v6-vault2.deviceAuthenticationKeyPair.txt");
    EXPECT_TRUE(stored.startsWith("kelvaroProtected1:"));
    // Searched without the "==" padding, so a copy written unpadded would be found as well.
    EXPECT_FALSE(stored.contains("cHJpdmF0ZQ"));
    EXPECT_EQ(permissions("v6-vault2.deviceAuthenticationKeyPair.txt"), kOwnerOnly);
    EXPECT_EQ(runChecked(signing.get(2)), kPair);
    EXPECT_EQ(runChecked(backup.get(2))->publicKey, "b3RoZXI=");
    EXPECT_FALSE(runChecked(signing.get(3)));
}

TEST_F(ProtectedFilesTest, PlainKeyPairOfAnEarlierInstallationIsReadThenProtected) {
    place("v6-vault5.devicePasswordBackupKeyPair.txt", R"({"public":"cHVibGlj","private":"cHJpdmF0ZQ=="})");
    ProDevicePasswordBackupKeyPairPersistor backup(files, protector);
    const auto legacy = runChecked(backup.get(5));
    EXPECT_EQ(legacy, kPair);
    // The file is checked for the private key after this write, not after the read: storing the
    // pair again is what replaces the plain text.
    runChecked(backup.set(5, *legacy));
    EXPECT_FALSE(content("v6-vault5.devicePasswordBackupKeyPair.txt")->contains("cHJpdmF0ZQ"));
    EXPECT_EQ(runChecked(backup.get(5)), kPair);
}

TEST_F(ProtectedFilesTest, KeyPairFilesThatCannotBeReadFail) {
    ProDeviceAuthenticationKeyPairPersistor signing(files, protector);
    runChecked(signing.set(1, kPair));
    // Another keyring and another key file stand for a different user. The pair must then fail to
    // load and not appear absent, since a caller could answer absence by creating a new pair.
    auto otherUser = std::make_shared<UserDataProtector>(std::make_shared<FakeKeyring>(), temp.file("o.key"));
    // The temporary persistor lives until the end of the full expression, and runChecked finishes
    // the task within it.
    EXPECT_THROW(runChecked(ProDeviceAuthenticationKeyPairPersistor(files, otherUser).get(1)), ProtectedDataError);

    // Neither text has the protection mark, so both are parsed as plain JSON: first an array where
    // an object is needed, then an object without "private". A damaged file is an error, while a
    // missing one gives no value.
    place("v6-vault1.deviceAuthenticationKeyPair.txt", R"(["cHVibGlj"])");
    EXPECT_THROW(runChecked(signing.get(1)), JsonFormatError);
    place("v6-vault1.deviceAuthenticationKeyPair.txt", R"({"public":"cHVibGlj"})");
    EXPECT_THROW(runChecked(signing.get(1)), JsonFormatError);
}

TEST_F(ProtectedFilesTest, QuickModeCacheIsProtectedAndOlderPlainObjectsAreRead) {
    auto storage = std::make_shared<SimpleStorage>(files, nullptr);
    BrowserExtensionUnsafeConfigPersistor persistor(storage, protector);
    EXPECT_FALSE(runChecked(persistor.getCache()));

    place("v6-settings.json", R"({"BROWSER_EXTENSION_QUICK_MODE_CACHE":{"port":7001,"authorizedSessions":[)"
                              R"({"sessionId":"s1","secretKeyBase64":"c2Vzc2lvbktleQ==","browser":"firefox"}]}})");
    // The first storage was already queried when no file existed. A new one keeps the test
    // independent of whether a storage remembers what it has read.
    auto earlier = std::make_shared<SimpleStorage>(files, nullptr);
    BrowserExtensionUnsafeConfigPersistor upgraded(earlier, protector);
    const auto cache = runChecked(upgraded.getCache());
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->port, 7001);
    ASSERT_EQ(cache->authorizedSessions.size(), 1u);
    EXPECT_EQ(cache->authorizedSessions.front().secretKeyBase64, "c2Vzc2lvbktleQ==");

    runChecked(upgraded.setCache(cache->port, cache->authorizedSessions));
    EXPECT_FALSE(content("v6-settings.json")->contains("c2Vzc2lvbktleQ"));
    EXPECT_TRUE(content("v6-settings.json")->contains("kelvaroProtected1:"));
    // Compares the whole cache, so the port and each session field must survive protection.
    EXPECT_EQ(runChecked(upgraded.getCache()), cache);

    runChecked(upgraded.removeCache());
    EXPECT_FALSE(runChecked(upgraded.getCache()));
    // Removal takes the key out of the settings; a null left under it would show up here.
    EXPECT_EQ(content("v6-settings.json"), QByteArray("{}"));
}

using DeviceUUIDPersistorTest = FilesFixture;

TEST_F(DeviceUUIDPersistorTest, CreatedOnceAndStable) {
    DeviceUUIDPersistor persistor(files, clock);
    // With no file there is no creation date, so the clock's current time is returned; once the
    // file exists, its modification time is used.
    EXPECT_EQ(runChecked(persistor.getUUIDCreationDate()), clock->now());  // not created yet

    // Both requests start before either is waited for. They must agree on one identifier, or one
    // caller would keep a value that the file no longer holds.
    auto first = persistor.get();
    auto second = persistor.get();
    const QString uuid = runChecked(std::move(first));
    EXPECT_EQ(runChecked(std::move(second)), uuid);
    // The 4 opening the third group is the UUID version, and 8, 9, a or b opening the fourth is
    // the variant. \z also rejects a trailing newline, which $ would let through.
    EXPECT_TRUE(QRegularExpression("\\A[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\z")
                    .match(uuid)
                    .hasMatch());
    EXPECT_EQ(content("v6-uuid"), uuid.toUtf8());
    EXPECT_EQ(permissions("v6-uuid"), kOwnerOnly);
    EXPECT_EQ(runChecked(DeviceUUIDPersistor(files, clock).get()), uuid);
    EXPECT_EQ(runChecked(persistor.getUUIDCreationDate()),
              DateTime::fromQDateTime(QFileInfo(path("v6-uuid")).lastModified()));

    // The same persistor returns the replaced text, so the file is read again on this call. Text
    // that is not empty is neither checked nor trimmed: the newline comes back too.
    place("v6-uuid", "Kept-As-It-Is\n");
    EXPECT_EQ(runChecked(persistor.get()), "Kept-As-It-Is\n");
}

// An empty file would make "" the device's identifier: a new one replaces it, and stays.
TEST_F(DeviceUUIDPersistorTest, EmptyFileGetsANewIdentifier) {
    // A file holding just a newline counts as empty, although a newline after other text is kept.
    for (const QByteArray text : {"", "\n"}) {
        place("v6-uuid", text);
        DeviceUUIDPersistor persistor(files, clock);
        const QString uuid = runChecked(persistor.get());
        // 32 hexadecimal digits and 4 hyphens.
        EXPECT_EQ(uuid.size(), 36);
        EXPECT_EQ(content("v6-uuid"), uuid.toUtf8());
        // The second request has to find the replacement on disk and not generate another one.
        EXPECT_EQ(runChecked(persistor.get()), uuid);
    }
}

}  // namespace
}  // namespace kelvaro::testing
