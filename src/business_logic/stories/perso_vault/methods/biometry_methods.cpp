// The copy of the master password kept behind the system's biometric prompt.

#include "business_logic/stories/perso_vault/methods/biometry_methods.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/perso_vault/perso_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

// Stores, removes and looks up a vault's master password in the device's biometric store, under
// the index from the vault's public description. Storing needs an unlocked vault with its password
// in memory; removing and looking up make no such check. Each coroutine first takes a shared
// pointer to the vault, which keeps the vault, and this object that it owns, alive across the
// waits.
QCoro::Task<void> BiometryMethods::setupAuthenticationWithBiometrics() {
    auto self = _vault.shared_from_this();
    if (!self->isUnlocked() || !self->_auth->_masterPassword) throw VaultLockedException();
    auto biometry = self->_environment()->biometry;
    co_await biometry->setupBiometry(self->_publicDescription.index, *self->_auth->_masterPassword);
}

QCoro::Task<void> BiometryMethods::setupAuthenticationWithoutBiometrics() {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    co_await biometry->unsetupBiometry(self->_publicDescription.index);
}

QCoro::Task<bool> BiometryMethods::isBiometrySetup() {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    co_return co_await biometry->hasBiometrySetup(self->_publicDescription.index);
}

// Ends quietly when the store has no copy, so a password change does not turn biometrics on by
// itself.
QCoro::Task<void> BiometryMethods::_updateMasterPasswordInKeychain() {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    const auto token = self->_unlockToken();
    if (!co_await biometry->hasBiometrySetup(self->_publicDescription.index)) co_return;
    // The vault may have been locked during the wait, and the password is only read from memory
    // after this point.
    self->_ensureUnlockedSince(token);
    co_await setupAuthenticationWithBiometrics();
}

QCoro::Task<bool> BiometryMethods::checkAuthorizationWithBiometry(QString prompt, QString cancelText) {
    auto self = _vault.shared_from_this();
    co_return co_await confirmWithBiometry(self->_environment()->biometry, self->_publicDescription.index,
                                           std::move(prompt), std::move(cancelText));
}

}  // namespace kelvaro
