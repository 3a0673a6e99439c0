// The 64-byte key cryptography, through the facade, over the desktop companion's cipher.
#include "business_logic/services/cryptography/safari_compatible_cryptography.h"
#include "foundation/base64.h"
#include "kelvaro_core_desktop/kelvaro_core_desktop.h"
#include "kelvaro_core_platform_interface/companion_errors.h"
#include "kelvaro_core_platform_interface/method_channel_kelvaro_core.h"
#include "memory_keychain_backend.h"
#include "support/fake_channel.h"

#include <gmock/gmock.h>

namespace kelvaro {
namespace {

using testing::runTaskRethrowing;

// Joins both ends of the platform channel in one process: the companion attaches to the messenger
// that the method channel side is registered with, so a facade call runs the real cipher and its
// errors come back over the channel.
class SafariCompatibleCryptographyTest : public ::testing::Test {
protected:
    SafariCompatibleCryptographyTest() {
        DesktopCompanionOptions options;
        options.messenger = messenger;
        // Starts empty with no failure set, so reads succeed without a value and the machine's own
        // keychain stays out of the test.
        options.keychain = std::make_shared<testing::MemoryKeychainBackend>();
        native = std::make_shared<KelvaroCoreDesktop>(options);
        native->attach();
        MethodChannelKelvaroCore::registerWith(messenger);
    }
    // The platform instance is static and would outlive the fixture, so it is cleared for the
    // tests that follow.
    ~SafariCompatibleCryptographyTest() override { KelvaroCorePlatform::setInstance(nullptr); }

    // Initialised before the constructor body uses it, and destroyed after the companion declared
    // below it.
    std::shared_ptr<ChannelMessenger> messenger = std::make_shared<ChannelMessenger>();
    std::shared_ptr<KelvaroCoreDesktop> native;
};

TEST_F(SafariCompatibleCryptographyTest, GeneratedKeysAre64RandomBytesInBase64) {
    const QString a = SafariCompatibleCryptography::generateRandomDoubleSecretKey();
    const QString b = SafariCompatibleCryptography::generateRandomDoubleSecretKey();
    // Base64 turns each started group of 3 bytes into 4 characters: 64 bytes make 22 groups, hence
    // 88 characters, padding included.
    EXPECT_EQ(a.size(), 88);
    ASSERT_TRUE(base64Decode(a));
    EXPECT_EQ(base64Decode(a)->size(), 64);
    EXPECT_NE(a, b);
}

TEST_F(SafariCompatibleCryptographyTest, KeyOperationsInvertEachOtherAndAWrongKeyDoesNotAuthenticate) {
    const QByteArray key = *base64Decode(SafariCompatibleCryptography::generateRandomDoubleSecretKey());
    const QString request = R"({"action":"getCredentials","url":"https://example.org"})";
    const QString text = runTaskRethrowing(SafariCompatibleCryptography::encryptWithKey(request, key));
    EXPECT_EQ(runTaskRethrowing(SafariCompatibleCryptography::decryptWithKey(text, key)),
              DecryptionResult::success(request));

    const QByteArray other = *base64Decode(SafariCompatibleCryptography::generateRandomDoubleSecretKey());
    // A wrong key of the right length is an error result, not an exception: a throw here would
    // fail the test.
    EXPECT_EQ(runTaskRethrowing(SafariCompatibleCryptography::decryptWithKey(text, other)), DecryptionResult::error());
    // The companion refuses a key that is not 64 bytes, with its error text.
    EXPECT_THROW(runTaskRethrowing(SafariCompatibleCryptography::encryptWithKey(request, QByteArray(32, 'k'))),
                 CompanionError);
}

TEST_F(SafariCompatibleCryptographyTest, OperationsNotAvailableHereFailWhenAwaited) {
    const auto pair = KelvaroCryptographyV2::generateEncryptionKeyPair();
    // Called outside EXPECT_THROW on purpose: the call itself must return a task, and the
    // exception may appear only once that task is run.
    auto verify = SafariCompatibleCryptography::verifyPrivateKey(pair.privateKey, pair.publicKey);
    EXPECT_THROW(runTaskRethrowing(std::move(verify)), UnimplementedOperationError);
    EXPECT_THROW(runTaskRethrowing(SafariCompatibleCryptography::encryptWithPublicKey("m", pair.publicKey)),
                 UnimplementedOperationError);
    EXPECT_THROW(runTaskRethrowing(SafariCompatibleCryptography::encryptWithPassword("m", "123456", false)),
                 UnimplementedOperationError);
}

TEST(SafariCompatibleCryptographyWithoutCompanion, KeyOperationsAreUnimplemented) {
    // There is no fixture here, so the test clears the instance itself and does not depend on
    // which test ran before.
    KelvaroCorePlatform::setInstance(nullptr);
    // The length is valid, so the missing companion is what makes the calls fail, not the key.
    const QByteArray key(64, 'k');
    EXPECT_THROW(runTaskRethrowing(SafariCompatibleCryptography::encryptWithKey("m", key)),
                 UnimplementedOperationError);
    EXPECT_THROW(runTaskRethrowing(SafariCompatibleCryptography::decryptWithKey("c", key)),
                 UnimplementedOperationError);
}

}  // namespace
}  // namespace kelvaro
