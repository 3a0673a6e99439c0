// The copy of the master password kept behind the system's biometric prompt.

#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

QCoro::Task<void> PersoVaultOrchestrator::setupAuthenticationWithBiometrics() {
    auto self = shared_from_this();
    if (!isUnlocked() || !_masterPassword) throw VaultLockedException();
    auto biometry = _environment()->biometry;
    co_await biometry->setupBiometry(_publicDescription.index, *_masterPassword);
}

QCoro::Task<void> PersoVaultOrchestrator::setupAuthenticationWithoutBiometrics() {
    auto self = shared_from_this();
    auto biometry = _environment()->biometry;
    co_await biometry->unsetupBiometry(_publicDescription.index);
}

QCoro::Task<void> PersoVaultOrchestrator::_updateMasterPasswordInKeychain() {
    auto self = shared_from_this();
    auto biometry = _environment()->biometry;
    const auto token = _unlockToken();
    if (!co_await biometry->hasBiometrySetup(_publicDescription.index)) co_return;
    _ensureUnlockedSince(token);
    co_await setupAuthenticationWithBiometrics();
}

QCoro::Task<bool> PersoVaultOrchestrator::checkAuthorizationWithBiometry(QString prompt, QString cancelText) {
    auto self = shared_from_this();
    auto biometry = _environment()->biometry;
    const std::int64_t index = _publicDescription.index;
    if (!co_await biometry->hasBiometrySetup(index)) co_return false;
    BiometryGetResult read = co_await biometry->getPasswordWithBiometry(index, std::move(prompt), std::move(cancelText));
    // The value is not compared: a successful biometric check is the confirmation.
    const bool confirmed = read.status == BiometryGetStatus::ok && read.itemValue.has_value();
    if (read.itemValue) read.itemValue->fill(QChar(u'\0'));
    co_return confirmed;
}

}  // namespace kelvaro
