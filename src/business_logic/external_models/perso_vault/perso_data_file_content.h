#pragma once
// The two lines of a personal vault's file: the vault content encrypted with the master
// password, then the master password encrypted with the newest password-backup key.

#include <QByteArray>
#include <QString>

namespace kelvaro {

struct PersoDataFileContent {
    QString encryptedVaultContent;
    QString encryptedMasterPasswordBackup;  // may be empty

    // The first text, "\n", the second. Neither ciphertext format holds a line break.
    QString toString() const;
    // The UTF-8 of what follows the first text in toString(): a writer that makes the first
    // text in the file's own buffer (megabytes for a large vault) puts it after it there.
    static QByteArray utf8AfterVaultContent(const QString& encryptedMasterPasswordBackup);
    // Exactly two "\n"-separated parts, else CorruptedVaultDataException with the message
    // "Pattern matching error". A text handed over
    // (moved in) lends its buffer to the first part.
    static PersoDataFileContent fromString(QString text);
};

}  // namespace kelvaro
