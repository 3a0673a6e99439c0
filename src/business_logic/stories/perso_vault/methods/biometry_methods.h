#pragma once
// The copy of a personal vault's master password kept behind the system's biometric prompt.
// Owned by its vault, which it reads the password in memory and the device's biometric store
// from.

#include <QString>

#include <qcoro/qcorotask.h>

namespace kelvaro {

class PersoVaultOrchestrator;

class BiometryMethods {
public:
    explicit BiometryMethods(PersoVaultOrchestrator& vault) : _vault(vault) {}
    BiometryMethods(const BiometryMethods&) = delete;
    BiometryMethods& operator=(const BiometryMethods&) = delete;

    // VaultLockedException while locked.
    QCoro::Task<void> setupAuthenticationWithBiometrics();
    QCoro::Task<void> setupAuthenticationWithoutBiometrics();
    // Whether a copy of the password is kept behind the prompt for this vault.
    QCoro::Task<bool> isBiometrySetup();
    // Stores the password again, only where a copy was set up (after a change of it).
    QCoro::Task<void> _updateMasterPasswordInKeychain();
    // Whether the user passed the biometric check; the copy read is not compared.
    QCoro::Task<bool> checkAuthorizationWithBiometry(QString prompt, QString cancelText);

private:
    PersoVaultOrchestrator& _vault;
};

}  // namespace kelvaro
