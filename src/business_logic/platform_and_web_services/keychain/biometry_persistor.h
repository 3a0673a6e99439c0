#pragma once
// The per-vault use of biometry: the vault's setting "USES_BIOMETRY" and its master password kept
// in the biometric keychain under "vault<index>.PASSWORD".

#include "kelvaro_core_platform_interface/biometry_results.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kelvaro {

class ErrorReporter;
class SimpleStorage;

class BiometryPersistor {
public:
    inline static const QString kUsesBiometryName = QStringLiteral("USES_BIOMETRY");

    // A failed store is reported to the device's reporter (required: std::invalid_argument
    // without one).
    BiometryPersistor(std::shared_ptr<SimpleStorage> settings, std::shared_ptr<ErrorReporter> reporter);

    // "vault<index>.PASSWORD"
    static QString itemNameOf(std::int64_t vaultIndex);

    // Stores the password, then sets the flag. An empty password raises BiometrySetupException
    // and touches nothing; a failed store leaves the flag as it was, is reported, is undone in
    // the background (stored value deleted, flag cleared) and raises BiometrySetupException.
    QCoro::Task<void> setupBiometry(std::int64_t vaultIndex, QString masterPassword);
    // Deletes the stored password (a failure is ignored), then clears the flag.
    QCoro::Task<void> unsetupBiometry(std::int64_t vaultIndex);
    // The flag; false when absent.
    QCoro::Task<bool> hasBiometrySetup(std::int64_t vaultIndex);
    // ok with a value: the master password; ok without one: nothing stored; any other status is
    // the prompt's outcome.
    QCoro::Task<BiometryGetResult> getPasswordWithBiometry(std::int64_t vaultIndex, QString biometricPrompt,
                                                           QString biometricPromptCancel);
    // True exactly when the companion answers "available and enrolled".
    static QCoro::Task<bool> isBiometryAvailable();

private:
    static QCoro::Task<void> _unsetup(std::shared_ptr<SimpleStorage> settings, std::int64_t vaultIndex);

    std::shared_ptr<SimpleStorage> _settings;
    std::shared_ptr<ErrorReporter> _reporter;
};

}  // namespace kelvaro
