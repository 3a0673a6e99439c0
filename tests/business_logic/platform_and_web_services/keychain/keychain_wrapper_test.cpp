/*
 * Exercises the keychain facade through the wrapper, with a fake companion behind the channel and
 * real files in a temporary directory. One application key lives in the companion's keychain, and
 * each item is a file encrypted under it. A write fetches or creates the key, has the companion
 * encrypt the value and then writes the file; a read looks at the file first, then prompts for the
 * key and has the companion decrypt. Failures are expected back as results with a status and an
 * error text, not as exceptions. The tests change the keychain, the channel answers or the files
 * between calls to break one step at a time.
 */
#include "business_logic/platform_and_web_services/keychain/keychain_wrapper.h"

#include "business_logic/platform_and_web_services/keychain/fake_keychain_companion.h"
#include "business_logic/platform_and_web_services/keychain/kelvaro_keychain.h"

#include <gmock/gmock.h>

namespace kelvaro::testing {
namespace {

const QString kItem = QStringLiteral("vault3.PASSWORD");
// The file kItem is stored in: a fixed prefix, the item name and ".txt". Change the two constants
// together.
const QString kFile = QStringLiteral("KEYCHAIN_PROTECTED_vault3.PASSWORD.txt");

class KeychainWrapperTest : public KeychainFixture {
protected:
    BiometryUpsertResult upsert(const QString& item, const QString& value) {
        return runChecked(KelvaroKeychain::upsertBiometricSecureItem(item, value));
    }
    BiometryGetResult retrieve(const QString& item = kItem) {
        return runChecked(
            KelvaroKeychain::getBiometricSecureItem(item, QStringLiteral("Unlock"), QStringLiteral("Cancel")));
    }
    // Counts the requests that would show the biometric prompt since the calls were last cleared.
    // Writes read the key through getKeychainItem and do not add to it.
    size_t prompts() const { return companion.channel.callsOf(QStringLiteral("getBiometricSecureItem")).size(); }
};

TEST_F(KeychainWrapperTest, StoresUnderOneApplicationKeyAndReadsBackAfterThePrompt) {
    EXPECT_EQ(upsert(kItem, QStringLiteral("m@ster")), (BiometryUpsertResult{BiometryUpsertStatus::ok, {}}));
    EXPECT_EQ(upsert(QStringLiteral("vault4.PASSWORD"), QStringLiteral("other")).status, BiometryUpsertStatus::ok);

    ASSERT_TRUE(companion.appKey());
    // The companion takes the key as key512Base64, and 64 bytes are 512 bits.
    EXPECT_EQ(companion.appKey()->size(), 64);
    EXPECT_EQ(companion.channel.callsOf(QStringLiteral("upsertBiometricSecureItem")).size(), 1u);  // one key for all
    // The file holds the companion's ciphertext only, beside the program's own files.
    EXPECT_TRUE(content(kFile)->startsWith("toy$"));
    // The keychain holds the key as base64 text, so this searches the file for that same text.
    EXPECT_FALSE(content(kFile)->contains(companion.state->keychain.value(KeychainWrapper::kAppKeyItem).toLatin1()));
    EXPECT_EQ(permissions(kFile), kOwnerOnly);

    EXPECT_EQ(retrieve(), (BiometryGetResult{BiometryGetStatus::ok, QStringLiteral("m@ster"), {}}));
    const auto prompt = companion.channel.onlyArgumentsOf(QStringLiteral("getBiometricSecureItem"));
    EXPECT_EQ(prompt.value(QStringLiteral("biometricPrompt")), QStringLiteral("Unlock"));
    EXPECT_EQ(prompt.value(QStringLiteral("biometricPromptCancel")), QStringLiteral("Cancel"));
    // The prompt unlocks the application key; the vault's item name is not sent to it.
    EXPECT_EQ(prompt.value(QStringLiteral("itemKey")), KeychainWrapper::kAppKeyItem);
}

// What a read gives for each state of the item's file.
TEST_F(KeychainWrapperTest, FileStates) {
    // The value and error are what the read should return, and prompts is how often that read
    // alone may ask the user.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        BiometryGetStatus status;
        std::optional<QString> value;
        std::optional<QString> error;
        size_t prompts;
    };
    // A missing or empty file answers ok without a value and without a prompt, since the file is
    // examined before the key is requested.
    const std::vector<Case> cases{
        {"missing", [] {}, BiometryGetStatus::ok, {}, {}, 0},
        {"empty", [&] { place(kFile, ""); }, BiometryGetStatus::ok, {}, {}, 0},
        {"written", [&] { upsert(kItem, QStringLiteral("pw")); }, BiometryGetStatus::ok, QStringLiteral("pw"), {}, 1},
        {"written under a replaced key",
         [&] {
             upsert(kItem, QStringLiteral("pw"));
             // The toy ciphertext carries a tag derived from the key that made it. Swapping in 64
             // bytes of 'x' changes the expected tag, so decryption reports failed authentication
             // and the wrapper turns that into its own error.
             companion.state->keychain[KeychainWrapper::kAppKeyItem] = base64Encode(QByteArray(64, 'x'));
         },
         BiometryGetStatus::otherError,
         {},
         KeychainWrapper::kUndecryptableError,
         1},
        {"not a ciphertext",
         [&] { place(kFile, "garbage"); },
         BiometryGetStatus::otherError,
         {},
         QStringLiteral("not a toy ciphertext"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(kFile));
        companion.state->keychain.clear();
        companion.channel.clearCalls();
        // The keychain was just cleared, so this creates a key in each round, under another item
        // so that kFile stays absent. Without it the "not a ciphertext" case would stop at the
        // missing key and never reach decryption.
        if (!companion.appKey()) upsert(QStringLiteral("seed"), QStringLiteral("x"));  // a key exists
        c.prepare();
        // Drops the calls made by the seed and by prepare, leaving those of the read to be
        // counted.
        companion.channel.clearCalls();
        // In the last case "garbage" has no '$', so it splits into one part instead of three, and
        // the companion's error text comes back unchanged.
        EXPECT_EQ(retrieve(), (BiometryGetResult{c.status, c.value, c.error}));
        EXPECT_EQ(prompts(), c.prompts);
    }
}

// The prompt's outcomes come back unchanged, and the stored value stays.
TEST_F(KeychainWrapperTest, PromptOutcomesPassThrough) {
    upsert(kItem, QStringLiteral("pw"));
    // The last entry differs from the first in case alone: status words are matched exactly, and
    // one that is not known becomes otherError.
    const std::vector<std::pair<QString, BiometryGetStatus>> outcomes{
        {"user_cancelled", BiometryGetStatus::cancelledByUser},
        {"auth_failed", BiometryGetStatus::failedAuth},
        {"lockout", BiometryGetStatus::lockout},
        {"security_update_required", BiometryGetStatus::securityUpdateRequired},
        {"device_busy", BiometryGetStatus::deviceBusy},
        {"device_not_present", BiometryGetStatus::missingDevice},
        {"not_enrolled", BiometryGetStatus::notEnrolled},
        {"disabled_by_policy", BiometryGetStatus::disabledByPolicy},
        {"USER_CANCELLED", BiometryGetStatus::otherError},
    };
    for (const auto& [wire, status] : outcomes) {
        SCOPED_TRACE(wire.toStdString());
        companion.state->promptStatus = wire;
        const auto result = retrieve();
        EXPECT_EQ(result.status, status);
        EXPECT_FALSE(result.itemValue);
    }
    // A refused or failed prompt must not cost the user the stored password; the same file is
    // readable again once the prompt succeeds.
    EXPECT_TRUE(exists(kFile));
    companion.state->promptStatus = QStringLiteral("ok");
    EXPECT_EQ(retrieve().itemValue, QStringLiteral("pw"));
}

TEST_F(KeychainWrapperTest, PromptPassedWithoutKeyIsAnError) {
    upsert(kItem, QStringLiteral("pw"));
    // An ok status without itemValue is also what the fake gives when its keychain has no key. It
    // must not look like a missing item, which would be ok with no value.
    companion.channel.answer(QStringLiteral("getBiometricSecureItem"),
                             ChannelMap{{QStringLiteral("status"), QStringLiteral("ok")}});
    EXPECT_EQ(retrieve(), (BiometryGetResult{BiometryGetStatus::otherError, {}, KeychainWrapper::kNullAppKeyError}));
}

// Two first writes at the same moment: the second waits and uses the key the first created, so
// both values stay readable.
TEST_F(KeychainWrapperTest, ConcurrentFirstWritesCreateOneKey) {
    // Holding this call keeps the first write waiting at the point where its new key is being
    // stored. A second write that did not wait would find no key, create another and overwrite the
    // first, leaving one of the files undecryptable.
    companion.channel.hold(QStringLiteral("upsertBiometricSecureItem"));
    // QCoro tasks start running when called, so both writes are under way before the release.
    auto first = KelvaroKeychain::upsertBiometricSecureItem(QStringLiteral("vault1.PASSWORD"), QStringLiteral("one"));
    auto second = KelvaroKeychain::upsertBiometricSecureItem(QStringLiteral("vault2.PASSWORD"), QStringLiteral("two"));
    companion.channel.release(QStringLiteral("upsertBiometricSecureItem"));
    EXPECT_EQ(runChecked(std::move(first)).status, BiometryUpsertStatus::ok);
    EXPECT_EQ(runChecked(std::move(second)).status, BiometryUpsertStatus::ok);

    EXPECT_EQ(companion.channel.callsOf(QStringLiteral("upsertBiometricSecureItem")).size(), 1u);
    // Both values decrypting shows that both files were made under the key that is now stored.
    EXPECT_EQ(retrieve(QStringLiteral("vault1.PASSWORD")).itemValue, QStringLiteral("one"));
    EXPECT_EQ(retrieve(QStringLiteral("vault2.PASSWORD")).itemValue, QStringLiteral("two"));
}

TEST_F(KeychainWrapperTest, WriteFailuresComeBackAsResults) {
    // The keychain cannot be read: nothing is created or written.
    companion.channel.answer(
        QStringLiteral("getKeychainItem"),
        ChannelMap{{QStringLiteral("success"), false}, {QStringLiteral("error"), QStringLiteral("locked")}});
    // A failed read is kept apart from an absent key. Treating it as absent would create a new key
    // over one that may exist.
    EXPECT_EQ(upsert(kItem, QStringLiteral("pw")),
              (BiometryUpsertResult{BiometryUpsertStatus::error, QStringLiteral("locked")}));
    EXPECT_FALSE(companion.appKey());
    EXPECT_FALSE(exists(kFile));

    // The key cannot be stored.
    companion.channel.answer(QStringLiteral("getKeychainItem"), ChannelMap{{QStringLiteral("success"), true}});
    // The read above now succeeds without an itemValue, which means no key exists yet, so the
    // wrapper goes on to create one and this is the step that fails.
    companion.channel.answer(QStringLiteral("upsertBiometricSecureItem"),
                             ChannelMap{{QStringLiteral("status"), QStringLiteral("error")},
                                        {QStringLiteral("error"), QStringLiteral("denied")}});
    EXPECT_EQ(upsert(kItem, QStringLiteral("pw")),
              (BiometryUpsertResult{BiometryUpsertStatus::error, QStringLiteral("denied")}));
    // No file may be left encrypted under a key that was not kept.
    EXPECT_FALSE(exists(kFile));

    // A stored key that is not base64 is never replaced.
    companion.channel.answer(
        QStringLiteral("getKeychainItem"),
        ChannelMap{{QStringLiteral("success"), true}, {QStringLiteral("itemValue"), QStringLiteral("%%")}});
    // The previous step recorded an upsert, which would otherwise fail the check that none is
    // made.
    companion.channel.clearCalls();
    EXPECT_EQ(upsert(kItem, QStringLiteral("pw")).status, BiometryUpsertStatus::error);
    EXPECT_TRUE(companion.channel.callsOf(QStringLiteral("upsertBiometricSecureItem")).empty());

    // The companion is gone altogether.
    companion.channel.messenger()->setNativeHandler(kKelvaroCoreChannel, nullptr);
    const auto gone = upsert(kItem, QStringLiteral("pw"));
    EXPECT_EQ(gone.status, BiometryUpsertStatus::error);
    // Reading the key is the first channel call of a write, so that is the method the error names.
    EXPECT_THAT(gone.error.value_or("").toStdString(), ::testing::HasSubstr("getKeychainItem"));
}

TEST_F(KeychainWrapperTest, NoFilesDirectory) {
    // Installing again into the same core takes the place of the fixture's wrapper, so the facade
    // calls below find no directory.
    KeychainWrapper::installInto(companion.core,
                                 [](QString flavor) { return fixedFilesDir(std::nullopt, std::move(flavor)); });
    EXPECT_EQ(upsert(kItem, QStringLiteral("pw")),
              (BiometryUpsertResult{BiometryUpsertStatus::error, QStringLiteral("Files dir not found")}));
    // Having no directory is an error for a read, unlike having no file.
    EXPECT_EQ(retrieve(),
              (BiometryGetResult{BiometryGetStatus::otherError, {}, QStringLiteral("Files dir not found")}));
    EXPECT_EQ(runChecked(KelvaroKeychain::deleteKeychainItem(kItem)),
              (KeychainDeleteResult{false, QStringLiteral("Files dir not found")}));
}

TEST_F(KeychainWrapperTest, ItemNamesStayInsideTheDirectory) {
    // An item name becomes part of a file name, so one with a slash is refused, whether it climbs
    // out of the directory or points below it.
    EXPECT_EQ(upsert(QStringLiteral("../escape"), QStringLiteral("pw")).status, BiometryUpsertStatus::error);
    EXPECT_EQ(retrieve(QStringLiteral("a/b")).status, BiometryGetStatus::otherError);
    EXPECT_EQ(names(), QStringList());
}

TEST_F(KeychainWrapperTest, DeleteRemovesOnlyTheItemsFile) {
    upsert(kItem, QStringLiteral("pw"));
    upsert(QStringLiteral("vault4.PASSWORD"), QStringLiteral("other"));
    EXPECT_EQ(runChecked(KelvaroKeychain::deleteKeychainItem(kItem)), (KeychainDeleteResult{true, {}}));
    EXPECT_FALSE(exists(kFile));
    EXPECT_TRUE(companion.appKey());  // the key serves the other vaults
    EXPECT_EQ(retrieve(QStringLiteral("vault4.PASSWORD")).itemValue, QStringLiteral("other"));

    // Deleting an item that is already gone reports failure with an error text, so callers that
    // want repeatable removal have to tolerate it.
    const auto again = runChecked(KelvaroKeychain::deleteKeychainItem(kItem));
    EXPECT_FALSE(again.success);
    EXPECT_TRUE(again.error);
}

}  // namespace
}  // namespace kelvaro::testing
