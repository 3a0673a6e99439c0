#pragma once
// Recovery of a forgotten master password with the password-backup keys a trusted contact
// handed back: the key that opens the vault file's backup line gives the old password and the
// content, which is then written again under a new password. Works on a vault index, while the
// vault is still locked.

#include "business_logic/external_models/perso_server/data_backup.h"
#include "business_logic/external_models/perso_server/physical_data_transfer.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace kelvaro {

class DeviceEnvironment;
class ErrorReporter;

class PasswordRecoveryStories {
public:
    struct RecoveredVault {
        QString vaultContentJson;   // decrypted: wipe it once used
        QString passwordBackupKey;  // the key that opened the backup line
    };
    // The key text is one base64 key or a JSON array of them. EmptyVaultDataException without a
    // vault file; DecryptionException when no key opens the backup line, or when the password it
    // holds does not open the content.
    static QCoro::Task<RecoveredVault> retrieveVaultDataFromPasswordBackupKey(
        std::shared_ptr<DeviceEnvironment> environment, std::int64_t vaultIndex, QString passwordBackupKeys);
    // Writes the vault file under the new password, unlocks the vault's orchestrator with it and
    // registers it.
    static QCoro::Task<void> encryptDataWithNewPassword(std::shared_ptr<DeviceEnvironment> environment,
                                                        std::int64_t vaultIndex, QString vaultContentJson,
                                                        QString passwordBackupKey, QString newPassword);
};

// The text a contact left in a one-time transfer of that kind, read once with its code
// (transfer id, A, B). DecryptionException when the code's second half is wrong.
QCoro::Task<QString> readOneTimeTransfer(std::shared_ptr<DeviceEnvironment> environment, QString code,
                                         PhysicalDataTransferType type);

// The synchronisation secrets of a handed-back data backup, from the last copy that opens with
// the password (copies are added as the password changes: a later one is newer); none when no
// copy does. A copy that is no password text is reported to
// the reporter (the device's).
QCoro::Task<std::optional<DataBackupToEncrypt>> openDataBackupWithPassword(DataBackupToRestore backup, QString password,
                                                                           std::shared_ptr<ErrorReporter> reporter);

}  // namespace kelvaro
