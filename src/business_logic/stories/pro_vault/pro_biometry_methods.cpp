// The copy of a pro vault's master password kept behind the system's biometric prompt.

#include "business_logic/stories/pro_vault/pro_biometry_methods.h"
#include "business_logic/stories/device_environment/biometric_store.h"
#include "business_logic/stories/device_environment/device_environment.h"
#include "business_logic/stories/pro_vault/pro_vault_orchestrator.h"
#include "foundation/exceptions/exceptions.h"

namespace kelvaro {

// Keeps a copy of the vault's master password in the device's biometric store, filed under the
// vault's index, and reads it back after a biometric prompt. Setup needs a master password to be
// held; removing, asking and reading do not test for one. The update after a password change goes
// through setup, and a read that finds the copy no longer usable goes through removal. Each method
// first takes a shared reference to the vault, which owns this object, so both outlive the
// co_await calls.
QCoro::Task<void> ProBiometryMethods::setupAuthenticationWithBiometrics() {
    auto self = _vault.shared_from_this();
    if (!self->password()._masterPassword) throw VaultLockedException();
    auto biometry = self->_environment()->biometry;
    co_await biometry->setupBiometry(self->_publicDescription.index, self->password()._heldPassword());
}

QCoro::Task<void> ProBiometryMethods::setupAuthenticationWithoutBiometrics() {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    co_await biometry->unsetupBiometry(self->_publicDescription.index);
}

QCoro::Task<void> ProBiometryMethods::_updateMasterPasswordInKeychain() {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    if (!co_await biometry->hasBiometrySetup(self->_publicDescription.index)) co_return;
    // The held password is tested inside setup, after the wait for the store, so a vault that
    // loses it meanwhile ends in VaultLockedException instead of a stored copy.
    co_await setupAuthenticationWithBiometrics();
}

QCoro::Task<bool> ProBiometryMethods::isBiometrySetup() {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    co_return co_await biometry->hasBiometrySetup(self->_publicDescription.index);
}

QCoro::Task<bool> ProBiometryMethods::checkAuthorizationWithBiometry(QString prompt, QString cancelText) {
    auto self = _vault.shared_from_this();
    co_return co_await confirmWithBiometry(self->_environment()->biometry, self->_publicDescription.index,
                                           std::move(prompt), std::move(cancelText));
}

QCoro::Task<BiometryAuthResult> ProBiometryMethods::proAuthenticateWithBiometry(QString prompt, QString cancelText) {
    auto self = _vault.shared_from_this();
    auto biometry = self->_environment()->biometry;
    const std::int64_t index = self->_publicDescription.index;
    // Without a copy the answer is the same as for a user's cancel, and no prompt is requested.
    if (!co_await biometry->hasBiometrySetup(index)) co_return BiometryAuthCancelled{};
    BiometryGetResult read =
        co_await biometry->getPasswordWithBiometry(index, std::move(prompt), std::move(cancelText));
    switch (read.status) {
        case BiometryGetStatus::ok:
            if (read.itemValue) co_return BiometryAuthSuccess{*read.itemValue};
            // A read that succeeds without a value is still a failure, carrying status ok: tell
            // the outcome by the result's type, not by the status.
            co_return BiometryAuthFail{BiometryGetStatus::ok};
        case BiometryGetStatus::cancelledByUser:
            co_return BiometryAuthCancelled{};
        case BiometryGetStatus::failedAuth:
        case BiometryGetStatus::lockout:
        case BiometryGetStatus::securityUpdateRequired:
        case BiometryGetStatus::deviceBusy:
        case BiometryGetStatus::missingDevice:
            co_return BiometryAuthFail{read.status};
        case BiometryGetStatus::notEnrolled:
        case BiometryGetStatus::disabledByPolicy:
            // The copy can no longer be read: the next attempt goes straight to the password.
            co_await setupAuthenticationWithoutBiometrics();
            co_return BiometryAuthFail{read.status};
        case BiometryGetStatus::otherError:
            break;
    }
    // Reached through otherError; a missing error text becomes an empty string.
    throw BiometricOtherException(read.error.value_or(QString()));
}

}  // namespace kelvaro
