#include "business_logic/external_models/perso_vault/perso_data_file_content.h"

#include "foundation/exceptions/authentication_exceptions.h"

#include <utility>

namespace kelvaro {

QString PersoDataFileContent::toString() const {
    return encryptedVaultContent + QLatin1Char('\n') + encryptedMasterPasswordBackup;
}

QByteArray PersoDataFileContent::utf8AfterVaultContent(const QString& encryptedMasterPasswordBackup) {
    return '\n' + encryptedMasterPasswordBackup.toUtf8();
}

PersoDataFileContent PersoDataFileContent::fromString(QString text) {
    const qsizetype lineBreak = text.indexOf(QLatin1Char('\n'));
    // A damaged file, not a fault of the program: the user is told the data may be corrupted.
    if (lineBreak < 0 || text.indexOf(QLatin1Char('\n'), lineBreak + 1) >= 0)
        throw CorruptedVaultDataException(QStringLiteral("Pattern matching error"));
    // The vault content is most of the file (megabytes for a large vault): it keeps the file's
    // own buffer, cut at the line break, rather than a copy beside it.
    QString backup = text.mid(lineBreak + 1);
    text.truncate(lineBreak);
    return PersoDataFileContent{std::move(text), std::move(backup)};
}

}  // namespace kelvaro
