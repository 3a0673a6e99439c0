// The two lines of a personal vault's file.
#include "business_logic/external_models/perso_vault/perso_data_file_content.h"
#include "fuzz/fuzz_target.h"

#include <stdexcept>

using namespace kelvaro;

KELVARO_FUZZ_TARGET(vault_file) {
    const QString text = fuzz::asQString(data, size);
    PersoDataFileContent content;
    try {
        content = PersoDataFileContent::fromString(text);
    } catch (const std::runtime_error&) {
        return 0;
    }
    KELVARO_FUZZ_CHECK(content.toString() == text);
    const PersoDataFileContent reread = PersoDataFileContent::fromString(content.toString());
    KELVARO_FUZZ_CHECK(reread.encryptedVaultContent == content.encryptedVaultContent);
    KELVARO_FUZZ_CHECK(reread.encryptedMasterPasswordBackup == content.encryptedMasterPasswordBackup);
    return 0;
}
