#include "business_logic/external_models/perso_vault/perso_data_file_content.h"

#include <QStringList>

#include <stdexcept>

namespace kelvaro {

QString PersoDataFileContent::toString() const {
    return encryptedVaultContent + QLatin1Char('\n') + encryptedMasterPasswordBackup;
}

PersoDataFileContent PersoDataFileContent::fromString(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('\n'));
    if (parts.size() != 2) throw std::runtime_error("Pattern matching error");
    return PersoDataFileContent{parts[0], parts[1]};
}

}  // namespace kelvaro
