// A personal vault's file as an unlock without password reads it: its two lines, then the
// first line decrypted with the built-in value, then the vault content it holds.
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "business_logic/external_models/perso_vault/raw_perso_vault_content.h"
#include "business_logic/services/cryptography/kelvaro_cryptography_v2.h"
#include "foundation/error_reporting.h"
#include "foundation/exceptions/exceptions.h"
#include "foundation/json_io.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/password_work.h"
#include "support/run_task.h"

using namespace kelvaro;

KELVARO_FUZZ_TARGET(vault_file) {
    fuzz::ensureApplication();
    const QString text = fuzz::asQString(data, size);
    PersoDataFileContent content;
    try {
        content = PersoDataFileContent::fromString(text);
    } catch (const CorruptedVaultDataException&) {
        return 0;
    }
    // Whatever fromString accepts must be written back character for character, so reading may not
    // normalise anything silently.
    KELVARO_FUZZ_CHECK(content.toString() == text);
    const PersoDataFileContent reread = PersoDataFileContent::fromString(content.toString());
    KELVARO_FUZZ_CHECK(reread.encryptedVaultContent == content.encryptedVaultContent);
    KELVARO_FUZZ_CHECK(reread.encryptedMasterPasswordBackup == content.encryptedMasterPasswordBackup);

    // The encrypted text names its own key derivation cost, so this test has to precede the
    // decryption.
    if (!fuzz::asksForLittleWork(content.encryptedVaultContent)) return 0;
    // Starts as a failed result because the real one is assigned inside the try and read after it.
    DecryptionResult opened = DecryptionResult::error();
    try {
        // Input gets past the authentication test below only if its content was encrypted with
        // this same value.
        opened = testing::runTask(KelvaroCryptographyV2::decryptWithPassword(
            content.encryptedVaultContent, QStringLiteral("9173"), currentErrorReporter()));
    } catch (const BadCryptoFormatException&) {  // another prefix
        return 0;
    }
    if (!opened.authenticationSuccess) return 0;
    KELVARO_FUZZ_CHECK(opened.value.has_value());
    std::string written;
    try {
        written = RawPersoVaultContent::fromJsonString(opened.value->toStdString()).toJsonString();
    } catch (const JsonFormatError&) {
        return 0;
    }
    // Outside the try: the first reading may refuse the content, but text the program wrote itself
    // must be accepted, and a JsonFormatError here escapes as a finding.
    KELVARO_FUZZ_CHECK(RawPersoVaultContent::fromJsonString(written).toJsonString() == written);
    return 0;
}
