#include "business_logic/external_models/perso_vault/perso_data_file_content.h"

#include "foundation/exceptions/authentication_exceptions.h"

#include <QStringList>

namespace kelvaro {

QString PersoDataFileContent::toString() const {
    return encryptedVaultContent + QLatin1Char('\n') + encryptedMasterPasswordBackup;
}

PersoDataFileContent PersoDataFileContent::fromString(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('\n'));
    // A damaged file, not a fault of the program: the user is told the data may be corrupted.
    if (parts.size() != 2) throw CorruptedVaultDataException();
    return PersoDataFileContent{parts[0], parts[1]};
}

}  // namespace kelvaro
