#pragma once
// A personal vault's unlocks and master password: the unlocks (with it, without one, through the
// biometric copy), its change and removal, and the check of a typed password against it. Owned
// by its vault, whose file it opens and whose content it loads.

#include "foundation/mapped_bytes.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class PersoVaultOrchestrator;
class SecretBytes;

class AuthMethods {
public:
    explicit AuthMethods(PersoVaultOrchestrator& vault);
    AuthMethods(const AuthMethods&) = delete;
    AuthMethods& operator=(const AuthMethods&) = delete;

    QCoro::Task<void> authWithPassword(QString password);
    // WrongMasterPasswordException, without reading the file, when the vault has a user password.
    QCoro::Task<void> authWithoutPassword();
    QCoro::Task<void> authenticateWithBiometry(QString prompt, QString cancelText, bool skip);
    // Queues the change, rewrites the file under the new password and only then records that
    // the vault has a password. Any failure puts everything back as it was: the file still
    // opens with the old password.
    QCoro::Task<void> registerPassword(QString newPassword);
    // Returns the vault to the built-in no-password value, with the same guarantees.
    QCoro::Task<void> removePassword();
    // False while locked; compares keyed digests in constant time.
    bool checkPassword(const QString& password) const;
    // std::logic_error before the first unlock or creation.
    bool hasPassword() const;
    // The key of the newest "generatePasswordBackupKey" (queue from its end, then the list from
    // its highest index); std::logic_error when there is none.
    QString _getLastPasswordBackupKey() const;
    // The biometric copy failed to open the file: the next password unlock stores it again.
    bool biometrySetupPending() const { return _biometrySetupPending; }
    // Line 2 of the vault file; std::logic_error before the first unlock or creation.
    const QString& encryptedMasterPasswordBackup() const;

private:
    friend class PersoVaultOrchestrator;
    friend class BiometryMethods;
    friend class PersoSynchroMethods;
    friend class PasswordBackupMethods;
    friend class PersoVaultFile;
    friend class PairingMethods;

    // Reads and decrypts the vault file under the password; gives the content JSON and line 2.
    struct OpenedFile {
        MappedBytes json;
        QString encryptedMasterPasswordBackup;
        // The ciphertext json was decrypted from, let go by the worker that parses json.
        std::shared_ptr<QByteArray> ciphertext;
    };
    // What a worker makes of the decrypted text: the content, the state folded from its own
    // events and the password occurrences of that state.
    struct ParsedContent;

    QCoro::Task<OpenedFile> _authenticateWithPassword(QString password, std::uint64_t token);
    // Parses and publishes what an unlock read; failures become CorruptedVaultDataException
    // after a report under the tag.
    QCoro::Task<void> _load(OpenedFile opened, QString password, QString tag, std::uint64_t token);
    QCoro::Task<void> _changeMasterPassword(QString newPassword, bool registering);
    QByteArray _digest(const QString& text) const;
    // An unlock waits for the wipe a lock still has pending, so it does not load over it.
    QCoro::Task<void> _afterPendingWipe();

    // The key of the digests that checkPassword compares, made for this vault only.
    std::shared_ptr<SecretBytes> _digestKey;
    bool _biometrySetupPending = false;
    // The vault's master password and its copy encrypted under the password-backup key, held
    // while the vault is unlocked (the built-in value when the user chose none).
    std::optional<QString> _masterPassword;
    std::optional<QString> _encryptedMasterPasswordBackup;

    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
