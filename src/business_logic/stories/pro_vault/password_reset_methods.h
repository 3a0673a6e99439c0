#pragma once
// The master password of one pro vault: the copy held while the vault is open, its change, the
// per-device backups that make an administrator-approved reset possible, and the reset itself
// (password_reset_methods.cpp). Owned by its vault, whose content it works on.

#include "business_logic/external_models/server_records/server_answer_enums.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <vector>

namespace kelvaro {

class ProVaultOrchestrator;
class SecretBytes;
class SyncScope;

class PasswordResetMethods {
public:
    explicit PasswordResetMethods(ProVaultOrchestrator& vault);
    ~PasswordResetMethods();
    PasswordResetMethods(const PasswordResetMethods&) = delete;
    PasswordResetMethods& operator=(const PasswordResetMethods&) = delete;

    // Hands the master password to the server client and keeps it for the saved queue.
    void setMasterPassword(const QString& password);

    QCoro::Task<void> updateMasterPassword(QString newMasterPassword);
    QCoro::Task<void> registerPasswordBackups();
    QCoro::Task<void> registerPasswordBackupForCurrentDevice();
    QCoro::Task<bool> hasMismatchedPublicPasswordBackupKey();
    // After an online unlock; a failure is reported, the unlock stands.
    QCoro::Task<void> registerPasswordBackupIfNeeded(bool needsPasswordBackup);
    QCoro::Task<PasswordResetRequestStatus> requestPasswordReset();
    QCoro::Task<void> verifyResetToken(QString resetToken);
    // The failures that did not prevent the reset.
    QCoro::Task<std::vector<std::exception_ptr>> updateMasterPasswordFromLockedVault(QString newMasterPassword);
    // Forgets a password held for an unlock that will not happen (nothing while unlocked).
    void clearHeldPassword();
    // Inside the lock: the content encrypted with the new password is uploaded, reloading
    // after each "outdated" up to the given count; the new password is held only once the
    // server has it.
    QCoro::Task<void> uploadWithNewPassword(SyncScope& scope, QString newMasterPassword, int outdatedRetries);

private:
    // The lock wipes the held password; the synchronisation and the biometric copy read it.
    friend class ProVaultOrchestrator;
    friend class ProBiometryMethods;
    friend class ProSynchro;
    friend struct ProSynchroSteps;
    friend struct ProVaultEventsSteps;

    // The held password; empty when none is held.
    QString _heldPassword() const;
    // Whether the candidate is the held password (none held: false); constant time.
    bool _holdsPassword(const QString& candidate) const;

    ProVaultOrchestrator& _vault;
    std::unique_ptr<SecretBytes> _masterPassword;  // UTF-8, while the vault is open
};

}  // namespace kelvaro
