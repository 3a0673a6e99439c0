// Finding the key that opens a vault file's backup line, from the key texts a contact hands back,
// and the copy of a handed-back data backup that a password opens.
#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/stories/device_environment/vault_file_store.h"
#include "business_logic/stories/engine_test_support.h"
#include "business_logic/stories/perso_vault/password_recovery_methods.h"
#include "business_logic/stories/trusted_contacts/contact_test_support.h"
#include "foundation/json_io.h"

#include <gtest/gtest.h>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// One vault on one device serves all the cases, so they differ in nothing but the key text. A case
// checks both the outcome, by exception class, and the breadcrumbs, which tell which keys were
// tried and why each was passed over.
TEST(PasswordRecovery, KeyTextsAreTriedInOrderUntilOneOpensTheBackupLine) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    auto vault = device.createVault("Perso");
    runTask(vault->password().registerPassword("forgotten"));
    const QString good = vault->password()._getLastPasswordBackupKey();
    // A well-formed key that encrypts nothing in this vault. It decodes but does not open the
    // backup line, which keeps a failed decryption apart from a failed decoding; the two leave
    // different breadcrumbs.
    const QString other = device.env->cryptography->generateRandomSecretKey();
    const std::int64_t index = vault->publicDescription().index;

    struct Case {
        const char* label;
        QString keys;
        const char* failure;  // "" when the vault content comes back
        QStringList logs;     // the breadcrumbs after the first one
    };
    // The last case shows the fallback: an array with the number 3 in it is not taken as a list of
    // keys, so the whole text counts as 1 key. Its brackets and quotes are not base64, so decoding
    // fails although the good key stands inside the text.
    const Case cases[] = {
        {"one key, not JSON", good, "", {"1 password backup keys to test."}},
        {"an array whose second key opens",
         QStringLiteral(R"(["%1","%2"])").arg(other, good),
         "",
         {"2 password backup keys to test.", "Password backup key 0 failed to decrypt backup."}},
        // A key of the wrong length does not end the search: the next key is still tried.
        {"an array whose first key is too short",
         QStringLiteral(R"(["AAAAAAAAAAAAAAAAAAAAAA==","%1"])").arg(good),
         "",
         {"2 password backup keys to test.", "Password backup key 0 failed to decrypt backup."}},
        {"an array holding a number is one key that does not decode",
         QStringLiteral(R"(["%1",3])").arg(good),
         "DecryptionException",
         {"1 password backup keys to test.", "The password backup key 0  could not be base64 decoded.",
          "No password backup key could decrypt the password backup !"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The reporter is shared by all cases and the breadcrumbs are compared as a complete list,
        // so lines left by an earlier run would make the comparison fail.
        device.reporter->logs.clear();
        EXPECT_EQ(
            failureClass(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(device.env, index, c.keys)),
            c.failure);
        EXPECT_EQ(device.reporter->logs.mid(1), c.logs);
        if (*c.failure) continue;
        // failureClass gives back just a class name, so a case that succeeds is run a second time
        // to look at its result. A failing case would throw here, hence the check before it.
        const auto recovered =
            runTask(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(device.env, index, c.keys));
        EXPECT_EQ(recovered.passwordBackupKey, good);
        EXPECT_TRUE(recovered.vaultContentJson.contains(QStringLiteral("eventList")));
    }

    // A key that opens the backup line while the password in it does not open the content: no
    // later key is tried.
    auto files = device.env->vaultFiles;
    const QString text = *runTask(files->read(index));
    const PersoDataFileContent file = PersoDataFileContent::fromString(text);
    const SecretBytes key = SecretBytes::fromBase64(good);
    // The encrypted content stays as it was and the backup line now holds "not it" under the good
    // key. The key therefore opens the line, but the password found there is wrong for the
    // content. This step has to follow the cases above, because it overwrites the file they read.
    runTask(files->write(index, PersoDataFileContent{file.encryptedVaultContent,
                                                     device.env->cryptography->encryptWithSecretKey("not it", key)}
                                    .toString()
                                    .toUtf8()));
    device.reporter->logs.clear();
    // The good key comes first on purpose: had the search gone on to the second key, the last
    // breadcrumb would not be the one about key 0.
    EXPECT_EQ(failureClass(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(
                  device.env, index, QStringLiteral(R"(["%1","%2"])").arg(good, other))),
              "DecryptionException");
    EXPECT_EQ(device.reporter->logs.last(),
              "The password was recovered with key 0, but the data could not be decrypted with this password.");
    // No vault was created under index 99, so even a good key gets the class for absent vault data
    // and not a decryption failure.
    EXPECT_EQ(failureClass(PasswordRecoveryStories::retrieveVaultDataFromPasswordBackupKey(device.env, 99, good)),
              "EmptyVaultDataException");
}

TEST(PasswordRecovery, ADataBackupOpensWithTheLastCopyThePasswordOpens) {
    SimulatedNetwork network;
    SimulatedDevice device(network);
    // A copy per password the vault had; "reused" was chosen twice, and the later copy is newer.
    const std::pair<QString, QString> copies[] = {
        {QStringLiteral("reused"), QStringLiteral("first")},
        {QStringLiteral("between"), QStringLiteral("second")},
        {QStringLiteral("reused"), QStringLiteral("third")},
    };
    boost::json::array encrypted;
    for (const auto& [password, syncKey] : copies) {
        // The sync key serves as a marker that tells which copy was opened; the other field is the
        // same in every copy.
        const QString payload = json::writeQString(DataBackupToEncrypt{syncKey, QStringLiteral("auth")}.toJson());
        encrypted.push_back(
            json::stringValue(runTask(device.env->cryptography->encryptWithPassword(payload, password, false))));
    }
    const DataBackupToRestore backup{QStringLiteral("vault"), json::writeQString(encrypted)};

    // "reused" opens the copies at positions 0 and 2, and position 2 wins, giving "third".
    // "between" opens position 1 alone. "never used" opens none, which gives an empty result and
    // no exception.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"reused", QStringLiteral("third")},
        {"between", QStringLiteral("second")},
        {"never used", std::nullopt},
    };
    for (const auto& [password, syncKey] : cases) {
        SCOPED_TRACE(password);
        const auto opened = runTask(openDataBackupWithPassword(backup, QString::fromUtf8(password), device.reporter));
        EXPECT_EQ(opened ? std::optional<QString>(opened->syncKey) : std::nullopt, syncKey);
    }
}

}  // namespace
