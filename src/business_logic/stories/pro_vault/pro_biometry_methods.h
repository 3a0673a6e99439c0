#pragma once
// The copy of a pro vault's master password kept behind the system's biometric prompt. Owned by
// its vault, which it reads the held password and the device's biometric store from.

#include "business_logic/stories/pro_vault/biometry_auth_result.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace kelvaro {

class ProVaultOrchestrator;

class ProBiometryMethods {
public:
    explicit ProBiometryMethods(ProVaultOrchestrator& vault) : _vault(vault) {}
    ProBiometryMethods(const ProBiometryMethods&) = delete;
    ProBiometryMethods& operator=(const ProBiometryMethods&) = delete;

    // VaultLockedException when no master password is held.
    QCoro::Task<void> setupAuthenticationWithBiometrics();
    QCoro::Task<void> setupAuthenticationWithoutBiometrics();
    // Stores the held password again, only where a copy was set up (after a change of it).
    QCoro::Task<void> _updateMasterPasswordInKeychain();
    QCoro::Task<bool> isBiometrySetup();
    // Whether the user passed the biometric check; the copy read is not compared.
    QCoro::Task<bool> checkAuthorizationWithBiometry(QString prompt, QString cancelText);
    QCoro::Task<BiometryAuthResult> proAuthenticateWithBiometry(QString prompt, QString cancelText);

private:
    ProVaultOrchestrator& _vault;
};

}  // namespace kelvaro
